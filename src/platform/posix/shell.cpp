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

// Removes entries of one file system. A folder on another one (a mount point inside the
// tree) is refused, not entered: the delete must not reach into a mounted disk.
class TreeRemover {
 public:
  explicit TreeRemover(dev_t device) : device_(device) {}
  bool RemoveEntryAt(int parentFd, const Entry& entry, std::error_code& ec) const;

 private:
  int OpenFolderForEmptying(int parentFd, const char* name, std::error_code& ec) const;
  bool RemoveFolderContents(int folderFd, std::error_code& ec) const;
  bool IsOtherFileSystem(const struct stat& st, std::error_code& ec) const;

  dev_t device_;
};

bool TreeRemover::IsOtherFileSystem(const struct stat& st, std::error_code& ec) const {
  if (st.st_dev == device_) return false;
  ec = std::make_error_code(std::errc::device_or_resource_busy);
  return true;
}

// The folder `name` opened so that its entries can be removed.
int TreeRemover::OpenFolderForEmptying(int parentFd, const char* name, std::error_code& ec) const {
  struct stat st {};
  if (fstatat(parentFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
    ec = LastError();
    return -1;
  }
  if (IsOtherFileSystem(st, ec)) return -1;
  constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
  int fd = RetryOnEintr([&] { return openat(parentFd, name, kFlags); });
  if (fd < 0 && errno == EACCES) {
    // AT_SYMLINK_NOFOLLOW: a link swapped in meanwhile must not hand its target our chmod.
    fchmodat(parentFd, name, st.st_mode | kOwnerAll, AT_SYMLINK_NOFOLLOW);
    fd = RetryOnEintr([&] { return openat(parentFd, name, kFlags); });
  }
  if (fd < 0 || fstat(fd, &st) != 0) {
    ec = LastError();
    CloseFd(fd);
    return -1;
  }
  // Best effort: in a folder that is not ours, group or other permissions may still do, and
  // if not, removing its first entry reports why.
  if ((st.st_mode & kOwnerAll) != kOwnerAll) fchmod(fd, st.st_mode | kOwnerAll);
  return fd;
}

bool TreeRemover::RemoveFolderContents(int folderFd, std::error_code& ec) const {
  const std::optional<std::vector<Entry>> entries = ListEntries(folderFd, ec);
  if (!entries) return false;
  for (const Entry& entry : *entries) {
    if (!RemoveEntryAt(folderFd, entry, ec)) return false;
  }
  return true;
}

bool TreeRemover::RemoveEntryAt(int parentFd, const Entry& entry, std::error_code& ec) const {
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
  static ShellSeams seams{&RenameNoReplace, {}, {}, "xdg-open", "dbus-send"};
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
  struct stat parentStatus {};
  if (parentFd < 0 || fstat(parentFd, &parentStatus) != 0) {
    ec = LastError();
    CloseFd(parentFd);
    return false;
  }
  const TreeRemover remover(parentStatus.st_dev);
  const bool removed =
      remover.RemoveEntryAt(parentFd, {std::string(LastName(hostPath)), S_ISDIR(st->st_mode)}, ec);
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
