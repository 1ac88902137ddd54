#include "storage/gen_run.h"

#include <optional>
#include <string>

#include "storage/text.h"

namespace kavo {

namespace {

constexpr std::string_view kDuplicateKeyMark = "/</";
constexpr std::size_t kDriveChars = 3;  // "C:\": at most this long, a path names a drive

// "\\" after a drive root ("c:\\windows") collapses; a network path keeps its leading pair
// because its fourth character is not "\". One pass, as the keys were always fixed.
std::string CollapseDoubleSeparators(std::string_view path) {
  const std::size_t fourth = PrefixBytes(path, 3);
  if (fourth >= path.size() || path[fourth] != '\\') return std::string(path);
  std::string out;
  out.reserve(path.size());
  for (std::size_t i = 0; i < path.size(); ++i) {
    out += path[i];
    if (path[i] == '\\' && i + 1 < path.size() && path[i + 1] == '\\') ++i;
  }
  return out;
}

void CutAt(std::string& text, std::string_view mark) {
  const std::size_t at = text.find(mark);
  if (at != std::string::npos) text.resize(at);
}

// The last "\"-separated name of a folder path.
std::string_view LastName(std::string_view folder) {
  return folder.substr(folder.rfind('\\') + 1);  // npos + 1 == 0: the whole text
}

// The path from the name of the documents or desktop folder on, when it lies inside one.
std::optional<std::string> InsideKnownFolder(const DisplayPaths& paths, std::string_view path) {
  for (const std::string* folder : {&paths.documents, &paths.desktop}) {
    if (folder->empty() || !text::StartsWithIgnoreCase(path, *folder)) continue;
    const std::size_t nameStart = folder->size() - LastName(*folder).size();
    // Case folding keeps the character count, not always the byte count.
    return std::string(path.substr(PrefixBytes(path, CharCount(folder->substr(0, nameStart)))));
  }
  return std::nullopt;
}

std::string DriveDisplayText(const DisplayPaths& paths, std::string_view path) {
  const auto it = paths.drives.find(text::Fold(path.substr(0, PrefixBytes(path, 2))));
  return it == paths.drives.end() ? std::string() : it->second;
}

void RegisterGenRunWords(GenRunTable& table) {
  table.Register("Fix", [](UtilityContext&, std::string&, std::string& a1, const std::string& a2) {
    return FixPath(a1, a2);
  });
  table.Register("Sh", [](UtilityContext& context, std::string&, std::string& a1,
                          const std::string& a2) { return DisplayName(context.paths, a1, a2); });
  table.Register("Shrt",
                 [](UtilityContext& context, std::string&, std::string& a1, const std::string& a2) {
                   return ShortDisplayPath(context.paths, a1, a2);
                 });
  table.Register("TK", [](UtilityContext&, std::string&, std::string& a1, const std::string& a2) {
    return SplitTag(a2, a1);
  });
  table.Register("K", [](UtilityContext&, std::string&, std::string& a1, const std::string&) {
    return RemoveLockSuffix(a1);
  });
  table.Register("ASK", [](UtilityContext& context, std::string&, std::string& a1,
                           const std::string& a2) { return AskText(context, a1, a2, "", false); });
  // The embedded library exists only for the Windows build; our hosts register nothing.
  table.Register("reg", [](UtilityContext&, std::string&, std::string&, const std::string&) {
    return std::string();
  });
}

}  // namespace

GenRunTable& GenRunCommands() {
  static GenRunTable table;
  [[maybe_unused]] static const bool builtIn = (RegisterGenRunWords(table), true);
  return table;
}

std::string GenRun(UtilityContext& context, std::string& word, std::string& a1, std::string a2) {
  const GenRunHandler handler = GenRunCommands().Find(word);
  if (!handler) return {};
  return handler(context, word, a1, a2);
}

std::string FixPath(std::string_view path, std::string_view cutMark) {
  std::string fixed = CollapseDoubleSeparators(path);
  CutAt(fixed, kDuplicateKeyMark);
  if (!cutMark.empty()) CutAt(fixed, cutMark);
  if (fixed.ends_with('\\')) fixed.pop_back();
  return fixed;
}

std::string DisplayName(const DisplayPaths& paths, std::string_view path,
                        std::string_view fallback) {
  if (CharCount(path) <= kDriveChars) return DriveDisplayText(paths, path);
  std::string_view name;
  if (path == paths.documents) {
    name = LastName(paths.documents);
  } else if (path == paths.desktop) {
    name = LastName(paths.desktop);
  }
  if (!name.empty()) return std::string(name);
  return std::string(fallback.empty() ? path : fallback);
}

std::string ShortDisplayPath(const DisplayPaths& paths, std::string_view path,
                             std::string_view fallback) {
  if (std::optional<std::string> inside = InsideKnownFolder(paths, path)) return *inside;
  return DisplayName(paths, path, fallback);
}

std::string SplitTag(std::string_view tag, std::string& key) {
  const std::size_t mark = tag.find('>');
  if (mark == std::string_view::npos) return {};
  key = tag.substr(0, mark);
  return std::string(tag.substr(mark));
}

std::string RemoveLockSuffix(std::string_view name) {
  std::string plain(name);
  if (!name.ends_with(kLockSuffix)) return plain;
  for (std::size_t at = plain.find(kLockSuffix); at != std::string::npos;
       at = plain.find(kLockSuffix, at)) {
    plain.erase(at, kLockSuffix.size());
  }
  return plain;
}

}  // namespace kavo
