#include "platform/change_watch.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/fanotify.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>

#include "platform/paths.h"
#include "platform/posix/change_watch_events.h"

namespace kavo::platform {

namespace {

// Names, sizes, times and attributes of the folder's entries, and the folder going away.
constexpr std::uint32_t kWatchMask = IN_CREATE | IN_DELETE | IN_MODIFY | IN_CLOSE_WRITE |
                                     IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB | IN_DELETE_SELF |
                                     IN_MOVE_SELF;
constexpr std::uint64_t kMarkMask = FAN_CREATE | FAN_DELETE | FAN_MODIFY | FAN_CLOSE_WRITE |
                                    FAN_MOVED_FROM | FAN_MOVED_TO | FAN_ATTRIB |
                                    FAN_DELETE_SELF | FAN_MOVE_SELF | FAN_ONDIR;
constexpr std::size_t kReadBytes = 64 * 1024;
// How long the events of folders not watched gather before they are read and passed over.
constexpr int kSettleMs = 50;
constexpr std::size_t kFsidBytes = sizeof(__kernel_fsid_t);
// struct file_handle without its bytes: handle_bytes, handle_type.
constexpr std::size_t kHandleHeadBytes = sizeof(std::uint32_t) + sizeof(std::int32_t);
// The handle fanotify reports (AT_HANDLE_FID, Linux 6.5); older kernels refuse the flag and
// give the same handle without it.
constexpr int kHandleFid = 0x200;
// A folder's key, made in place: file system id, handle type, handle.
using KeyBuffer = std::array<char, kFsidBytes + sizeof(std::int32_t) + MAX_HANDLE_SZ>;

// A folder as a file system watch knows it; `key` empty when its file system gives no handles.
struct FolderId {
  std::string fsid;
  std::string key;
};

// The key from the handle bytes in place; false when the handle is longer than any folder's.
bool KeyOf(std::string_view fsid, std::int32_t type, std::string_view handle,
           KeyBuffer& out, std::string_view& key) {
  if (fsid.size() != kFsidBytes || handle.size() > MAX_HANDLE_SZ) return false;
  std::memcpy(out.data(), fsid.data(), kFsidBytes);
  std::memcpy(out.data() + kFsidBytes, &type, sizeof type);
  std::memcpy(out.data() + kFsidBytes + sizeof type, handle.data(), handle.size());
  key = std::string_view(out.data(), kFsidBytes + sizeof type + handle.size());
  return true;
}

// One DFID_NAME record: the parent folder's handle and the entry's name ("." for the folder
// itself).
void AddNamedChange(std::span<const char> record,
                    const std::map<std::string, std::string, std::less<>>& folders,
                    ChangeBatch& batch) {
  constexpr std::size_t kFsidAt = sizeof(fanotify_event_info_header);
  constexpr std::size_t kHandleAt = kFsidAt + kFsidBytes + kHandleHeadBytes;
  if (record.size() < kHandleAt) return;
  std::uint32_t handleBytes = 0;
  std::int32_t handleType = 0;
  std::memcpy(&handleBytes, record.data() + kFsidAt + kFsidBytes, sizeof handleBytes);
  std::memcpy(&handleType, record.data() + kFsidAt + kFsidBytes + sizeof handleBytes,
              sizeof handleType);
  if (handleBytes > record.size() - kHandleAt) return;
  KeyBuffer buffer;
  std::string_view key;
  if (!KeyOf(std::string_view(record.data() + kFsidAt, kFsidBytes), handleType,
             std::string_view(record.data() + kHandleAt, handleBytes), buffer, key)) {
    return;
  }
  const auto folder = folders.find(key);
  if (folder == folders.end()) return;
  const std::size_t nameAt = kHandleAt + handleBytes;
  const char* text = record.data() + nameAt;
  std::string_view name(text, strnlen(text, record.size() - nameAt));
  if (name == ".") name = {};
  batch.changes.push_back({folder->second, HostNameToLogical(name)});
}

// The info records of one event; a length that does not fit ends them.
void AddEventInfo(std::span<const char> info,
                  const std::map<std::string, std::string, std::less<>>& folders,
                  ChangeBatch& batch) {
  std::size_t at = 0;
  while (at + sizeof(fanotify_event_info_header) <= info.size()) {
    fanotify_event_info_header header;
    std::memcpy(&header, info.data() + at, sizeof header);
    if (header.len < sizeof header || header.len > info.size() - at) return;
    if (header.info_type == FAN_EVENT_INFO_TYPE_DFID_NAME) {
      AddNamedChange(info.subspan(at, header.len), folders, batch);
    }
    at += header.len;
  }
}

// The folder's file system and handle; false (with `ec`) when it is no folder to watch. The
// file system ids of devices seen before are in `fsids`.
bool ReadFolderId(const std::string& host, std::map<std::uint64_t, std::string>& fsids,
                  FolderId& id, std::error_code& ec) {
  struct stat info {};
  if (stat(host.c_str(), &info) != 0) {
    ec = std::error_code(errno, std::generic_category());
    return false;
  }
  if (!S_ISDIR(info.st_mode)) {
    ec = std::make_error_code(std::errc::not_a_directory);
    return false;
  }
  auto known = fsids.find(info.st_dev);
  if (known == fsids.end()) {
    struct statfs fileSystem {};
    if (statfs(host.c_str(), &fileSystem) != 0) {
      ec = std::error_code(errno, std::generic_category());
      return false;
    }
    const auto* bytes = reinterpret_cast<const char*>(&fileSystem.f_fsid);
    known = fsids.emplace(info.st_dev, std::string(bytes, kFsidBytes)).first;
  }
  id.fsid = known->second;
  alignas(file_handle) std::array<char, sizeof(file_handle) + MAX_HANDLE_SZ> buffer{};
  auto* handle = reinterpret_cast<file_handle*>(buffer.data());
  int mountId = 0;
  int got = -1;
  for (const int flags : {AT_SYMLINK_FOLLOW | kHandleFid, AT_SYMLINK_FOLLOW}) {
    handle->handle_bytes = MAX_HANDLE_SZ;
    got = name_to_handle_at(AT_FDCWD, host.c_str(), handle, &mountId, flags);
    if (got == 0 || errno != EINVAL) break;
  }
  if (got != 0) return true;  // no handles here: the folder is watched on its own
  id.key = FolderHandleKey(id.fsid, handle->handle_type,
                           std::string_view(buffer.data() + sizeof(file_handle),
                                            handle->handle_bytes));
  return true;
}

int RemainingMs(std::chrono::steady_clock::time_point until) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(
      until - std::chrono::steady_clock::now());
  return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}

}  // namespace

