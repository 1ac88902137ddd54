// Starting programs from an argument vector, never through a shell.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace kavo::platform::posix {

// Starts `args` (the first found on PATH) in a session of its own with no signal blocked or
// ignored, whatever this process does: a Ctrl-C for the command-line tool must not close the
// viewer it opened. `workingFolder` empty: this process's own.
std::optional<pid_t> Spawn(const std::vector<std::string>& args, const std::string& workingFolder,
                           std::error_code& ec);

// The child may run for as long as the program it starts: it is reaped on a thread of its own
// so that it never stays a zombie and nobody waits for it.
void ReapLater(pid_t pid);

// Waits for the child; its exit code, or -1 when it did not exit normally.
int WaitForExit(pid_t pid);

}  // namespace kavo::platform::posix
