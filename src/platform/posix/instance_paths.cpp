/*
 * Chooses the socket and lock paths for a single-instance claim. FindInstancePaths prefers
 * $XDG_RUNTIME_DIR when it names an absolute, existing folder. Otherwise it builds a per-user
 * folder under the fallback parent: PrivateFolder may create it with mode 0700, and
 * CheckPrivateFolder refuses it unless it is a real folder owned by the caller, then removes any
 * group or other rights. Both paths share one stem, and the socket path is checked against the
 * size of a socket address.
 */
#include "platform/posix/instance_paths.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/posix/host_io.h"

namespace kavo::platform::posix {

namespace {

constexpr std::string_view kPrefix = "kavolane-";
constexpr std::string_view kSocketSuffix = ".sock";
constexpr std::string_view kLockSuffix = ".lock";
constexpr mode_t kPrivateFolderMode = 0700;
constexpr mode_t kGroupAndOthers = 0077;

bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '-' || c == '_';
}

// Each rejected character is replaced one for one, so "a/b c" becomes "a_b_c" and no "/" can reach
// another folder.
std::string SafeName(std::string_view name) {
  std::string safe(name);
  for (char& c : safe) {
    if (!IsNameChar(c)) c = '_';
  }
  return safe;
}

std::optional<std::string> RuntimeFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime == nullptr || *runtime != '/' || !IsHostFolder(runtime)) return std::nullopt;
  return std::string(runtime);
}

// A folder in a place everyone may write to is only ours when it is no link, is owned by us
// and lets nobody else in; one we own with looser rights is narrowed.
bool CheckPrivateFolder(const std::string& folder, std::error_code& ec) {
  struct stat st {};
  // lstat does not follow a link, so a link to a folder fails S_ISDIR and is refused.
  if (lstat(folder.c_str(), &st) != 0) {
    ec = LastError();
    return false;
  }
  if (!S_ISDIR(st.st_mode) || st.st_uid != getuid()) {
    ec = std::make_error_code(std::errc::permission_denied);
    return false;
  }
  // With mode 0755, 0755 & 0077 is 0055, which is not zero, so the folder is narrowed to 0700.
  if ((st.st_mode & kGroupAndOthers) != 0 && chmod(folder.c_str(), kPrivateFolderMode) != 0) {
    ec = LastError();
    return false;
  }
  return true;
}

std::optional<std::string> PrivateFolder(std::string_view parent, bool create,
                                         std::error_code& ec) {
  std::string folder(parent);
  if (!folder.ends_with('/')) folder += '/';
  // A parent of "/tmp" and uid 1000 give "/tmp/kavolane-1000".
  folder.append(kPrefix).append(std::to_string(getuid()));
  // EEXIST passes because the existing folder is checked next. Without create, a missing folder
  // fails in lstat with its own errno.
  if (create && mkdir(folder.c_str(), kPrivateFolderMode) != 0 && errno != EEXIST) {
    ec = LastError();
    return std::nullopt;
  }
  if (!CheckPrivateFolder(folder, ec)) return std::nullopt;
  return folder;
}

}  // namespace

std::optional<InstancePaths> FindInstancePaths(std::string_view name,
                                               std::string_view fallbackParent, bool create,
                                               std::error_code& ec) {
  if (name.empty()) {
    ec = std::make_error_code(std::errc::invalid_argument);
    return std::nullopt;
  }
  std::string stem;
  if (std::optional<std::string> runtime = RuntimeFolder()) {
    // The prefix goes into the file name here, since the private folder's own name already carries
    // it.
    stem = *runtime + "/" + std::string(kPrefix) + SafeName(name);
  } else if (std::optional<std::string> folder = PrivateFolder(fallbackParent, create, ec)) {
    stem = *folder + "/" + SafeName(name);
  } else {
    return std::nullopt;
  }
  InstancePaths paths{stem + std::string(kSocketSuffix), stem + std::string(kLockSuffix)};
  // sun_path must also hold the terminating NUL, so a path of exactly that length is refused.
  if (paths.socket.size() >= sizeof(sockaddr_un::sun_path)) {
    ec = std::make_error_code(std::errc::filename_too_long);
    return std::nullopt;
  }
  return paths;
}

}  // namespace kavo::platform::posix
