/*
 * Builds and shows the item list's context menus for the details and icons views. Right clicks
 * arrive through customContextMenuRequested and the Menu key through eventFilter, and both end in
 * ShowAt. ShowAt picks ShowOnItem when the point is on a selected row and ShowOnSpace otherwise.
 * Menus made here come from Fresh, which keeps only the latest in shown_ and schedules the
 * previous one for deletion; the Search and pop menus belong to the main menus instead. The
 * selection facts are updated before the pop menu and before each item menu, so their entries
 * match the selection.
 */
#include "window/item_menus.h"

#include <QAbstractItemView>
#include <QContextMenuEvent>
#include <QMenu>
#include <QStatusBar>

#include "storage/text.h"
#include "window/accessories_window.h"
#include "window/browser_window.h"
#include "window/core/column_layout.h"
#include "window/file_commands.h"
#include "window/file_operation_flow.h"
#include "window/item_list_keys.h"
#include "window/item_opener.h"
#include "window/main_menus.h"
#include "window/navigation.h"
#include "window/open_with.h"
#include "window/search_controller.h"
#include "window/selection_update.h"

namespace kavo::window {
namespace {

// The side panel's height, in twips, above which the search panel counts as open.
constexpr int kSearchPanelOpenTwips = 500;
constexpr int kKeyMenuInset = 1;  // pixels inside the item, as a click just inside its corner

QString Q(const std::string& text) { return QString::fromStdString(text); }

bool StartsWith(const std::string& path, const char* prefix) {
  return text::StartsWithIgnoreCase(path, prefix);
}

}  // namespace

ItemMenus::ItemMenus(BrowserWindow& window) : QObject(&window), window_(window) {
  for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(window_.DetailsList()),
                                  static_cast<QAbstractItemView*>(window_.ItemList()->IconsView())}) {
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    view->installEventFilter(this);
    connect(view, &QWidget::customContextMenuRequested, this,
            [this, view](const QPoint& pos) { ShowAt(view, pos); });
  }
}

bool ItemMenus::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::ContextMenu ||
      static_cast<QContextMenuEvent*>(event)->reason() != QContextMenuEvent::Keyboard) {
    return false;
  }
  auto* view = qobject_cast<QAbstractItemView*>(watched);
  if (view == nullptr) return false;
  const QModelIndex current = view->currentIndex();
  // The menu opens just inside the current item's top-left corner when that item is selected;
  // otherwise it opens just inside the viewport's own corner.
  const QPoint inside = current.isValid() && view->selectionModel()->isSelected(current)
                            ? view->visualRect(current).topLeft() + QPoint(kKeyMenuInset, kKeyMenuInset)
                            : QPoint(kKeyMenuInset, kKeyMenuInset);
  ShowAt(view, inside);
  return true;
}

QMenu* ItemMenus::Fresh() {
  // deleteLater keeps the old menu alive until control returns to the event loop, so replacing it
  // from one of its own actions does not free it mid-call.
  if (shown_ != nullptr) shown_->deleteLater();
  shown_ = new QMenu(&window_);
  shown_->setToolTipsVisible(true);
  return shown_;
}

QMenu* ItemMenus::ShowAt(QAbstractItemView* view, const QPoint& pos) {
  const QPoint global = view->viewport()->mapToGlobal(pos);
  const QModelIndex index = view->indexAt(pos);
  // A right click on an unselected row counts as empty space and gets the space menu, as does a
  // row beyond the model's count.
  const bool onItem = index.isValid() && index.row() < window_.Items()->rowCount() &&
                      view->selectionModel()->isSelected(index.siblingAtColumn(0));
  // The Menu key asks with the current item's place.
  if (!onItem) return ShowOnSpace(global);
  return ShowOnItem(global);
}

QMenu* ItemMenus::ShowOnSpace(const QPoint& globalPos) {
  const std::string& mode = window_.BrowseMode();
  // Places with an accessories list show that list's menu on empty space; an empty menu is not
  // shown, and the result is null.
  if (ListOfPlace(window_.CurPath()) != AccessoriesList::kNone) {
    QMenu* menu = Fresh();
    window_.Lists()->FillMenu(*menu, false);
    if (menu->isEmpty()) return nullptr;
    menu->popup(globalPos);
    return menu;
  }
  // The Search menu replaces the pop menu only in mode "M", with the search frame open in a
  // visible left panel taller than kSearchPanelOpenTwips.
  const bool searchOpen = window_.Side()->OpenedFrame() == SideFrame::kSearch &&
                          window_.LeftPanelOpen() &&
                          window_.Side()->height() * kTwipsPerPixel > kSearchPanelOpenTwips;
  if (mode == "M" && searchOpen) {
    QMenu* search = window_.Menus()->Search();
    search->popup(globalPos);
    return search;
  }
  window_.Selection()->Update("X");
  // The second argument tells ShowPop whether exactly one item is selected.
  window_.Menus()->ShowPop(globalPos, window_.ItemList()->SelectedKeys().size() == 1);
  return window_.Menus()->Pop();
}

