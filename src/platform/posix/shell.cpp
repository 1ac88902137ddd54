// Permanent delete, and the host helpers the other shell services share.
#include "platform/shell.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <vector>

#include "platform/drive_table.h"
#include "platform/posix/host_io.h"
#include "platform/posix/host_path.h"
#include "platform/posix/shell_host.h"
#include "platform/posix/shell_seams.h"

namespace kavo::platform {

namespace posix {

namespace {

constexpr mode_t kOwnerAll = S_IRWXU;

struct Entry {
  std::string name;
  bool isFolder = false;
};

bool IsDriveRoot(const std::string& hostPath) {
  if (hostPath == "/") return true;
  for (const DriveEntry& drive : Drives().Entries()) {
    if (drive.hostRoot == hostPath) return true;
  }
  return false;
}

bool IsFolderEntry(int folderFd, const dirent& entry) {
  if (entry.d_type != DT_UNKNOWN) return entry.d_type == DT_DIR;
  struct stat st {};
  return fstatat(folderFd, entry.d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
}

// The whole listing first: removing names while readdir walks the same folder may skip some.
// Takes over `folderFd`'s position but not the descriptor itself.
std::optional<std::vector<Entry>> ListEntries(int folderFd, std::error_code& ec) {
  DIR* dir = fdopendir(dup(folderFd));
  if (dir == nullptr) {
    ec = LastError();
    return std::nullopt;
  }
  std::vector<Entry> entries;
  for (;;) {
    errno = 0;
    const dirent* entry = readdir(dir);
    if (entry == nullptr) break;
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    entries.push_back({std::string(name), IsFolderEntry(folderFd, *entry)});
  }
  const int readError = errno;
  closedir(dir);
  if (readError == 0) return entries;
  ec = {readError, std::generic_category()};
  return std::nullopt;
}

// The folder `name` opened so that its entries can be removed.
int OpenFolderForEmptying(int parentFd, const char* name, std::error_code& ec) {
  constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
  int fd = RetryOnEintr([&] { return openat(parentFd, name, kFlags); });
  if (fd < 0 && errno == EACCES) {
    // AT_SYMLINK_NOFOLLOW: a link swapped in meanwhile must not hand its target our chmod.
    fchmodat(parentFd, name, kOwnerAll, AT_SYMLINK_NOFOLLOW);
    fd = RetryOnEintr([&] { return openat(parentFd, name, kFlags); });
  }
  if (fd < 0) {
    ec = LastError();
    return -1;
  }
  // Best effort: in a folder that is not ours, group or other permissions may still do, and
  // if not, removing its first entry reports why.
  struct stat st {};
  if (fstat(fd, &st) == 0 && (st.st_mode & kOwnerAll) != kOwnerAll) {
    fchmod(fd, st.st_mode | kOwnerAll);
  }
  return fd;
}

bool RemoveEntryAt(int parentFd, const Entry& entry, std::error_code& ec);

bool RemoveFolderContents(int folderFd, std::error_code& ec) {
  const std::optional<std::vector<Entry>> entries = ListEntries(folderFd, ec);
  if (!entries) return false;
  for (const Entry& entry : *entries) {
    if (!RemoveEntryAt(folderFd, entry, ec)) return false;
  }
  return true;
}

bool RemoveEntryAt(int parentFd, const Entry& entry, std::error_code& ec) {
  const char* name = entry.name.c_str();
  if (entry.isFolder) {
    const int fd = OpenFolderForEmptying(parentFd, name, ec);
    if (fd < 0) return false;
    const bool emptied = RemoveFolderContents(fd, ec);
    CloseFd(fd);
    if (!emptied) return false;
  }
  if (unlinkat(parentFd, name, entry.isFolder ? AT_REMOVEDIR : 0) == 0) return true;
  ec = LastError();
  return false;
}

}  // namespace

ShellSeams& Seams() {
  static ShellSeams seams{&RenameNoReplace, {}, {}, "xdg-open"};
  return seams;
}

std::optional<std::string> MapRemovableItem(std::string_view logical, std::error_code& ec) {
  if (logical.empty()) {
    ec = std::make_error_code(std::errc::invalid_argument);
    return std::nullopt;
  }
  std::optional<std::string> host = MapToHost(logical, ec);
  if (host && IsDriveRoot(*host)) {
    ec = std::make_error_code(std::errc::invalid_argument);
    return std::nullopt;
  }
  return host;
}

std::optional<struct stat> LinkStatus(const std::string& hostPath, std::error_code& ec) {
  struct stat st {};
  if (lstat(hostPath.c_str(), &st) == 0) return st;
  ec = LastError();
  return std::nullopt;
}

bool RemoveHostTree(const std::string& hostPath, std::error_code& ec) {
  const std::optional<struct stat> st = LinkStatus(hostPath, ec);
  if (!st) return false;
  // O_PATH: removing a name needs the folder's write permission, not its read permission.
  const std::string parent(ParentPath(hostPath));
  const int parentFd = open(parent.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (parentFd < 0) {
    ec = LastError();
    return false;
  }
  const bool removed =
      RemoveEntryAt(parentFd, {std::string(LastName(hostPath)), S_ISDIR(st->st_mode)}, ec);
  CloseFd(parentFd);
  return removed;
}

}  // namespace posix

bool DeletePermanently(std::string_view logicalPath, std::error_code& ec) {
  ec.clear();
  const std::optional<std::string> host = posix::MapRemovableItem(logicalPath, ec);
  return host && posix::RemoveHostTree(*host, ec);
}

}  // namespace kavo::platform
