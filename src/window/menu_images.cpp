/*
 * Gives menu entries pictures from the desktop icon theme. A fixed table names each entry by
 * control and index, with candidate icon names in order of preference. The first candidate the
 * theme can draw is used, and an entry whose candidates all fail gets no picture.
 */
#include "window/menu_images.h"

#include <QAction>
#include <QActionGroup>

#include "window/core/menu_state.h"
#include "window/main_menus.h"

namespace kavo::window {
namespace {

struct MenuImage {
  const char* control;
  int index;
  std::initializer_list<const char*> names;  // the first the theme can draw wins
};

// Coloured pictures first: the themes here often carry only symbolic ones for actions.
const MenuImage kMenuImages[] = {
    {"file", kFileNewWindow, {"window-new", "user-desktop", "computer"}},
    {"file", kFileSwitchToBrowser, {"system-file-manager", "folder-open", "folder"}},
    {"file", kFileSplit, {"edit-cut", "package-x-generic"}},
    {"file", kFileBrowseBackups, {"folder-saved-search", "folder"}},
    {"file", kFileBackupCopy, {"document-save", "media-floppy"}},
    {"file", kFileAutoBackup, {"appointment-new", "x-office-document-template"}},
    {"file", kFileSaveList, {"document-save-as", "x-office-document"}},
    {"file", kFileExport, {"document-export", "drive-harddisk"}},
    {"Tool", 10, {"view-filter", "folder-saved-search"}},
    {"Tool", 20, {"computer"}},
    {"Tool", 30, {"drive-removable-media", "media-optical"}},
    {"Tool", 60, {"user-bookmarks", "starred", "emblem-favorite"}},
    {"opt", 10, {"preferences-desktop-appearance", "video-display"}},
    {"skin", 30, {"preferences-desktop-font", "font-x-generic"}},
    {"About", 1, {"help-browser", "text-x-preview"}},
};

}  // namespace

void MenuBmp(QAction* action, const QIcon& icon, int style) {
  if (action == nullptr) return;
  // Any style but kRadioStyle sets the icon and forces it visible, even where menu icons are
  // hidden by default.
  if (style != kRadioStyle) {
    action->setIcon(icon);
    action->setIconVisibleInMenu(true);
    return;
  }
  action->setCheckable(true);
  // Menus draw an entry as a radio item when it belongs to an exclusive group.
  if (action->actionGroup() == nullptr) {
    // The new group belongs to the action and is ExclusiveOptional, so the entry can still be
    // unticked. In radio style no icon is set.
    auto* group = new QActionGroup(action);
    group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    group->addAction(action);
  }
}

QIcon DrawableThemeIcon(std::initializer_list<const char*> names) {
  for (const char* name : names) {
    const QIcon icon = QIcon::fromTheme(QString::fromLatin1(name));
    // A theme can return an icon it cannot draw, so a 16×16 pixmap is tried before accepting it.
    // If none can be drawn, the result is a null icon.
    if (!icon.isNull() && !icon.pixmap(16, 16).isNull()) return icon;
  }
  return {};
}

void PutMenuImages(const MainMenus& menus) {
  for (const MenuImage& image : kMenuImages) {
    const QIcon icon = DrawableThemeIcon(image.names);
    // Entry gives null for a name that was never registered, and MenuBmp then returns at once.
    if (!icon.isNull()) MenuBmp(menus.Entry(image.control, image.index), icon);
  }
}

}  // namespace kavo::window
