#pragma once

// The first status panel after the item list's selection changes: one item shows its size and
// date, several their count and total size.

#include <QObject>
#include <QString>
#include <cstdint>
#include <optional>
#include <string_view>

namespace kavo::window {

class BrowserWindow;
class FolderListModel;

// The display text of the item's column with that raw title (" Size", "Type"); "" when the
// list has no such column.
QString ColumnTextOf(const FolderListModel& model, int row, std::string_view title);

class SelectionStatus : public QObject {
  Q_OBJECT

 public:
  explicit SelectionStatus(BrowserWindow& window);

  // The panel's text for the present selection ("" clears it).
  QString Text() const;

 private:
  void Show();
  bool SizesFromColumn() const;
  std::optional<std::uint64_t> SizeOf(int row, bool fromColumn) const;

  BrowserWindow& window_;
};

}  // namespace kavo::window
