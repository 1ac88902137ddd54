/*
 * Tests the "ls" command against a temporary folder mapped as drive D:, checking tab-separated
 * rows, the aligned table and error messages. The fixture writes a small tree into that folder and
 * pins every file time and the time zone. It then builds the drive's image through the tool
 * itself, so that paths under "Archives" and inside the zip have data to list. Each test calls
 * RunCli with command-line words and compares the exit code, standard output and standard error.
 */
#include <gtest/gtest.h>
#include <time.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/kavo_cli.h"
#include "platform/drive_facts.h"
#include "platform/platform_env.h"
#include "platform/program_folder.h"
#include "support/run_cli.h"
#include "support/temp_home.h"
#include "support/tree_files.h"
#include "support/zip_bytes.h"

namespace kavo::cli {
namespace {

namespace fs = std::filesystem;
using platform::testing_env::ScopedDrives;
using platform::testing_env::ScopedEnv;
using platform::testing_env::TempFolder;
using testing_support::Lines;
using testing_support::RunCli;
using testing_support::RunResult;
using testing_support::SetTreeTime;
using testing_support::WriteFile;
using testing_support::ZipBytes;

// The tree is stamped with kTime, so plain files and folders list kDate, while entries read from
// inside the zip list their own kZipDate.
constexpr time_t kTime = testing_support::kTreeTime;
const std::string kDate = testing_support::kTreeDate;
const std::string kZipDate = testing_support::kZipEntryDate;

// D: a fixed drive holding a folder, files, a hidden file and a zip with a directory; its
// image is built through the tool before each test.
class LsCommandTest : public testing::Test {
 protected:
  // Members are built in declaration order, so drive_ exists before drives_ reads its path. The
  // "HD" after the last colon is the name that the Archives collection shows, as the later tests
  // use it.
  LsCommandTest() : tz_("TZ", "UTC0"), drives_("D:=" + drive_.Path() + ":HD") {
    // Applies TZ=UTC0, just set by tz_, so that the C time functions format kTime the same way on
    // every machine.
    tzset();
    const fs::path d = drive_.Path();
    WriteFile(d / "a.txt", "abc");
    WriteFile(d / ".hidden", "h");
    WriteFile(d / "Docs" / "a.zip",
              ZipBytes({{"r.txt", "root"}, {"sub/b.txt", "bbb"}, {"sub/deeper/c.txt", "c"}}));
    WriteFile(d / "Docs" / "Notes.TXT", "notes");
    // Runs after every write, because writing a file afterwards would give it, and possibly its
    // folder, the current time instead of kTime.
    SetTreeTime(d, kTime);
    // The constructor body runs after home_ is built, so the image lands in the temporary home.
    // EXPECT only reports a failed build, and the test body still runs.
    const RunResult built = RunCli({"image", "build", "D:"});
    EXPECT_EQ(built.code, 0) << built.err;
  }
  ~LsCommandTest() override { tzset(); }

  // The zip's length depends on how ZipBytes encodes it, so the expected size cell is read from
  // the host file and not written out.
  std::string ZipSize() const {
    return std::to_string(fs::file_size(fs::path(drive_.Path()) / "Docs" / "a.zip"));
  }

