#include "search/folder_read_ahead.h"

#include <algorithm>
#include <utility>

namespace kavo::search {

namespace {

// Bounds what waits in the queue: enough to ride out a run of small folders, little memory
// next to the image itself. One folder larger than this is still handed over whole.
constexpr std::size_t kQueuedEntriesMax = 1 << 15;
constexpr std::size_t kQueuedFoldersMax = 1 << 12;

}  // namespace

FolderReadAhead::FolderReadAhead(FolderLister lister, std::string root,
                                 std::chrono::milliseconds deadline)
    : lister_(std::move(lister)),
      root_(std::move(root)),
      deadline_(deadline),
      reader_([this](std::stop_token stop) { Read(std::move(stop)); }) {}

FolderReadAhead::~FolderReadAhead() {
  reader_.request_stop();
  reader_.join();
}

// Depth first with an explicit stack: a folder's sub-folders are pushed in reverse so the
// first one is read next, as the walk's recursion visits them.
void FolderReadAhead::Read(std::stop_token stop) {
  std::vector<std::string> pending{root_};
  while (!pending.empty() && !stop.stop_requested()) {
    Listed listed;
    listed.folder = std::move(pending.back());
    pending.pop_back();
    listed.result = lister_(listed.folder, listed.entries, deadline_, listed.ec);
    if (listed.result == platform::ListResult::kOk) {
      for (auto it = listed.entries.rbegin(); it != listed.entries.rend(); ++it) {
        if (IsWalkableFolder(*it)) pending.push_back(listed.folder + it->name + "\\");
      }
    }
    if (!Put(std::move(listed), stop)) break;
  }
  std::lock_guard lock(mutex_);
  finished_ = true;
  changed_.notify_all();
}

bool FolderReadAhead::Put(Listed listed, std::stop_token& stop) {
  std::unique_lock lock(mutex_);
  const bool room = changed_.wait(lock, stop, [this] {
    return abandoned_ || queue_.empty() ||
           (queuedEntries_ < kQueuedEntriesMax && queue_.size() < kQueuedFoldersMax);
  });
  if (!room || abandoned_) return false;
  queuedEntries_ += listed.entries.size();
  queue_.push_back(std::move(listed));
  changed_.notify_all();
  return true;
}

platform::ListResult FolderReadAhead::Take(std::string_view folder,
                                           std::vector<platform::FolderEntry>& out,
                                           std::chrono::milliseconds deadline,
                                           std::error_code& ec) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return abandoned_ || finished_ || !queue_.empty(); });
  if (abandoned_ || queue_.empty() || queue_.front().folder != folder) {
    abandoned_ = true;  // out of step: reading ahead would only hand over wrong folders
    changed_.notify_all();
    lock.unlock();
    return lister_(folder, out, deadline, ec);
  }
  Listed listed = std::move(queue_.front());
  queue_.pop_front();
  queuedEntries_ -= listed.entries.size();
  changed_.notify_all();
  lock.unlock();
  out = std::move(listed.entries);
  ec = listed.ec;
  return listed.result;
}

FolderLister FolderReadAhead::Lister() {
  return [this](std::string_view folder, std::vector<platform::FolderEntry>& out,
                std::chrono::milliseconds deadline, std::error_code& ec) {
    return Take(folder, out, deadline, ec);
  };
}

bool ShouldReadAhead(bool oneThread) {
  return !oneThread && std::thread::hardware_concurrency() > 1;
}

}  // namespace kavo::search
