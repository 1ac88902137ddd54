#include "fileops/recovery_source.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "platform/file_system.h"

namespace kavo::fileops {

// One read handed to the worker. Shared, so that a worker abandoned in a stalled read still
// owns its file and buffer when the read finally returns.
struct ReadSlot {
  std::mutex mutex;
  std::condition_variable changed;
  platform::File file;
  bool pending = false;  // a read waits for the worker
  bool done = false;     // its result is in `result` and `buffer`
  bool quit = false;
  std::uint64_t offset = 0;
  std::vector<char> buffer;
  SourceRead result;
};

namespace {

void ServeReads(const std::shared_ptr<ReadSlot>& slot) {
  std::unique_lock lock(slot->mutex);
  for (;;) {
    slot->changed.wait(lock, [&slot] { return slot->pending || slot->quit; });
    if (slot->quit) return;
    slot->pending = false;
    lock.unlock();  // the reader waits on `done`; nothing else touches the buffer meanwhile
    std::error_code ec;
    const std::size_t got = slot->file.ReadAt(slot->offset, slot->buffer, ec);
    lock.lock();
    slot->result = {got, ec};
    slot->done = true;
    slot->changed.notify_all();
  }
}

std::chrono::milliseconds TimeLeft(RecoveryTime deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      deadline - std::chrono::steady_clock::now());
  return std::max(left, std::chrono::milliseconds(1));
}

}  // namespace

TimedFileSource::TimedFileSource(std::string path) : path_(std::move(path)) {}

TimedFileSource::~TimedFileSource() { StopWorker(true); }

std::optional<std::uint64_t> TimedFileSource::Open(std::error_code& ec) {
  const std::optional<platform::FileStatus> status = platform::Status(path_, ec);
  if (!status) return std::nullopt;
  if (status->IsDirectory()) {
    ec = std::make_error_code(std::errc::is_a_directory);
    return std::nullopt;
  }
  if (!StartWorker(kRecoverySlowRead, ec)) return std::nullopt;
  return slot_->file.Size(ec);
}

SourceRead TimedFileSource::ReadAt(std::uint64_t offset, std::span<char> out,
                                   RecoveryTime deadline) {
  std::error_code ec;
  if (!slot_ && !StartWorker(TimeLeft(deadline), ec)) return {0, ec};
  std::unique_lock lock(slot_->mutex);
  slot_->offset = offset;
  slot_->buffer.resize(out.size());
  slot_->done = false;
  slot_->pending = true;
  slot_->changed.notify_all();
  if (!slot_->changed.wait_until(lock, deadline, [this] { return slot_->done; })) {
    lock.unlock();
    StopWorker(false);
    return {0, std::make_error_code(std::errc::timed_out)};
  }
  std::copy_n(slot_->buffer.begin(), std::min(slot_->result.bytes, out.size()), out.begin());
  return slot_->result;
}

bool TimedFileSource::Present() { return platform::Attributes(path_).has_value(); }

bool TimedFileSource::StartWorker(std::chrono::milliseconds openLimit, std::error_code& ec) {
  platform::File file = platform::File::OpenForReadWithin(path_, openLimit, ec);
  if (!file.IsOpen()) return false;
  slot_ = std::make_shared<ReadSlot>();
  slot_->file = std::move(file);
  worker_ = std::thread(ServeReads, slot_);
  return true;
}

// `wait`: the worker is idle and ends at once; otherwise it may be stuck in a read.
void TimedFileSource::StopWorker(bool wait) {
  if (!slot_) return;
  {
    std::lock_guard lock(slot_->mutex);
    slot_->quit = true;
    slot_->changed.notify_all();
  }
  if (wait) {
    worker_.join();
  } else {
    worker_.detach();
  }
  slot_.reset();
}

}  // namespace kavo::fileops
