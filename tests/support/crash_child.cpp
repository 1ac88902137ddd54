/*
 * Forks a child that runs test work and dies by SIGKILL, either raised inside it by a file-step
 * hook that counts up to a chosen step, or sent by the parent after a delay. The parent reaps the
 * child and reports how it ended.
 */
#include "support/crash_child.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "platform/file_steps.h"

namespace kavo::testing_support {

namespace {

int killAtStep = 0;
int stepsTaken = 0;

void CountStep() {
  // Called before each file step; the pre-increment numbers the first step 1, so step 1 kills the
  // child before any step is done.
  if (++stepsTaken == killAtStep) raise(SIGKILL);
}

// The child never returns into the test framework: it ends with _exit.
[[noreturn]] void RunChild(const std::function<bool()>& work) {
  const bool ok = work();
  // _exit skips the atexit handlers and static destructors that the forked copy inherited from the
  // test process.
  _exit(ok ? 0 : 1);
}

ChildEnd Wait(pid_t child) {
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return ChildEnd::kFailed;
  }
  // Any other signal, or a nonzero exit, counts as kFailed.
  if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) return ChildEnd::kKilled;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ChildEnd::kFinished : ChildEnd::kFailed;
}

}  // namespace

ChildEnd RunKilledAtStep(int step, const std::function<bool()>& work) {
  const pid_t child = fork();
  if (child < 0) return ChildEnd::kFailed;
  if (child == 0) {
    killAtStep = step;
    stepsTaken = 0;
    platform::SetFileStepHookForTesting(step > 0 ? CountStep : nullptr);
    RunChild(work);
  }
  return Wait(child);
}

ChildEnd RunKilledAfter(std::chrono::microseconds delay, const std::function<bool()>& work) {
  const pid_t child = fork();
  if (child < 0) return ChildEnd::kFailed;
  if (child == 0) RunChild(work);
  std::this_thread::sleep_for(delay);
  // The child is reaped only after this kill, so its pid cannot have been reused yet, even if it
  // already finished; Wait then reports kFinished.
  kill(child, SIGKILL);
  return Wait(child);
}

}  // namespace kavo::testing_support
