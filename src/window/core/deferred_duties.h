// What each deferred action number does when its time comes, and the small decisions behind
// those duties. The window carries them out; the choices are made here so they can be checked
// without a window.
#pragma once

#include <string>
#include <string_view>

#include "accessories/wallpaper_layout.h"

namespace kavo::window {

enum class DeferredDuty {
  kNone,
  kShowLocation,       // the address bar takes the shortened location
  kResetPanelHover,    // a panel title loses its hover look
  kHideToolbarButton,  // a hover-shown toolbar button goes again
  kTrayMenu,
  kEndNoPaint,         // the item list is painted again
  kSelectAddress,      // the whole address bar text is selected
  kFocusItemList,
  kStatusBarHover,     // the status bar hides when the pointer is far from it
  kFileMenuAction,     // a lock or encryption command, after its menu has closed
  kHideTooltip,
  kClearUpdatedRecord,
  kRefreshToolbar,
};

struct DeferredDutyOf {
  DeferredDuty duty = DeferredDuty::kNone;
  int target = 0;  // the panel title (5-7) or toolbar button (0, 1) it acts on
};

DeferredDutyOf DutyOfAction(int action);

// The record cleared by action 3000: the one a wallpaper drawing sets.
inline constexpr std::string_view kUpdatedRecord = accessories::wallpaper_layout::kUpdatedKey;
inline constexpr int kClearUpdatedAction = 3000;

// The tray menu: new memo, the shown memos (each "name>Mem|"), the wallpaper switches, open,
// new window and exit.
std::string TrayMenuText(std::string_view shownMemoMenu, bool calendarShown, bool memosShown);

// The status bar hides unless the pointer is in the band near the bottom of the list:
// 1480 to 1800 twips below the list's top edge.
bool StatusBarShouldHide(int pointerTwipsBelowListTop);

// The file menu command a deferred action 333 runs for its tag ("&lock" -> "F-&lock").
std::string FileMenuCommandOf(std::string_view tag);

}  // namespace kavo::window
