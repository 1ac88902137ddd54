#include "platform/change_watch.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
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
constexpr std::size_t kReadBytes = 64 * 1024;

}  // namespace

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

ChangeWatch::ChangeWatch() : handle_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}

ChangeWatch::~ChangeWatch() {
  if (handle_ >= 0) close(handle_);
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
  const int wd = inotify_add_watch(handle_, host->c_str(), kWatchMask | IN_ONLYDIR);
  if (wd < 0) {
    ec = std::error_code(errno, std::generic_category());
    return false;
  }
  folders_[wd] = std::string(folder);
  return true;
}

void ChangeWatch::RemoveFolder(std::string_view folder) {
  for (auto it = folders_.begin(); it != folders_.end();) {
    if (it->second == folder) {
      inotify_rm_watch(handle_, it->first);
      it = folders_.erase(it);
    } else {
      ++it;
    }
  }
}

void ChangeWatch::RemoveFoldersIf(const std::function<bool(const std::string&)>& drop) {
  for (auto it = folders_.begin(); it != folders_.end();) {
    if (drop(it->second)) {
      inotify_rm_watch(handle_, it->first);
      it = folders_.erase(it);
    } else {
      ++it;
    }
  }
}

void ChangeWatch::RemoveAll() {
  for (const auto& [wd, folder] : folders_) inotify_rm_watch(handle_, wd);
  folders_.clear();
}

bool ChangeWatch::Watching(std::string_view folder) const {
  return std::ranges::any_of(folders_, [folder](const auto& entry) { return entry.second == folder; });
}

std::vector<std::string> ChangeWatch::Folders() const {
  std::vector<std::string> list;
  for (const auto& [wd, folder] : folders_) list.push_back(folder);
  return list;
}

ChangeBatch ChangeWatch::Read(int waitMs) {
  ChangeBatch batch;
  if (handle_ < 0) return batch;
  pollfd ready{handle_, POLLIN, 0};
  if (poll(&ready, 1, std::max(waitMs, 0)) <= 0) return batch;
  ReadReady(batch);
  return batch;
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
    std::array<pollfd, 2> ready{pollfd{handle_, POLLIN, 0}, pollfd{wake, POLLIN, 0}};
    int got = 0;
    do {
      got = poll(ready.data(), ready.size(), waitMs < 0 ? -1 : waitMs);
    } while (got < 0 && errno == EINTR && !stop.stop_requested());
    if (got > 0 && (ready[0].revents & POLLIN) != 0 && !stop.stop_requested()) ReadReady(batch);
  }
  close(wake);
  return batch;
}

void ChangeWatch::ReadReady(ChangeBatch& batch) {
  std::array<char, kReadBytes> buffer;
  for (;;) {
    const ssize_t got = read(handle_, buffer.data(), buffer.size());
    if (got <= 0) break;
    AddInotifyEvents(std::span<const char>(buffer.data(), static_cast<std::size_t>(got)),
                     folders_, batch);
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
