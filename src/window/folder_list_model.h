#pragma once

// The item list's rows: general items, each with a unique key, a text, an icon key, a tag and
// one sub-item text per column after the first. Listings arrive in batches already in order
// (folders first, then files, names ignoring case), so the model re-orders only when told (a
// column click, Reorder); an item whose key is listed again is updated where it stands, which
// lets a place be refreshed in place (mark all unconfirmed, list again, remove what stayed
// unconfirmed).
// Invariant: rowOfKey_ maps every item's key to its row.

#include <QAbstractTableModel>
#include <QHash>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "search/place_listing.h"
#include "window/core/column_layout.h"
#include "window/item_icons.h"
#include "window/list_items.h"

namespace kavo::window {

// The Details columns of an ordinary folder, the model's columns until SetColumns.
enum class FolderColumn { kName = 0, kSize = 1, kType = 2, kDate = 3 };

class FolderListModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit FolderListModel(QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  // The Name cell is editable; a new text goes to the rename handler, which renames the item
  // where it lives and then calls RenameItem.
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  using RenameHandler = std::function<bool(int row, const QString& text)>;
  void SetRenameHandler(RenameHandler handler) { renameHandler_ = std::move(handler); }
  // The item at `row` now lives under `key` and shows `text`.
  void RenameItem(int row, const QString& key, const QString& text);
  // Rows in a new order: `order[i]` is the present row of the item that goes to row i.
  void Reorder(const std::vector<std::size_t>& order);

  void Clear();
  // Listing rows with whole file names, hidden ones kept (the listing already left them out
  // unless they are shown); one insert per batch.
  void Append(std::vector<search::PlaceRow> batch);
  // The listing row an item came from; an empty row for items that came from elsewhere.
  const search::PlaceRow& Row(int row) const { return items_.at(row).row; }

  // The columns of a browse mode. Items keep their sub-items; the list is emptied before the
  // columns of another mode are set.
  void SetColumns(std::vector<Column> columns);
  const std::vector<Column>& Columns() const { return columns_; }

  // `Linc`: adds the item when its key is new, else updates the existing one in place (text,
  // icon, tag, sub-items that differ) and confirms it. A hidden item is skipped unless hidden
  // items are shown; a new item whose text begins with ">" is not kept. The item's row, or
  // nothing.
  std::optional<int> Linc(ItemSpec spec);
  // `Linc` for every row of a listing batch, with texts for the present columns; new items go
  // in with one insert.
  void AppendRows(std::vector<search::PlaceRow> batch, const RowContext& context);
  // Items made elsewhere (search results), in one insert.
  void AppendItems(std::vector<ListItem> items) { AddItems(std::move(items), false); }
  // "tags" and "tagx".
  void MarkAllUnconfirmed();
  int RemoveUnconfirmed();
  bool RemoveKey(const QString& key);

  // The dotted separator item (key "-=-") at `row`, its dots fitted to the cells.
  void InsertSeparator(int row, const SeparatorGeometry& geometry);

  // While folder sizes are on, a folder's Size cell shows its total; off clears them.
  void SetFolderSizes(bool on);
  bool FolderSizes() const { return folderSizes_; }
  bool SetFolderSize(const QString& key, std::uint64_t bytes);

  void SetShowHidden(bool show) { showHidden_ = show; }
  bool ShowHidden() const { return showHidden_; }

  // Gives an icon key its own picture (a place's icon, a thumbnail); items using it repaint.
  void SetIcon(const QString& iconKey, const QIcon& icon);
  // The item keyed `key` shows `picture` in place of its icon until the list is emptied;
  // false when not listed.
  bool SetThumbnail(const QString& key, const QIcon& picture);

  std::optional<int> RowOfKey(const QString& key) const;
  const ListItem& Item(int row) const { return items_.at(row); }

 private:
  // What a batch changed, so each kind of change is one signal.
  struct Changes {
    int firstUpdated = -1;
    int lastUpdated = -1;
  };
  void AddItems(std::vector<ListItem> items, bool skipHidden);
  void Admit(ListItem& item, bool skipHidden, std::vector<ListItem>& fresh, Changes& changes);
  void InsertFresh(std::vector<ListItem> fresh);
  static bool UpdateItem(ListItem& into, ListItem& from);
  void RemoveRanges(const std::vector<std::pair<int, int>>& ranges);
  void RebuildIndex();
  int SizeColumn() const;
  QString DisplayText(const ListItem& item, int column) const;

  std::vector<Column> columns_;
  std::deque<ListItem> items_;  // a deque: appending never moves the rows already listed
  QHash<QString, int> rowOfKey_;
  bool showHidden_ = false;
  bool folderSizes_ = false;
  mutable ItemIcons icons_;  // caches filled on first use of an extension
  QHash<QString, QIcon> thumbnails_;  // by item key
  RenameHandler renameHandler_;
};

}  // namespace kavo::window
