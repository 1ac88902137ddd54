/*
 * Tests the values read at start-up: the start argument taken from the command line, the My
 * Computer name, and the drive-kind cells. It also covers the special folder paths inside or
 * outside the profile, the wallpaper and browse cells, and the resume file with its age limit. It
 * then checks the program folders and accessories records created on first start. StartFoldersTest
 * builds a fake profile under a TempHome and gives its paths in the program's logical, backslash
 * form.
 */
#include "system/startup_values.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>

#include "platform/enumerate.h"
#include "platform/file_system.h"
#include "support/scripted_prompter.h"
#include "support/temp_home.h"

namespace kavo::startup {
namespace {

using namespace std::chrono_literals;
using testing_support::ScriptedPrompter;
using testing_support::TempHome;

struct ArgCase {
  const char* commandLine;
  const char* startArg;
};
// Each command line paired with the start argument it should give.
constexpr ArgCase kArgCases[] = {
    {"", ""},
    {"   ", ""},
    {"\"C:\\My Files\\\"", "C:\\My Files\\"},
    {"  /Startup  ", "/Startup"},
    {"\"a\"\"b\"", "ab"},         // every quote goes, not only the outer pair
    {" \"  D:\\x \" ", "D:\\x"},  // trimmed after the quotes are removed
};

TEST(StartArgTest, QuotesRemovedThenTrimmed) {
  for (const ArgCase& c : kArgCases) {
    SCOPED_TRACE(c.commandLine);
    EXPECT_EQ(StartArgFrom(c.commandLine), c.startArg);
  }
}

TEST(StartValuesTest, MyComputerNameFollowsTheDesktopName) {
  EXPECT_EQ(MyComputerNameFor("Bureau"), "Poste de travail");
  // Any other desktop name gets the default name.
  EXPECT_EQ(MyComputerNameFor("Desktop"), "My Computer");
  EXPECT_EQ(MyComputerNameFor("bureau"), "My Computer");  // the exact name only
}

TEST(StartValuesTest, ReadFromThePlatform) {
  TempHome home;
  // The quoted "x" comes back unquoted; the other values come from the running system, so only
  // their shape is checked.
  const StartValues values = ReadStartValues("\"x\"");
  EXPECT_EQ(values.StartArg, "x");
  EXPECT_FALSE(values.User.empty());
  EXPECT_FALSE(values.ProfilePath.empty());
  EXPECT_TRUE(values.TmpPrefix.ends_with("\\Q.")) << values.TmpPrefix;
  EXPECT_EQ(values.ResumeFile(), values.TmpPrefix + "Ls1");
  EXPECT_EQ(values.MyComputerName, MyComputerNameFor(values.DesktopName));
}

TEST(CellsTest, DriveKindCodesAndHeadingsByDriveType) {
  const Cells cells = InitialCells();
  // Indexes 1 to 5 hold two-letter drive-kind codes and 7, 9 and 10 hold headings; indexes 0, 6
  // and 8 are empty.
  const char* const expected[] = {"",
                                  "UN",
                                  "RM",
                                  "HD",
                                  "ND",
                                  "CD",
                                  "",
                                  "Removable Disks",
                                  "",
                                  "Network Drives",
                                  "Compact Disks"};
  for (std::size_t i = 0; i < kCellCount; ++i) {
    SCOPED_TRACE(i);
    // Every cell past the listed ones must be empty.
    EXPECT_EQ(cells[i], i < std::size(expected) ? expected[i] : "");
  }
}

class StartFoldersTest : public ::testing::Test {
 protected:
  // A host path under the temp home, joined with a forward slash, used to create fixture folders.
  std::string HostPath(const std::string& relative) const {
    return home_.HostPath() + "/" + relative;
  }
  StartValues ValuesInHome() const {
    StartValues values;
    values.MyComputerName = "My Computer";
    values.DesktopName = "Desktop";
    values.DocsName = "Documents";
    values.User = "tester";
    // The profile and the temp prefix sit under the home's logical path, in backslash form.
    values.ProfilePath = home_.Logical() + "\\Profiles\\tester";
    values.TmpPrefix = home_.Logical() + "\\Q.";
    return values;
  }
  TempHome home_;
  ScriptedPrompter prompter_;
};

TEST_F(StartFoldersTest, PathsInsideTheProfile) {
  const StartValues values = ValuesInHome();
  // With Documents present inside the profile, FillPaths uses that folder and not the drive root.
  std::filesystem::create_directories(HostPath("Profiles/tester/Documents"));
  const SpecialPaths paths = FillPaths(values);
  ASSERT_EQ(paths.paths.size(), 3u);
  EXPECT_FALSE(paths.docsFromDriveRoot);
  EXPECT_EQ(paths.paths[0], "My Computer");
  EXPECT_EQ(paths.paths[1], values.ProfilePath + "\\Documents");
  EXPECT_EQ(paths.paths[2], values.ProfilePath + "\\Desktop");
  ASSERT_EQ(paths.keys.size(), 3u);
  // My Computer has an empty key; each other key is its path in lower case, as the loop checks.
  EXPECT_EQ(paths.keys[0], "");
  for (std::size_t i = 1; i < 3; ++i) {
    std::string lower = paths.paths[i];
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(paths.keys[i], lower);
  }
  EXPECT_TRUE(paths.keys[1].ends_with("\\profiles\\tester\\documents")) << paths.keys[1];
  Cells cells = InitialCells();
  MarkCells(cells, paths, "");
  // The documents-from-root cell stays empty when Documents is inside the profile.
  EXPECT_EQ(cells[kCellDocsFromRoot], "");
}

TEST_F(StartFoldersTest, DocumentsOutsideTheProfileAreOnTheDriveRoot) {
  const StartValues values = ValuesInHome();
  // No Documents folder is made here, so FillPaths falls back to the first two characters of the
  // profile path plus \Documents.
  const SpecialPaths paths = FillPaths(values);
  ASSERT_EQ(paths.paths.size(), 3u);
  EXPECT_TRUE(paths.docsFromDriveRoot);
  EXPECT_EQ(paths.paths[1], values.ProfilePath.substr(0, 2) + "\\Documents");
  // The desktop drops "\Profiles\" and the user name: the Windows folder's own desktop.
  EXPECT_EQ(paths.paths[2], home_.Logical() + "\\Desktop");
  Cells cells = InitialCells();
  MarkCells(cells, paths, "");
  // A Documents folder on the drive root marks this cell "Uz".
  EXPECT_EQ(cells[kCellDocsFromRoot], "Uz");
}

TEST_F(StartFoldersTest, WallpaperAndBrowseModeCells) {
  home_.WriteHostFile("sea.jpg", "picture");
  const std::string wallpaper = home_.Logical() + "\\sea.jpg";
  // The cell must show the file's own modified time in local form.
  const auto time = platform::ModifiedTime(wallpaper);
  ASSERT_TRUE(time);
  Cells cells = InitialCells();
  MarkCells(cells, FillPaths(ValuesInHome()), wallpaper);
  EXPECT_EQ(cells[kCellWallpaper], wallpaper);
  EXPECT_EQ(cells[kCellWallpaperTime], platform::LocalDateTimeText(*time));
  EXPECT_EQ(cells[kCellBrowseMode], "...");
  EXPECT_EQ(cells[2], "RM");  // the drive kinds stay

  Cells gone = InitialCells();
  MarkCells(gone, FillPaths(ValuesInHome()), home_.Logical() + "\\gone.jpg");
  EXPECT_EQ(gone[kCellWallpaper], home_.Logical() + "\\gone.jpg");
  EXPECT_EQ(gone[kCellWallpaperTime], "");  // no file, no time
}

TEST_F(StartFoldersTest, ResumeOnlyWithinSevenPointTwoMinutes) {
  StartValues values = ValuesInHome();
  ASSERT_TRUE(WriteResume(values.ResumeFile(), "D:\\work\\a|b"));
  const auto written = platform::ModifiedTime(values.ResumeFile());
  ASSERT_TRUE(written);
  struct AgeCase {
    std::chrono::milliseconds age;
    bool resumes;
  };
  // 7.2 minutes is 432000 ms: an age one millisecond below that resumes, while the exact limit
  // does not.
  const AgeCase cases[] = {{0ms, true},       {7min, true},  {431999ms, true},
                           {432000ms, false}, {8min, false}, {24h, false}};
  for (const AgeCase& c : cases) {
    SCOPED_TRACE(c.age.count());
    // The second argument stands for the current time, so the age is its gap from the write time.
    const auto resumed = ReadResume(values.ResumeFile(), *written + c.age);
    EXPECT_EQ(resumed.has_value(), c.resumes);
    // The "|" in the stored path comes back unchanged.
    EXPECT_EQ(resumed.value_or(""), c.resumes ? "D:\\work\\a|b" : "");
  }
  // An empty start argument takes the path from the resume file.
  ApplyResume(values, *written + 1min);
  EXPECT_EQ(values.StartArg, "D:\\work\\a|b");
  values.StartArg = "E:\\given";  // an argument wins over the resume file
  ApplyResume(values, *written + 1min);
  EXPECT_EQ(values.StartArg, "E:\\given");
}

TEST_F(StartFoldersTest, NoResumeFileLeavesTheArgumentEmpty) {
  StartValues values = ValuesInHome();
  // This fresh home has no resume file, so the argument stays empty.
  ApplyResume(values, platform::FileTime::clock::now());
  EXPECT_EQ(values.StartArg, "");
}

TEST_F(StartFoldersTest, ProgramFoldersCreatedAndKept) {
  std::filesystem::create_directories(HostPath("Archives/HD"));
  home_.WriteHostFile("Archives/HD/C.nvi", "kept");
  // Called twice: the second call must neither fail nor touch the file already in HD.
  EnsureProgramFolders(home_.Logical());
  EnsureProgramFolders(home_.Logical());
  for (const char* folder :
       {"Archives/RM", "Archives/HD", "Archives/ND", "Archives/CD", "My Backups"}) {
    SCOPED_TRACE(folder);
    EXPECT_TRUE(std::filesystem::is_directory(HostPath(folder)));
  }
  EXPECT_EQ(home_.ReadHostFile("Archives/HD/C.nvi"), "kept");
}

TEST_F(StartFoldersTest, AccessoriesRecordsCreatedOnceAndKeepTheirEntries) {
  std::string firstFile;
  {
    EzIO store(prompter_, "tester");
    store.SetStreamAs({}, kStreamCreate);
    // A user pick recorded before EnsureAccessoriesRecords must survive it.
    store.Record("accessories\\My Picks\\pick1", "C:\\a.txt");
    EnsureAccessoriesRecords(store);
    ASSERT_TRUE(store.SaveRecords());
    // The file saved after the first start, compared below byte for byte.
    firstFile = home_.ReadHostFile("tester's settings.nvi");
  }
  EzIO store(prompter_, "tester");
  store.SetStreamAs({}, kStreamCreate);
  // In a new store, reading each accessories folder record gives an empty value and not "missing",
  // so the first start wrote all of them.
  for (std::string_view folder : kAccessoriesFolders) {
    SCOPED_TRACE(folder);
    EXPECT_EQ(store.GetValue(folder, "missing", -1), "");
  }
  EXPECT_EQ(store.GetValue("accessories\\My Picks\\pick1"), "C:\\a.txt");
  EnsureAccessoriesRecords(store);  // the second start finds them all
  ASSERT_TRUE(store.SaveRecords());
  // The second run adds and reorders nothing, so the saved file stays identical.
  EXPECT_EQ(home_.ReadHostFile("tester's settings.nvi"), firstFile);
  // The streamed text is built only when the check fails, which is only when shown holds an entry.
  EXPECT_TRUE(prompter_.shown.empty()) << prompter_.shown.front().text;
}

}  // namespace
}  // namespace kavo::startup