  ScopedEnv tz_;
  TempFolder drive_;
  ScopedDrives drives_;
  testing_support::TempHome home_;
};

// Rows come folders first, then files, sorted without regard to letter case: "a.zip" comes before
// "Notes.TXT", and ".hidden" comes before "a.txt". Folder rows leave the size empty, and the type
// is the upper-cased extension plus " File".
TEST_F(LsCommandTest, TsvRowsOfEachKindOfPlace) {
  const std::string root = "Docs\tfolder\t\tFile Folder\t" + kDate + "\n" +
                           ".hidden\tfile\t1\tHIDDEN File\t" + kDate + "\n" +
                           "a.txt\tfile\t3\tTXT File\t" + kDate + "\n";
  const std::string docs = "a.zip\tzip\t" + ZipSize() + "\tZIP File\t" + kDate + "\n" +
                           "Notes.TXT\tfile\t5\tTXT File\t" + kDate + "\n";
  // The same rows must come back by drive letter, by host path, under "Archives\\HD", and under
  // "HD" without "Archives". Inside the zip, the directory "sub" is listed with an empty date.
  const std::pair<std::string, std::string> cases[] = {
      {"D:\\", root},
      {drive_.Path(), root},
      {"D:\\Docs", docs},
      {"Archives\\HD\\D", root},
      {"HD\\D:\\Docs", docs},
      {"Archives\\HD\\D:\\Docs\\a.zip",
       "sub\tfolder\t\tFile Folder\t\n"
       "r.txt\tfile\t4\tTXT File\t" +
           kZipDate + "\n"},
      {"Archives\\HD\\D:\\Docs\\a.zip\\sub",
       "deeper\tfolder\t\tFile Folder\t\nb.txt\tfile\t3\tTXT File\t" + kZipDate + "\n"},
  };
  for (const auto& [place, expected] : cases) {
    // Names the place in any failure message, because all cases share one loop.
    SCOPED_TRACE(place);
    const RunResult result = RunCli({"--tsv", "ls", place});
    EXPECT_EQ(result.code, 0) << result.err;
    EXPECT_EQ(result.out, expected);
    EXPECT_EQ(result.err, "");
  }
}

// A search shows a directory inside an archive with "/" after the archive's name; that form
// lists the same rows as the "\\" form, sub-folders included.
TEST_F(LsCommandTest, ArchiveDirectoriesListAlikeInBothPathForms) {
  // Each pair gives the "/" form of an archive directory and its "\\" form. The second pair shows
  // that a trailing "/" is accepted.
  const std::pair<std::string, std::string> forms[] = {
      {"HD\\D:\\Docs\\a.zip/sub", "HD\\D:\\Docs\\a.zip\\sub"},
      {"Archives\\HD\\D:\\Docs\\a.zip/sub/", "Archives\\HD\\D:\\Docs\\a.zip\\sub"},
      {"HD\\D:\\Docs\\a.zip/sub/deeper", "HD\\D:\\Docs\\a.zip\\sub\\deeper"},
  };
  for (const auto& [slashes, backslashes] : forms) {
    SCOPED_TRACE(slashes);
    const RunResult bySlash = RunCli({"--tsv", "ls", slashes});
    const RunResult byBackslash = RunCli({"--tsv", "ls", backslashes});
    ASSERT_EQ(bySlash.code, 0) << bySlash.err;
    ASSERT_EQ(byBackslash.code, 0) << byBackslash.err;
    // Keeps two empty outputs from passing as equal.
    EXPECT_FALSE(bySlash.out.empty());
    EXPECT_EQ(bySlash.out, byBackslash.out);
  }
  // Confirms that the sub-folder "deeper" is listed first, before b.txt.
  EXPECT_TRUE(RunCli({"--tsv", "ls", "HD\\D:\\Docs\\a.zip/sub"}).out.starts_with("deeper\tfolder"));
}

TEST_F(LsCommandTest, CollectionsAndMyComputer) {
  // Both the image row and the drive row must show the same totalBytes that the platform reports
  // for D:.
  const platform::DriveFacts facts = *platform::ReadDriveFacts('D');
  const std::vector<std::string> archives = Lines(RunCli({"--tsv", "ls", "Archives"}).out);
  ASSERT_EQ(archives.size(), 1u);
  EXPECT_TRUE(archives[0].starts_with("HD\tcollection\t\tCollection\t")) << archives[0];

  // The lower-case "archives\\hd" still finds the collection, so place names match without regard
  // to letter case.
  const std::vector<std::string> images = Lines(RunCli({"--tsv", "ls", "archives\\hd"}).out);
  ASSERT_EQ(images.size(), 1u);
  EXPECT_TRUE(
      images[0].starts_with("D\timage\t" + std::to_string(facts.totalBytes) + "\tDisk Image\t"))
      << images[0];

  const std::vector<std::string> computer = Lines(RunCli({"--tsv", "ls", "My Computer"}).out);
  // The drive row is the host folder's own name followed by " (D:)".
  const std::string drive = fs::path(drive_.Path()).filename().string() + " (D:)\tdrive\t" +
                            std::to_string(facts.totalBytes) + "\tLocal Disk\t";
  EXPECT_NE(std::find(computer.begin(), computer.end(), drive), computer.end());
  // Checked before back(), which must not be called on an empty vector.
  ASSERT_FALSE(computer.empty());
  EXPECT_EQ(computer.back(),
            platform::UserName() + "'s Collection\tcollection\t\tDisk Collection Folder\t");
}

TEST_F(LsCommandTest, HiddenFilesFollowTheWindowsOption) {
  // Sets the record "hf" to False through the tool. The listing must then leave out ".hidden" and
  // still show the ordinary file.
  ASSERT_EQ(RunCli({"record", "set", "hf", "False"}).code, 0);
  const RunResult result = RunCli({"--tsv", "ls", "D:"});
  EXPECT_EQ(result.code, 0);
  EXPECT_EQ(result.out.find(".hidden"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("a.txt"), std::string::npos);
}

TEST_F(LsCommandTest, AlignedOutputHasAHeader) {
  const std::vector<std::string> lines = Lines(RunCli({"ls", "D:\\Docs"}).out);
  ASSERT_EQ(lines.size(), 3u);
  // Each column is as wide as its longest cell plus two spaces. "Notes.TXT" has 9 characters, so
  // the Name column is 11 wide. Size is held to 6 by its header, and Type is 10 wide because of
  // "TXT File". The middle line, for a.zip, is not checked.
  EXPECT_EQ(lines[0], "Name       Kind  Size  Type      Date modified");
  EXPECT_EQ(lines[2], "Notes.TXT  file  5     TXT File  " + kDate);
}

TEST_F(LsCommandTest, ErrorsSayWhy) {
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string err;  // found in standard error
  };
  // Code 1 means the place did not resolve, and code 2 means the words were misused. The image
  // name "Q" is echoed back as "Q:", and "D" inside the zip path is echoed back as "D:".
  const Case cases[] = {
      {{"ls", "D:\\nope"}, 1, "kavo: no such place: D:\\nope\n"},
      {{"ls", "D:\\a.txt"}, 1, "kavo: D:\\a.txt is a file, not a folder\n"},
      {{"ls", "Q:\\x"}, 1, "kavo: 'Q:\\x' names no place: it is on no drive\n"},
      {{"ls", "Archives\\HD\\Q"}, 1, "kavo: no such place: Archives\\HD\\Q:\n"},
      {{"ls", "Archives\\HD\\D\\Docs\\a.zip\\nope"},
       1,
       "kavo: no such place: Archives\\HD\\D:\\Docs\\a.zip\\nope\n"},
      {{"ls"}, 2, "kavo: ls takes one PLACE; see 'kavo ls --help'\n"},
      {{"ls", "D:", "D:\\Docs"}, 2, "kavo: ls takes one PLACE; see 'kavo ls --help'\n"},
      {{"ls", "--all", "D:"}, 2, "kavo: unknown option '--all'; see 'kavo ls --help'\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    const RunResult result = RunCli(c.args);
    EXPECT_EQ(result.code, c.code);
    EXPECT_EQ(result.out, "");
    // A substring match, so extra text around the message is allowed.
    EXPECT_NE(result.err.find(c.err), std::string::npos) << result.err;
  }
}

}  // namespace
}  // namespace kavo::cli