std::string FolderHandleKey(std::string_view fsid, std::int32_t handleType,
                            std::string_view handle) {
  KeyBuffer buffer;
  std::string_view key;
  if (!KeyOf(fsid, handleType, handle, buffer, key)) return {};
  return std::string(key);
}

void AddFileSystemEvents(std::span<const char> bytes,
                         const std::map<std::string, std::string, std::less<>>& folders,
                         ChangeBatch& batch) {
  std::size_t at = 0;
  while (at + sizeof(fanotify_event_metadata) <= bytes.size()) {
    fanotify_event_metadata event;
    std::memcpy(&event, bytes.data() + at, sizeof event);
    // A cut or damaged record: nothing past it can be trusted.
    if (event.event_len < sizeof event || event.event_len > bytes.size() - at) break;
    if (event.vers != FANOTIFY_METADATA_VERSION) break;
    if ((event.mask & FAN_Q_OVERFLOW) != 0) batch.rescanAll = true;
    if (event.metadata_len >= sizeof event && event.metadata_len <= event.event_len) {
      AddEventInfo(bytes.subspan(at + event.metadata_len, event.event_len - event.metadata_len),
                   folders, batch);
    }
    at += event.event_len;
  }
}

void AddInotifyEvents(std::span<const char> bytes, const std::map<int, std::string>& folders,
                      ChangeBatch& batch) {
  std::size_t at = 0;
  while (at + sizeof(inotify_event) <= bytes.size()) {
    inotify_event event;
    std::memcpy(&event, bytes.data() + at, sizeof(event));
    const std::size_t whole = sizeof(inotify_event) + event.len;
    if (at + whole > bytes.size()) break;  // a cut record: nothing past it can be trusted
    if ((event.mask & IN_Q_OVERFLOW) != 0) batch.rescanAll = true;
    const auto folder = folders.find(event.wd);
    if (folder != folders.end() && (event.mask & IN_IGNORED) == 0) {
      const char* name = bytes.data() + at + sizeof(inotify_event);
      const std::size_t length = event.len == 0 ? 0 : strnlen(name, event.len);
      batch.changes.push_back({folder->second, HostNameToLogical(std::string_view(name, length))});
    }
    at += whole;
  }
}

