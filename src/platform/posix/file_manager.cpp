// The desktop's file manager and a terminal in a folder.
#include "platform/file_manager.h"

#include <sys/stat.h>

#include <cstdlib>
#include <optional>
#include <thread>

#include "platform/posix/host_io.h"
#include "platform/posix/shell_seams.h"
#include "platform/posix/spawn.h"

namespace kavo::platform {
namespace {

// Used when TERMINAL is unset or empty.
constexpr char kDefaultTerminal[] = "x-terminal-emulator";

// Bytes kept as they are in a file URI; '/' stays so that the path separators survive.
bool IsUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~' || c == '/';
}

// The folder that holds hostPath: "/a/b" gives "/a", while "/file" and a path without a slash give
// "/".
std::string ParentFolder(const std::string& hostPath) {
  const std::size_t slash = hostPath.find_last_of('/');
  return slash == 0 || slash == std::string::npos ? "/" : hostPath.substr(0, slash);
}

// Asks the file manager to select the item; its folder opens through the opener when no file
// manager answers. Runs on a thread of its own: the call waits for the answer.
void ShowLater(const std::string& hostPath, bool folder) {
  // The seams and the path are copied into the lambda, so the detached thread owns everything it
  // uses.
  const posix::ShellSeams seams = posix::Seams();
  auto show = [seams, hostPath, folder] {
    std::error_code ec;
    // Calls ShowItems on the session bus with the item as a file URI, waiting up to 3000 ms for a
    // reply.
    const std::vector<std::string> call{seams.busCall,
                                        "--session",
                                        "--print-reply",
                                        "--reply-timeout=3000",
                                        "--dest=org.freedesktop.FileManager1",
                                        "/org/freedesktop/FileManager1",
                                        "org.freedesktop.FileManager1.ShowItems",
                                        "array:string:" + FileUri(hostPath),
                                        "string:"};
    const std::optional<pid_t> asked = posix::Spawn(call, {}, ec);
    // An exit status of 0 means the file manager answered; otherwise the opener runs on the folder
    // itself, or on the item's parent.
    if (asked && posix::WaitForExit(*asked) == 0) return;
    const std::optional<pid_t> opened =
        posix::Spawn({seams.opener, folder ? hostPath : ParentFolder(hostPath)}, {}, ec);
    if (opened) posix::WaitForExit(*opened);
  };
  try {
    std::thread(show).detach();
  } catch (const std::system_error&) {
    show();
  }
}

}  // namespace

std::string FileUri(std::string_view hostPath) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string uri = "file://";
  for (const char ch : hostPath) {
    const auto c = static_cast<unsigned char>(ch);
    if (IsUnreserved(c)) {
      uri += ch;
    } else {
      uri += '%';
      uri += kHex[c >> 4];
      uri += kHex[c & 15];
    }
  }
  return uri;
}

bool ShowInFileManager(std::string_view logicalPath, std::error_code& ec) {
  ec.clear();
  const std::optional<std::string> host = posix::MapToHost(logicalPath, ec);
  if (!host) return false;
  struct stat st {};
  // stat follows links, so a link to a folder is shown as a folder.
  if (stat(host->c_str(), &st) != 0) {
    ec = posix::LastError();
    return false;
  }
  // Returns true once the request has started; whether the file manager actually shows the item is
  // not reported.
  ShowLater(*host, S_ISDIR(st.st_mode));
  return true;
}

bool OpenTerminalIn(std::string_view logicalFolder, std::error_code& ec) {
  ec.clear();
  const std::optional<std::string> host = posix::MapToHost(logicalFolder, ec);
  if (!host) return false;
  struct stat st {};
  // A missing path and a path that is not a folder both report not_a_directory.
  if (stat(host->c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    ec = std::make_error_code(std::errc::not_a_directory);
    return false;
  }
  // The variable names one program; it is never split or read by a shell.
  const char* chosen = std::getenv("TERMINAL");
  const std::string terminal = chosen != nullptr && *chosen != '\0' ? chosen : kDefaultTerminal;
  // The terminal is started in the host folder and reaped later, without waiting for it to exit.
  const std::optional<pid_t> pid = posix::Spawn({terminal}, *host, ec);
  if (!pid) return false;
  posix::ReapLater(*pid);
  return true;
}

}  // namespace kavo::platform
