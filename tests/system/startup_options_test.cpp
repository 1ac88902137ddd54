/*
 * Tests the desktop autostart entry and the Run at Start Up setting against a temporary XDG config
 * folder and program home. They cover where the entry goes, that its Exec line carries any program
 * path back unchanged, and when an entry counts as on. They also check how SwitchRunAtStartup and
 * SetStartupPath record their state in the user's settings. Each fixture gets fresh folders, so no
 * test sees another test's files.
 */
#include "system/startup_options.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/autostart.h"
#include "platform/desktop_apps.h"
#include "platform/platform_env.h"
#include "support/scripted_prompter.h"
#include "support/temp_home.h"
#include "system/window_settings.h"

namespace kavo::startup {
namespace {

using platform::testing_env::ScopedEnv;
using platform::testing_env::TempFolder;
using testing_support::ScriptedPrompter;
using testing_support::TempHome;

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The command the desktop runs: string escapes, quoting and field codes undone. The entry has
// no file code, so the file given here comes last.
std::vector<std::string> ExecArguments(const std::string& entryText) {
  const std::optional<platform::DesktopApp> app =
      platform::ParseDesktopEntry(entryText, "kavolane.desktop");
  if (!app) return {};
  std::error_code ec;
  return platform::ExpandExec(app->exec, "FILE", ec);
}

class AutostartTest : public ::testing::Test {
 protected:
  // A settings set as the window leaves it: a body this small would not be worth a write.
  EzIO& Settings() {
    settings_.SetStreamAs({}, kStreamCreate);
    settings_.Record("lv", "3");
    return settings_;
  }
  std::string EntryPath() const { return config_.Path() + "/autostart/kavolane.desktop"; }

