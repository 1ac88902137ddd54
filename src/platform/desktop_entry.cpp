// Desktop entry files: the [Desktop Entry] group, and the Exec line as an argument vector.
#include <string>
#include <string_view>
#include <vector>

#include "platform/desktop_apps.h"

namespace kavo::platform {

namespace {

constexpr std::string_view kEntryGroup = "[Desktop Entry]";

std::string_view Trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

// The escapes of a string value: \s \n \t \r \\. Any other backslash stays, for the Exec
// quoting rules to read.
std::string UnescapeValue(std::string_view value) {
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    // A backslash as the last character has nothing to escape and is copied as it is.
    if (value[i] != '\\' || i + 1 == value.size()) {
      out += value[i];
      continue;
    }
    const char next = value[i + 1];
    switch (next) {
      case 's':
        out += ' ';
        break;
      case 'n':
        out += '\n';
        break;
      case 't':
        out += '\t';
        break;
      case 'r':
        out += '\r';
        break;
      case '\\':
        out += '\\';
        break;
      // Unknown escapes keep both characters, so an Exec value of \" stays two characters and
      // SplitExec still sees the escaped quote.
      default:
        out += '\\';
        out += next;
        break;
    }
    ++i;
  }
  return out;
}

std::vector<std::string> SplitList(std::string_view value) {
  std::vector<std::string> items;
  std::size_t start = 0;
  while (start < value.size()) {
    std::size_t end = value.find(';', start);
    if (end == std::string_view::npos) end = value.size();
    // Items are trimmed and empty ones dropped: "text/plain; ;image/png;" gives two items.
    const std::string_view item = Trim(value.substr(start, end - start));
    if (!item.empty()) items.emplace_back(item);
    start = end + 1;
  }
  return items;
}

bool IsTrue(std::string_view value) { return value == "true"; }

bool IsFileCode(char code) { return code == 'f' || code == 'F' || code == 'u' || code == 'U'; }

// One argument with its field codes expanded; `usedFile` notes that the file went in.
// Whether anything is left of it (an argument that was empty stays, as an empty one).
bool ExpandArgument(const std::string& arg, std::string_view hostFile, std::string& out,
                    bool& usedFile) {
  // Starts true only for a non-empty argument, so "%i" (only dropped codes) reports nothing left
  // and is removed, while "" is kept as an empty argument.
  bool onlyCodes = !arg.empty();
  for (std::size_t i = 0; i < arg.size(); ++i) {
    // A lone '%' at the end of an argument is copied literally.
    if (arg[i] != '%' || i + 1 == arg.size()) {
      out += arg[i];
      onlyCodes = false;
      continue;
    }
    const char code = arg[++i];
    if (code == '%') {
      out += '%';
      onlyCodes = false;
    } else if (IsFileCode(code)) {
      out += hostFile;
      usedFile = true;
      onlyCodes = false;
    }
    // %i %c %k and the deprecated codes stand for nothing here.
  }
  return !onlyCodes;
}

}  // namespace

std::optional<DesktopApp> ParseDesktopEntry(std::string_view text, std::string_view id) {
  DesktopApp app;
  app.id = id;
  bool inEntry = false;
  bool isApplication = false;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = Trim(text.substr(start, end - start));
    start = end + 1;
    // Runs over the text one line at a time; `<=` lets a last line with no closing newline be
    // read, and a text ending in a newline gives one final empty line that is skipped.
    if (line.empty() || line.front() == '#') continue;
    if (line.front() == '[') {
      // Any later group header ends the entry, so keys under groups such as desktop actions are
      // ignored; a key repeated inside the entry overwrites the earlier value.
      inEntry = line == kEntryGroup;
      continue;
    }
    const auto equals = line.find('=');
    if (!inEntry || equals == std::string_view::npos) continue;
    const std::string_view key = Trim(line.substr(0, equals));
    const std::string_view value = Trim(line.substr(equals + 1));
    if (key == "Type") {
      isApplication = value == "Application";
    } else if (key == "Name") {
      app.name = UnescapeValue(value);
    } else if (key == "Exec") {
      app.exec = UnescapeValue(value);
    } else if (key == "MimeType") {
      app.mimeTypes = SplitList(value);
    } else if ((key == "Hidden" || key == "NoDisplay") && IsTrue(value)) {
      return std::nullopt;
    }
  }
  if (!isApplication || app.name.empty() || app.exec.empty()) return std::nullopt;
  return app;
}

std::vector<std::string> SplitExec(std::string_view exec, std::error_code& ec) {
  ec.clear();
  std::vector<std::string> args;
  std::string current;
  bool inArg = false;
  bool quoted = false;
  for (std::size_t i = 0; i < exec.size(); ++i) {
    const char c = exec[i];
    if (quoted) {
      // Closing a quote leaves inArg set, so "" yields an empty argument instead of nothing.
      if (c == '"') {
        quoted = false;
      } else if (c == '\\' && i + 1 < exec.size() &&
                 std::string_view("\"`$\\").find(exec[i + 1]) != std::string_view::npos) {
        current += exec[++i];
      } else {
        current += c;
      }
    } else if (c == ' ' || c == '\t' || c == '\n') {
      if (inArg) args.push_back(std::move(current));
      current.clear();
      inArg = false;
    } else {
      inArg = true;
      // An opening quote counts as the start of an argument even if nothing follows it before the
      // closing quote.
      if (c == '"') {
        quoted = true;
      } else {
        current += c;
      }
    }
  }
  if (quoted) {
    ec = std::make_error_code(std::errc::invalid_argument);
    return {};
  }
  if (inArg) args.push_back(std::move(current));
  // A command whose program name is empty, such as `"" viewer`, is refused.
  if (args.empty() || args.front().empty()) {
    ec = std::make_error_code(std::errc::invalid_argument);
    return {};
  }
  return args;
}

std::vector<std::string> ExpandExec(std::string_view exec, std::string_view hostFile,
                                    std::error_code& ec) {
  const std::vector<std::string> split = SplitExec(exec, ec);
  if (ec) return {};
  std::vector<std::string> argv;
  bool usedFile = false;
  for (const std::string& arg : split) {
    std::string expanded;
    if (ExpandArgument(arg, hostFile, expanded, usedFile)) argv.push_back(std::move(expanded));
  }
  // Happens when every argument was dropped codes, e.g. an Exec of "%k %i".
  if (argv.empty()) {
    ec = std::make_error_code(std::errc::invalid_argument);
    return {};
  }
  // "viewer --new" with "/tmp/a.png" gives viewer, --new, /tmp/a.png; "viewer --file=%f" gives
  // viewer, --file=/tmp/a.png and nothing is appended.
  if (!usedFile) argv.emplace_back(hostFile);
  return argv;
}

}  // namespace kavo::platform
