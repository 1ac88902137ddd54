#include "platform/process.h"

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <thread>

namespace kavo::platform {

namespace {

// Windows combines the class and the thread priority into a level from 1 to 15: the class
// gives the base, the thread priority an offset, and the idle thread priority pins level 1.
constexpr int kLevelIdleThread = 1;
constexpr int kLevelIdleClass = 4;
constexpr int kLevelNormalClass = 8;
constexpr int kLevelHighClass = 13;
constexpr int kLevelHighest = 15;

// The nice values the levels map to; raising above normal may be refused by the host.
constexpr int kNiceIdle = 19;
constexpr int kNiceBelowNormal = 10;
constexpr int kNiceNormal = 0;
constexpr int kNiceAboveNormal = -5;

constexpr auto kSleepStep = std::chrono::milliseconds(20);

int BaseLevel(int priorityClass) {
  switch (priorityClass) {
    case kPriorityClassIdle:
      return kLevelIdleClass;
    case kPriorityClassHigh:
      return kLevelHighClass;
    default:  // normal, or a class we do not know: the thread priority alone decides
      return kLevelNormalClass;
  }
}

int Level(int priorityClass, int threadPriority) {
  if (threadPriority <= kThreadPriorityIdle) return kLevelIdleThread;
  return std::clamp(BaseLevel(priorityClass) + threadPriority, kLevelIdleThread, kLevelHighest);
}

int NiceOf(int level) {
  if (level <= kLevelIdleClass) return kNiceIdle;
  if (level < kLevelNormalClass) return kNiceBelowNormal;
  if (level == kLevelNormalClass) return kNiceNormal;
  return kNiceAboveNormal;
}

}  // namespace

// On Linux a nice value set for a thread id belongs to that thread alone.
void SetPriority(int priorityClass, int threadPriority) {
  const int nice = NiceOf(Level(priorityClass, threadPriority));
  // EPERM when raising without the privilege (or RLIMIT_NICE): the thread keeps its value.
  setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), nice);
}

void ReleaseFreeMemory() { malloc_trim(0); }

void SleepYielding(std::chrono::milliseconds total, const std::function<bool()>& between) {
  const auto stop = [&between] { return between && between(); };
  if (stop()) return;
  // Counted steps, not a clock: however late the sleeps wake, `between` gets every turn.
  for (auto left = total; left.count() > 0; left -= kSleepStep) {
    std::this_thread::sleep_for(std::min(left, std::chrono::milliseconds(kSleepStep)));
    if (stop()) return;
  }
}

}  // namespace kavo::platform