ChangeWatch::ChangeWatch(Method method) {
  if (method == Method::kWholeFileSystem) {
    // No limit on the queue: the whole file system's events wait there while an image is
    // written, and on a busy disk a lost queue would mean a whole new image, during which
    // the queue would be lost again. Without the right to it, the usual limit.
    constexpr unsigned kFlags = FAN_CLASS_NOTIF | FAN_REPORT_DFID_NAME | FAN_NONBLOCK | FAN_CLOEXEC;
    fileSystemWatch_ = fanotify_init(kFlags | FAN_UNLIMITED_QUEUE, O_RDONLY);
    if (fileSystemWatch_ < 0) fileSystemWatch_ = fanotify_init(kFlags, O_RDONLY);
    // Both queues are waited on as one: folders on a file system that refuses the mark are
    // watched one by one beside it.
    handle_ = fileSystemWatch_ < 0 ? -1 : epoll_create1(EPOLL_CLOEXEC);
    epoll_event ready{};
    ready.events = EPOLLIN;
    if (handle_ >= 0 && epoll_ctl(handle_, EPOLL_CTL_ADD, fileSystemWatch_, &ready) == 0) return;
    if (handle_ >= 0) close(handle_);
    if (fileSystemWatch_ >= 0) close(fileSystemWatch_);
    fileSystemWatch_ = -1;
  }
  folderWatch_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  handle_ = folderWatch_;
}

ChangeWatch::~ChangeWatch() {
  if (handle_ >= 0 && handle_ != folderWatch_) close(handle_);
  if (folderWatch_ >= 0) close(folderWatch_);
  if (fileSystemWatch_ >= 0) close(fileSystemWatch_);
}

ChangeWatch::Method ChangeWatch::UsedMethod() const {
  return fileSystemWatch_ >= 0 && folders_.empty() ? Method::kWholeFileSystem : Method::kFolders;
}

bool ChangeWatch::AddFolder(std::string_view folder, std::error_code& ec) {
  if (handle_ < 0) {
    ec = std::make_error_code(std::errc::function_not_supported);
    return false;
  }
  const std::optional<std::string> host = ToHostPath(folder);
  if (!host) {
    ec = std::make_error_code(std::errc::no_such_file_or_directory);
    return false;
  }
  if (fileSystemWatch_ < 0) return AddByWatch(folder, *host, ec);
  FolderId id;
  if (!ReadFolderId(*host, fsids_, id, ec)) return false;
  if (id.key.empty() || !MarkFileSystem(*host, id.fsid)) return AddByWatch(folder, *host, ec);
  handles_[id.key] = std::string(folder);
  return true;
}

bool ChangeWatch::AddByWatch(std::string_view folder, const std::string& host,
                             std::error_code& ec) {
  if (!OpenFolderWatch()) {
    ec = std::error_code(errno, std::generic_category());
    return false;
  }
  const int wd = inotify_add_watch(folderWatch_, host.c_str(), kWatchMask | IN_ONLYDIR);
  if (wd < 0) {
    ec = std::error_code(errno, std::generic_category());
    return false;
  }
  folders_[wd] = std::string(folder);
  return true;
}

// One mark for each file system, tried once: a refusal (no CAP_SYS_ADMIN, a file system
// without ids) leaves its folders to the folder watch.
bool ChangeWatch::MarkFileSystem(const std::string& host, const std::string& fsid) {
  const auto known = marks_.find(fsid);
  if (known != marks_.end()) return known->second;
  const bool marked = fanotify_mark(fileSystemWatch_, FAN_MARK_ADD | FAN_MARK_FILESYSTEM,
                                    kMarkMask, AT_FDCWD, host.c_str()) == 0;
  marks_.emplace(fsid, marked);
  return marked;
}

bool ChangeWatch::OpenFolderWatch() {
  if (folderWatch_ >= 0) return true;
  folderWatch_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (folderWatch_ < 0) return false;
  epoll_event ready{};
  ready.events = EPOLLIN;
  if (epoll_ctl(handle_, EPOLL_CTL_ADD, folderWatch_, &ready) == 0) return true;
  close(folderWatch_);
  folderWatch_ = -1;
  return false;
}

void ChangeWatch::RemoveFolder(std::string_view folder) {
  RemoveFoldersIf([folder](const std::string& path) { return path == folder; });
}

// The file system marks stay: without a folder to map them to, their events are passed over.
void ChangeWatch::RemoveFoldersIf(const std::function<bool(const std::string&)>& drop) {
  for (auto it = folders_.begin(); it != folders_.end();) {
    if (drop(it->second)) {
      inotify_rm_watch(folderWatch_, it->first);
      it = folders_.erase(it);
    } else {
      ++it;
    }
  }
  std::erase_if(handles_, [&drop](const auto& entry) { return drop(entry.second); });
}

