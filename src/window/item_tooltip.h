#pragma once

// What the item list shows while the pointer rests on an item: the item's information as a
// tooltip (type, date and size; a folder's contents; a drive's sizes), and, over search
// results, the result's folder in the address bar until the pointer leaves the list.

#include <QObject>
#include <QPoint>
#include <QString>
#include <optional>

namespace kavo::window {

class BrowserWindow;

struct ItemTip {
  QString title;         // the item's last path component, cut when long
  QString text;          // lines separated by "\n"
  bool missing = false;  // the item is gone: shown as an error
};

class ItemTooltip : public QObject {
  Q_OBJECT

 public:
  explicit ItemTooltip(BrowserWindow& window);

  // The tooltip of the item at `row`; nothing for items without a real path and for memos.
  std::optional<ItemTip> TipOf(int row) const;
  // The folder shown in the address bar while the pointer is over `row` of search results.
  QString FolderHintOf(int row) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowTip(int row, const QPoint& globalPos);
  void OnMouseMove(const QPoint& pos, Qt::MouseButtons buttons);
  QString InfoText(int row) const;
  QString DriveText(int row) const;
  QString ArchivesText(int row, const QString& info, ItemTip& tip) const;
  QString FolderContents(const std::string& path) const;

  BrowserWindow& window_;
  int shownRow_ = -1;
};

}  // namespace kavo::window
