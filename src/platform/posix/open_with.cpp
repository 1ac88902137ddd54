// Opening an item with the desktop's own program.
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "platform/posix/host_io.h"
#include "platform/posix/shell_seams.h"
#include "platform/posix/spawn.h"
#include "platform/process.h"
#include "platform/shell.h"

namespace kavo::platform {

namespace {

using posix::LastError;
using posix::ReapLater;

// The three starters below spawn only through here, and each hands the pid it gets to ReapLater
// instead of waiting for the child.
std::optional<pid_t> SpawnDetached(const std::vector<std::string>& args, std::error_code& ec) {
  return posix::Spawn(args, {}, ec);
}

}  // namespace

bool StartDetached(const std::vector<std::string>& argv, std::error_code& ec) {
  ec.clear();
  // An empty argv, or an empty program name in it, is refused with invalid_argument before
  // anything is spawned.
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
  // The desktop opener from Seams() gets the host path as its only argument.
  const std::optional<pid_t> pid = SpawnDetached({posix::Seams().opener, *host}, ec);
  if (!pid) return false;
  ReapLater(*pid);
  return true;
}

bool IsWebAddress(std::string_view text) {
  constexpr std::string_view kScheme = "http";
  // Text of exactly "http" or shorter is refused, as is text holding a NUL, which could not travel
  // as an argument string.
  if (text.size() <= kScheme.size() || text.find('\0') != std::string_view::npos) return false;
  for (std::size_t i = 0; i < kScheme.size(); ++i) {
    // Setting bit 0x20 lowers an ASCII capital, so the prefix matches in any letter case: 'H'
    // (0x48) becomes 'h' (0x68).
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
