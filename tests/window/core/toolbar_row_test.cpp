/*
 * Tests ParseToolbarRow, which reads comma-separated text into buttons of six fields each:
 * caption, image key, drop-down, tooltip, menu and key. It also tests FindButton, which looks a
 * button up by key and returns nullptr when the key is absent. Keys reduces a row to keys and "-"
 * for separators, so whole rows compare as short lists. The address row gets a Go button and a
 * separator in front; the main row does not.
 */
#include "window/core/toolbar_row.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kavo::window {
namespace {

std::vector<std::string> Keys(const std::vector<ToolbarButton>& buttons) {
  std::vector<std::string> keys;
  for (const ToolbarButton& button : buttons) keys.push_back(button.Separator() ? "-" : button.key);
  return keys;
}

// A six-field header comes first, so button i starts at field 6 + 6 × i. "fav", at position 6,
// starts at field 42, and separators take their own groups.
TEST(ToolbarRowTest, MainRowHasItsButtonsInOrderWithTheirFieldIndexes) {
  const std::vector<ToolbarButton> row = ParseToolbarRow(kMainToolbarText, kMainToolbarRow);
  EXPECT_EQ(Keys(row), (std::vector<std::string>{"bck", "fwd", "up", "-", "folders", "search",
                                                 "fav", "-", "tasks", "view", "-", "disp"}));
  // Six header fields, then six fields per button.
  for (std::size_t i = 0; i < row.size(); ++i) {
    EXPECT_EQ(row[i].field, 6 + 6 * static_cast<int>(i)) << i;
  }
  const ToolbarButton* accessories = FindButton(row, "fav");
  ASSERT_NE(accessories, nullptr);
  EXPECT_EQ(accessories->caption, "Accessories");
  EXPECT_EQ(accessories->imageKey, "upd");
  EXPECT_EQ(accessories->dropDown, DropDown::kArrow);
  EXPECT_EQ(accessories->tooltip, "Browse Backup or Favourites Folders - F9");
  EXPECT_EQ(accessories->menu, "My Backups|My Picks|My Memos|");
  EXPECT_EQ(FindButton(row, "tasks")->dropDown, DropDown::kWholeButton);
  EXPECT_EQ(FindButton(row, "up")->dropDown, DropDown::kNone);
  EXPECT_EQ(FindButton(row, "fwd")->caption, "");
  EXPECT_EQ(FindButton(row, "nothing"), nullptr);
}

// Whatever the text, the row begins with Go and a separator, and its fixed fields do not depend on
// the given buttons.
TEST(ToolbarRowTest, AddressRowPutsTheGoButtonInFront) {
  struct Case {
    const char* buttons;
    std::vector<std::string> keys;
  };
  const Case kCases[] = {
      {"", {"go", "-"}},
      {"Go_Back,gbck,,Go_Back,,bk,,gfwd,,Go_Forward,,fw", {"go", "-", "bk", "fw"}},
  };
  for (const Case& c : kCases) {
    const std::vector<ToolbarButton> row = ParseToolbarRow(c.buttons, kAddressToolbarRow);
    EXPECT_EQ(Keys(row), c.keys) << c.buttons;
    ASSERT_FALSE(row.empty());
    EXPECT_EQ(row[0].caption, "Go");
    EXPECT_EQ(row[0].imageKey, "fwd");
    EXPECT_EQ(row[0].dropDown, DropDown::kArrow);
    // Spaces go from the whole text; only "_" makes one.
    EXPECT_EQ(row[0].tooltip, "Goto");
    EXPECT_EQ(row[0].menu, "&Customize Picks|&Add this Folder to My Picks|-|");
  }
  // The given buttons come after the Go button's group and the separator's.
  const std::vector<ToolbarButton> row = ParseToolbarRow("Zoom,zm,,Z,,z", kAddressToolbarRow);
  ASSERT_EQ(row.size(), 3u);
  // 18 is 6 + 6 × 2, the third group after the header.
  EXPECT_EQ(row[2].field, 18);
  // The main row gets no Go button.
  EXPECT_EQ(Keys(ParseToolbarRow("Zoom,zm,,Z,,z", kMainToolbarRow)),
            (std::vector<std::string>{"z"}));
}

// " i m g " loses its spaces to become "img", and "tip_one two " becomes "tip onetwo". A "*" in
// the third field means the whole button drops down, and "|" passes into the menu text. The second
// group has only two fields, and empty text gives no buttons.
TEST(ToolbarRowTest, SpacesUnderscoresAndShortGroups) {
  const std::vector<ToolbarButton> row =
      ParseToolbarRow("A b_c , i m g ,*, tip_one two ,x_y|z ,k e y,Last,img", kMainToolbarRow);
  ASSERT_EQ(row.size(), 2u);
  EXPECT_EQ(row[0].caption, "Ab c");
  EXPECT_EQ(row[0].imageKey, "img");
  EXPECT_EQ(row[0].dropDown, DropDown::kWholeButton);
  EXPECT_EQ(row[0].tooltip, "tip onetwo");
  EXPECT_EQ(row[0].menu, "x y|z");
  EXPECT_EQ(row[0].key, "key");
  // A group cut short is filled with empty fields.
  EXPECT_EQ(row[1].caption, "Last");
  EXPECT_EQ(row[1].imageKey, "img");
  EXPECT_EQ(row[1].key, "");
  EXPECT_EQ(row[1].dropDown, DropDown::kNone);
  EXPECT_TRUE(ParseToolbarRow("", kMainToolbarRow).empty());
}


}  // namespace
}  // namespace kavo::window
