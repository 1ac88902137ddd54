#pragma once

// The item list's rows for the Details view: Name, Size, Type, Date Modified. Rows come in
// batches from the listing job and are appended as they arrive; they are already in order
// (folders first, then files, names ignoring case), so the model never re-sorts.

#include <QAbstractTableModel>
#include <vector>

#include "search/place_listing.h"
#include "window/item_icons.h"

namespace kavo::window {

enum class FolderColumn { kName = 0, kSize = 1, kType = 2, kDate = 3 };

class FolderListModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit FolderListModel(QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  void Clear();
  void Append(std::vector<search::PlaceRow> batch);  // one insert per batch
  const search::PlaceRow& Row(int row) const { return rows_.at(row); }

 private:
  QVariant DisplayText(const search::PlaceRow& row, FolderColumn column) const;

  std::vector<search::PlaceRow> rows_;
  mutable ItemIcons icons_;  // caches filled on first use of an extension
};

// The Size column: files in whole KB rounded up, "1,234 KB"; drives and images their total
// as the window shows sizes; folders nothing.
QString SizeText(const search::PlaceRow& row);

}  // namespace kavo::window
