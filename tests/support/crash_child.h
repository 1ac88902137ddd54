// Runs work in a child process that is killed with SIGKILL part-way: at the n-th step that
// changes what a path holds (platform/file_steps.h), or after a delay. The parent then looks
// at what the killed child left on disk.
#pragma once

#include <chrono>
#include <functional>

namespace kavo::testing_support {

enum class ChildEnd { kKilled, kFinished, kFailed };

// Forks; the child runs `work` (true: success) with a SIGKILL before its `step`-th file
// step (0: never). kFinished when the child got through without reaching that step.
ChildEnd RunKilledAtStep(int step, const std::function<bool()>& work);

// Forks; the child runs `work` and the parent kills it after `delay` (unless it ended first).
ChildEnd RunKilledAfter(std::chrono::microseconds delay, const std::function<bool()>& work);

}  // namespace kavo::testing_support
