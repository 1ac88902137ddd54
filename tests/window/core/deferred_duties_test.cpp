/*
 * Checks how numeric action codes map to deferred duties, and a few small text and range rules
 * used with them. DutyOfAction turns a code into a DeferredDuty plus a target index. TrayMenuText
 * builds the bar-separated tray menu from the memo list and two flags. StatusBarShouldHide and
 * FileMenuCommandOf are pure helpers tested with fixed values.
 */
#include "window/core/deferred_duties.h"

#include <gtest/gtest.h>

namespace kavo::window {
namespace {

TEST(DeferredDuties, EveryActionNumberHasItsDuty) {
  const struct {
    int action;
    DeferredDuty duty;
    int target;
  } cases[] = {
      {1, DeferredDuty::kShowLocation, 0},
      {5, DeferredDuty::kResetPanelHover, 0},
      {6, DeferredDuty::kResetPanelHover, 1},
      {7, DeferredDuty::kResetPanelHover, 2},
      {10, DeferredDuty::kHideToolbarButton, 0},
      {11, DeferredDuty::kHideToolbarButton, 1},
      {12, DeferredDuty::kTrayMenu, 0},
      {55, DeferredDuty::kEndNoPaint, 0},
      {89, DeferredDuty::kSelectAddress, 0},
      {109, DeferredDuty::kFocusItemList, 0},
      {111, DeferredDuty::kStatusBarHover, 0},
      {333, DeferredDuty::kFileMenuAction, 0},
      {550, DeferredDuty::kHideTooltip, 0},
      {3000, DeferredDuty::kClearUpdatedRecord, 0},
      {5000, DeferredDuty::kRefreshToolbar, 0},
      // Numbers with no duty: neighbours of real ones, zero (the background timer itself).
      {0, DeferredDuty::kNone, 0},
      {4, DeferredDuty::kNone, 0},
      {8, DeferredDuty::kNone, 0},
      {13, DeferredDuty::kNone, 0},
      {110, DeferredDuty::kNone, 0},
      {4999, DeferredDuty::kNone, 0},
  };
  for (const auto& c : cases) {
    const DeferredDutyOf got = DutyOfAction(c.action);
    EXPECT_EQ(got.duty, c.duty) << c.action;
    EXPECT_EQ(got.target, c.target) << c.action;
  }
}

TEST(DeferredDuties, TrayMenuOffersTheOppositeOfEachSwitch) {
  // The Open entry pads with 27 blanks before its shortcut text.
  const std::string open = "&Open" + std::string(27, ' ') + "Alt-X";
  EXPECT_EQ(TrayMenuText("", false, false),
            "Add &New Memo|-||-|Show &Calendar|Show &Memos|-|" + open + "|New|-|E&xit|");
  // The memo text is inserted as given after the first separator. True flags turn each "Show" item
  // into "Hide".
  EXPECT_EQ(TrayMenuText("Buy milk>Mem|Call Ann>Mem|", true, true),
            "Add &New Memo|-|Buy milk>Mem|Call Ann>Mem||-|Hide &Calendar|Hide &Memos|-|" + open +
                "|New|-|E&xit|");
}

TEST(DeferredDuties, StatusBarStaysOnlyInItsBand) {
  const struct {
    int twips;
    bool hide;
  } cases[] = {{0, true}, {1479, true}, {1480, false}, {1600, false}, {1800, false},
               {1801, true}, {-20, true}};
  for (const auto& c : cases) EXPECT_EQ(StatusBarShouldHide(c.twips), c.hide) << c.twips;
  // The command is the given text with "F-" in front, ampersand kept.
  EXPECT_EQ(FileMenuCommandOf("e&ncr"), "F-e&ncr");
}

}  // namespace
}  // namespace kavo::window