QMenu* ItemMenus::ShowOnItem(const QPoint& globalPos) {
  window_.Selection()->Update("X");
  const std::string& path = window_.SelPath();
  QMenu* menu = nullptr;
  if (ListOfPlace(window_.CurPath()) != AccessoriesList::kNone) {
    menu = Fresh();
    window_.Lists()->FillMenu(*menu, true);
  } else if (StartsWith(path, "Archives")) {
    menu = Fresh();
    std::string head;
    window_.Navigator()->FillListMenu(*menu, window_.Run("rclk", head));
  } else {
    menu = FileMenu();
  }
  // An empty menu is not shown, and the caller gets null.
  if (menu->isEmpty()) return nullptr;
  menu->popup(globalPos);
  return menu;
}

QMenu* ItemMenus::Later(const char* caption, const char* missing) {
  QMenu* menu = Fresh();
  QAction* action = menu->addAction(tr(caption));
  action->setEnabled(false);
  action->setToolTip(tr(missing));
  return menu;
}

// What the desktop offers for a file or folder, with our own entries.
QMenu* ItemMenus::FileMenu() {
  QMenu* menu = Fresh();
  const QStringList keys = window_.ItemList()->SelectedKeys();
  const SelectionFacts& facts = window_.Selection()->Facts();
  const bool file = facts.kind == SelectedKind::kFile;
  // The actions act on the first selected key, or on the window's selected path when no key is
  // selected.
  const QString key = keys.isEmpty() ? Q(window_.SelPath()) : keys.front();
  QAction* open = menu->addAction(tr("&Open"), this, [this, key] { window_.Opener()->Activate(key); });
  open->setObjectName(QStringLiteral("itemOpen"));
  if (file) {
    QMenu* with = menu->addMenu(tr("Open &With"));
    FillOpenWithMenu(with, Q(window_.SelPath()), [this](const QString& problem) {
      window_.statusBar()->showMessage(problem, 10000);
    });
    menu->addAction(tr("Browse with E&xplorer"), this, [this] { window_.Run("browse"); });
  }
  const bool synchTicked = window_.Menus()->Entry("media", 0)->isChecked();
  // The synch entry appears only in search modes, and only while the first entry of the "media"
  // menu is unticked.
  if (IsSearchMode(window_.BrowseMode()) && !synchTicked) {
    menu->addAction(tr("S&ynch with Folders Panel"), this, [this] { window_.Run("sync"); });
  }
  menu->addSeparator();
  menu->addAction(tr("Cu&t"), this, [this] { window_.Commands()->CopySelected(true); });
  menu->addAction(tr("&Copy"), this, [this] { window_.Commands()->CopySelected(false); });
  if (facts.kind == SelectedKind::kFolder && keys.size() == 1) {
    // Pasting onto a folder puts the files into it.
    QAction* paste = menu->addAction(
        tr("&Paste"), this, [this, key] { window_.Commands()->Paste(key.toStdString()); });
    paste->setObjectName(QStringLiteral("itemPaste"));
    // Paste is offered only for a single selected folder, and enabled only when Commands reports
    // files to paste.
    paste->setEnabled(window_.Commands()->HasFiles());
  }
  QAction* remove =
      menu->addAction(tr("&Delete"), this, [this] { window_.FileOps()->DeleteSelected(true); });
  remove->setObjectName(QStringLiteral("itemDelete"));
  remove->setEnabled(!window_.FileOps()->SelectedFiles().empty());
  QAction* rename = menu->addAction(tr("Rena&me"), this, [this] { window_.ListKeys()->StartRename(); });
  // Rename is enabled for at most one selected key; StartRename then picks the current or the
  // first selected row.
  rename->setEnabled(keys.size() <= 1);
  return menu;
}

}  // namespace kavo::window
