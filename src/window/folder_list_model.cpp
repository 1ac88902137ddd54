/*
 * Keeps the item list's rows in a deque, with a hash from key to row, and serves them to Qt views
 * as a flat table. Column 0 shows the item text and each later column one sub-item. Batches go
 * through AddItems, which passes each item to Admit: an item already listed is updated in place,
 * and a new one is parked so a single beginInsertRows adds all of them; updated rows get one
 * dataChanged covering them. Removal, reordering and separator insertion rebuild the hash
 * afterwards so it keeps matching the deque. MarkAllUnconfirmed, then relisting, then
 * RemoveUnconfirmed refreshes a place without a reset.
 */
#include "window/folder_list_model.h"

#include <QApplication>
#include <QPalette>
#include <algorithm>
#include <iterator>

namespace kavo::window {
namespace {

// Past this many separate runs of removed rows one reset costs less than a signal per run.
constexpr std::size_t kMostRemovalSignals = 32;
// SizeColumn compares each column's title with this, leading space included, so a title of "Size"
// without the space does not match.
constexpr std::string_view kSizeTitle = " Size";

// Uses the palette's disabled text color, or gray when that equals the active text color, so
// hidden items still look different under palettes that do not dim disabled text.
QColor DimColor() {
  const QPalette palette = QApplication::palette();
  const QColor dim = palette.color(QPalette::Disabled, QPalette::Text);
  return dim != palette.color(QPalette::Active, QPalette::Text) ? dim : QColor(Qt::gray);
}

// An item counts as a folder only by its icon key; SetFolderSizes clears the Size cell of these
// items and no others.
bool IsFolder(const ListItem& item) { return item.iconKey == QLatin1String(kFolderIconKey); }

}  // namespace

FolderListModel::FolderListModel(QObject* parent)
    : QAbstractTableModel(parent), columns_(BuildColumns("", ColumnOptions{})) {}

int FolderListModel::rowCount(const QModelIndex& parent) const {
  // A flat table: only the invisible root has rows and columns.
  return parent.isValid() ? 0 : static_cast<int>(items_.size());
}

int FolderListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant FolderListModel::data(const QModelIndex& index, int role) const {
  // rowCount() and columnCount() take the root by their default argument; indexes past the present
  // size give an empty value instead of reading outside items_ or columns_.
  if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) return {};
  const ListItem& item = items_[index.row()];
  const bool first = index.column() == 0;
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
      return DisplayText(item, index.column());
    case Qt::DecorationRole: {
      if (!first) return {};
      // A thumbnail set by SetThumbnail takes priority over the icon of the item's icon key.
      const auto thumbnail = thumbnails_.constFind(item.key);
      if (thumbnail != thumbnails_.constEnd()) return *thumbnail;
      return icons_.IconOfKey(item.iconKey);
    }
    case Qt::TextAlignmentRole:
      if (columns_[index.column()].rightAligned) {
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
      }
      return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::ForegroundRole:
      return item.hidden ? QVariant(DimColor()) : QVariant();
    case Qt::ToolTipRole:
      return first ? QVariant(item.key) : QVariant();
    default:
      return {};
  }
}

QString FolderListModel::DisplayText(const ListItem& item, int column) const {
  if (column == 0) return item.text;
  // Column n shows sub-item n-1, and an item with too few sub-items shows an empty cell: with two
  // sub-items, column 3 asks for sub-item 2 and gets an empty text.
  return column - 1 < item.subItems.size() ? item.subItems[column - 1] : QString();
}

QVariant FolderListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) return {};
  const Column& column = columns_[section];
  if (role == Qt::DisplayRole) {
    // The title is converted by its explicit length, because a string_view need not end in a null
    // character.
    const std::string_view title = ShownTitle(column);
    return QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size()));
  }
  if (role == Qt::TextAlignmentRole && column.rightAligned) {
    return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
  }
  return {};
}

Qt::ItemFlags FolderListModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags flags = QAbstractTableModel::flags(index);
  // Matches setData, which turns down an edit in every column but the first.
  if (index.isValid() && index.column() == 0) flags |= Qt::ItemIsEditable;
  return flags;
}

bool FolderListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::EditRole || !index.isValid() || index.column() != 0 || !renameHandler_) {
    return false;
  }
  // The row keeps its key and text here; only RenameItem changes them, and this returns whatever
  // the handler returns.
  return renameHandler_(index.row(), value.toString());
}

