#include "window/core/list_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kavo::window {
namespace {

// Each entry written back as one text: "-" for a separator, "[x]" ticked, "[/]" disabled.
std::string Shown(const std::vector<ListMenuEntry>& entries) {
  std::string out;
  for (const ListMenuEntry& entry : entries) {
    if (!out.empty()) out += "|";
    if (entry.separator) {
      out += "-";
      continue;
    }
    if (entry.ticked) out += "[x]";
    if (entry.disabled) out += "[/]";
    out += entry.caption;
    if (!entry.tag.empty()) out += "=" + entry.tag;
  }
  return out;
}

TEST(ListMenuTest, EntriesSeparatorsAndMarkers) {
  struct Case {
    const char* list;
    const char* shown;
  };
  const Case cases[] = {
      {"", ""},
      {"One|Two", "One|Two"},
      // Leading and doubled separators go, and so does a trailing one.
      {"-|One|-||-|Two|-|", "One|-|Two"},
      {"||One||Two|", "One|Two"},
      {"<Ticked>t|/Off>o|</Both>b", "[x]Ticked=t|[/]Off=o|[x][/]Both=b"},
      {"/</  2 Both>b", "[x][/]  2 Both=b"},
      {" <Late", "[x] Late"},      // a marker as second character
      {"ab<c|xy/z", "ab<c|xy/z"},  // later markers are text
      {"Tag>with>more", "Tag=with>more"},
      {">no caption|Kept", "Kept"},
      // The toolbar buttons' lists.
      {"|-|a||b|-||-|c|-|", "a|b|-|c"},
      {"-|-|a|", "a"},
      {"&Customize Picks|&Add this Folder to My Picks|-|",
       "&Customize Picks|&Add this Folder to My Picks"},
      {"/<&Thumbnails|<&Icons|&Swap Panels   F12>|one>D:\\a>b",
       "[x][/]&Thumbnails|[x]&Icons|&Swap Panels   F12|one=D:\\a>b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    EXPECT_EQ(Shown(ParseListMenu(c.list)), c.shown);
  }
}

TEST(ListMenuTest, EntryKeysAreFiveLowerCaseCharacters) {
  EXPECT_EQ(MenuEntryKey("&Customize Picks"), "&cust");
  EXPECT_EQ(MenuEntryKey("My Backups"), "my ba");
  EXPECT_EQ(MenuEntryKey("<Loop"), "loop");
  EXPECT_EQ(MenuEntryKey("Ab"), "ab");
}

}  // namespace
}  // namespace kavo::window
