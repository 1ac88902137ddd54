#include "platform/special_folders.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/paths.h"
#include "platform/posix/host_path.h"
#include "platform/posix/user_dirs.h"
#include "platform/program_folder.h"
#include "platform_env.h"

namespace kavo::platform {
namespace {

using testing_env::ScopedEnv;

// One parsing case: the file text and what FindUserDir must return for XDG_DESKTOP_DIR, or nullopt
// when no usable line gives it.
struct UserDirCase {
  const char* description;
  const char* text;
  std::optional<std::string> expected;  // for XDG_DESKTOP_DIR with home /home/me
};

// These rows fix the parser's rules. $HOME and ${HOME} expand only as a whole variable name, and
// the result must be absolute. Blanks and a CR around the line are dropped, and a backslash
// escapes a quote. The key must match exactly. The last valid line wins, while an invalid later
// line is ignored.
const UserDirCase kUserDirCases[] = {
    {"as written by the desktop", "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n", "/home/me/Desktop"},
    {"among comments and other keys",
     "# written by xdg-user-dirs-update\nXDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n"
     "XDG_DESKTOP_DIR=\"$HOME/Bureau\"\nXDG_MUSIC_DIR=\"$HOME/Music\"\n",
     "/home/me/Bureau"},
    {"absolute", "XDG_DESKTOP_DIR=\"/srv/desk top\"", "/srv/desk top"},
    {"unquoted", "XDG_DESKTOP_DIR=$HOME/Desk", "/home/me/Desk"},
    {"braced variable", "XDG_DESKTOP_DIR=\"${HOME}/Desk\"", "/home/me/Desk"},
    {"home itself", "XDG_DESKTOP_DIR=\"$HOME\"", "/home/me"},
    {"escaped quote", "XDG_DESKTOP_DIR=\"$HOME/say \\\"hi\\\"\"", "/home/me/say \"hi\""},
    {"blanks and CR LF", "  XDG_DESKTOP_DIR = \"$HOME/D\"  \r\n", "/home/me/D"},
    {"the last line counts", "XDG_DESKTOP_DIR=\"/first\"\nXDG_DESKTOP_DIR=\"/second\"\n",
     "/second"},
    {"a broken later line leaves the earlier one",
     "XDG_DESKTOP_DIR=\"/first\"\nXDG_DESKTOP_DIR=\"relative\"\n", "/first"},
    {"relative", "XDG_DESKTOP_DIR=\"Desktop\"", std::nullopt},
    {"another variable", "XDG_DESKTOP_DIR=\"$HOMEWORK/x\"", std::nullopt},
    {"quote left open", "XDG_DESKTOP_DIR=\"/x", std::nullopt},
    {"commented out", "# XDG_DESKTOP_DIR=\"/x\"", std::nullopt},
    {"a longer key", "XDG_DESKTOP_DIR_OLD=\"/x\"", std::nullopt},
    {"empty file", "", std::nullopt},
};

class UserDirsTest : public testing::TestWithParam<UserDirCase> {};

// The expected value is compared as an optional, so a nullopt row asserts that no folder is found
// at all.
TEST_P(UserDirsTest, FindsTheFolder) {
  const UserDirCase& c = GetParam();
  EXPECT_EQ(posix::FindUserDir(c.text, "XDG_DESKTOP_DIR", "/home/me"), c.expected);
}

// Each description becomes the test's name suffix through CaseName, and gtest needs these names
// unique, so descriptions that map alike would clash.
INSTANTIATE_TEST_SUITE_P(Lines, UserDirsTest, testing::ValuesIn(kUserDirCases),
                         [](const testing::TestParamInfo<UserDirCase>& info) {
                           return testing_env::CaseName(info.param.description);
                         });

// A temp folder that is drive T:, holding the home folder "home" and the config folder
// "config"; every variable the lookups read is set or cleared for the test.
class SpecialFoldersTest : public testing::Test {
 protected:
  // Only home and config are created; tmp is named by TMPDIR but never made, and the temp tests
  // expect T:\tmp all the same.
  SpecialFoldersTest() {
    std::filesystem::create_directories(Host("home"));
    std::filesystem::create_directories(Host("config"));
  }

  // A plain string join under the temp folder, so Host("") ends in a slash.
  std::string Host(const std::string& relative) const { return folder_.Path() + "/" + relative; }

  // Opened in binary so the text's newlines and CRs reach the file unchanged; the folder must
  // already exist.
  void WriteUserDirs(const std::string& relativeFolder, const std::string& text) const {
    std::ofstream(Host(relativeFolder + "/user-dirs.dirs"), std::ios::binary) << text;
  }

