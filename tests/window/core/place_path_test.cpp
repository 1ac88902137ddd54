/*
 * Checks the place-path helpers against tables of input and expected output. LType sorts a path,
 * an entry tag and a zip flag into a PlaceKind, and BrowseModeOf maps each kind to its column
 * code. ResolvePlacePath expands short forms against a ResolveContext. ParsePlaceRequest splits a
 * request at its "/<" and ">" separators. ListedFolder and AccessoriesPlaceName turn paths into a
 * folder to list or a name to show. The tests share no state except the constant kContext, and
 * each row runs under SCOPED_TRACE so a failing row names its input.
 */
#include "window/core/place_path.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace kavo::window {
namespace {

struct KindCase {
  const char* path;
  // The tag of the entry the path was chosen from, or empty when it was typed. "ct" turns "C:\\"
  // into kKindPlace, while "ctx" leaves an archive path as kInsideArchives.
  const char* entryTag;
  bool selectedIsZip;
  PlaceKind expected;
};

// The rows show the precedence. The "ZIP>" and "NTW" prefixes and the bare collection root win
// whatever the tag. Names are matched without regard to case ("ARCHIVES", "archives", "wl"). The
// zip flag turns a place below the root into kZipInImage.
TEST(LTypeTest, ClassifiesPlaces) {
  const KindCase cases[] = {
      {"ZIP>C:\\a.zip", "", false, PlaceKind::kZipShort},
      {"NTW\\\\server", "", false, PlaceKind::kNetwork},
      {"Archives", "", false, PlaceKind::kCollectionRoot},
      {"ARCHIVES", "ct", false, PlaceKind::kCollectionRoot},  // the root wins over its tag
      {"Archives\\HD", "", false, PlaceKind::kKindPlace},
      {"archives\\rm", "", true, PlaceKind::kZipInImage},
      {"Archives\\HD>C:", "", false, PlaceKind::kKindPlace},  // an item to show is no part
      {"Archives\\HD\\C:\\a", "ct", false, PlaceKind::kKindPlace},
      {"Archives\\HD\\C:\\a.zip", "ct>x", true, PlaceKind::kZipInImage},
      {"Archives\\HD\\C:", "", false, PlaceKind::kInsideArchives},
      {"Archives\\HDD", "", false, PlaceKind::kInsideArchives},  // kind codes are two long
      {"Archives\\HD\\C:", "ctx", false, PlaceKind::kInsideArchives},
      {"accessories\\My Picks", "", false, PlaceKind::kAccessories},
      {"wl", "", false, PlaceKind::kMemoList},
      {"WL\\note", "", false, PlaceKind::kFolder},
      {"C:\\ZIP", "", false, PlaceKind::kFolder},
      {"C:\\", "ct", false, PlaceKind::kKindPlace},  // chosen from a collection entry
      {"C:\\", "", false, PlaceKind::kFolder},
      {"", "", false, PlaceKind::kFolder},
  };
  for (const KindCase& c : cases) {
    // The trace names the tag as well as the path, because "C:\\" appears with two tags that give
    // different kinds.
    SCOPED_TRACE(std::string(c.path) + " tag " + c.entryTag);
    EXPECT_EQ(LType(c.path, c.entryTag, c.selectedIsZip), c.expected);
  }
}

// An empty string is a real mode, used for kAccessories and kFolder, and differs from having no
// mode at all.
TEST(BrowseModeOfTest, EachKindHasItsColumns) {
  const std::pair<PlaceKind, const char*> cases[] = {
      {PlaceKind::kNetwork, "N"},        {PlaceKind::kKindPlace, "C"},
      {PlaceKind::kCollectionRoot, "G"}, {PlaceKind::kInsideArchives, "C"},
      {PlaceKind::kAccessories, ""},     {PlaceKind::kZipInImage, "A"},
      {PlaceKind::kFolder, ""},          {PlaceKind::kMemoList, "O"},
  };
  for (const auto& [kind, mode] : cases) {
    SCOPED_TRACE(static_cast<int>(kind));
    // The assert stops the row before the optional is dereferenced, so a missing mode fails
    // cleanly.
    ASSERT_TRUE(BrowseModeOf(kind).has_value());
    EXPECT_EQ(*BrowseModeOf(kind), mode);
  }
  // kZipShort is the one kind with no browse mode, so it is checked outside the table.
  EXPECT_FALSE(BrowseModeOf(PlaceKind::kZipShort).has_value());
}

// The desktop does not lie beside the documents folder here, so a fault that takes the wrong
// folder's parent shows.
const ResolveContext kContext = {
    .curPath = "D:\\music",
    .desktopName = "Desktop",
    .docsName = "Documents",
    .docsPath = "C:\\Users\\me\\Documents",
    .desktopPath = "E:\\home\\Desktop",
};

// An input and its expected text. Later tables reuse it for folders, names, and the words "locked"
// and "open".
struct ResolveCase {
  const char* path;
  const char* expected;
};

// A display name is matched against the first component without regard to case. It resolves under
// the matching folder's parent and keeps the typed spelling. Doubled separators are reduced and a
// trailing one is dropped. The two-letter kind codes "HD" and "rm" gain the "Archives\\" prefix,
// and an empty path gives curPath. Other paths pass through unchanged.
TEST(ResolvePlacePathTest, ResolvesShortForms) {
  const ResolveCase cases[] = {
      {"Desktop\\Photos", "E:\\home\\Desktop\\Photos"},
      {"desktop", "E:\\home\\desktop"},  // any case; the typed text is kept
      {"Documents\\Letters\\", "C:\\Users\\me\\Documents\\Letters"},
      {"Documents\\\\a", "C:\\Users\\me\\Documents\\a"},     // doubles reduced
      {"Documents and Settings", "Documents and Settings"},  // another name entirely
      {"", "D:\\music"},
      {"HD\\C:\\Windows", "Archives\\HD\\C:\\Windows"},
      {"rm\\Stick", "Archives\\rm\\Stick"},
      {"WL\\note", "WL\\note"},
      {"C:\\a", "C:\\a"},
      {"C:", "C:"},
      {"\\\\server\\share", "\\\\server\\share"},
      {"My Computer", "My Computer"},
      {"D", "D"},  // one character is never a display name
  };
  for (const ResolveCase& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(ResolvePlacePath(c.path, kContext), c.expected);
  }
}

// Here desktopName and docsName stay at their defaults. "Photos" is kept as typed, so a default
// name does not match every path. An empty path still falls back to curPath.
TEST(ResolvePlacePathTest, EmptyDisplayNamesMatchNothing) {
  ResolveContext context;
  context.curPath = "C:\\";
  context.docsPath = "C:\\Users\\me\\Documents";
  EXPECT_EQ(ResolvePlacePath("Photos", context), "Photos");
  EXPECT_EQ(ResolvePlacePath("", context), "C:\\");
}

// The text before the first ">" is the folder and the text up to the second ">" is the item to
// show. Nothing after the second ">" reaches either field.
TEST(ParsePlaceRequestTest, PlainFolderAndItem) {
  const PlaceRequest plain = ParsePlaceRequest("C:\\a");
  EXPECT_EQ(plain.path, "C:\\a");
  EXPECT_EQ(plain.showItem, "");
  EXPECT_FALSE(plain.favourite || plain.storedSearch || plain.locked);

  const PlaceRequest withItem = ParsePlaceRequest("C:\\a>C:\\a\\b.txt>extra");
  EXPECT_EQ(withItem.path, "C:\\a");
  EXPECT_EQ(withItem.showItem, "C:\\a\\b.txt");
}

// A "/<" after the container marks a favourite. The text up to the next ">" is the target and the
// rest is the item to show.
TEST(ParsePlaceRequestTest, FavouriteKeepsContainerAndTarget) {
  const PlaceRequest request = ParsePlaceRequest("accessories\\My Picks/</D:\\music>x.mp3");
  EXPECT_TRUE(request.favourite);
  EXPECT_EQ(request.container, "accessories\\My Picks");
  EXPECT_EQ(request.target, "D:\\music");
  EXPECT_EQ(request.showItem, "x.mp3");
}

// A request starting "Search result for" keeps the whole string as its path. Its next three ">"
// fields become the folder, the text and the item, and showItem stays empty.
TEST(ParsePlaceRequestTest, StoredSearchKeepsItsFields) {
  const PlaceRequest request = ParsePlaceRequest("Search result for mp3>D:\\music>mp3>D:\\m\\a");
  EXPECT_TRUE(request.storedSearch);
  EXPECT_EQ(request.path, "Search result for mp3>D:\\music>mp3>D:\\m\\a");
  EXPECT_EQ(request.searchFolder, "D:\\music");
  EXPECT_EQ(request.searchText, "mp3");
  EXPECT_EQ(request.searchItem, "D:\\m\\a");
  EXPECT_EQ(request.showItem, "");
}

// A folder is locked only when its last component ends in "." plus the mark, in either case. An
// optional trailing separator or ">" item may follow. The mark on an outer folder, or without the
// dot, leaves the folder open.
TEST(ParsePlaceRequestTest, LockedFolders) {
  const ResolveCase cases[] = {
      {"C:\\safe.{21EC2020-3AEA-1069-A2DD-08002B30309D}", "locked"},
      {"C:\\safe.{21ec2020-3aea-1069-a2dd-08002b30309d}\\", "locked"},
      {"C:\\safe.{21EC2020-3AEA-1069-A2DD-08002B30309D}>C:\\x", "locked"},
      {"C:\\safe.{21EC2020-3AEA-1069-A2DD-08002B30309D}\\inner", "open"},
      {"C:\\{21EC2020-3AEA-1069-A2DD-08002B30309D}", "open"},  // no "." before the mark
  };
  for (const ResolveCase& c : cases) {
    SCOPED_TRACE(c.path);
    // The expected column holds "locked" or "open", and it is compared here as a bool.
    EXPECT_EQ(ParsePlaceRequest(c.path).locked, std::string(c.expected) == "locked");
  }
}

// A bare drive gains its root separator. A root or a folder path comes back unchanged.
TEST(ListedFolderTest, DrivesGetTheirRoot) {
  const ResolveCase cases[] = {
      {"C:", "C:\\"},
      {"C:\\", "C:\\"},
      {"C:\\a", "C:\\a"},
  };
  for (const ResolveCase& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(ListedFolder(c.path), c.expected);
  }
}

// The accessories root and its subfolders get names without the prefix, and the memo list gets its
// name under either spelling. The prefix is matched without regard to case, and a trailing
// separator is dropped.
TEST(AccessoriesPlaceNameTest, NamesInsteadOfPaths) {
  const ResolveCase cases[] = {
      {"accessories\\My Backups", "My Backups"},
      {"accessories\\My Picks\\", "My Picks"},
      {"ACCESSORIES\\My Picks\\Latest", "My Picks\\Latest"},
      {"accessories\\WL\\", "My Memos"},
      {"accessories\\wl", "My Memos"},
      {"WL", "My Memos"},
      {"wl\\", "My Memos"},
      {"accessories", "Accessories"},
  };
  for (const ResolveCase& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(AccessoriesPlaceName(c.path), std::optional<std::string>(c.expected));
  }
  // Real folders, even ones named like the places.
  for (const char* path : {"C:\\accessories", "accessoriesX", "WL\\note", "D:\\WL", "My Memos"}) {
    SCOPED_TRACE(path);
    // The expectation is nullopt rather than an empty name, so these paths get no place name at
    // all.
    EXPECT_EQ(AccessoriesPlaceName(path), std::nullopt);
  }
}

}  // namespace
}  // namespace kavo::window
