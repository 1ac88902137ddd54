// A long job's link to the person watching it: the stop request, and counters and a status
// text that the window polls on a timer (no call per item crosses threads).
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <stop_token>
#include <string>
#include <string_view>

namespace kavo {

class Progress {
 public:
  Progress() = default;
  explicit Progress(std::stop_token stop) : stop_(std::move(stop)) {}

  // Cheap; called between items. True once a stop was requested: the job then finishes its
  // current item, leaves nothing half-written and returns.
  bool Yield() const { return stop_.stop_requested(); }

  void AddDone(std::uint64_t items, std::uint64_t bytes = 0) {
    items_.fetch_add(items, std::memory_order_relaxed);
    bytes_.fetch_add(bytes, std::memory_order_relaxed);
  }
  void SetTotal(std::uint64_t items, std::uint64_t bytes) {
    totalItems_.store(items, std::memory_order_relaxed);
    totalBytes_.store(bytes, std::memory_order_relaxed);
  }
  void SetStatus(std::string_view text) {
    std::lock_guard lock(mutex_);
    status_ = text;
  }

  std::uint64_t ItemsDone() const { return items_.load(std::memory_order_relaxed); }
  std::uint64_t BytesDone() const { return bytes_.load(std::memory_order_relaxed); }
  std::uint64_t TotalItems() const { return totalItems_.load(std::memory_order_relaxed); }
  std::uint64_t TotalBytes() const { return totalBytes_.load(std::memory_order_relaxed); }
  std::string Status() const {
    std::lock_guard lock(mutex_);
    return status_;
  }

 private:
  std::stop_token stop_;
  std::atomic<std::uint64_t> items_{0};
  std::atomic<std::uint64_t> bytes_{0};
  std::atomic<std::uint64_t> totalItems_{0};
  std::atomic<std::uint64_t> totalBytes_{0};
  mutable std::mutex mutex_;
  std::string status_;
};

}  // namespace kavo