void ChangeWatch::RemoveAll() {
  for (const auto& [wd, folder] : folders_) inotify_rm_watch(folderWatch_, wd);
  folders_.clear();
  handles_.clear();
}

bool ChangeWatch::Watching(std::string_view folder) const {
  const auto named = [folder](const auto& entry) { return entry.second == folder; };
  return std::ranges::any_of(folders_, named) || std::ranges::any_of(handles_, named);
}

std::vector<std::string> ChangeWatch::Folders() const {
  std::vector<std::string> list;
  for (const auto& [wd, folder] : folders_) list.push_back(folder);
  for (const auto& [key, folder] : handles_) list.push_back(folder);
  return list;
}

ChangeBatch ChangeWatch::Read(int waitMs) {
  if (handle_ < 0) return {};
  return ReadUntil(std::max(waitMs, 0), -1);
}

ChangeBatch ChangeWatch::Read(int waitMs, const std::stop_token& stop) {
  ChangeBatch batch;
  if (handle_ < 0 || stop.stop_requested()) return batch;
  // The stop wakes the poll through an event counter written by the stop callback.
  const int wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wake < 0) return Read(std::max(waitMs, 0));
  {
    std::stop_callback onStop(stop, [wake] {
      const std::uint64_t one = 1;
      [[maybe_unused]] const ssize_t written = write(wake, &one, sizeof one);
    });
    batch = ReadUntil(waitMs, wake);
    if (stop.stop_requested()) batch = {};
  }
  close(wake);
  return batch;
}

// Waits (without limit for a negative `waitMs`) until a change in a watched folder, a write to
// `wake`, or the time is up. Events of folders not watched do not end the wait: a whole file
// system has many of them.
ChangeBatch ChangeWatch::ReadUntil(int waitMs, int wake) {
  ChangeBatch batch;
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  std::array<pollfd, 2> ready{pollfd{handle_, POLLIN, 0}, pollfd{wake, POLLIN, 0}};
  for (;;) {
    const int left = waitMs < 0 ? -1 : RemainingMs(until);
    const int got = poll(ready.data(), wake < 0 ? 1 : 2, left);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0 || (ready[1].revents & POLLIN) != 0) return batch;
    if ((ready[0].revents & POLLIN) == 0) return batch;  // an error on the queue: no busy loop
    ReadReady(batch);
    if (!batch.Empty() || left == 0) return batch;
    if (fileSystemWatch_ >= 0 && Settle(wake, left)) return batch;
  }
}

// Only other folders changed: their events are left to gather for a moment, so that a busy file
// system wakes the watch a few times a second rather than at every write. True when woken.
bool ChangeWatch::Settle(int wake, int left) {
  const int pause = left < 0 ? kSettleMs : std::min(left, kSettleMs);
  pollfd woken{wake, POLLIN, 0};
  return poll(&woken, wake < 0 ? 0 : 1, pause) > 0;
}

void ChangeWatch::ReadReady(ChangeBatch& batch) {
  if (folderWatch_ >= 0) ReadFolderWatch(batch);
  if (fileSystemWatch_ >= 0) ReadMarks(batch);
}

void ChangeWatch::ReadFolderWatch(ChangeBatch& batch) {
  std::array<char, kReadBytes> buffer;
  for (;;) {
    const ssize_t got = read(folderWatch_, buffer.data(), buffer.size());
    if (got <= 0) break;
    AddInotifyEvents(std::span<const char>(buffer.data(), static_cast<std::size_t>(got)),
                     folders_, batch);
  }
}

void ChangeWatch::ReadMarks(ChangeBatch& batch) {
  std::array<char, kReadBytes> buffer;
  for (;;) {
    const ssize_t got = read(fileSystemWatch_, buffer.data(), buffer.size());
    if (got <= 0) break;
    AddFileSystemEvents(std::span<const char>(buffer.data(), static_cast<std::size_t>(got)),
                        handles_, batch);
  }
}

std::optional<std::uint64_t> FolderWatchLimit() {
  std::ifstream file("/proc/sys/fs/inotify/max_user_watches");
  std::uint64_t limit = 0;
  if (!(file >> limit)) return std::nullopt;
  return limit;
}

bool IsWatchLimitError(const std::error_code& ec) {
  return ec == std::errc::no_space_on_device;
}

}  // namespace kavo::platform
