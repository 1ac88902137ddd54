#include "platform/posix/deadline.h"

#include <unistd.h>

namespace kavo::platform::posix::deadline_detail {

namespace {

// A thread that runs one caller's jobs, one at a time. It is kept between calls: starting a
// thread costs more than most of the calls it guards (opening a folder, in a walk of a whole
// drive).
class Helper : public std::enable_shared_from_this<Helper> {
 public:
  // Starts the thread; false with ec set when none can be had (a resource limit).
  bool Start(std::error_code& ec) {
    try {
      std::thread([self = shared_from_this()] { self->Loop(); }).detach();
      return true;
    } catch (const std::system_error& error) {
      ec = error.code();
      return false;
    }
  }

  void Submit(std::function<void()> job) {
    std::lock_guard lock(mutex_);
    job_ = std::move(job);
    wake_.notify_one();
  }

  // The thread ends once the job in hand, if any, is done.
  void Retire() {
    std::lock_guard lock(mutex_);
    retired_ = true;
    wake_.notify_one();
  }

 private:
  void Loop() {
    for (;;) {
      std::function<void()> job;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return job_ || retired_; });
        if (!job_) return;
        job = std::exchange(job_, nullptr);
      }
      job();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::function<void()> job_;
  bool retired_ = false;
};

// The calling thread's helper; it is retired when that thread ends. A forked child has only
// the forking thread, so a helper inherited from the parent is dropped there.
struct HelperSlot {
  std::shared_ptr<Helper> helper;
  pid_t owner = 0;
  ~HelperSlot() {
    if (helper && owner == getpid()) helper->Retire();
  }
};

thread_local HelperSlot slot;

}  // namespace

bool RunOnHelper(std::function<void()> job, std::error_code& ec) {
  const pid_t self = getpid();
  if (slot.helper && slot.owner != self) slot.helper = nullptr;
  if (!slot.helper) {
    auto helper = std::make_shared<Helper>();
    if (!helper->Start(ec)) return false;
    slot.helper = std::move(helper);
    slot.owner = self;
  }
  slot.helper->Submit(std::move(job));
  return true;
}

void AbandonHelper() {
  if (!slot.helper) return;
  slot.helper->Retire();
  slot.helper = nullptr;
}

}  // namespace kavo::platform::posix::deadline_detail