  TempFolder config_;
  // Declared after config_ so that its path exists when this initializer runs; members are built
  // in declaration order.
  ScopedEnv configHome_{"XDG_CONFIG_HOME", config_.Path()};
  // Points KAVO_HOME at a temp folder, so the settings files land there.
  TempHome home_;
  ScriptedPrompter prompter_;
  // Built after prompter_, whose reference it takes.
  EzIO settings_{prompter_, "tester"};
};

TEST_F(AutostartTest, EntryPathFollowsXdgConfigHome) {
  EXPECT_EQ(platform::AutostartEntryPath(), EntryPath());
  TempFolder home;
  ScopedEnv userHome("HOME", home.Path());
  // With a relative value, the path falls back to $HOME/.config.
  ScopedEnv relative("XDG_CONFIG_HOME", "relative/config");  // not absolute: ignored
  EXPECT_EQ(platform::AutostartEntryPath(), home.Path() + "/.config/autostart/kavolane.desktop");
}

// Each program path comes back from the Exec line exactly, followed by "/Startup".
TEST_F(AutostartTest, ExecQuotesTheProgramPath) {
  const std::string kPrograms[] = {
      "/usr/bin/kavolane",         "/home/me/My Apps/kavolane",
      "/opt/a\"b$c`d\\e/kavolane",  // the four characters quoting escapes
      "/tmp/100%/kavolane",         // "%" would start a field code...
      "/tmp/50%f/kavolane",         // ...even one that takes a file
      "/tmp/ünï;&|*?/kavolane",
  };
  for (const std::string& program : kPrograms) {
    SCOPED_TRACE(program);
    std::error_code ec;
    // Each program overwrites the same entry file.
    ASSERT_TRUE(platform::WriteAutostartEntry(program, ec)) << ec.message();
    EXPECT_EQ(ExecArguments(ReadText(EntryPath())),
              (std::vector<std::string>{program, "/Startup", "FILE"}));
    EXPECT_TRUE(platform::AutostartEntryOn());
  }
}

TEST_F(AutostartTest, RefusesAPathAnExecLineCannotCarry) {
  std::error_code ec;
  // A newline cannot sit in an Exec line, so the write is refused with invalid_argument and leaves
  // no file behind.
  EXPECT_FALSE(platform::WriteAutostartEntry("/tmp/a\nb/kavolane", ec));
  EXPECT_EQ(ec, std::errc::invalid_argument);
  EXPECT_FALSE(std::filesystem::exists(EntryPath()));
  EXPECT_FALSE(platform::AutostartEntryOn());
}

TEST_F(AutostartTest, RemovedOrHiddenEntryIsOff) {
  std::error_code ec;
  ASSERT_TRUE(platform::WriteAutostartEntry("/usr/bin/kavolane", ec));
  std::ofstream(EntryPath(), std::ios::app) << "Hidden=true\n";  // the desktop's way to turn it off
  EXPECT_FALSE(platform::AutostartEntryOn());
  EXPECT_TRUE(platform::RemoveAutostartEntry(ec));
  EXPECT_FALSE(std::filesystem::exists(EntryPath()));
  EXPECT_TRUE(platform::RemoveAutostartEntry(ec)) << "no entry is not a failure";
}

TEST_F(AutostartTest, EntrySwitchedOffByTheDesktopIsOff) {
  std::error_code ec;
  ASSERT_TRUE(platform::WriteAutostartEntry("/usr/bin/kavolane", ec));
  const std::string written = platform::AutostartEntryText("/usr/bin/kavolane", ec);
  const struct {
    const char* line;
    bool on;
  } cases[] = {
      {"X-GNOME-Autostart-enabled=false", false},
      {"X-GNOME-Autostart-enabled = false", false},
      {"X-GNOME-Autostart-enabled=true", true},
      {"", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    std::string text = written;
    // Each case swaps out this line of the written entry; the empty case deletes it, and the entry
    // then counts as on.
    const std::string key = "X-GNOME-Autostart-enabled=true\n";
    text.replace(text.find(key), key.size(), std::string(c.line) + (*c.line ? "\n" : ""));
    std::ofstream(EntryPath(), std::ios::trunc) << text;
    EXPECT_EQ(platform::AutostartEntryOn(), c.on);
  }
  // The key of another group does not count.
  std::ofstream(EntryPath(), std::ios::trunc) << written << "[Other]\nX-GNOME-Autostart-enabled=false\n";
  EXPECT_TRUE(platform::AutostartEntryOn());
}

TEST_F(AutostartTest, SwitchingOffAsksAndCancelKeepsItOn) {
  EzIO& settings = Settings();
  // Switching on asks nothing and records True under ru.
  EXPECT_TRUE(SwitchRunAtStartup(settings, prompter_, true, "/usr/bin/kavolane"));
  EXPECT_EQ(settings.GetValue("ru"), "True");
  EXPECT_TRUE(prompter_.shown.empty());

  // Cancel at the confirmation leaves both the entry and the recorded True in place, and the call
  // still returns true.
  prompter_.answers = {MsgAnswer::kCancel};
  EXPECT_TRUE(SwitchRunAtStartup(settings, prompter_, false, "/usr/bin/kavolane"));
  ASSERT_EQ(prompter_.shown.size(), 1u);
  EXPECT_EQ(prompter_.shown[0].title, "Disabling Run at Start Up");
  EXPECT_EQ(prompter_.shown[0].buttons, MsgButtons::kOkCancel);
  EXPECT_TRUE(std::filesystem::exists(EntryPath()));
  EXPECT_EQ(settings.GetValue("ru"), "True");

  prompter_.answers = {MsgAnswer::kOk};
  // After OK the call returns false and the entry file is gone. A fresh store reading the saved
  // settings sees False, which ReadWindowSettings turns into runAtStartup being off.
  EXPECT_FALSE(SwitchRunAtStartup(settings, prompter_, false, "/usr/bin/kavolane"));
  EXPECT_FALSE(std::filesystem::exists(EntryPath()));
  EzIO reread(prompter_, "tester");
  reread.SetStreamAs({});
  EXPECT_EQ(reread.GetValue("ru"), "False");
  EXPECT_FALSE(ReadWindowSettings(reread, "My Computer").runAtStartup);  // the menu shows it off
}

TEST_F(AutostartTest, AnEntryThatCannotBeWrittenIsShownAndNotRecordedAsOn) {
  std::filesystem::create_directories(config_.Path());
  // A plain file where the autostart folder should be makes writing the entry fail.
  std::ofstream(config_.Path() + "/autostart") << "a file where the folder should be";
  EzIO& settings = Settings();
  // The failure returns false, shows exactly one message and keeps ru at False.
  EXPECT_FALSE(SwitchRunAtStartup(settings, prompter_, true, "/usr/bin/kavolane"));
  ASSERT_EQ(prompter_.shown.size(), 1u);
  EXPECT_NE(prompter_.shown[0].text.find("could not be written"), std::string::npos);
  EXPECT_EQ(settings.GetValue("ru"), "False");
}

TEST_F(AutostartTest, StartupPathIsStoredWithItsTick) {
  // The "|" in the path is stored as "<", as the read-back below shows.
  SetStartupPath(Settings(), "Search result>C:\\a|b>x", true, "My Computer");
  {
    // This store ends with its block, before the next one reads the settings again.
    EzIO settings(prompter_, "tester");
    settings.SetStreamAs({});
    EXPECT_EQ(settings.GetValue("S@"), "Search result>C:\\a<b>x");
    EXPECT_EQ(settings.GetValue("ty"), "True");
    // Unticking with a different path stores the My Computer name as the startup path and ty as
    // False.
    SetStartupPath(settings, "C:\\elsewhere", false, "My Computer");
  }
  EzIO settings(prompter_, "tester");
  settings.SetStreamAs({});
  EXPECT_EQ(settings.GetValue("S@"), "My Computer");
  EXPECT_EQ(settings.GetValue("ty"), "False");
}

}  // namespace
}  // namespace kavo::startup
