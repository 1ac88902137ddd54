/*
 * Maps each deferred action number to the duty the window carries out and, for panel-title and
 * toolbar-button actions, the index that duty acts on. It also builds the tray menu text, decides
 * whether the status bar hides, and forms file-menu commands from a tag. No function keeps state,
 * so the window may call them in any order.
 */
#include "window/core/deferred_duties.h"

namespace kavo::window {

namespace {

constexpr int kStatusBandTop = 1480;
constexpr int kStatusBandBottom = 1800;
constexpr int kFirstPanelTitle = 5;
constexpr int kFirstHoverButton = 10;
// Open and its shortcut, set apart by blanks as the tray menu shows it.
constexpr std::size_t kOpenGap = 27;

}  // namespace

DeferredDutyOf DutyOfAction(int action) {
  switch (action) {
    case 1:
      return {DeferredDuty::kShowLocation, 0};
    case 5:
    case 6:
    case 7:
      // The target counts from the first panel title: action 5 gives 0 and action 7 gives 2.
      return {DeferredDuty::kResetPanelHover, action - kFirstPanelTitle};
    case 10:
    case 11:
      // Action 10 acts on button 0 and action 11 on button 1.
      return {DeferredDuty::kHideToolbarButton, action - kFirstHoverButton};
    case 12:
      return {DeferredDuty::kTrayMenu, 0};
    case 55:
      return {DeferredDuty::kEndNoPaint, 0};
    case 89:
      return {DeferredDuty::kSelectAddress, 0};
    case 109:
      return {DeferredDuty::kFocusItemList, 0};
    case 111:
      return {DeferredDuty::kStatusBarHover, 0};
    case 333:
      return {DeferredDuty::kFileMenuAction, 0};
    case 550:
      return {DeferredDuty::kHideTooltip, 0};
    case kClearUpdatedAction:
      return {DeferredDuty::kClearUpdatedRecord, 0};
    case 5000:
      return {DeferredDuty::kRefreshToolbar, 0};
    default:
      // Any number not listed yields kNone with target 0, so the window does nothing for it.
      return {};
  }
}

std::string TrayMenuText(std::string_view shownMemoMenu, bool calendarShown, bool memosShown) {
  std::string text = "Add &New Memo|-|";
  text += shownMemoMenu;
  text += "|-|";
  text += calendarShown ? "Hide" : "Show";
  text += " &Calendar|";
  text += memosShown ? "Hide" : "Show";
  text += " &Memos|-|";
  // Items are separated by "|", and "-" makes a separator line; Open is padded with 27 blanks
  // before its shortcut.
  text += "&Open" + std::string(kOpenGap, ' ') + "Alt-X";
  text += "|New|-|E&xit|";
  return text;
}

bool StatusBarShouldHide(int pointerTwipsBelowListTop) {
  // Both band edges keep the bar shown: 1480 and 1800 return false, while 1479 and 1801 return
  // true.
  return pointerTwipsBelowListTop < kStatusBandTop || pointerTwipsBelowListTop > kStatusBandBottom;
}

std::string FileMenuCommandOf(std::string_view tag) { return "F-" + std::string(tag); }

}  // namespace kavo::window
