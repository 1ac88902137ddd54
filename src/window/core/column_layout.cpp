/*
 * Builds a list view's columns from a layout text chosen by the mode's first letter. The text is
 * split at commas into alternating titles and widths in units, which become twips. In search mode,
 * optional columns are marked hidden and folded into the hiddenTag of the visible column before
 * them. DescribeColumns writes columns back in the same comma form. The other helpers give the
 * stored-layout key, the trimmed title and the dot count of separators.
 */
#include "window/core/column_layout.h"

#include <algorithm>
#include <charconv>

namespace kavo::window {
namespace {

// Layouts after the Name column, by the mode's first letter.
constexpr std::string_view kFolderLayout = " Size,73,Type,170,Date Modified,170";
constexpr std::string_view kMyComputerLayout =
    "Enable Search,0,Type,170,Total Size ,81,Free Space ,81";
constexpr std::string_view kImagesLayout =
    "File System,79,Total Size ,79,Free Space ,81,Lent to,170,Comment,170";
constexpr std::string_view kZipInImageLayout = " Size,93,Type,170,Date Modified,170,Comment,170";
constexpr std::string_view kSearchLayout =
    "Path,170,Folder,100,Zipped In,100, Size,93,Type,100,Date Modified,170";
constexpr std::string_view kErrorsLayout = "Path,170,Error Description,300";
constexpr std::string_view kNetworkLayout = "Type,170,Comment,250";
constexpr std::string_view kMemosLayout = "Status,40";
// The collection root has no Name column.
constexpr std::string_view kCollectionRootLayout = ",Collection Category,1900";

constexpr char kHiddenMark = ',';  // a hidden title piece ends with an extra ","
constexpr std::string_view kStoredLayoutPrefix = "C\\C";

// Dots' worth of room left free in a separator's cells: the end marks, and the margins the
// list draws around the Name column's icon and the first sub-item.
constexpr int kNameSeparatorReserve = 12;
constexpr int kFirstSubSeparatorReserve = 9;
constexpr int kOtherSubSeparatorReserve = 3;

char ModeLetter(std::string_view mode) { return mode.empty() ? '\0' : mode.front(); }

std::string LayoutText(std::string_view mode) {
  switch (ModeLetter(mode)) {
    case kModeMyComputer:
      return std::string(kNameColumnPrefix).append(kMyComputerLayout);
    case kModeImages:
      return std::string(kNameColumnPrefix).append(kImagesLayout);
    case kModeZipInImage:
      return std::string(kNameColumnPrefix).append(kZipInImageLayout);
    case kModeSearch:
      return std::string(kNameColumnPrefix).append(kSearchLayout);
    case kModeErrors:
      return std::string(kNameColumnPrefix).append(kErrorsLayout);
    case kModeNetwork:
      return std::string(kNameColumnPrefix).append(kNetworkLayout);
    case kModeMemos:
      return std::string(kNameColumnPrefix).append(kMemosLayout);
    case kModeCollectionRoot:
      return std::string(kCollectionRootLayout);
    default:
      return std::string(kNameColumnPrefix).append(kFolderLayout);
  }
}

// There is always at least one piece: "" gives one empty piece, and "a,,b" gives "a", "", "b".
std::vector<std::string> SplitPieces(std::string_view text) {
  std::vector<std::string> pieces;
  for (;;) {
    const std::size_t comma = text.find(',');
    pieces.emplace_back(text.substr(0, comma));
    if (comma == std::string_view::npos) return pieces;
    text.remove_prefix(comma + 1);
  }
}

// The layout split at ",", with the search results' optional columns marked hidden.
std::vector<std::string> LayoutPieces(std::string_view mode, const ColumnOptions& options) {
  std::vector<std::string> pieces = SplitPieces(LayoutText(mode));
  if (!IsSearchMode(mode)) return pieces;
  for (std::string& piece : pieces) {
    if ((piece == kFolderColumnTitle && !options.pathFolderColumn) ||
        (piece == kZippedInColumnTitle && !options.zipSearch)) {
      // The extra comma marks the piece hidden; it is taken off again when the title is folded
      // into a tag.
      piece.push_back(kHiddenMark);
    }
  }
  return pieces;
}

int WidthUnits(std::string_view piece) {
  int units = 0;
  // from_chars leaves `units` at 0 when the piece does not start with digits.
  std::from_chars(piece.data(), piece.data() + piece.size(), units);
  return units;
}

void AddHiddenToTag(std::string& tag, std::string_view title, std::string_view width) {
  if (!tag.empty()) tag.push_back(',');
  tag.append(title).append(",").append(width);
}

}  // namespace

bool IsSearchMode(std::string_view mode) { return ModeLetter(mode) == kModeSearch; }

std::vector<Column> BuildColumns(std::string_view mode, const ColumnOptions& options) {
  std::vector<Column> columns;
  if (ModeLetter(mode) == kModeClosing) return columns;
  const std::vector<std::string> pieces = LayoutPieces(mode, options);
  // Piece 0 is the empty text before the layout's leading ",".
  for (std::size_t i = 1; i + 1 < pieces.size(); i += 2) {
    const std::string& title = pieces[i];
    const std::string& width = pieces[i + 1];
    if (title.ends_with(kHiddenMark)) {
      // A hidden column with no visible column before it is dropped.
      if (!columns.empty()) {
        AddHiddenToTag(columns.back().hiddenTag,
                       std::string_view(title).substr(0, title.size() - 1), width);
      }
      continue;
    }
    columns.push_back(
        Column{title, WidthUnits(width) * kTwipsPerWidthUnit, title.starts_with(' '), {}});
  }
  return columns;
}

std::string JoinedLayout(std::string_view mode, const ColumnOptions& options) {
  if (ModeLetter(mode) == kModeClosing) return {};
  const std::vector<std::string> pieces = LayoutPieces(mode, options);
  std::string joined = pieces.front();
  // Hidden titles keep their trailing comma here, so a hidden Folder column is joined as
  // "Folder,|100".
  for (std::size_t i = 1; i < pieces.size(); ++i) joined.append("|").append(pieces[i]);
  return joined;
}

std::string DescribeColumns(const std::vector<Column>& columns) {
  std::string text;
  for (const Column& column : columns) {
    text.append(",").append(column.title).append(",");
    // Integer division turns twips back into units, so any width not a whole number of units is
    // rounded down.
    text.append(std::to_string(column.widthTwips / kTwipsPerWidthUnit));
    if (!column.hiddenTag.empty()) text.append(",").append(column.hiddenTag);
  }
  return text;
}

std::string StoredLayoutKey(std::string_view oldMode) {
  std::string key(kStoredLayoutPrefix);
  // An empty old mode gives the prefix alone.
  if (!oldMode.empty()) key.push_back(oldMode.front());
  return key;
}

bool ForcesDetails(std::string_view mode) { return ModeLetter(mode) == kModeErrors; }

std::string_view ShownTitle(const Column& column) {
  std::string_view title = column.title;
  while (title.starts_with(' ')) title.remove_prefix(1);
  while (title.ends_with(' ')) title.remove_suffix(1);
  return title;
}

int SeparatorDotCount(int column, int columnWidth, int dotWidth) {
  const int reserve = column == 0   ? kNameSeparatorReserve
                      : column == 1 ? kFirstSubSeparatorReserve
                                    : kOtherSubSeparatorReserve;
  const int fitting = dotWidth > 0 ? columnWidth / dotWidth : 0;
  // Column 1, 900 wide with dots 30 wide, gives 30 - 9 = 21. A dot width of zero, or a too-narrow
  // column, still gives one dot.
  return std::max(1, fitting - reserve);
}

}  // namespace kavo::window
