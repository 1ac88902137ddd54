// The item list's columns for each browse mode. A layout is a text of "," separated title and
// width pairs (widths in tens of twips); a title beginning with a space is right-aligned, and
// the first column is always Name except in the collection root. The window keeps the
// "|"-joined pieces of the last layout it built, so listing the same kind of place again does
// not rebuild the columns.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kavo::window {

// The browse modes whose layouts differ. A mode is chosen by its first letter; a search result
// list's mode is its whole search descriptor, beginning with "S".
inline constexpr char kModeMyComputer = 'M';
inline constexpr char kModeImages = 'C';
inline constexpr char kModeZipInImage = 'A';
inline constexpr char kModeCollectionRoot = 'G';
inline constexpr char kModeNetwork = 'N';
inline constexpr char kModeMemos = 'O';
inline constexpr char kModeErrors = 'E';
inline constexpr char kModeClosing = 'X';
inline constexpr char kModeSearch = 'S';

// Every layout but the collection root's starts with this Name column.
inline constexpr std::string_view kNameColumnPrefix = ",Name,201,";
inline constexpr int kTwipsPerWidthUnit = 10;  // layout widths are in tens of twips
// Hidden columns of the search results, shown only when their display option is on.
inline constexpr std::string_view kFolderColumnTitle = "Folder";
inline constexpr std::string_view kZippedInColumnTitle = "Zipped In";

struct Column {
  std::string title;  // raw: a leading space marks right alignment, kept so layouts round-trip
  int widthTwips = 0;
  bool rightAligned = false;
  // "Title,width" of each hidden column that followed this one in the layout, "," joined.
  std::string hiddenTag;
};

struct ColumnOptions {
  bool pathFolderColumn = true;  // search results show the "Folder" column
  bool zipSearch = true;         // search results show the "Zipped In" column
};

bool IsSearchMode(std::string_view mode);

// Mode "X" (closing) builds nothing: the present columns stay.
std::vector<Column> BuildColumns(std::string_view mode, const ColumnOptions& options);

// The layout's pieces joined with "|", hidden titles carrying their extra ","; empty for "X".
std::string JoinedLayout(std::string_view mode, const ColumnOptions& options);

// "," + title + "," + width in tens of twips (+ "," + tag) for every column: the text stored
// under StoredLayoutKey when a mode is left.
std::string DescribeColumns(const std::vector<Column>& columns);

// "C\C" + the mode's first letter ("C\C" alone for an ordinary folder).
std::string StoredLayoutKey(std::string_view oldMode);

// The error list is shown in the Details view only.
bool ForcesDetails(std::string_view mode);

// The title as a header shows it: without the spaces that mark alignment or keep keys apart.
std::string_view ShownTitle(const Column& column);

// The number of "·" between the end marks of a separator item's cell, so the dots fill the
// cell's width. `column` 0 is the Name column; the result is at least 1.
int SeparatorDotCount(int column, int columnWidth, int dotWidth);

}  // namespace kavo::window
