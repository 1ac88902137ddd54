/*
 * Manages the login autostart entry that starts the program with kStartupArgument: builds the
 * entry's text, writes it atomically into the XDG autostart folder, removes it, and reports
 * whether it is on. AutostartEntryOn reads the file back through ParseDesktopEntry and SplitExec,
 * so an entry whose Exec no longer ends with the startup argument, or that GNOME switched off,
 * counts as off. ExecutablePath supplies the program path a caller would pass to
 * WriteAutostartEntry.
 */
#include "platform/autostart.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>

#include "platform/desktop_apps.h"
#include "platform/posix/host_io.h"
#include "platform/posix/user_dirs.h"

namespace kavo::platform {

namespace {

constexpr std::string_view kEntryName = "kavolane.desktop";
constexpr std::string_view kAutostartFolder = "/autostart";
constexpr mode_t kEntryMode = 0644;

std::string ConfigHome() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  // An empty or relative XDG_CONFIG_HOME is ignored in favour of ~/.config.
  if (xdg != nullptr && xdg[0] == '/') return xdg;
  return posix::HomeFolder() + "/.config";
}

std::string AutostartFolder() { return ConfigHome() + std::string(kAutostartFolder); }

bool HasControlCharacter(std::string_view text) {
  for (unsigned char c : text) {
    // C0 controls and DEL are refused: a newline would end the Exec line and start another key.
    if (c < 0x20 || c == 0x7F) return true;
  }
  return false;
}

// One argument in double quotes: inside them ", `, $ and \ take a backslash. Then the
// string-value escape doubles every backslash again, and "%" becomes "%%" (no field code).
std::string QuotedExecArgument(std::string_view argument) {
  // Example: /a b/$x first becomes "/a b/\$x", then the backslash is doubled, giving "/a b/\\$x"
  // in the file.
  std::string quoted = "\"";
  for (char c : argument) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    quoted += c;
  }
  quoted += '"';
  std::string value;
  for (char c : quoted) {
    if (c == '\\') value += '\\';
    if (c == '%') value += '%';
    value += c;
  }
  return value;
}

bool WriteHostFileAtomically(const std::string& path, std::string_view data, std::error_code& ec) {
  // The temp file sits beside the entry so that the rename replaces it in one step on the same
  // file system.
  const std::string temp = path + ".new";
  const int fd = posix::RetryOnEintr(
      [&] { return open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, kEntryMode); });
  if (fd < 0) {
    ec = posix::LastError();
    return false;
  }
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t wrote =
        posix::RetryOnEintr([&] { return write(fd, data.data() + done, data.size() - done); });
    // A write error or a zero-byte write ends the loop; `done` then falls short and ec takes
    // errno.
    if (wrote <= 0) break;
    done += static_cast<std::size_t>(wrote);
  }
  // The data is flushed before the rename, so the new name never points at unwritten bytes.
  const bool whole = done == data.size() && fsync(fd) == 0;
  if (!whole) ec = posix::LastError();
  posix::CloseFd(fd);
  if (whole && rename(temp.c_str(), path.c_str()) == 0) return true;
  if (whole) ec = posix::LastError();
  // Every failure path removes the temp file, whatever was written into it.
  unlink(temp.c_str());
  return false;
}

// GNOME's session settings turn an entry off by this key instead of removing it.
bool SwitchedOffByDesktop(std::string_view text) {
  constexpr std::string_view kKey = "X-GNOME-Autostart-enabled";
  bool off = false;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    std::string_view line = text.substr(start, end - start);
    // Only keys of the [Desktop Entry] group count; scanning stops at the first other group
    // header.
    if (line.starts_with('[') && line != "[Desktop Entry]") break;  // another group
    if (line.starts_with(kKey)) {
      line.remove_prefix(kKey.size());
      while (line.starts_with(' ')) line.remove_prefix(1);
      if (line.starts_with('=')) {
        line.remove_prefix(1);
        while (line.starts_with(' ')) line.remove_prefix(1);
        while (line.ends_with(' ') || line.ends_with('\r')) line.remove_suffix(1);
        // A later line with the key overrides an earlier one; any value but "false" leaves the
        // entry on.
        off = line == "false";
      }
    }
    start = end + 1;
  }
  return off;
}

}  // namespace

std::string AutostartEntryPath() { return AutostartFolder() + "/" + std::string(kEntryName); }

std::string AutostartEntryText(std::string_view programPath, std::error_code& ec) {
  ec.clear();
  if (programPath.empty() || HasControlCharacter(programPath)) {
    ec = std::make_error_code(std::errc::invalid_argument);
    return {};
  }
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Kavolane\n"
         "Comment=Keeps backups and the wallpaper calendar up to date\n"
         "Exec=" +
         QuotedExecArgument(programPath) + " " + std::string(kStartupArgument) +
         "\n"
         "Terminal=false\n"
         "X-GNOME-Autostart-enabled=true\n";
}

bool WriteAutostartEntry(std::string_view programPath, std::error_code& ec) {
  const std::string text = AutostartEntryText(programPath, ec);
  if (text.empty()) return false;
  if (!posix::MakeHostFolders(AutostartFolder(), ec)) return false;
  return WriteHostFileAtomically(AutostartEntryPath(), text, ec);
}

bool RemoveAutostartEntry(std::error_code& ec) {
  ec.clear();
  // An entry that is already missing counts as removed.
  if (unlink(AutostartEntryPath().c_str()) == 0 || errno == ENOENT) return true;
  ec = posix::LastError();
  return false;
}

bool AutostartEntryOn() {
  std::error_code ec;
  const std::string text = posix::ReadHostFile(AutostartEntryPath(), ec);
  if (ec || SwitchedOffByDesktop(text)) return false;
  const std::optional<DesktopApp> app = ParseDesktopEntry(text, kEntryName);
  if (!app) return false;
  const std::vector<std::string> args = SplitExec(app->exec, ec);
  // At least the program and the startup argument must be present.
  return !ec && args.size() >= 2 && args.back() == kStartupArgument;
}

std::string ExecutablePath() {
  std::string exe(4096, '\0');
  const ssize_t length = readlink("/proc/self/exe", exe.data(), exe.size());
  // A length that fills the buffer may be cut short, so it yields empty, as a failed readlink
  // does.
  if (length <= 0 || static_cast<std::size_t>(length) >= exe.size()) return {};
  exe.resize(static_cast<std::size_t>(length));
  return exe;
}

}  // namespace kavo::platform
