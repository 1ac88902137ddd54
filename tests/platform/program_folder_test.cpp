/*
 * Checks how ProgramFolder picks and creates the program's data folder and returns it as a logical
 * drive path. KAVO_HOME is used when set, read again on every call and resolved against the
 * current folder when relative. Without it, a portable marker beside the executable wins over
 * XDG_DATA_HOME, which itself is used only when absolute, and otherwise HOME/.local/share. Each
 * test points the environment at a TempFolder through ScopedEnv, so whatever gets created lands
 * there. Tests that assume no marker skip when one already sits beside the test binary.
 */
#include "platform/program_folder.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/paths.h"
#include "platform_env.h"

namespace kavo::platform {
namespace {

namespace fs = std::filesystem;
using testing_env::ScopedEnv;
using testing_env::TempFolder;

// /proc/self/exe is the kernel's link to the running binary, so its parent is where a portable
// marker is looked for.
std::string ExecutableFolder() { return fs::read_symlink("/proc/self/exe").parent_path(); }

class PlatformProgramFolderTest : public testing::Test {
 protected:
  TempFolder folder_;
};

TEST_F(PlatformProgramFolderTest, KavoHomeIsCreatedAndGivenAsLogicalPath) {
  const std::string home = folder_.Path() + "/new/home";
  // The trailing slash checks that the folder comes back without a trailing separator.
  ScopedEnv env("KAVO_HOME", home + "/");
  const std::string logical = ProgramFolder();
  EXPECT_TRUE(fs::is_directory(home));
  EXPECT_EQ(logical, ToLogicalPath(home));
  EXPECT_TRUE(logical.starts_with("C:\\"));
  EXPECT_FALSE(logical.ends_with('\\'));
  EXPECT_EQ(ToHostPath(logical), home);
}

TEST_F(PlatformProgramFolderTest, RelativeKavoHomeIsTakenFromTheCurrentFolder) {
  // The process id keeps parallel runs apart; the folder lies outside folder_, so it must be
  // removed by hand.
  const std::string relative = "kavo-relative-home-" + std::to_string(getpid());
  ScopedEnv env("KAVO_HOME", relative);
  const std::string logical = ProgramFolder();
  const fs::path absolute = fs::current_path() / relative;
  const bool created = fs::is_directory(absolute);
  // Removed before the expectations, so the folder never outlives the test whatever they find.
  fs::remove(absolute);
  EXPECT_TRUE(created);
  EXPECT_EQ(logical, ToLogicalPath(absolute.string()));
}

TEST_F(PlatformProgramFolderTest, FollowsKavoHomeOnEveryCall) {
  ScopedEnv env("KAVO_HOME", folder_.Path() + "/one");
  const std::string first = ProgramFolder();
  // Plain setenv rather than a second ScopedEnv: the one above still restores the old value when
  // the test ends.
  setenv("KAVO_HOME", (folder_.Path() + "/two").c_str(), 1);
  EXPECT_NE(ProgramFolder(), first);
  EXPECT_TRUE(ProgramFolder().ends_with("\\two"));
}

TEST_F(PlatformProgramFolderTest, WithoutKavoHomeUsesXdgDataHome) {
  if (fs::exists(ExecutableFolder() + "/portable")) GTEST_SKIP() << "a portable build";
  ScopedEnv home("KAVO_HOME", std::nullopt);
  ScopedEnv xdg("XDG_DATA_HOME", folder_.Path() + "/data");
  EXPECT_EQ(ProgramFolder(), ToLogicalPath(folder_.Path() + "/data/kavolane"));
  EXPECT_TRUE(fs::is_directory(folder_.Path() + "/data/kavolane"));
}

TEST_F(PlatformProgramFolderTest, WithoutXdgDataHomeUsesHomeLocalShare) {
  if (fs::exists(ExecutableFolder() + "/portable")) GTEST_SKIP() << "a portable build";
  ScopedEnv kavoHome("KAVO_HOME", std::nullopt);
  ScopedEnv xdg("XDG_DATA_HOME", std::nullopt);
  ScopedEnv home("HOME", folder_.Path());
  EXPECT_EQ(ProgramFolder(), ToLogicalPath(folder_.Path() + "/.local/share/kavolane"));
  EXPECT_TRUE(fs::is_directory(folder_.Path() + "/.local/share/kavolane"));
}

TEST_F(PlatformProgramFolderTest, RelativeXdgDataHomeIsIgnored) {
  if (fs::exists(ExecutableFolder() + "/portable")) GTEST_SKIP() << "a portable build";
  ScopedEnv kavoHome("KAVO_HOME", std::nullopt);
  // A relative value is passed over, so the HOME fallback below must be chosen.
  ScopedEnv xdg("XDG_DATA_HOME", "relative/data");
  ScopedEnv home("HOME", folder_.Path());
  EXPECT_EQ(ProgramFolder(), ToLogicalPath(folder_.Path() + "/.local/share/kavolane"));
}

// The marker sits beside the test executable for the length of this test only.
TEST_F(PlatformProgramFolderTest, PortableMarkerBesideTheExecutableWins) {
  const std::string marker = ExecutableFolder() + "/portable";
  if (fs::exists(marker)) GTEST_SKIP() << "a portable build";
  // An empty file; only its existence matters.
  std::ofstream(marker) << "";
  ASSERT_TRUE(fs::exists(marker));
  ScopedEnv kavoHome("KAVO_HOME", std::nullopt);
  ScopedEnv xdg("XDG_DATA_HOME", folder_.Path());
  const std::string logical = ProgramFolder();
  // Removed before checking, so a failed expectation cannot leave the marker to sway later tests.
  fs::remove(marker);
  EXPECT_EQ(logical, ToLogicalPath(ExecutableFolder()));
}

TEST(PlatformUserNameTest, IsThePasswdName) {
  const passwd* entry = getpwuid(getuid());
  // Without an entry there is nothing to compare UserName against.
  if (entry == nullptr) GTEST_SKIP() << "no passwd entry for this user";
  EXPECT_EQ(UserName(), entry->pw_name);
}

}  // namespace
}  // namespace kavo::platform
