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
  // A settings set as the window leaves it: a body this small would not be worth a write.
  static void Seed(EzIO& store) {
    store.SetStreamAs({}, kStreamCreate);
    store.Record("lv", "3");
  }

  WallpaperSwitches ReadBack() {  // a fresh store, as another process would read it
    EzIO store(prompter_, "tester");
    store.SetStreamAs({});
    return ReadWallpaperSwitches(store);
  }

  TempHome home_;
  ScriptedPrompter prompter_;
};

TEST_F(WallpaperSettingsTest, NeverStoredMeansBothHidden) {
  const WallpaperSwitches switches = ReadBack();
  EXPECT_FALSE(switches.calendar);
  EXPECT_FALSE(switches.memos);
}

// Every combination, written over the one before (a switch turned off must not stay on).
TEST_F(WallpaperSettingsTest, EachCombinationComesBack) {
  const WallpaperSwitches kCases[] = {{true, true}, {false, true}, {true, false}, {false, false}};
  for (const WallpaperSwitches& c : kCases) {
    SCOPED_TRACE(std::to_string(c.calendar) + "/" + std::to_string(c.memos));
    {
      EzIO store(prompter_, "tester");
      Seed(store);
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
    Seed(store);
    EXPECT_EQ(UserPicture(store), "");
    RememberUserPicture(store, path);
  }
  EzIO store(prompter_, "tester");
  store.SetStreamAs({});
  EXPECT_EQ(UserPicture(store), path);
}

}  // namespace
}  // namespace kavo::accessories
