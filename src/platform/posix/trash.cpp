// Delete with undo: the freedesktop Trash, shared with the other programs of the desktop.
#include "platform/posix/trash.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/posix/host_io.h"
#include "platform/posix/host_path.h"
#include "platform/posix/shell_host.h"
#include "platform/posix/trash_info.h"
#include "platform/posix/user_dirs.h"
#include "platform/shell.h"

namespace kavo::platform {

namespace posix {

namespace {

// Folders are owner-only (0700) and .trashinfo files are owner read/write (0600), so other users
// of a shared file system cannot list or read what was trashed.
constexpr mode_t kTrashFolderMode = S_IRWXU;
constexpr mode_t kTrashInfoMode = S_IRUSR | S_IWUSR;
constexpr std::string_view kDefaultDataHome = ".local/share";
constexpr std::string_view kHomeTrashName = "Trash";
constexpr std::string_view kSharedTrashName = ".Trash";
constexpr std::string_view kOwnTrashPrefix = ".Trash-";
// NAME_MAX bounds one path component in bytes, and CandidateName keeps "<name>.trashinfo" within
// it.
constexpr std::size_t kMaxNameBytes = NAME_MAX;
// Bounds how many ".2", ".3"... suffixes are tried before TrashInto gives up with file_exists.
constexpr int kMaxNameAttempts = 10000;
// A byte b with (b & 0xC0) == 0x80 is a UTF-8 continuation byte (10xxxxxx), which never starts a
// character.
constexpr unsigned char kUtf8ContinuationMask = 0xC0;
constexpr unsigned char kUtf8ContinuationBits = 0x80;

// kNameTaken makes TrashInto try the next suffix. kFailed ends the whole move with ec set.
enum class Placement { kDone, kNameTaken, kFailed };

// A separator is added only when the folder lacks one: Join("/", "a") gives "/a" and Join("/x",
// "a") gives "/x/a".
std::string Join(std::string_view folder, std::string_view name) {
  std::string path(folder);
  if (!path.ends_with('/')) path += '/';
  path += name;
  return path;
}

bool IsStickyRealFolder(const std::string& path) {
  struct stat st {};
  // lstat is used so that a link to a sticky folder does not count as the shared .Trash.
  return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX) != 0;
}

// A trash folder of ours. With `owner`, an existing one must be a real folder owned by
// `owner`: in a shared top folder anyone could have planted a link or a folder of theirs.
bool MakeOwnFolder(const std::string& path, std::optional<uid_t> owner, std::error_code& ec) {
  // Creating the folder is the usual path. EEXIST falls through to checking what is already there,
  // and any other error stops.
  if (mkdir(path.c_str(), kTrashFolderMode) == 0) return true;
  if (errno != EEXIST) {
    ec = LastError();
    return false;
  }
  struct stat st {};
  // With an owner, lstat sees a link as a link, so it is refused as not a directory. Without one,
  // stat follows links, so a home trash the user linked elsewhere is accepted.
  const int statResult = owner ? lstat(path.c_str(), &st) : stat(path.c_str(), &st);
  if (statResult != 0) {
    ec = LastError();
  } else if (!S_ISDIR(st.st_mode)) {
    ec = std::make_error_code(std::errc::not_a_directory);
  } else if (owner && st.st_uid != *owner) {
    ec = std::make_error_code(std::errc::permission_denied);
  } else {
    return true;
  }
  return false;
}

// Makes the root first, then files/ and info/ inside it. The && stops at the first failure, so ec
// holds that step's error and folders already made stay.
bool MakeTrashFoldersFor(const std::string& root, std::optional<uid_t> owner, std::error_code& ec) {
  return MakeOwnFolder(root, owner, ec) &&
         MakeOwnFolder(Join(root, kTrashFilesFolder), owner, ec) &&
         MakeOwnFolder(Join(root, kTrashInfoFolder), owner, ec);
}

std::optional<dev_t> DeviceOf(const std::string& path, std::error_code& ec) {
  struct stat st {};
  if (stat(path.c_str(), &st) == 0) return st.st_dev;
  ec = LastError();
  return std::nullopt;
}

// The device of `path`, or of its nearest existing parent when it does not exist yet.
dev_t DeviceOfNearest(std::string path) {
  struct stat st {};
  while (stat(path.c_str(), &st) != 0 && path != "/") path = std::string(ParentPath(path));
  return st.st_dev;
}

// The highest folder above `folder` still on `device`: where that file system is mounted.
std::string TopFolderOf(std::string folder, dev_t device) {
  while (folder != "/") {
    const std::string parent(ParentPath(folder));
    struct stat st {};
    // Stops at the first parent on another device (a mount boundary) or one that cannot be
    // stat'ed. For /media/usb/docs on a stick mounted at /media/usb, the result is /media/usb.
    if (stat(parent.c_str(), &st) != 0 || st.st_dev != device) break;
    folder = parent;
  }
  return folder;
}

std::optional<TrashDir> TrashFor(const std::string& item, std::error_code& ec) {
  // The item's folder decides the file system, because the rename moves the entry in that folder.
  const std::optional<dev_t> device = DeviceOf(std::string(ParentPath(item)), ec);
  if (!device) return std::nullopt;
  const std::string home = HomeTrashPath();
  // The home trash is used only when it lies on the item's device. Otherwise the trash at the
  // item's own mount top is used, so the move can stay a rename.
  if (DeviceOfNearest(home) != *device) {
    return TopdirTrash(TopFolderOf(std::string(ParentPath(item)), *device), geteuid(), ec);
  }
  // The home trash may be a link the user made: followed, unlike a shared top folder's.
  if (!MakeHostFolders(std::string(ParentPath(home)), ec) ||
      !MakeTrashFoldersFor(home, std::nullopt, ec)) {
    return std::nullopt;
  }
  // An empty topdir makes Path= absolute, as the home trash requires.
  return TrashDir{home, {}};
}

// The item's own name kept, its folder resolved: Path= must name where it really was.
std::optional<std::string> ResolvedItemPath(const std::string& host, std::error_code& ec) {
  const std::string parent(ParentPath(host));
  // Only the parent is resolved: a link item is trashed as the link itself. realpath with a null
  // buffer allocates with malloc, hence the free deleter.
  std::unique_ptr<char, decltype(&std::free)> resolved(realpath(parent.c_str(), nullptr),
                                                       &std::free);
  if (resolved) return Join(resolved.get(), LastName(host));
  ec = LastError();
  return std::nullopt;
}

std::string PathValue(const TrashDir& trash, const std::string& hostPath) {
  // In a top-folder trash, Path= is relative to the top folder. For topdir "/media/usb" and
  // "/media/usb/docs/a.txt", skip is 10 + 1 = 11, giving "docs/a.txt".
  if (trash.topdir.empty() || !IsUnderRoot(hostPath, trash.topdir)) return hostPath;
  const std::size_t skip =
      trash.topdir.ends_with('/') ? trash.topdir.size() : trash.topdir.size() + 1;
  return hostPath.substr(skip);
}

bool IsContinuationByte(char c) {
  return (static_cast<unsigned char>(c) & kUtf8ContinuationMask) == kUtf8ContinuationBits;
}

// `base`, then "base.2", "base.3"...; cut (on a character boundary) so that the .trashinfo
// name still fits the file system's name limit.
std::string CandidateName(std::string_view base, int attempt) {
  const std::string suffix = attempt == 1 ? std::string() : "." + std::to_string(attempt);
  // room is NAME_MAX minus the 10 bytes of ".trashinfo" minus the suffix, so for ".3" it is
  // NAME_MAX - 12.
  const std::size_t room = kMaxNameBytes - kTrashInfoExtension.size() - suffix.size();
  if (base.size() > room) {
    std::size_t cut = room;
    while (cut > 0 && IsContinuationByte(base[cut])) --cut;
    base = base.substr(0, cut);
  }
  return std::string(base) + suffix;
}

bool WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    // A partial write only advances text, and the loop goes on until every byte is out.
    const ssize_t put = RetryOnEintr([&] { return write(fd, text.data(), text.size()); });
    if (put < 0) return false;
    text.remove_prefix(static_cast<std::size_t>(put));
  }
  return true;
}