  // Members are built in declaration order, so folder_ exists before the drive map and the
  // variables that point into it, and all are restored in reverse when the test ends.
  testing_env::TempFolder folder_;
  testing_env::ScopedDrives drives_{"T:=" + folder_.Path()};
  ScopedEnv home_{"HOME", Host("home")};
  ScopedEnv config_{"XDG_CONFIG_HOME", Host("config")};
  // Cleared so a value set on the machine running the tests cannot override the user-dirs file.
  ScopedEnv desktopVar_{"XDG_DESKTOP_DIR", std::nullopt};
  ScopedEnv documentsVar_{"XDG_DOCUMENTS_DIR", std::nullopt};
  ScopedEnv tmp_{"TMPDIR", Host("tmp")};
};

// $HOME expands to the fixture's home, and an absolute host path under the temp folder comes back
// on drive T: as well.
TEST_F(SpecialFoldersTest, DesktopAndDocumentsFromTheUserDirsFile) {
  WriteUserDirs("config", "XDG_DESKTOP_DIR=\"$HOME/Bureau\"\nXDG_DOCUMENTS_DIR=\"" +
                              Host("shared/docs") + "\"\n");
  EXPECT_EQ(SpecialFolderPath(SpecialFolder::kDesktop), "T:\\home\\Bureau");
  EXPECT_EQ(SpecialFolderPath(SpecialFolder::kDocuments), "T:\\shared\\docs");
}

// With no user-dirs.dirs in the config folder, the names Desktop and Documents under home serve.
TEST_F(SpecialFoldersTest, WithoutTheFileTheHomeFolderNamesServe) {
  EXPECT_EQ(SpecialFolderPath(SpecialFolder::kDesktop), "T:\\home\\Desktop");
  EXPECT_EQ(SpecialFolderPath(SpecialFolder::kDocuments), "T:\\home\\Documents");
}

// Each key falls back on its own: a file that names only the desktop still leaves documents at its
// default.
TEST_F(SpecialFoldersTest, AKeyMissingFromTheFileFallsBackAlone) {
  WriteUserDirs("config", "XDG_DESKTOP_DIR=\"$HOME/Bureau\"\n");
  EXPECT_EQ(SpecialFolderPath(SpecialFolder::kDesktop), "T:\\home\\Bureau");
  EXPECT_EQ(SpecialFolderPath(SpecialFolder::kDocuments), "T:\\home\\Documents");
}

// Environment values win over the file, and $HOME is expanded in them too.
TEST_F(SpecialFoldersTest, TheEnvironmentComesBeforeTheFile) {
  WriteUserDirs("config", "XDG_DESKTOP_DIR=\"$HOME/Bureau\"\n");
  const ScopedEnv desktop("XDG_DESKTOP_DIR", Host("elsewhere"));
  const ScopedEnv documents("XDG_DOCUMENTS_DIR", "$HOME/Papers");
  EXPECT_EQ(SpecialFolderPath(SpecialFolder::kDesktop), "T:\\elsewhere");
  EXPECT_EQ(SpecialFolderPath(SpecialFolder::kDocuments), "T:\\home\\Papers");
}

// Both an unset and a relative XDG_CONFIG_HOME fall back to home/.config, so the file in config/
// must be ignored in each pass.
TEST_F(SpecialFoldersTest, TheConfigFolderDefaultsToDotConfig) {
  std::filesystem::create_directories(Host("home/.config"));
  WriteUserDirs("home/.config", "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");
  WriteUserDirs("config", "XDG_DESKTOP_DIR=\"$HOME/Bureau\"\n");
  for (const std::optional<std::string>& config :
       {std::optional<std::string>(), std::optional<std::string>("relative/config")}) {
    SCOPED_TRACE(config.value_or("unset"));
    const ScopedEnv configHome("XDG_CONFIG_HOME", config);
    EXPECT_EQ(SpecialFolderPath(SpecialFolder::kDesktop), "T:\\home\\Schreibtisch");
  }
}

// A trailing slash on HOME is dropped from the logical path.
TEST_F(SpecialFoldersTest, ProfileIsHomeWithoutATrailingSeparator) {
  EXPECT_EQ(SpecialFolderPath(SpecialFolder::kProfile), "T:\\home");
  const ScopedEnv slash("HOME", Host("home") + "/");
  EXPECT_EQ(SpecialFolderPath(SpecialFolder::kProfile), "T:\\home");
}

// Without HOME the passwd entry's home is used, normalised and mapped the same way; the test is
// skipped where the user has no entry.
TEST_F(SpecialFoldersTest, ProfileWithoutHomeIsThePasswdHome) {
  const passwd* entry = getpwuid(getuid());
  if (entry == nullptr || entry->pw_dir == nullptr) GTEST_SKIP() << "no passwd entry";
  const ScopedEnv noHome("HOME", std::nullopt);
  EXPECT_EQ(SpecialFolderPath(SpecialFolder::kProfile),
            ToLogicalPath(posix::NormaliseHostPath(entry->pw_dir)));
}

// TmpPrefix is the temp folder with "Q." appended after a separator.
TEST_F(SpecialFoldersTest, TempAndTheTempFilePrefix) {
  EXPECT_EQ(SpecialFolderPath(SpecialFolder::kTemp), "T:\\tmp");
  EXPECT_EQ(TmpPrefix(), "T:\\tmp\\Q.");
  {
    // With TMPDIR at the drive's own root the path is "T:\", and the prefix adds no second
    // separator.
    const ScopedEnv atRoot("TMPDIR", folder_.Path());  // a drive root keeps its "\"
    EXPECT_EQ(SpecialFolderPath(SpecialFolder::kTemp), "T:\\");
    EXPECT_EQ(TmpPrefix(), "T:\\Q.");
  }
  for (const std::optional<std::string>& tmp :
       {std::optional<std::string>(), std::optional<std::string>("relative")}) {
    SCOPED_TRACE(tmp.value_or("unset"));
    const ScopedEnv tmpdir("TMPDIR", tmp);
    // An unset or relative TMPDIR falls back to /tmp, compared through ToLogicalPath since /tmp
    // lies outside drive T:.
    EXPECT_EQ(SpecialFolderPath(SpecialFolder::kTemp), ToLogicalPath("/tmp"));
  }
}

// User() must equal UserName(); the assertion stops the test when the machine gives no login name
// to compare.
TEST(UserTest, IsTheLoginName) {
  const std::string login = UserName();
  ASSERT_FALSE(login.empty()) << "this machine's user has no name to compare with";
  EXPECT_EQ(User(), login);
}

}  // namespace
}  // namespace kavo::platform
