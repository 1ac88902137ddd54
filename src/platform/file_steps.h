// A seam at each step that changes what a path holds (rename, replace, remove): tests put a
// crash at every such step in turn to show that files replaced together stay whole.
#pragma once

namespace kavo::platform {

using FileStepHook = void (*)();

// Runs `hook` before every step from now on (nullptr: none); returns the previous hook.
FileStepHook SetFileStepHookForTesting(FileStepHook hook);

// Called by the file primitives before each step.
void BeforeFileStep();

}  // namespace kavo::platform
