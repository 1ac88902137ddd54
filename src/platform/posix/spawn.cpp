/*
 * Starts a program in a session of its own with every signal at its default and unblocked, and
 * collects its exit status either by blocking or on a detached thread. Spawn returns the child's
 * id for WaitForExit or ReapLater, both of which end in waitpid on that id, so each child should
 * be handed to only one of them.
 */
#include "platform/posix/spawn.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <thread>

#include "platform/posix/host_io.h"

extern char** environ;

namespace kavo::platform::posix {

std::optional<pid_t> Spawn(const std::vector<std::string>& args, const std::string& workingFolder,
                           std::error_code& ec) {
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none;
  sigset_t all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &all);
  // Without these flags the mask and defaults set above are not applied; POSIX_SPAWN_SETSID also
  // takes the child out of this process's terminal session.
  posix_spawnattr_setflags(&attr,
                           POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!workingFolder.empty()) {
    posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
  }
  pid_t pid = -1;
  const int failure = posix_spawnp(&pid, argv[0], &actions, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (failure == 0) return pid;
  // posix_spawnp returns its error number instead of setting errno, so ec is built from that
  // value.
  ec = {failure, std::generic_category()};
  return std::nullopt;
}

void ReapLater(pid_t pid) {
  try {
    std::thread([pid] { WaitForExit(pid); }).detach();
  } catch (const std::system_error&) {
    // No thread to be had: the program is already running, and a zombie until we exit is a
    // smaller harm than failing a start that worked.
  }
}

int WaitForExit(pid_t pid) {
  int status = 0;
  if (RetryOnEintr([&] { return waitpid(pid, &status, 0); }) < 0) return -1;
  // A child ended by a signal also gives -1, the same as a waitpid failure, so callers cannot tell
  // these apart.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace kavo::platform::posix
