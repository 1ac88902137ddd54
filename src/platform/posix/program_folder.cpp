#include "platform/program_folder.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/paths.h"
#include "platform/posix/host_io.h"
#include "platform/posix/host_path.h"
#include "platform/posix/program_host_folder.h"
#include "platform/posix/user_dirs.h"

namespace kavo::platform {

namespace {

constexpr std::string_view kPortableMarker = "portable";
constexpr std::string_view kDataFolderName = "kavolane";

std::optional<std::string> NonEmptyEnv(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

std::optional<std::string> PortableFolder() {
  std::string exe(4096, '\0');
  const ssize_t length = readlink("/proc/self/exe", exe.data(), exe.size());
  if (length <= 0 || static_cast<std::size_t>(length) >= exe.size()) return std::nullopt;
  exe.resize(static_cast<std::size_t>(length));
  const std::string folder(posix::ParentPath(exe));
  struct stat st {};
  const std::string marker = folder + "/" + std::string(kPortableMarker);
  if (stat(marker.c_str(), &st) != 0) return std::nullopt;
  return folder;
}

// XDG base directories must be absolute; a relative value is to be ignored.
std::string DataHome() {
  if (auto xdg = NonEmptyEnv("XDG_DATA_HOME"); xdg && xdg->starts_with('/')) return *xdg;
  return posix::HomeFolder() + "/.local/share";
}

}  // namespace

std::string posix::ProgramHostFolder() {
  if (auto home = NonEmptyEnv("KAVO_HOME")) return NormaliseHostPath(*home);
  if (auto portable = PortableFolder()) return *portable;
  return NormaliseHostPath(DataHome() + "/" + std::string(kDataFolderName));
}

std::string ProgramFolder() {
  const std::string host = posix::ProgramHostFolder();
  std::error_code ec;
  posix::MakeHostFolders(host, ec);  // a failure shows when the first record is written
  std::string logical = ToLogicalPath(host);
  if (logical.ends_with('\\')) logical.pop_back();
  return logical;
}

// Every record store asks for it, and each passwd lookup goes through the name services: the
// name found for this user is kept.
std::string UserName() {
  static std::mutex mutex;
  static std::optional<std::pair<uid_t, std::string>> found;
  std::lock_guard lock(mutex);
  if (found && found->first == getuid()) return found->second;
  std::vector<char> buffer;
  if (const std::optional<passwd> entry = posix::PasswdEntry(buffer); entry && entry->pw_name) {
    found.emplace(getuid(), entry->pw_name);
    return found->second;
  }
  return NonEmptyEnv("USER").value_or("");
}

}  // namespace kavo::platform