void FolderListModel::RenameItem(int row, const QString& key, const QString& text) {
  // at() throws std::out_of_range for a bad row instead of reading past the deque.
  ListItem& item = items_.at(row);
  // The old key leaves the hash before the key changes, so the hash keeps one entry per item.
  rowOfKey_.remove(item.key);
  item.key = key;
  item.text = text;
  // Only items that came from a listing carry a row; its name becomes the text after the last
  // backslash, or the whole key when there is none, since lastIndexOf gives -1 and mid then starts
  // at 0: "a\b" gives "b".
  if (!item.row.key.empty()) {
    item.row.key = key.toStdString();
    item.row.name = key.mid(key.lastIndexOf(QLatin1Char('\\')) + 1).toStdString();
  }
  rowOfKey_.insert(key, row);
  // Repaints every cell of the row; std::max avoids column -1 when no columns are set.
  emit dataChanged(index(row, 0), index(row, std::max(0, columnCount() - 1)));
}

void FolderListModel::Reorder(const std::vector<std::size_t>& order) {
  // order must list each present row exactly once; an order of any other length is ignored.
  if (order.size() != items_.size()) return;
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  // Persistent indexes held by views are captured before the items move, so each can be moved to
  // the row its item lands on.
  const QModelIndexList before = persistentIndexList();
  std::vector<int> newRow(order.size());
  // Inverts the order: order {2,0,1} gives newRow {1,2,0}, so old row 0 ends up at row 1.
  for (std::size_t i = 0; i < order.size(); ++i) newRow[order[i]] = static_cast<int>(i);
  QModelIndexList after;
  after.reserve(before.size());
  for (const QModelIndex& old : before) after << index(newRow[old.row()], old.column());
  std::deque<ListItem> sorted;
  // A new deque is filled, because moving items within items_ itself would overwrite items that
  // have not moved yet.
  for (const std::size_t from : order) sorted.push_back(std::move(items_[from]));
  items_ = std::move(sorted);
  // The hash has to match the new rows before layoutChanged lets views read the model again.
  RebuildIndex();
  changePersistentIndexList(before, after);
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void FolderListModel::Clear() {
  // Thumbnails are dropped even when no rows are listed; an empty list skips the reset signals.
  thumbnails_.clear();
  if (items_.empty()) return;
  beginResetModel();
  items_.clear();
  rowOfKey_.clear();
  endResetModel();
}

void FolderListModel::Append(std::vector<search::PlaceRow> batch) {
  std::vector<ListItem> items;
  items.reserve(batch.size());
  const RowContext wholeNames{true};
  for (search::PlaceRow& row : batch) {
    items.push_back(ItemFromRow(std::move(row), columns_, wholeNames, icons_));
  }
  // skipHidden is false, so hidden rows of this batch are kept; AppendRows and Linc pass true.
  AddItems(std::move(items), false);
}

void FolderListModel::AppendRows(std::vector<search::PlaceRow> batch, const RowContext& context) {
  std::vector<ListItem> items;
  items.reserve(batch.size());
  for (search::PlaceRow& row : batch) {
    // Sub-item texts are built for the columns as they are now; later SetColumns calls do not
    // rebuild them.
    items.push_back(ItemFromRow(std::move(row), columns_, context, icons_));
  }
  AddItems(std::move(items), true);
}

void FolderListModel::SetColumns(std::vector<Column> columns) {
  // A reset, since the column count and every header may change; the rows and their sub-items stay
  // as they are.
  beginResetModel();
  columns_ = std::move(columns);
  endResetModel();
}

std::optional<int> FolderListModel::Linc(ItemSpec spec) {
  ListItem item = ItemFromSpec(std::move(spec));
  if (item.hidden && !showHidden_) return std::nullopt;  // an existing item is left as it was
  const QString key = item.key;
  std::vector<ListItem> items;
  items.push_back(std::move(item));
  AddItems(std::move(items), true);
  // Looked up after the add: a new item lands at the end, a known key keeps its row, and a new
  // item dropped for its ">" text is not found.
  return RowOfKey(key);
}

void FolderListModel::AddItems(std::vector<ListItem> items, bool skipHidden) {
  std::vector<ListItem> fresh;
  Changes changes;
  // Admit handles items in batch order, and rowOfKey_ already holds parked items, so a later
  // duplicate in the batch finds the item parked earlier.
  for (ListItem& item : items) Admit(item, skipHidden, fresh, changes);
  // One signal spans the first to the last updated row, unchanged rows in between included:
  // updates at rows 3 and 9 repaint rows 3 to 9.
  if (changes.lastUpdated >= 0) {
    emit dataChanged(index(changes.firstUpdated, 0),
                     index(changes.lastUpdated, std::max(0, columnCount() - 1)));
  }
  // Inserted after the dataChanged signal, so the updated rows refer to the list as it stood
  // before the insert.
  InsertFresh(std::move(fresh));
}

// One item of a batch: an update in place, a new item parked in `fresh`, or nothing.
void FolderListModel::Admit(ListItem& item, bool skipHidden, std::vector<ListItem>& fresh,
                            Changes& changes) {
  // Checked before the key lookup, so a skipped hidden item does not update an item that is
  // already listed either.
  if (item.hidden && skipHidden && !showHidden_) return;
  const auto found = rowOfKey_.constFind(item.key);
  if (found != rowOfKey_.constEnd()) {
    const int row = *found;
    const int listed = static_cast<int>(items_.size());
    // A key twice in one batch updates the item parked before.
    ListItem& existing = row < listed ? items_[row] : fresh[row - listed];
    // Parked items are not in the view yet, so only rows that were already listed widen the update
    // range.
    if (UpdateItem(existing, item) && row < listed) {
      changes.firstUpdated = changes.firstUpdated < 0 ? row : std::min(changes.firstUpdated, row);
      changes.lastUpdated = std::max(changes.lastUpdated, row);
    }
    return;
  }
  // A new item whose text begins with ">" is dropped, while the same text sent for a listed key
  // still updates that item (UpdateItem keeps the old text).
  if (item.text.startsWith(QLatin1Char('>'))) return;
  // The row the item will get: with 10 rows listed and 2 parked it gets row 12, which InsertFresh
  // makes true by appending in this order.
  rowOfKey_.insert(item.key, static_cast<int>(items_.size() + fresh.size()));
  // New items count as confirmed, so RemoveUnconfirmed after a refresh keeps them.
  item.confirmed = true;
  fresh.push_back(std::move(item));
}

void FolderListModel::InsertFresh(std::vector<ListItem> fresh) {
  if (fresh.empty()) return;
  const int first = static_cast<int>(items_.size());
  // A single insert covering rows first to first+n-1; the hash already holds these rows from
  // Admit.
  beginInsertRows({}, first, first + static_cast<int>(fresh.size()) - 1);
  std::move(fresh.begin(), fresh.end(), std::back_inserter(items_));
  endInsertRows();
}

// Whether anything shown changed. The text of a refreshed item stays when the new one begins
// with ">", which would not be listed as a new item either.
bool FolderListModel::UpdateItem(ListItem& into, ListItem& from) {
  // Confirmed even when nothing changed, so an item that is listed again survives
  // RemoveUnconfirmed.
  into.confirmed = true;
  bool changed = false;
  const auto take = [&changed](QString& to, QString& value) {
    if (to == value) return;
    to = std::move(value);
    changed = true;
  };
  if (!from.text.startsWith(QLatin1Char('>'))) take(into.text, from.text);
  take(into.iconKey, from.iconKey);
  // The tag is taken without counting as a change, because no role that data serves reads it.
  into.tag = std::move(from.tag);
  // hidden changes the foreground color, so a change of it counts.
  changed = changed || into.hidden != from.hidden;
  into.hidden = from.hidden;
  // Sub-items only grow: when from has fewer, the extra sub-items of into are kept.
  for (qsizetype i = 0; i < from.subItems.size(); ++i) {
    if (i < into.subItems.size()) {
      take(into.subItems[i], from.subItems[i]);
    } else {
      into.subItems << std::move(from.subItems[i]);
      changed = true;
    }
  }
  // An empty listing row in from leaves the row that into already had.
  if (!from.row.key.empty()) into.row = std::move(from.row);
  return changed;
}

void FolderListModel::MarkAllUnconfirmed() {
  for (ListItem& item : items_) item.confirmed = false;
}

int FolderListModel::RemoveUnconfirmed() {
  std::vector<std::pair<int, int>> ranges;  // first and last row of each run
  int removed = 0;
  // Groups neighbouring unconfirmed rows into runs: rows 2, 3, 4 and 7 give the runs (2,4) and
  // (7,7).
  for (int row = 0; row < rowCount(); ++row) {
    if (items_[row].confirmed) continue;
    ++removed;
    if (!ranges.empty() && ranges.back().second == row - 1) {
      ranges.back().second = row;
    } else {
      ranges.emplace_back(row, row);
    }
  }
  if (removed > 0) RemoveRanges(ranges);
  return removed;
}

bool FolderListModel::RemoveKey(const QString& key) {
  const std::optional<int> row = RowOfKey(key);
  if (!row) return false;
  RemoveRanges({{*row, *row}});
  return true;
}

void FolderListModel::RemoveRanges(const std::vector<std::pair<int, int>>& ranges) {
  for (const auto& [first, last] : ranges) {
    // Stops once no thumbnails are left, which saves the lookups during large removals.
    if (thumbnails_.isEmpty()) break;
    for (int row = first; row <= last; ++row) thumbnails_.remove(items_[row].key);
  }
  // Above kMostRemovalSignals runs, the deque is compacted in one pass inside a reset; drop marks
  // each row that belongs to a run.
  if (ranges.size() > kMostRemovalSignals) {
    std::vector<bool> drop(items_.size(), false);
    for (const auto& [first, last] : ranges)
      std::fill(drop.begin() + first, drop.begin() + last + 1, true);
    beginResetModel();
    std::size_t kept = 0;
    for (std::size_t row = 0; row < items_.size(); ++row) {
      // kept never gets ahead of row, so each kept item moves at most once, always to the same or
      // an earlier place.
      if (!drop[row]) items_[kept++] = std::move(items_[row]);
    }
    items_.resize(kept);
    RebuildIndex();
    endResetModel();
    return;
  }
  // From the bottom up, so the rows of the runs still to go stay where they were.
  for (auto range = ranges.rbegin(); range != ranges.rend(); ++range) {
    beginRemoveRows({}, range->first, range->second);
    items_.erase(items_.begin() + range->first, items_.begin() + range->second + 1);
    endRemoveRows();
  }
  // Every run shifts the rows below it up, so the hash is rebuilt once, after all runs are gone.
  RebuildIndex();
}

void FolderListModel::RebuildIndex() {
  rowOfKey_.clear();
  rowOfKey_.reserve(static_cast<qsizetype>(items_.size()));
  for (int row = 0; row < rowCount(); ++row) rowOfKey_.insert(items_[row].key, row);
}

void FolderListModel::InsertSeparator(int row, const SeparatorGeometry& geometry) {
  ListItem separator = ItemFromSpec(SeparatorSpec(geometry));
  // When an item with the separator's key is already listed, it is updated in place and row is
  // ignored.
  if (const std::optional<int> existing = RowOfKey(separator.key)) {
    UpdateItem(items_[*existing], separator);
    emit dataChanged(index(*existing, 0), index(*existing, std::max(0, columnCount() - 1)));
    return;
  }
  // A row out of range is clamped: -1 inserts at the top, and a row past the end appends.
  row = std::clamp(row, 0, rowCount());
  beginInsertRows({}, row, row);
  items_.insert(items_.begin() + row, std::move(separator));
  // Rebuilt inside the insert, since every row from row downward moved down by one.
  RebuildIndex();
  endInsertRows();
}

int FolderListModel::SizeColumn() const {
  // Starts at 1 because column 0 shows the item text, not a sub-item, so it cannot hold sizes.
  for (std::size_t i = 1; i < columns_.size(); ++i) {
    if (columns_[i].title == kSizeTitle) return static_cast<int>(i);
  }
  return -1;
}

void FolderListModel::SetFolderSizes(bool on) {
  if (folderSizes_ == on) return;
  folderSizes_ = on;
  const int column = SizeColumn();
  // Turning sizes on changes nothing shown yet, since values arrive through SetFolderSize; turning
  // them off clears each folder's Size cell.
  if (on || column < 0) return;
  for (int row = 0; row < rowCount(); ++row) {
    ListItem& item = items_[row];
    // column is at least 1 here, so sub-item column-1 exists whenever the item has at least column
    // sub-items.
    if (!IsFolder(item) || item.subItems.size() < column) continue;
    item.subItems[column - 1].clear();
    emit dataChanged(index(row, column), index(row, column));
  }
}

bool FolderListModel::SetFolderSize(const QString& key, std::uint64_t bytes) {
  const std::optional<int> row = RowOfKey(key);
  const int column = SizeColumn();
  // Sizes are ignored while folder sizes are off, so results that come in after switching off do
  // not refill the cleared cells.
  if (!folderSizes_ || !row || column < 0) return false;
  ListItem& item = items_[*row];
  while (item.subItems.size() < column) item.subItems << QString();
  item.subItems[column - 1] = FolderSizeText(bytes);
  emit dataChanged(index(*row, column), index(*row, column));
  return true;
}

void FolderListModel::SetIcon(const QString& iconKey, const QIcon& icon) {
  icons_.SetIcon(iconKey, icon);
  for (int row = 0; row < rowCount(); ++row) {
    if (items_[row].iconKey != iconKey) continue;
    // One signal per matching row, and only for the decoration role, so the rows in between are
    // not repainted.
    emit dataChanged(index(row, 0), index(row, 0), {Qt::DecorationRole});
  }
}

bool FolderListModel::SetThumbnail(const QString& key, const QIcon& picture) {
  const std::optional<int> row = RowOfKey(key);
  if (!row) return false;
  // Replaces any earlier thumbnail for the key; the picture goes when its item is removed or Clear
  // runs.
  thumbnails_.insert(key, picture);
  emit dataChanged(index(*row, 0), index(*row, 0), {Qt::DecorationRole});
  return true;
}

std::optional<int> FolderListModel::RowOfKey(const QString& key) const {
  const auto found = rowOfKey_.constFind(key);
  if (found == rowOfKey_.constEnd()) return std::nullopt;
  return *found;
}

}  // namespace kavo::window
