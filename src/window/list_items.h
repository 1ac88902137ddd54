#pragma once

// The item list's rows as general items: what `Linc` adds or updates, and how the rows of a
// listing become items for the columns of the present browse mode.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

#include "search/place_listing.h"
#include "window/core/column_layout.h"
#include "window/item_icons.h"

namespace kavo::window {

// The dotted line between the files that match the search field and the rest.
inline constexpr char kSeparatorKey[] = "-=-";
// Why an entry of a zip file is neither dragged nor renamed.
inline constexpr char kZippedItemRefusal[] =
    "Items contained in compressed folders cannot be dragged or renamed. This can only be done "
    "from within the preview panel.";
inline constexpr char kFolderIconKey[] = "fol";
inline constexpr char kImageIconKey[] = "img";
// Attribute bit of a hidden entry, in the number after the tag's first character.
inline constexpr std::uint32_t kHiddenAttribute = 2;

// `Linc`'s argument: the tag's characters after the first one are the entry's attributes
// (">" + attributes for real entries); one sub-item text per column after the first.
struct ItemSpec {
  QString key;
  QString text;
  QString iconKey;
  QString tag;
  QStringList subItems;
};

struct ListItem {
  QString key;  // unique in the list
  QString text;
  QString iconKey;
  QString tag;
  QStringList subItems;
  bool hidden = false;    // drawn dimmed; listed only while hidden files are shown
  bool confirmed = true;  // cleared before a refresh in place; what stays cleared goes
  search::PlaceRow row;   // the listing row it came from; empty for other items
};

struct RowContext {
  // The first item list showed whole file names; items show names without the extension.
  bool wholeNames = false;
};

// An entry of a zip file (shown by a search of an image): not a file of its own on disk.
bool InsideZip(const ListItem& item);

// The number after the tag's first character, read as far as it has digits.
std::uint32_t TagAttributes(const QString& tag);
bool TagMarksHidden(const QString& tag);

ListItem ItemFromSpec(ItemSpec spec);

// One listing row as an item for `columns` (the first column shows the item's text; each
// further one the row's value for that title, empty when it has none).
ListItem ItemFromRow(search::PlaceRow row, const std::vector<Column>& columns,
                     const RowContext& context, ItemIcons& icons);

// Widths in pixels of the columns, and of one "·" in the list's font.
struct SeparatorGeometry {
  std::vector<int> columnWidths;
  int dotWidth = 0;
  bool thumbnails = false;  // the thumbnail view shows no text under the separator
};
ItemSpec SeparatorSpec(const SeparatorGeometry& geometry);

// Files in whole KB rounded up, "1,234 KB".
QString KilobyteText(std::uint64_t bytes);
// A folder's total in KB, "######,##0" right-aligned in 9 characters, then " KB".
QString FolderSizeText(std::uint64_t bytes);
// The name up to its last ".", the whole name when it has no extension.
QString NameWithoutExtension(const QString& name);

// The Size column: files in whole KB rounded up, "1,234 KB"; drives and images their total
// as the window shows sizes; folders nothing.
QString SizeText(const search::PlaceRow& row);

}  // namespace kavo::window
