#pragma once

// The item list's right-click menus: on empty space the list's own menu (or the Search menu
// over My Computer with the search panel open); on an item of the collection its list menu;
// on a real file or folder the desktop's menu for it (open, open with its applications,
// rename) with our own entries.

#include <QObject>
#include <QPoint>

class QAbstractItemView;
class QMenu;

namespace kavo::window {

class BrowserWindow;

class ItemMenus : public QObject {
  Q_OBJECT

 public:
  explicit ItemMenus(BrowserWindow& window);

  // The menu for a right click at `pos` of `view`'s viewport; the menu shown, or null.
  QMenu* ShowAt(QAbstractItemView* view, const QPoint& pos);

 protected:
  // The Menu key: the menu of the current item, shown just inside its top-left corner.
  bool eventFilter(QObject* watched, QEvent* event) override;
 private:
  QMenu* ShowOnItem(const QPoint& globalPos);
  QMenu* ShowOnSpace(const QPoint& globalPos);
  QMenu* FileMenu();
  QMenu* Later(const char* caption, const char* missing);
  QMenu* Fresh();

  BrowserWindow& window_;
  QMenu* shown_ = nullptr;  // the last menu made here; replaced by the next
};

}  // namespace kavo::window
