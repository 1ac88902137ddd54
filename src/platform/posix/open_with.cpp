// Opening an item with the desktop's own program.
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/posix/host_io.h"
#include "platform/posix/shell_seams.h"
#include "platform/process.h"
#include "platform/shell.h"

extern char** environ;

namespace kavo::platform {

namespace {

using posix::LastError;

// The child starts in a session of its own (a Ctrl-C for the command-line tool must not
// close the viewer it opened) with no signal blocked or ignored, whatever this process does.
std::optional<pid_t> SpawnDetached(const std::vector<std::string>& args, std::error_code& ec) {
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
  posix_spawnattr_setflags(&attr,
                           POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);
  pid_t pid = -1;
  const int failure = posix_spawnp(&pid, argv[0], nullptr, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  if (failure == 0) return pid;
  ec = {failure, std::generic_category()};
  return std::nullopt;
}

// The opener may run for as long as the viewer it starts: it is reaped on a thread of its
// own so that it never stays a zombie and nobody waits for it.
void ReapLater(pid_t pid) {
  try {
    std::thread([pid] {
      int status = 0;
      posix::RetryOnEintr([&] { return waitpid(pid, &status, 0); });
    }).detach();
  } catch (const std::system_error&) {
    // No thread to be had: the opener is already running, and a zombie until we exit is a
    // smaller harm than failing an open that worked.
  }
}

}  // namespace

bool StartDetached(const std::vector<std::string>& argv, std::error_code& ec) {
  ec.clear();
  if (argv.empty() || argv.front().empty()) {
    ec = std::make_error_code(std::errc::invalid_argument);
    return false;
  }
  const std::optional<pid_t> pid = SpawnDetached(argv, ec);
  if (!pid) return false;
  ReapLater(*pid);
  return true;
}

bool OpenWithDesktop(std::string_view logicalPath, std::error_code& ec) {
  ec.clear();
  const std::optional<std::string> host = posix::MapToHost(logicalPath, ec);
  if (!host) return false;
  struct stat st {};
  if (stat(host->c_str(), &st) != 0) {  // the opener would only fail later, out of sight
    ec = LastError();
    return false;
  }
  const std::optional<pid_t> pid = SpawnDetached({posix::Seams().opener, *host}, ec);
  if (!pid) return false;
  ReapLater(*pid);
  return true;
}

bool IsWebAddress(std::string_view text) {
  constexpr std::string_view kScheme = "http";
  if (text.size() <= kScheme.size() || text.find('\0') != std::string_view::npos) return false;
  for (std::size_t i = 0; i < kScheme.size(); ++i) {
    if ((text[i] | 0x20) != kScheme[i]) return false;
  }
  return true;
}

bool OpenWebAddress(std::string_view address, std::error_code& ec) {
  ec.clear();
  if (!IsWebAddress(address)) {
    ec = std::make_error_code(std::errc::invalid_argument);
    return false;
  }
  const std::optional<pid_t> pid = SpawnDetached({posix::Seams().opener, std::string(address)}, ec);
  if (!pid) return false;
  ReapLater(*pid);
  return true;
}

}  // namespace kavo::platform