// O_EXCL claims the name: two programs trashing the same name at once get different ones.
Placement WriteInfoFile(const std::string& path, std::string_view text, std::error_code& ec) {
  const int fd = RetryOnEintr(
      [&] { return open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kTrashInfoMode); });
  if (fd < 0) {
    if (errno == EEXIST) return Placement::kNameTaken;
    ec = LastError();
    return Placement::kFailed;
  }
  const bool written = WriteAll(fd, text);
  // The write's errno is taken before close can change it.
  if (!written) ec = LastError();
  const int closed = close(fd);
  // A failed close also fails the record, but its error is kept only when the write itself went
  // through.
  if (written && closed != 0) ec = LastError();
  if (written && closed == 0) return Placement::kDone;
  // A record not fully written and closed is removed, which frees the name again.
  unlink(path.c_str());
  return Placement::kFailed;
}

Placement PlaceAs(const TrashDir& trash, const std::string& hostPath, const std::string& name,
                  std::string_view infoText, std::error_code& ec) {
  const std::string filesPath = Join(Join(trash.root, kTrashFilesFolder), name);
  struct stat st {};
  // lstat is used so that even a dangling link in files/ counts as taken.
  if (lstat(filesPath.c_str(), &st) == 0) return Placement::kNameTaken;  // a crash's leftover
  std::string infoPath = Join(Join(trash.root, kTrashInfoFolder), name);
  infoPath += kTrashInfoExtension;
  // The O_EXCL create of the info file is what claims the name. Only after it succeeds is the item
  // moved.
  const Placement claimed = WriteInfoFile(infoPath, infoText, ec);
  if (claimed != Placement::kDone) return claimed;
  std::error_code renameError;
  if (RenameNoReplace(hostPath, filesPath, renameError)) return Placement::kDone;
  // Without the moved item the claimed record would point at nothing, so it is removed. A
  // file_exists from the rename means files/<name> appeared meanwhile, so the next suffix is
  // tried.
  unlink(infoPath.c_str());
  if (renameError == std::errc::file_exists) return Placement::kNameTaken;
  ec = renameError;
  return Placement::kFailed;
}

