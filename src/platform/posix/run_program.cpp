// Running a short desktop tool to its end and keeping what it printed.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>

#include "platform/posix/host_io.h"
#include "platform/posix/spawn.h"
#include "platform/process.h"

extern char** environ;

namespace kavo::platform {

namespace {

// Starts args[0] (searched on PATH) with stdin and stderr on /dev/null and stdout on outFd, giving
// the child's id, or ec from posix_spawnp's returned error number.
std::optional<pid_t> SpawnWithOutput(const std::vector<std::string>& args, int outFd,
                                     std::error_code& ec) {
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, outFd, STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  // With no attributes, the child keeps this process's signal mask, ignored signals and session,
  // unlike Spawn.
  const int failure = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failure == 0) return pid;
  ec = {failure, std::generic_category()};
  return std::nullopt;
}

// Reads until the end of the output; false when the time ran out first.
bool ReadAllBefore(int fd, std::chrono::steady_clock::time_point deadline, std::string& out) {
  std::array<char, 4096> block{};
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // The time left is recomputed on each pass, so the limit bounds the whole read: with a 1000 ms
    // limit and 700 ms already spent, the next poll waits at most 300 ms.
    if (left.count() <= 0) return false;
    pollfd wait{fd, POLLIN, 0};
    const int ready = poll(&wait, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    // A timeout gives false; any other poll error ends the read as if the output were complete.
    if (ready <= 0) return ready == 0 ? false : true;
    const ssize_t got = posix::RetryOnEintr([&] { return read(fd, block.data(), block.size()); });
    // Zero is end of file, reached once every write end is closed; a read error also ends the
    // read.
    if (got <= 0) return true;
    out.append(block.data(), static_cast<std::size_t>(got));
  }
}

}  // namespace

ProgramRun RunProgram(const std::vector<std::string>& argv) {
  return RunProgramWithin(argv, kProgramTimeLimit);
}

ProgramRun RunProgramWithin(const std::vector<std::string>& argv, std::chrono::milliseconds limit) {
  ProgramRun run;
  if (argv.empty()) {
    run.ec = std::make_error_code(std::errc::invalid_argument);
    return run;
  }
  int fds[2];
  // O_CLOEXEC keeps both ends out of other children; the dup2 action gives this child a stdout
  // without that flag.
  if (pipe2(fds, O_CLOEXEC) != 0) {
    run.ec = posix::LastError();
    return run;
  }
  const std::optional<pid_t> pid = SpawnWithOutput(argv, fds[1], run.ec);
  // This process must drop its write end, or the read would never see end of file.
  posix::CloseFd(fds[1]);
  if (pid) {
    run.started = true;
    if (ReadAllBefore(fds[0], std::chrono::steady_clock::now() + limit, run.output)) {
      run.exitCode = posix::WaitForExit(*pid);
    } else {
      // A tool that hangs must not hold the caller (often the window) for ever.
      kill(*pid, SIGKILL);
      // Reaped after the kill so it does not stay a zombie; exitCode keeps its initial value.
      posix::WaitForExit(*pid);
      run.ec = std::make_error_code(std::errc::timed_out);
    }
  }
  posix::CloseFd(fds[0]);
  return run;
}

}  // namespace kavo::platform
