// What OpenFolder is given, taken apart before anything is listed: the kind of place, the
// path after the shorthand forms are resolved, and the markers a path may carry.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kavo::window {

// The kind of place a path names; the values are the ones stored and compared elsewhere.
enum class PlaceKind : int {
  kZipShort = 0,            // "ZI...": the browse mode stays as it is
  kNetwork = 99011,         // "NTW..."
  kKindPlace = 99012,       // "Archives\HD", or chosen from a collection entry ("ct")
  kCollectionRoot = 99013,  // "Archives"
  kInsideArchives = 99014,  // any other "Archives..." path
  kAccessories = 99015,     // "accessories..."
  kZipInImage = 99016,      // as kKindPlace, with a ".zip" item selected
  kFolder = 99017,          // a file-system path
  kMemoList = 99018,        // "WL"
};

// `entryTag` is the tag of the entry the path was chosen from (the item's tag, or the second
// field of the tree node's tag); its first ">" field is the entry's category.
PlaceKind LType(std::string_view path, std::string_view entryTag, bool selectedIsZip);

// The browse mode (column set) a kind lists in; nothing for kZipShort, which keeps the mode.
std::optional<std::string> BrowseModeOf(PlaceKind kind);

struct ResolveContext {
  std::string curPath;
  std::string desktopName;  // display names of the desktop and documents folders
  std::string docsName;
  std::string docsPath;  // the folders themselves, no trailing "\"
  std::string desktopPath;
};

// The path a typed or stored place stands for: a path beginning with the desktop's or the
// documents' display name lies beside that folder ("Desktop\x" -> "C:\Users\me\Desktop\x"),
// "" is the listed folder, and "HD\..." is short for "Archives\HD\...". Place names of the
// address tree are the caller's to map first.
std::string ResolvePlacePath(std::string_view path, const ResolveContext& context);

// A resolved path taken apart at its markers.
struct PlaceRequest {
  std::string path;      // the first ">" field; the whole text for a stored search
  std::string showItem;  // the item to select once listed (second ">" field)
  // A favourite: container key "/</" target path. Folders inside it list from the target.
  bool favourite = false;
  std::string container;
  std::string target;
  // A stored search: "Search result" > folder > search text > item.
  bool storedSearch = false;
  std::string searchFolder;
  std::string searchText;
  std::string searchItem;
  bool locked = false;  // the folder is locked; it is never listed
};

// A stored search ("Search result for ..." > folder > text > item), which reruns its search.
bool IsStoredSearch(std::string_view path);

PlaceRequest ParsePlaceRequest(std::string_view path);

// The name the address bar shows for a place of the accessories ("accessories\My Picks\Latest"
// -> "My Picks\Latest") or the memo list ("WL", "accessories\WL\" -> "My Memos"); nothing for
// any other path. These places are records of the settings store, not folders on a drive.
std::optional<std::string> AccessoriesPlaceName(std::string_view path);

// The folder a listing shows as current: a drive ("C:") gets its root separator.
std::string ListedFolder(std::string_view path);

}  // namespace kavo::window
