// Calls that may hang (a sleeping drive, a vanished network share) run on a helper thread
// that the caller stops waiting for after a time limit.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/posix/host_io.h"

namespace kavo::platform::posix {

namespace deadline_detail {

// What the helper thread shares with the caller. Whoever finishes second cleans up: the
// caller takes the result, or the helper discards it once the caller has given up.
template <typename Result>
struct Pending {
  std::mutex mutex;
  std::condition_variable done;
  std::optional<Result> result;
  bool abandoned = false;
};

// Runs `job` on the calling thread's helper thread, started on first use; false with ec set
// when no thread can be had (a resource limit).
bool RunOnHelper(std::function<void()> job, std::error_code& ec);

// Gives up the calling thread's helper, stuck in a job that overran: it ends after that job,
// and the next call starts a new one.
void AbandonHelper();

}  // namespace deadline_detail

// Runs `work()` on a helper thread and waits at most `limit` for its Result. When the limit
// passes first, ec is std::errc::timed_out and nothing is returned: the helper is abandoned,
// finishes on its own and hands its late result to `discard` (to close a descriptor, say).
// ec is also set when no thread can be started (a resource limit). Each calling thread keeps
// one helper between calls. `work` and `discard` must be copyable.
template <typename Result, typename Work, typename Discard>
std::optional<Result> RunWithDeadline(std::chrono::milliseconds limit, Work work, Discard discard,
                                      std::error_code& ec) {
  auto pending = std::make_shared<deadline_detail::Pending<Result>>();
  auto job = [pending, work = std::move(work), discard = std::move(discard)]() mutable {
    Result result = work();
    std::unique_lock lock(pending->mutex);
    if (pending->abandoned) {
      lock.unlock();
      discard(result);
      return;
    }
    pending->result.emplace(std::move(result));
    pending->done.notify_one();
  };
  if (!deadline_detail::RunOnHelper(std::move(job), ec)) return std::nullopt;
  std::unique_lock lock(pending->mutex);
  if (!pending->done.wait_for(lock, limit, [&] { return pending->result.has_value(); })) {
    pending->abandoned = true;
    lock.unlock();
    deadline_detail::AbandonHelper();
    ec = std::make_error_code(std::errc::timed_out);
    return std::nullopt;
  }
  return std::move(pending->result);
}

// A descriptor from `open(std::error_code&)` (which returns -1 and sets its ec on failure),
// waiting at most `limit`: -1 with ec set on failure or time-out. A descriptor that arrives
// after the caller gave up is closed.
template <typename Open>
int OpenFdWithin(std::chrono::milliseconds limit, Open open, std::error_code& ec) {
  struct Opened {
    int fd = -1;
    std::error_code error;
  };
  std::optional<Opened> opened = RunWithDeadline<Opened>(
      limit,
      [open = std::move(open)]() mutable {
        Opened result;
        result.fd = open(result.error);
        return result;
      },
      [](Opened& late) { CloseFd(late.fd); }, ec);
  if (!opened) return -1;
  ec = opened->error;
  return opened->fd;
}

}  // namespace kavo::platform::posix
