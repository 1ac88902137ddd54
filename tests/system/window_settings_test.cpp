/*
 * Checks how window settings are saved to and loaded from an EzIO record store. Each helper opens
 * a fresh store under the same TempHome, as a new process would, so records persist between
 * helpers only through SaveRecords. Write and ReadBack go through WriteWindowSettings and
 * ReadWindowSettings. Store and Stored plant or fetch one raw key after SetStreamAs with
 * kStreamCreate. That lets tests fake values written by other parts of the program and inspect the
 * exact text saved under a key.
 */
#include "system/window_settings.h"

#include <gtest/gtest.h>

#include "support/scripted_prompter.h"
#include "support/temp_home.h"

namespace kavo::startup {
namespace {

using testing_support::ScriptedPrompter;
using testing_support::TempHome;

class WindowSettingsTest : public ::testing::Test {
 protected:
  // A fresh store per start, as a new process would open it.
  WindowSettings ReadBack() {
    EzIO store(prompter_, "tester");
    return ReadWindowSettings(store, "My Computer");
  }
  void Write(const WindowSettings& settings, bool normalState) {
    EzIO store(prompter_, "tester");
    WriteWindowSettings(store, settings, normalState);
    // ASSERT_TRUE inside a void helper ends only the helper; the test continues but is marked
    // failed, so a lost save shows up here rather than as odd values later.
    ASSERT_TRUE(store.SaveRecords());
  }
  void Store(std::string_view key, std::string_view value) {
    EzIO store(prompter_, "tester");
    store.SetStreamAs({}, kStreamCreate);
    store.Record(key, value);
    ASSERT_TRUE(store.SaveRecords());
  }
  std::string Stored(std::string_view key) {
    EzIO store(prompter_, "tester");
    store.SetStreamAs({}, kStreamCreate);
    // The "absent" fallback tells a missing key apart from one stored with an empty value.
    return store.GetValue(key, "absent");
  }

