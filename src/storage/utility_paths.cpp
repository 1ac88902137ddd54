// Path and name texts: place tests, image paths, drive roots, system buffers.
#include <array>
#include <string>

#include "platform/utf8.h"
#include "storage/gen_run.h"
#include "storage/text.h"
#include "storage/utility_command.h"

namespace kavo {

namespace {

constexpr std::size_t kShortPathChars = 200;  // the buffer the short form was read into
constexpr std::string_view kArchivesPrefix = "Archives\\";
constexpr std::size_t kKindCodeChars = 2;  // "HD", "RM", ... before the image name

// The names of the program's own places, which count as paths although they hold no ":".
constexpr std::array<std::string_view, 4> kPlacePrefixes = {"my ", "des", "wl", "archives"};

}  // namespace

std::size_t CharCount(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t pos = 0; pos < text.size(); ++count) utf8::DecodeNext(text, pos);
  return count;
}

std::size_t PrefixBytes(std::string_view text, std::size_t chars) {
  std::size_t pos = 0;
  for (std::size_t n = 0; n < chars && pos < text.size(); ++n) utf8::DecodeNext(text, pos);
  return pos;
}

bool IsPathLike(std::string& text) {
  text = text::Fold(text);
  if (text.find_first_of(":\\/") != std::string::npos) return true;
  for (std::string_view prefix : kPlacePrefixes) {
    if (text.starts_with(prefix)) return true;
  }
  return false;
}

std::string ShortPathForm(std::string_view path) {
  std::string_view shortForm = path.substr(0, PrefixBytes(path, kShortPathChars));
  while (shortForm.ends_with(' ')) shortForm.remove_suffix(1);
  return std::string(shortForm);
}

std::string_view TextBeforeNul(std::string_view text) { return text.substr(0, text.find('\0')); }

std::string SplitArchivePath(std::string_view path, std::string& inside) {
  // Purely positional: callers pass paths that begin with "Archives\".
  if (path.size() <= kArchivesPrefix.size() + kKindCodeChars) return {};
  std::string rest(path.substr(kArchivesPrefix.size()));
  rest[kKindCodeChars] = ' ';  // "HD\C:" -> "HD C:"
  const std::size_t slash = rest.find('\\');
  if (slash == std::string::npos) return rest;
  inside = std::string(kArchivesPrefix) + rest.substr(slash + 1);
  rest.resize(slash);
  return rest;
}

std::string AddRootSeparator(std::string_view text) {
  std::size_t pos = 0;
  if (!text.empty()) utf8::DecodeNext(text, pos);  // "?" of "?:" is any one character
  const bool bareDrive = pos + 1 == text.size() && text[pos] == ':';
  return bareDrive ? std::string(text) + "\\" : std::string(text);
}

void RegisterPathWords(UtilityCommandTable& table) {
  table.Register("ispath", [](UtilityContext&, std::string& a1, std::string&, std::string&) {
    return IsPathLike(a1) ? std::string(" ") : std::string();
  });
  table.Register("shpt", [](UtilityContext&, std::string& a1, std::string& a2, std::string&) {
    a2 = ShortPathForm(a1);  // the work buffer ends up holding the result
    return a2;
  });
  table.Register("Gsz", [](UtilityContext&, std::string& a1, std::string&, std::string&) {
    return std::string(TextBeforeNul(a1));
  });
  table.Register("K", [](UtilityContext&, std::string& a1, std::string&, std::string&) {
    return RemoveLockSuffix(a1);
  });
  table.Register("ArP", [](UtilityContext&, std::string& a1, std::string& a2, std::string&) {
    return SplitArchivePath(a1, a2);
  });
  table.Register(":\\", [](UtilityContext&, std::string& a1, std::string&, std::string&) {
    return AddRootSeparator(a1);
  });
  table.Register("ARC",
                 [](UtilityContext&, std::string& a1, std::string&, std::string&) { return a1; });
  // Decision: keys are returned as they are. Turning "Archives" and "NTW" keys into display
  // paths was never needed by any caller, so no conversion is made.
  table.Register("ArK",
                 [](UtilityContext&, std::string& a1, std::string&, std::string&) { return a1; });
  // The icon library path: our hosts have no such library, and callers treat "" as none.
  table.Register("Win", [](UtilityContext&, std::string&, std::string&, std::string&) {
    return std::string();
  });
}

}  // namespace kavo
