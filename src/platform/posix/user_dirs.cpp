/*
 * Finds the user's folders. HomeFolder takes an absolute $HOME, else the home from the password
 * database, else "/". FindUserDir reads KEY="value" lines, unquotes each value and expands a
 * leading $HOME or ${HOME}, and the last usable line for the key wins. PasswdEntry grows its
 * buffer while getpwuid_r reports ERANGE.
 */
#include "platform/posix/user_dirs.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace kavo::platform::posix {

namespace {

constexpr std::string_view kBlanks = " \t\r";
constexpr std::string_view kHomeVariables[] = {"${HOME}", "$HOME"};
// The fallback is the starting size when sysconf gives no hint. Doubling stops once the buffer
// reaches the 1 MiB limit.
constexpr std::size_t kPasswdBufferFallback = 16 * 1024;
constexpr std::size_t kPasswdBufferLimit = 1024 * 1024;

std::string_view Trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(kBlanks);
  // For example, " \tx y\r" gives "x y". Trimming "\r" lets files with CRLF line ends parse.
  return text.substr(first, last - first + 1);
}

// The text between double quotes with escapes resolved, or the bare value; nothing when a
// quote is left open.
std::optional<std::string> Unquote(std::string_view value) {
  if (!value.starts_with('"')) return std::string(value);
  std::string out;
  for (std::size_t i = 1; i < value.size(); ++i) {
    if (value[i] == '"') return out;
    // A backslash takes the next character literally, so "a\"b" yields a"b.
    if (value[i] == '\\' && i + 1 < value.size()) ++i;
    out += value[i];
  }
  return std::nullopt;
}

template <typename OnLine>
void ForEachLine(std::string_view text, OnLine&& onLine) {
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    onLine(text.substr(0, end));
    // The last line needs no newline, and a trailing newline causes no extra empty call.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
}

// The value `line` assigns to `key`, still quoted; nothing for another key or a comment.
std::optional<std::string_view> ValueFor(std::string_view line, std::string_view key) {
  line = Trim(line);
  if (line.empty() || line.starts_with('#')) return std::nullopt;
  const std::size_t equals = line.find('=');
  // The key is compared after trimming, so "XDG_X = v" matches key "XDG_X".
  if (equals == std::string_view::npos || Trim(line.substr(0, equals)) != key) {
    return std::nullopt;
  }
  return Trim(line.substr(equals + 1));
}

std::optional<std::string> PasswdHome() {
  std::vector<char> buffer;
  const std::optional<passwd> entry = PasswdEntry(buffer);
  if (!entry || entry->pw_dir == nullptr || *entry->pw_dir == '\0') return std::nullopt;
  return std::string(entry->pw_dir);
}

}  // namespace

std::optional<std::string> ExpandUserDir(std::string_view value, std::string_view home) {
  std::string path;
  for (std::string_view variable : kHomeVariables) {
    const std::string_view rest = value.substr(std::min(variable.size(), value.size()));
    // The variable counts only when followed by nothing or "/", so "$HOMEX/a" is not expanded. For
    // example, "$HOME/Desktop" with home "/home/u" gives "/home/u/Desktop".
    if (value.starts_with(variable) && (rest.empty() || rest.starts_with('/'))) {
      path.assign(home).append(rest);
      break;
    }
  }
  if (path.empty()) path.assign(value);
  if (!path.starts_with('/')) return std::nullopt;  // the file allows no other form
  return path;
}

std::optional<std::string> FindUserDir(std::string_view text, std::string_view key,
                                       std::string_view home) {
  std::optional<std::string> found;
  ForEachLine(text, [&](std::string_view line) {
    const std::optional<std::string_view> quoted = ValueFor(line, key);
    if (!quoted) return;
    const std::optional<std::string> value = Unquote(*quoted);
    if (!value) return;
    // Later lines override earlier ones, but an unusable later line does not erase a value already
    // found.
    if (std::optional<std::string> path = ExpandUserDir(*value, home)) found = std::move(path);
  });
  return found;
}

// The buffer is a parameter because the entry's strings point into it, so the caller must keep it
// alive while using the entry.
std::optional<passwd> PasswdEntry(std::vector<char>& buffer) {
  const long hint = sysconf(_SC_GETPW_R_SIZE_MAX);
  buffer.resize(hint > 0 ? static_cast<std::size_t>(hint) : kPasswdBufferFallback);
  passwd entry{};
  passwd* found = nullptr;
  int error = 0;
  while ((error = getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found)) == ERANGE &&
         buffer.size() < kPasswdBufferLimit) {
    buffer.resize(buffer.size() * 2);
  }
  // A null found with no error means the uid has no entry.
  if (error != 0 || found == nullptr) return std::nullopt;
  return entry;
}

std::string HomeFolder() {
  // A relative $HOME would make every folder below it relative to wherever we were started.
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') return home;
  return PasswdHome().value_or("/");
}

}  // namespace kavo::platform::posix
