#include "accessories/wallpaper_settings.h"

#include <gtest/gtest.h>

#include "support/scripted_prompter.h"
#include "support/temp_home.h"

namespace kavo::accessories {
namespace {

using testing_support::ScriptedPrompter;
using testing_support::TempHome;

class WallpaperSettingsTest : public ::testing::Test {
 protected:
  WallpaperSwitches ReadBack() {  // a fresh store, as another process would read it
    EzIO store(prompter_, "tester");
    return ReadWallpaperSwitches(store);
  }

  TempHome home_;
  ScriptedPrompter prompter_;
};

TEST_F(WallpaperSettingsTest, NeverStoredMeansBothShown) {
  const WallpaperSwitches switches = ReadBack();
  EXPECT_TRUE(switches.calendar);
  EXPECT_TRUE(switches.memos);
}

// A hidden switch is stored as an empty text: it must not read back as "never stored".
TEST_F(WallpaperSettingsTest, EachCombinationComesBack) {
  const WallpaperSwitches kCases[] = {{false, false}, {false, true}, {true, false}, {true, true}};
  for (const WallpaperSwitches& c : kCases) {
    SCOPED_TRACE(std::to_string(c.calendar) + "/" + std::to_string(c.memos));
    {
      EzIO store(prompter_, "tester");
      store.SetStreamAs({}, kStreamCreate);
      WriteWallpaperSwitches(store, c);
    }
    const WallpaperSwitches back = ReadBack();
    EXPECT_EQ(back.calendar, c.calendar);
    EXPECT_EQ(back.memos, c.memos);
    EXPECT_EQ(back.Any(), c.calendar || c.memos);
  }
}

TEST_F(WallpaperSettingsTest, UserPictureKeepsItsExactPath) {
  const std::string path = "/home/me/Pictures/Beach | 2024 > best\\one.JPG";
  {
    EzIO store(prompter_, "tester");
    store.SetStreamAs({}, kStreamCreate);
    EXPECT_EQ(UserPicture(store), "");
    RememberUserPicture(store, path);
  }
  EzIO store(prompter_, "tester");
  EXPECT_EQ(UserPicture(store), path);
}

}  // namespace
}  // namespace kavo::accessories
