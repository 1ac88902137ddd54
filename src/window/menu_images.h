#pragma once

// Pictures beside the main menu's entries, from the desktop's icon theme.

#include <QIcon>
#include <initializer_list>

class QAction;

namespace kavo::window {

class MainMenus;

// The style that turns an entry into a radio item instead of giving it a picture.
inline constexpr int kRadioStyle = -1;

// Gives `action` the `icon`, or with kRadioStyle makes it a checkable radio item.
void MenuBmp(QAction* action, const QIcon& icon, int style = 0);

// The first of `names` the theme can draw (symbolic drawings need a plug-in that may be
// missing); a null icon when none.
QIcon DrawableThemeIcon(std::initializer_list<const char*> names);

// The pictures of the File, Tools, Options and Help entries.
void PutMenuImages(const MainMenus& menus);

}  // namespace kavo::window
