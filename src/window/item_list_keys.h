#pragma once

// What the item list does with column clicks and keys of its own: sorting by the clicked
// column (kept per browse mode while the window lives); F2, which renames the selected file or
// folder in place after the checks a new name must pass; Shift+Enter (preview panel), Ctrl+A,
// F4 (address bar), F5 (the place again; with Shift the selected item's own path), Up on
// the first item (the address bar, its text selected) and Ctrl+C, Ctrl+X, Ctrl+V (files
// through the clipboard).

#include <QObject>
#include <QString>
#include <map>
#include <optional>
#include <string>

class QKeyEvent;

class QMouseEvent;

namespace kavo::window {

class BrowserWindow;

class ItemListKeys : public QObject {
  Q_OBJECT

 public:
  explicit ItemListKeys(BrowserWindow& window);

  // Sorts by the column as a header click does: the order flips with every click.
  void SortByColumn(int column);
  // F2: starts editing the selected item's name, or says why it cannot be renamed.
  void StartRename();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct SortState {
    std::string title;  // empty: the listing's own order (names ascending)
    bool descending = false;
  };
  bool OnKey(const QKeyEvent& key);
  bool FirstItemSelected() const;
  void ReopenSelected();
  SortState& StateOfMode();
  void ApplySort();
  void ShowSortIndicator();
  // Why the item at `row` cannot be renamed: nothing when it can, an empty text when a beep
  // says enough (the separator, an item gone since it was listed).
  std::optional<QString> RenameRefusal(int row) const;
  bool Rename(int row, const QString& text);
  bool OnDoubleClick(QObject* viewport, const QMouseEvent& click);
  void RenameTreeNode(const std::string& oldPath, const QString& newName);
  void Tell(const QString& text);

  BrowserWindow& window_;
  std::map<char, SortState> sorts_;  // by the browse mode's first letter
};

}  // namespace kavo::window