  TempHome home_;
  ScriptedPrompter prompter_;
};

// Every field moved off its default, so a key that is not read or not written shows.
WindowSettings Changed() {
  // The defaults are the values checked in DefaultsOnAnEmptyStore; each flag below is the opposite
  // of its default, and view 1 differs from the default 3.
  WindowSettings s;
  s.leftPanel = 4100;
  s.left = 120;
  s.top = 240;
  s.width = 9000;
  s.height = 7000;
  s.hoverSelect = true;
  s.hiddenFiles = false;
  s.autoSynch = false;
  s.pathColumn = false;
  s.zipSearch = false;
  s.statusBar = false;
  s.startupPathSet = true;
  s.runAtStartup = false;
  s.searchSelectedOnly = true;
  s.view = 1;
  s.firstSplitter = 3600;
  s.foldersFrame = 2500;
  return s;
}

// A new TempHome per test means nothing has been stored, so every field shows its built-in default
// and the start path is the "My Computer" argument.
TEST_F(WindowSettingsTest, DefaultsOnAnEmptyStore) {
  const WindowSettings s = ReadBack();
  EXPECT_EQ(s.startPath, "My Computer");
  EXPECT_EQ(s.wallpaper, "");
  EXPECT_EQ(s.leftPanel, 3000);
  EXPECT_EQ(s.font, "");
  EXPECT_EQ(s.foreColor, 0);
  EXPECT_EQ(s.backColor, 16777215);
  EXPECT_EQ(s.left, 800);
  EXPECT_EQ(s.top, 600);
  EXPECT_EQ(s.width, 8000);
  EXPECT_EQ(s.height, 6000);
  EXPECT_FALSE(s.hoverSelect);
  EXPECT_TRUE(s.hiddenFiles);
  EXPECT_TRUE(s.autoSynch);
  EXPECT_TRUE(s.pathColumn);
  EXPECT_TRUE(s.zipSearch);
  EXPECT_TRUE(s.statusBar);
  EXPECT_FALSE(s.startupPathSet);
  EXPECT_TRUE(s.runAtStartup);
  EXPECT_FALSE(s.searchSelectedOnly);
  EXPECT_EQ(s.view, 3);
  EXPECT_EQ(s.firstSplitter, 3000);
  EXPECT_EQ(s.firstUse, "");
}

TEST_F(WindowSettingsTest, ShutdownKeysRoundTrip) {
  const WindowSettings written = Changed();
  // True is the normal-window state, in which placement and hover select are written too.
  Write(written, true);
  const WindowSettings s = ReadBack();
  EXPECT_EQ(s.leftPanel, written.leftPanel);
  EXPECT_EQ(s.left, written.left);
  EXPECT_EQ(s.top, written.top);
  EXPECT_EQ(s.width, written.width);
  EXPECT_EQ(s.height, written.height);
  EXPECT_FALSE(s.hoverSelect);  // stored, but hover select always starts off
  // The hover flag is saved under "mh" as the text "True", even though reading ignores it.
  EXPECT_EQ(Stored("mh"), "True");
  EXPECT_EQ(s.hiddenFiles, written.hiddenFiles);
  EXPECT_EQ(s.autoSynch, written.autoSynch);
  EXPECT_EQ(s.pathColumn, written.pathColumn);
  EXPECT_EQ(s.zipSearch, written.zipSearch);
  EXPECT_EQ(s.startupPathSet, written.startupPathSet);
  EXPECT_EQ(s.runAtStartup, written.runAtStartup);
  EXPECT_EQ(s.searchSelectedOnly, written.searchSelectedOnly);
  EXPECT_EQ(s.view, written.view);
  EXPECT_EQ(s.firstSplitter, written.firstSplitter);
  // foldersFrame is checked only through its raw key "br".
  EXPECT_EQ(Stored("br"), "2500");
  // Written elsewhere (options, wallpaper, fonts), never at shutdown.
  for (const char* key : {"ms", "S@", "WP", "fn", "Cl0", "Cl10", "FirstUse06"}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(Stored(key), "absent");
  }
}

TEST_F(WindowSettingsTest, KeysWrittenElsewhereAreRead) {
  Store("S@", "\\\\server<share");  // "|" is stored as "<"
  Store("WP", "C:\\pics\\sea.jpg");
  Store("fn", "Tahoma>9>False");
  Store("Cl0", "255");
  Store("Cl10", "0");
  Store("FirstUse06", "Done");
  {
    EzIO store(prompter_, "tester");
    // The status bar flag lives under "ms", which WriteWindowSettings leaves alone; it has its own
    // writer.
    WriteStatusBarOption(store, false);
    ASSERT_TRUE(store.SaveRecords());
  }
  const WindowSettings s = ReadBack();
  EXPECT_EQ(s.startPath, "\\\\server|share");
  EXPECT_EQ(s.wallpaper, "C:\\pics\\sea.jpg");
  EXPECT_EQ(s.font, "Tahoma>9>False");
  EXPECT_EQ(s.foreColor, 255);
  EXPECT_EQ(s.backColor, 0);
  EXPECT_EQ(s.firstUse, "Done");
  EXPECT_FALSE(s.statusBar);
}

TEST_F(WindowSettingsTest, StartPlaceIsTheArgumentElseTheStoredStartPath) {
  // An empty argument falls back to the stored start path, and with none stored, to the default
  // passed to ReadWindowSettings.
  EXPECT_EQ(StartPlace("", ReadBack()), "My Computer");
  Store("S@", "D:\\work");
  EXPECT_EQ(StartPlace("", ReadBack()), "D:\\work");
  EXPECT_EQ(StartPlace("E:\\given", ReadBack()), "E:\\given");
}

TEST_F(WindowSettingsTest, MinimisedOrMaximisedLeavesPlacementAndHoverUnchanged) {
  // The first write, in normal state, stores the default placement and a hover flag of "False".
  Write(WindowSettings{}, true);
  WindowSettings later = Changed();
  // The non-normal write must leave those keys untouched, so they read back as the defaults
  // written above.
  Write(later, false);
  const WindowSettings s = ReadBack();
  EXPECT_EQ(s.left, 800);
  EXPECT_EQ(s.top, 600);
  EXPECT_EQ(s.width, 8000);
  EXPECT_EQ(s.height, 6000);
  EXPECT_EQ(Stored("mh"), "False");
  EXPECT_EQ(s.leftPanel, later.leftPanel);  // the rest is written in any state
  EXPECT_EQ(s.view, later.view);
}

TEST_F(WindowSettingsTest, NarrowFirstSplitterStoredAsClosed) {
  const struct {
    int position;
    const char* stored;
  } cases[] = {{301, "301"}, {300, "-97"}, {0, "-97"}, {-5, "-97"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.position);
    WindowSettings s;
    s.firstSplitter = c.position;
    // Each case overwrites "p1" in the same store, so the key shows only the last write.
    Write(s, true);
    EXPECT_EQ(Stored("p1"), c.stored);
  }
}

TEST_F(WindowSettingsTest, UnreadableValuesKeepTheDefaults) {
  const struct {
    const char* key;
    const char* value;
  } cases[] = {{"pm", "wide"},  {"W", "12.5"}, {"H", ""},    {"lv", "3x"},
               {"hf", "false"}, {"ru", "1"},   {"ms", "yes"}};
  for (const auto& c : cases) Store(c.key, c.value);
  const WindowSettings s = ReadBack();
  EXPECT_EQ(s.leftPanel, 3000);
  EXPECT_EQ(s.width, 8000);
  EXPECT_EQ(s.height, 6000);
  EXPECT_EQ(s.view, 3);
  EXPECT_TRUE(s.hiddenFiles);  // flags are "True"/"False" exactly
  EXPECT_TRUE(s.runAtStartup);
  EXPECT_TRUE(s.statusBar);
}

}  // namespace
}  // namespace kavo::startup
