// Process and thread priority, and waiting without freezing the caller.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

namespace kavo::platform {

// Windows priority values, passed through as the callers know them.
constexpr int kPriorityClassIdle = 64;
constexpr int kPriorityClassNormal = 32;
constexpr int kPriorityClassHigh = 128;
constexpr int kThreadPriorityIdle = -15;
constexpr int kThreadPriorityNormal = 0;
constexpr int kThreadPriorityHighest = 2;

// Sets the priority of the calling thread from a Windows class and thread priority (the
// thread priority rules; the class only where it is one of the three above). An unknown
// class changes only the thread. Raising above normal may be refused by the host: that is
// not an error.
void SetPriority(int priorityClass, int threadPriority);

// Hands memory that was freed back to the host. After a phase that held large buffers (an
// image's records while they were saved) the allocator may otherwise keep them, and the
// next phase's memory adds on top of them.
void ReleaseFreeMemory();

// Waits `total` in 20 ms steps, calling `between` before and after each step; stops early
// when it returns true.
void SleepYielding(std::chrono::milliseconds total, const std::function<bool()>& between);

// Starts a program from an argument vector (the first element found on PATH), never through a
// shell, in a session of its own; nobody waits for it, and it is reaped when it ends.
bool StartDetached(const std::vector<std::string>& argv, std::error_code& ec);

// What a program run to its end gave back.
struct ProgramRun {
  bool started = false;  // false: not found or not startable (ec says why)
  int exitCode = -1;     // -1 when it did not exit normally
  std::string output;    // its standard output; its standard error is dropped
  std::error_code ec;
};

// Runs a program from an argument vector (the first element found on PATH), never through a
// shell, and waits for it. Only for short desktop tools: the caller's thread waits, at most
// `limit`; then the program is killed and ec says timed_out.
inline constexpr std::chrono::milliseconds kProgramTimeLimit{10000};
ProgramRun RunProgram(const std::vector<std::string>& argv);
ProgramRun RunProgramWithin(const std::vector<std::string>& argv, std::chrono::milliseconds limit);

// How core code runs programs, so that tests can put a fake in its place.
using ProgramRunner = std::function<ProgramRun(const std::vector<std::string>& argv)>;

}  // namespace kavo::platform