std::tm LocalNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // localtime_r fills the caller's struct instead of shared static storage.
  localtime_r(&now, &local);
  return local;
}

}  // namespace

std::string HomeTrashPath() {
  const char* dataHome = getenv("XDG_DATA_HOME");
  // For example, XDG_DATA_HOME=/data gives /data/Trash. With it unset and home /home/u, the result
  // is /home/u/.local/share/Trash.
  if (dataHome != nullptr && dataHome[0] == '/') return Join(dataHome, kHomeTrashName);
  return Join(Join(posix::HomeFolder(), kDefaultDataHome), kHomeTrashName);
}

std::optional<TrashDir> TopdirTrash(const std::string& topdir, uid_t uid, std::error_code& ec) {
  const std::string uidText = std::to_string(uid);
  const std::string shared = Join(topdir, kSharedTrashName);
  if (IsStickyRealFolder(shared)) {
    // Any error from the shared .Trash/$uid is discarded. Only the fallback .Trash-$uid reports
    // into ec.
    std::error_code ignored;  // an unusable shared trash falls back to our own
    TrashDir trash{Join(shared, uidText), topdir};
    if (MakeTrashFoldersFor(trash.root, uid, ignored)) return trash;
  }
  TrashDir trash{Join(topdir, std::string(kOwnTrashPrefix) + uidText), topdir};
  if (MakeTrashFoldersFor(trash.root, uid, ec)) return trash;
  return std::nullopt;
}

std::optional<std::string> TrashInto(const TrashDir& trash, const std::string& hostPath,
                                     const std::tm& deletedLocal, std::error_code& ec) {
  const std::optional<dev_t> trashDevice = DeviceOf(Join(trash.root, kTrashFilesFolder), ec);
  const std::optional<dev_t> itemDevice = DeviceOf(std::string(ParentPath(hostPath)), ec);
  // Both devices are checked before anything is written, since the move is a rename only.
  if (!trashDevice || !itemDevice) return std::nullopt;
  if (*trashDevice != *itemDevice) {
    ec = std::make_error_code(std::errc::cross_device_link);
    return std::nullopt;
  }
  // Built once, because only the name changes between attempts: Path= and the date stay the same.
  const std::string infoText = TrashInfoText(PathValue(trash, hostPath), deletedLocal);
  const std::string_view base = LastName(hostPath);
  for (int attempt = 1; attempt <= kMaxNameAttempts; ++attempt) {
    std::string name = CandidateName(base, attempt);
    switch (PlaceAs(trash, hostPath, name, infoText, ec)) {
      case Placement::kDone:
        return name;
      case Placement::kFailed:
        return std::nullopt;
      case Placement::kNameTaken:
        break;
    }
  }
  ec = std::make_error_code(std::errc::file_exists);
  return std::nullopt;
}

}  // namespace posix

std::optional<std::string> MoveToTrashNamed(std::string_view logicalPath, std::error_code& ec) {
  // Cleared first so that a success leaves no stale error from an earlier call.
  ec.clear();
  const std::optional<std::string> host = posix::MapRemovableItem(logicalPath, ec);
  if (!host || !posix::LinkStatus(*host, ec)) return std::nullopt;
  const std::optional<std::string> item = posix::ResolvedItemPath(*host, ec);
  if (!item) return std::nullopt;
  const std::optional<posix::TrashDir> trash = posix::TrashFor(*item, ec);
  if (!trash) return std::nullopt;
  // Returns the name the item got in files/, which RestoreFromTrash accepts as trashedName.
  return posix::TrashInto(*trash, *item, posix::LocalNow(), ec);
}

bool MoveToTrash(std::string_view logicalPath, std::error_code& ec) {
  return MoveToTrashNamed(logicalPath, ec).has_value();
}

bool RestoreFromTrash(std::string_view logicalPath, std::string_view trashedName,
                      std::error_code& ec) {
  ec.clear();
  const std::optional<std::string> host = posix::MapRemovableItem(logicalPath, ec);
  if (!host) return false;
  const std::optional<std::string> item = posix::ResolvedItemPath(*host, ec);
  if (!item) return false;
  const std::optional<posix::TrashDir> trash = posix::TrashFor(*item, ec);
  // Resolving the folder and choosing the trash as MoveToTrashNamed does yields the same Path=
  // string that TrashInto wrote. There is no existence check, since the item is not there until
  // restored.
  return trash &&
         posix::RestoreInto(*trash, posix::PathValue(*trash, *item), trashedName, *item, ec);
}

}  // namespace kavo::platform
