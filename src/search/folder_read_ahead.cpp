#include "search/folder_read_ahead.h"

#include <algorithm>
#include <utility>

namespace kavo::search {

namespace {

// Bounds what waits in the queue: enough to ride out a run of small folders, little memory
// next to the image itself. One folder larger than this is still handed over whole.
constexpr std::size_t kQueuedEntriesMax = 1 << 15;
constexpr std::size_t kQueuedFoldersMax = 1 << 12;
// A waiting walk is woken once this much is ready (or the reader is done).
constexpr std::size_t kBatchEntries = 1 << 10;
constexpr std::size_t kBatchFolders = 64;
constexpr std::chrono::milliseconds kLongestHold{20};
// Fewer listings than this waiting, and the walk reads a folder of the reader's itself.
constexpr std::size_t kFewFolders = 512;
// At most this much read by the walk waits for the reader to reach it.
constexpr std::size_t kStolenMax = 1 << 10;
constexpr std::size_t kStolenEntriesMax = 1 << 14;

}  // namespace

FolderReadAhead::FolderReadAhead(FolderLister lister, std::string root,
                                 std::chrono::milliseconds deadline)
    : lister_(std::move(lister)),
      root_(std::move(root)),
      deadline_(deadline),
      reader_([this] { Read(); }) {}

FolderReadAhead::~FolderReadAhead() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  roomReady_.notify_all();
  reader_.join();
}

// Depth first with an explicit stack: a folder's sub-folders are pushed in reverse so the
// first one is read next, as the walk's recursion visits them.
void FolderReadAhead::Read() {
  const platform::ListingFromParents fromParents;
  std::unique_lock lock(mutex_);
  pending_.assign(1, root_);
  while (!pending_.empty() && !stopping_ && !abandoned_) {
    std::string folder = std::move(pending_.back());
    pending_.pop_back();
    lock.unlock();
    Listed listed = ListNext(std::move(folder));
    lock.lock();
    if (listed.result == platform::ListResult::kOk) {
      for (auto it = listed.entries.rbegin(); it != listed.entries.rend(); ++it) {
        if (IsWalkableFolder(*it)) pending_.push_back(listed.folder + it->name + "\\");
      }
    }
    lock.unlock();
    if (!Put(std::move(listed))) break;
    lock.lock();
  }
  if (!lock.owns_lock()) lock.lock();
  finished_ = true;
  batchReady_.notify_all();
}

// The listing of `folder`: the walk's, when it took the folder to read, else read here.
FolderReadAhead::Listed FolderReadAhead::ListNext(std::string folder) {
  std::unique_lock lock(mutex_);
  const auto it = stolen_.find(folder);
  if (it == stolen_.end()) {
    lock.unlock();
    Listed listed;
    listed.folder = std::move(folder);
    listed.result = lister_(listed.folder, listed.entries, deadline_, listed.ec);
    return listed;
  }
  stolenDone_.wait(lock, [&] { return it->second.done; });
  Listed listed = std::move(it->second.listed);
  stolen_.erase(it);
  stolenEntries_ -= listed.entries.size();
  // The reader has come to the walk's folder: what is left below it is in `pending_` now.
  if (listed.folder == walkRoot_) {
    walkRoot_.clear();
    walkPending_.clear();
    ++walkRound_;
  }
  return listed;
}

// The next folder for the walk to read: below the folder it took from the reader, in the
// reader's order, then the folder the reader comes to after its next one. Empty for none.
std::string FolderReadAhead::TakeForWalk() {
  while (!walkPending_.empty()) {
    std::string folder = std::move(walkPending_.back());
    walkPending_.pop_back();
    if (!stolen_.contains(folder)) return folder;
  }
  for (std::size_t i = pending_.size() - 1; i-- > 0;) {
    if (!stolen_.contains(pending_[i])) {
      walkRoot_ = pending_[i];
      ++walkRound_;
      return pending_[i];
    }
  }
  return {};
}

// On the walk's thread, short of listings: reads the folder the reader will come to after its
// next one. False when there is none to take.
bool FolderReadAhead::HelpRead() {
  std::unique_lock lock(mutex_);
  if (stopping_ || abandoned_ || finished_ || stolen_.size() >= kStolenMax ||
      stolenEntries_ >= kStolenEntriesMax || pending_.empty()) {
    return false;
  }
  const std::string folder = TakeForWalk();
  if (folder.empty()) return false;
  const std::size_t round = walkRound_;
  Stolen& slot = stolen_[folder];
  lock.unlock();
  Listed listed;
  listed.folder = folder;
  listed.result = lister_(listed.folder, listed.entries, deadline_, listed.ec);
  lock.lock();
  // Its sub-folders are the walk's to read next, unless the reader has come this far since.
  if (round == walkRound_ && listed.result == platform::ListResult::kOk) {
    for (auto it = listed.entries.rbegin(); it != listed.entries.rend(); ++it) {
      if (IsWalkableFolder(*it)) walkPending_.push_back(listed.folder + it->name + "\\");
    }
  }
  stolenEntries_ += listed.entries.size();
  slot.listed = std::move(listed);
  slot.done = true;
  stolenDone_.notify_all();
  return true;
}

bool FolderReadAhead::Put(Listed listed) {
  std::unique_lock lock(mutex_);
  const auto room = [this] {
    return stopping_ || abandoned_ || queue_.empty() ||
           (queuedEntries_ < kQueuedEntriesMax && queue_.size() < kQueuedFoldersMax);
  };
  if (!room()) {
    readerWaiting_ = true;
    roomReady_.wait(lock, room);
    readerWaiting_ = false;
  }
  if (stopping_ || abandoned_) return false;
  queuedEntries_ += listed.entries.size();
  queue_.push_back(std::move(listed));
  if (walkWaiting_ && (queuedEntries_ >= kBatchEntries || queue_.size() >= kBatchFolders)) {
    batchReady_.notify_one();
  }
  return true;
}

platform::ListResult FolderReadAhead::Take(std::string_view folder,
                                           std::vector<platform::FolderEntry>& out,
                                           std::chrono::milliseconds deadline,
                                           std::error_code& ec) {
  std::unique_lock lock(mutex_);
  // Short of listings: read one of the reader's folders rather than wait for more.
  while (queue_.size() < kFewFolders && !finished_ && !abandoned_) {
    lock.unlock();
    const bool helped = HelpRead();
    lock.lock();
    if (!helped) break;
  }
  if (queue_.empty() && !finished_ && !abandoned_) {
    walkWaiting_ = true;
    const auto batch = [this] {
      return abandoned_ || finished_ || queuedEntries_ >= kBatchEntries ||
             queue_.size() >= kBatchFolders;
    };
    // A batch, or after a short while whatever is ready: a slow folder (a network share, a
    // dying disk) must not hold back the listings read before it, nor the progress shown.
    while (!batchReady_.wait_for(lock, kLongestHold, batch) && queue_.empty()) {
    }
    walkWaiting_ = false;
  }
  if (abandoned_ || queue_.empty() || queue_.front().folder != folder) {
    abandoned_ = true;  // out of step: reading ahead would only hand over wrong folders
    roomReady_.notify_all();
    lock.unlock();
    return lister_(folder, out, deadline, ec);
  }
  Listed listed = std::move(queue_.front());
  queue_.pop_front();
  queuedEntries_ -= listed.entries.size();
  // The reader sleeps until half the room is free again, not for every folder taken.
  if (readerWaiting_ && queuedEntries_ < kQueuedEntriesMax / 2 &&
      queue_.size() < kQueuedFoldersMax / 2) {
    roomReady_.notify_one();
  }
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
