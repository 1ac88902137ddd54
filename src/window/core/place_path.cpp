/*
 * Classifies and expands the place paths that OpenFolder is given. LType picks a PlaceKind from
 * the first ">" field and the category of the chosen entry, and BrowseModeOf maps that kind to a
 * column set. ResolvePlacePath expands display-name prefixes, the empty path and the "HD\..."
 * short form. ParsePlaceRequest then splits the result into its fields and its favourite,
 * stored-search and lock markers. AccessoriesPlaceName and ListedFolder only shape what the
 * address bar and the listing show.
 */
#include "window/core/place_path.h"

#include <optional>
#include <utility>

#include "storage/gen_run.h"
#include "storage/io.h"
#include "storage/text.h"
#include "storage/utility_command.h"
#include "window/core/path_checks.h"

namespace kavo::window {

namespace {

constexpr std::string_view kArchives = "Archives";
constexpr std::string_view kFavouriteMark = "/</";
constexpr std::string_view kCollectionCategory = "ct";
constexpr std::size_t kKindCodeChars = 2;  // "HD", "RM", ...
constexpr std::string_view kMemoListName = "My Memos";
constexpr std::string_view kAccessoriesName = "Accessories";

// Fields are counted from 0 here: field 0 is the place and field 1 the item to show.
std::string Field(std::string_view text, int part) { return io::VL(text, part, ">"); }

// The character at `index` (counted in code points) is `c`.
bool CharAt(std::string_view text, std::size_t index, char c) {
  // The index counts characters rather than bytes, so it is turned into a byte offset first. That
  // way a multibyte name in front of it still finds the right character.
  const std::size_t at = PrefixBytes(text, index);
  return at < text.size() && text[at] == c;
}

// "Archives\HD": a kind folder of the collection.
bool IsKindFolder(std::string_view path) {
  if (!text::StartsWithIgnoreCase(path, kArchives) || !CharAt(path, kArchives.size(), '\\')) {
    return false;
  }
  // Exactly two characters must follow "Archives\": "Archives\HD" matches, while "Archives\HD\x"
  // and "Archives\H" do not.
  return CharCount(path.substr(PrefixBytes(path, kArchives.size() + 1))) == kKindCodeChars;
}

bool EndsWithIgnoreCase(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() &&
         text::EqualsIgnoreCase(text.substr(text.size() - suffix.size()), suffix);
}

std::string ReduceDoubleSeparators(std::string text) {
  // The search restarts at the same place after each erase, so a run of three separators also
  // collapses to one.
  for (std::size_t at = text.find("\\\\"); at != std::string::npos; at = text.find("\\\\", at)) {
    text.erase(at, 1);
  }
  return text;
}

// A display name stands for its folder only as a whole name ("Desktop", "Desktop\x"), so a
// typed "Documents and Settings" is not taken for the documents folder.
bool BeginsWithName(std::string_view path, std::string_view name) {
  if (name.empty() || !text::StartsWithIgnoreCase(path, name)) return false;
  // The match has to end at the end of the path, a "\" or a ">".
  return path.size() == name.size() || path[name.size()] == '\\' || path[name.size()] == '>';
}

// The path beside the desktop or documents folder whose display name it begins with.
std::optional<std::string> BesideKnownFolder(std::string_view path, const ResolveContext& context) {
  // The desktop is tried before the documents folder, and the first name that matches wins.
  const std::pair<const std::string*, const std::string*> known[] = {
      {&context.desktopName, &context.desktopPath}, {&context.docsName, &context.docsPath}};
  for (const auto& [name, folder] : known) {
    if (!BeginsWithName(path, *name)) continue;
    // The path is joined to the parent of the known folder, because the path itself starts with
    // the folder's display name. For example, "Desktop\x" with desktop "C:\Users\me\Desktop" gives
    // "C:\Users\me" + "\" + "Desktop\x".
    return ReduceDoubleSeparators(FixPath(ParentFolder(*folder) + "\\" + std::string(path)));
  }
  return std::nullopt;
}

// "HD\C:\x": two characters, "\" and more, and no drive colon.
bool IsArchivesShortForm(std::string_view path) {
  // Character 1 being ":" rules out drive paths such as "C:\x", while "HD\C:\x" passes. Memo-list
  // and "Archives" paths are left alone.
  if (!CharAt(path, 2, '\\') || CharAt(path, 1, ':')) return false;
  return !text::StartsWithIgnoreCase(path, "WL") && !text::StartsWithIgnoreCase(path, kArchives);
}

}  // namespace

PlaceKind LType(std::string_view path, std::string_view entryTag, bool selectedIsZip) {
  // "ZI" and "NTW" are compared with their case, the other names without it. The order matters: an
  // exact "Archives" is tested before kind folders, and those before any other "Archives..." path.
  const std::string place = Field(path, 0);  // an item to show does not change the place
  if (place.starts_with("ZI")) return PlaceKind::kZipShort;
  if (place.starts_with("NTW")) return PlaceKind::kNetwork;
  if (text::EqualsIgnoreCase(place, kArchives)) return PlaceKind::kCollectionRoot;
  // A "ct" category makes the place a kind place whatever its path.
  if (IsKindFolder(place) || Field(entryTag, 0) == kCollectionCategory) {
    return selectedIsZip ? PlaceKind::kZipInImage : PlaceKind::kKindPlace;
  }
  if (text::StartsWithIgnoreCase(place, kArchives)) return PlaceKind::kInsideArchives;
  if (text::StartsWithIgnoreCase(place, "accessories")) return PlaceKind::kAccessories;
  if (text::EqualsIgnoreCase(place, "WL")) return PlaceKind::kMemoList;
  return PlaceKind::kFolder;
}

std::optional<std::string> BrowseModeOf(PlaceKind kind) {
  switch (kind) {
    case PlaceKind::kZipShort:
      return std::nullopt;
    case PlaceKind::kNetwork:
      return "N";
    case PlaceKind::kKindPlace:
    case PlaceKind::kInsideArchives:
      return "C";
    case PlaceKind::kCollectionRoot:
      return "G";
    case PlaceKind::kZipInImage:
      return "A";
    case PlaceKind::kMemoList:
      return "O";
    case PlaceKind::kAccessories:  // the accessories records set their own columns
    case PlaceKind::kFolder:
      return "";
  }
  // This is reached only for a value outside the listed enumerators.
  return "";
}

std::string ResolvePlacePath(std::string_view path, const ResolveContext& context) {
  std::string resolved(path);
  // One-character paths are never taken for a display name.
  if (CharCount(resolved) > 1) {
    if (std::optional<std::string> beside = BesideKnownFolder(resolved, context)) {
      resolved = std::move(*beside);
    }
  }
  // The listed folder stands in for the empty path, and it still goes through the short-form check
  // below. For example, "HD\C:\x" becomes "Archives\HD\C:\x".
  if (resolved.empty()) resolved = context.curPath;
  if (IsArchivesShortForm(resolved)) resolved = std::string(kArchives) + "\\" + resolved;
  return resolved;
}

bool IsStoredSearch(std::string_view path) { return path.starts_with("Search result"); }

PlaceRequest ParsePlaceRequest(std::string_view path) {
  PlaceRequest request;
  if (IsStoredSearch(path)) {
    request.storedSearch = true;
    request.path = path;
    request.searchFolder = Field(path, 1);
    request.searchText = Field(path, 2);
    request.searchItem = Field(path, 3);
    return request;
  }
  request.path = Field(path, 0);
  request.showItem = Field(path, 1);
  // The path is split at the first marker. For example, "K1/</C:\x>a.txt" gives container "K1",
  // target "C:\x" and item "a.txt".
  if (const std::size_t mark = request.path.find(kFavouriteMark); mark != std::string::npos) {
    request.favourite = true;
    request.container = request.path.substr(0, mark);
    request.target = request.path.substr(mark + kFavouriteMark.size());
  }
  std::string_view name = request.path;
  // One trailing separator is ignored, so the lock suffix is found with or without it. The test
  // runs on the whole first field, including any favourite marker.
  if (name.ends_with('\\')) name.remove_suffix(1);
  request.locked = EndsWithIgnoreCase(name, kLockSuffix);
  return request;
}

std::optional<std::string> AccessoriesPlaceName(std::string_view path) {
  constexpr std::string_view kAccessories = "accessories";
  constexpr std::string_view kMemoList = "WL";
  // Any number of trailing separators is allowed on "WL".
  const auto isMemoList = [&](std::string_view rest) {
    while (rest.ends_with('\\')) rest.remove_suffix(1);
    return text::EqualsIgnoreCase(rest, kMemoList);
  };
  if (isMemoList(path)) return std::string(kMemoListName);
  if (!text::StartsWithIgnoreCase(path, kAccessories)) return std::nullopt;
  std::string_view rest = path.substr(kAccessories.size());
  if (!rest.empty() && rest.front() != '\\') return std::nullopt;  // "accessoriesX" is a name
  while (rest.starts_with('\\')) rest.remove_prefix(1);
  if (isMemoList(rest)) return std::string(kMemoListName);
  while (rest.ends_with('\\')) rest.remove_suffix(1);
  if (rest.empty()) return std::string(kAccessoriesName);
  return std::string(rest);
}

std::string ListedFolder(std::string_view path) {
  std::string folder(path);
  // Any path shorter than three characters gets the separator, so "C:" gives "C:\" and "" gives
  // "\".
  if (CharCount(folder) < 3) folder += '\\';
  return folder;
}

}  // namespace kavo::window
