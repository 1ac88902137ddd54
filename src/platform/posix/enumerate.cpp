/*
 * Lists a logical folder's entries on the host. OpenFolderStream maps the logical path to a host
 * path, opens it and wraps the descriptor in a DIR stream; the open goes through a test opener,
 * through OpenFdWithin when a deadline is set, or through this thread's chain of open parents.
 * ReadEntries reads each dirent, fills one reused FolderEntry through FillEntry and hands it to a
 * sink. ListFolder collects the entries and sorts them, and empties its output on any result but
 * kOk. ForEachInFolder passes each entry straight to a callback that may stop the walk. While a
 * ListingFromParents object lives on a thread, deadline-free opens start from a kept descriptor of
 * the nearest listed ancestor.
 */
#include "platform/enumerate.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/paths.h"
#include "platform/posix/deadline.h"
#include "platform/posix/file_attributes.h"
#include "platform/posix/folder_open.h"
#include "platform/posix/folder_read.h"
#include "platform/posix/host_io.h"

namespace kavo::platform {

namespace posix {

namespace {

// The opener set by SetFolderOpenerForTesting; while it is non-null the parent chain is bypassed
// and every open goes through it.
std::atomic<FolderOpener> folderOpener{nullptr};

// The folders open for the ListingFromParents of this thread: the chain of the folder listed
// last, root first.
struct OpenFolder {
  std::string host;
  int fd = -1;
};
// Non-null only while a ListingFromParents object exists on this thread, which creates and deletes
// it.
thread_local std::vector<OpenFolder>* parents = nullptr;

// `host` below `folder`, as a path relative to it; nothing when it is not below.
std::optional<std::string_view> Below(std::string_view host, std::string_view folder) {
  // For the root, every absolute path but "/" itself is below it: "/srv" gives "srv".
  if (folder == "/") {
    if (host.size() > 1 && host.starts_with('/')) return host.substr(1);
    return std::nullopt;
  }
  // The separator check keeps "/srv/database" from counting as below "/srv/data"; "/srv/data/x"
  // gives "x", and the folder itself gives nothing.
  if (host.size() > folder.size() + 1 && host.starts_with(folder) && host[folder.size()] == '/') {
    return host.substr(folder.size() + 1);
  }
  return std::nullopt;
}

int OpenFromParents(const std::string& host, std::error_code& ec) {
  std::vector<OpenFolder>& chain = *parents;
  // Closes kept folders until the last one is an ancestor of host, so the chain stays one
  // root-first path; with the chain /a, /a/b and the host /a/c, /a/b is dropped and "c" is opened
  // relative to /a.
  while (!chain.empty() && !Below(host, chain.back().host)) {
    CloseFd(chain.back().fd);
    chain.pop_back();
  }
  // With an empty chain the whole host path is opened; for an absolute path openat ignores
  // AT_FDCWD.
  const std::string relative = chain.empty() ? host : std::string(*Below(host, chain.back().host));
  const int from = chain.empty() ? AT_FDCWD : chain.back().fd;
  const int fd = RetryOnEintr(
      [&] { return openat(from, relative.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
  if (fd < 0) {
    ec = LastError();
    return fd;
  }
  // The returned descriptor goes to fdopendir and is closed with its stream, so the chain keeps a
  // duplicate of its own; if the duplicate fails, the open still succeeds but the folder is not
  // kept for its children.
  const int kept = fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (kept >= 0) chain.push_back({host, kept});
  return fd;
}

int OpenFolderFd(std::string host, std::chrono::milliseconds deadline, std::error_code& ec) {
  FolderOpener opener = folderOpener.load();
  // Only opens with no test opener and no deadline use the chain; the others go through the
  // opener, wrapped in OpenFdWithin when a deadline is set.
  if (opener == nullptr && parents != nullptr && deadline == kNoDeadline) {
    return OpenFromParents(host, ec);
  }
  if (opener == nullptr) opener = OpenHostFolder;
  if (deadline == kNoDeadline) return opener(host, ec);
  return OpenFdWithin(
      deadline,
      [opener, host = std::move(host)](std::error_code& openError) {
        return opener(host, openError);
      },
      ec);
}

// What the folder's own listing says of an entry whose status cannot be read (a folder that
// may be read but not searched): the name still counts for a walk.
std::uint32_t AttributesFromType(unsigned char type, std::string_view hostName) {
  std::uint32_t attributes = 0;
  if (hostName.starts_with('.')) attributes |= kAttrHidden;
  if (type == DT_DIR) attributes |= kAttrDirectory;
  if (type == DT_REG) attributes |= kAttrArchive;
  if (type == DT_LNK) attributes |= kAttrReparsePoint;
  return attributes;
}

// A link is reported, never followed further: the directory bit only tells what it points at.
std::uint32_t LinkAttributes(int dirFd, const char* hostName) {
  struct stat target {};
  // A flags value of 0 makes fstatat follow the link; a dangling link or a failed call leaves only
  // the reparse bit.
  const bool toFolder = fstatat(dirFd, hostName, &target, 0) == 0 && S_ISDIR(target.st_mode);
  return toFolder ? kAttrReparsePoint | kAttrDirectory : kAttrReparsePoint;
}

}  // namespace

// O_DIRECTORY makes a path that is not a folder fail with ENOTDIR, which ResultOf maps to
// kNotFound.
int OpenHostFolder(const std::string& hostPath, std::error_code& ec) {
  const int fd =
      RetryOnEintr([&] { return open(hostPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
  if (fd < 0) ec = LastError();
  return fd;
}

}  // namespace posix

// Starts this thread's chain of kept parent folders; folders listed until the destructor runs may
// then be opened relative to an ancestor.
ListingFromParents::ListingFromParents() {
  if (posix::parents == nullptr) posix::parents = new std::vector<posix::OpenFolder>;
}

ListingFromParents::~ListingFromParents() {
  if (posix::parents == nullptr) return;
  // Every kept duplicate is closed before the chain is deleted and the pointer reset, after which
  // opens use whole paths again.
  for (const posix::OpenFolder& folder : *posix::parents) posix::CloseFd(folder.fd);
  delete std::exchange(posix::parents, nullptr);
}

namespace posix {

// Returns the previous opener so that a test can put it back.
FolderOpener SetFolderOpenerForTesting(FolderOpener opener) {
  return folderOpener.exchange(opener);
}

// Maps an open error onto a listing result: ENOTDIR counts as not found, EPERM as access denied,
// ETIMEDOUT as not ready, and anything else as kFailed.
ListResult ResultOf(const std::error_code& ec) {
  if (ec == std::errc::no_such_file_or_directory || ec == std::errc::not_a_directory) {
    return ListResult::kNotFound;
  }
  if (ec == std::errc::permission_denied || ec == std::errc::operation_not_permitted) {
    return ListResult::kAccessDenied;
  }
  if (ec == std::errc::timed_out) return ListResult::kNotReady;
  return ListResult::kFailed;
}

DIR* OpenFolderStream(std::string_view logicalPath, std::chrono::milliseconds deadline,
                      std::error_code& ec) {
  // A path that does not map leaves MapToHost's error in ec.
  std::optional<std::string> host = MapToHost(logicalPath, ec);
  if (!host) return nullptr;
  const int fd = OpenFolderFd(std::move(*host), deadline, ec);
  if (fd < 0) return nullptr;
  // On success the stream owns fd and closedir closes it; on failure fd is closed here.
  DIR* stream = fdopendir(fd);
  if (stream == nullptr) {
    ec = LastError();
    CloseFd(fd);
  }
  return stream;
}

bool IsDotOrDotDot(const char* name) {
  // The name is NUL-terminated, so each read stays in bounds: "." stops at name[1] and ".." at
  // name[2].
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

bool FillEntry(int dirFd, dev_t folderDevice, const WriteAccess& access, const char* name,
               unsigned char type, FolderEntry& entry) {
  const std::string_view hostName(name);
  struct stat st {};
  // AT_SYMLINK_NOFOLLOW reports a link as itself. An entry gone since readdir (ENOENT) is skipped;
  // any other failure still yields the name, with attributes from the dirent type and zero size
  // and time.
  if (fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return false;
    entry.name = HostNameToLogical(hostName);
    entry.attributes = AttributesFromType(type, hostName);
    entry.size = 0;
    entry.modified = {};
    entry.otherFileSystem = false;
    return true;
  }
  entry.name = HostNameToLogical(hostName);
  entry.attributes = ListedAttributes(access, hostName, st);
  // ListedAttributes gives a link no type bits, so the reparse bit, and the directory bit of a
  // folder target, are added here.
  if (S_ISLNK(st.st_mode)) entry.attributes |= LinkAttributes(dirFd, name);
  entry.size = S_ISREG(st.st_mode) ? static_cast<std::uint64_t>(st.st_size) : 0;
  entry.modified = ToFileTime(st.st_mtim);
  // A folder on a device other than the listed folder's is a mount point; a link never counts,
  // because lstat describes the link itself.
  entry.otherFileSystem = S_ISDIR(st.st_mode) && st.st_dev != folderDevice;
  return true;
}

}  // namespace posix

namespace {

using posix::LastError;

// Hands each entry of `stream` to sink(FolderEntry&), which may move from it. One entry
// object serves the whole folder: this loop runs once per file of a drive.
template <typename Sink>
ListResult ReadEntries(DIR* stream, Sink& sink, std::error_code& ec) {
  const int dirFd = dirfd(stream);
  struct stat folder {};
  // The device and the write access are read once per listing, not once per entry; a failed fstat
  // gives device 0, which keeps WriteAccess from reusing its per-thread answer.
  const dev_t folderDevice = fstat(dirFd, &folder) == 0 ? folder.st_dev : 0;
  const posix::WriteAccess access = posix::WriteAccess::ForFolder(dirFd, folderDevice);
  FolderEntry entry;
  for (;;) {
    // readdir returns null both at the end and on an error; only a changed errno tells the two
    // apart, so errno is cleared before each call.
    errno = 0;
    const dirent* d = readdir(stream);
    if (d == nullptr) {
      if (errno == 0) return ListResult::kOk;
      ec = LastError();
      return ListResult::kFailed;
    }
    if (posix::IsDotOrDotDot(d->d_name) ||
        !posix::FillEntry(dirFd, folderDevice, access, d->d_name, d->d_type, entry)) {
      continue;
    }
    // A sink that returns false ends the listing with kStopped.
    if (!sink(entry)) return ListResult::kStopped;
  }
}

template <typename Sink>
ListResult Enumerate(std::string_view logicalPath, std::chrono::milliseconds deadline, Sink&& sink,
                     std::error_code& ec) {
  ec.clear();
  DIR* stream = posix::OpenFolderStream(logicalPath, deadline, ec);
  if (stream == nullptr) return posix::ResultOf(ec);
  const ListResult result = ReadEntries(stream, sink, ec);
  // closedir runs on every path once the stream is open, including kStopped and read errors.
  closedir(stream);
  return result;
}

}  // namespace

ListResult ListFolder(std::string_view logicalPath, std::vector<FolderEntry>& out,
                      std::chrono::milliseconds deadline, std::error_code& ec) {
  out.clear();
  const ListResult result = Enumerate(
      logicalPath, deadline,
      [&out](FolderEntry& entry) {
        out.push_back(std::move(entry));
        return true;
      },
      ec);
  // A failed or stopped listing leaves out empty rather than partly filled.
  if (result != ListResult::kOk) {
    out.clear();
    return result;
  }
  // Sorted by name, so the order does not depend on readdir.
  std::sort(out.begin(), out.end(),
            [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
  return result;
}

// Unlike ListFolder, entries reach onEntry in readdir order and nothing is collected or sorted;
// the entry onEntry sees is reused for the next one, so it must be copied to be kept.
ListResult ForEachInFolder(std::string_view logicalPath,
                           const std::function<bool(const FolderEntry&)>& onEntry,
                           std::chrono::milliseconds deadline, std::error_code& ec) {
  return Enumerate(
      logicalPath, deadline, [&onEntry](FolderEntry& entry) { return onEntry(entry); }, ec);
}

}  // namespace kavo::platform
