/*
 * Tests the pick command, which keeps "My Picks", a list of files and folders. add takes a D: path
 * or a host path, list prints entries in logical or host form, and delete removes an entry without
 * touching the file or folder it names. The fixture maps a temporary folder as D:, holding a.txt,
 * Case.txt, case.txt and the folder dir, and gives each test a fresh TempHome.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/platform_env.h"
#include "support/run_cli.h"
#include "support/temp_home.h"
#include "support/tree_files.h"

namespace kavo::cli {
namespace {

namespace fs = std::filesystem;
using platform::testing_env::ScopedDrives;
using platform::testing_env::TempFolder;
using testing_support::ReadFile;
using testing_support::RunCli;
using testing_support::RunResult;
using testing_support::WriteFile;

// D: holds a.txt, Case.txt, case.txt and the folder dir.
class PickCommandTest : public testing::Test {
 protected:
  // drive_ is declared before drives_, so its path exists when the mapping is built.
  PickCommandTest() : drives_("D:=" + drive_.Path() + ":HD") {
    WriteFile(Host("a.txt"), "keep me");
    WriteFile(Host("Case.txt"), "upper");
    WriteFile(Host("case.txt"), "lower");
    fs::create_directories(Host("dir"));
  }

  fs::path Host(const std::string& relative) const { return fs::path(drive_.Path()) / relative; }

  // A successful add prints nothing, and a failed one ends only this helper.
  void Add(const std::string& path) {
    const RunResult result = RunCli({"pick", "add", path});
    ASSERT_EQ(result.code, 0) << path << ": " << result.err;
    EXPECT_EQ(result.out, "");
  }

  std::string List() {
    const RunResult result = RunCli({"--tsv", "pick", "list"});
    EXPECT_EQ(result.code, 0) << result.err;
    return result.out;
  }

  TempFolder drive_;
  ScopedDrives drives_;
  testing_support::TempHome home_;
};

TEST_F(PickCommandTest, AddsFilesAndFoldersByLogicalOrHostPath) {
  Add("D:\\a.txt");
  // A host path with a trailing "/" is stored as the logical "D:\\dir".
  Add(Host("dir").string() + "/");
  EXPECT_EQ(List(), "D:\\dir\tfolder\nD:\\a.txt\tfile\n");

  // With --host-paths, each pick is printed as the host path it stands for.
  const RunResult host = RunCli({"--tsv", "--host-paths", "pick", "list"});
  EXPECT_EQ(host.out, Host("dir").string() + "\tfolder\n" + Host("a.txt").string() + "\tfile\n");

  const RunResult aligned = RunCli({"pick", "list"});
  // The Path column is as wide as "D:\\a.txt", 8 characters, plus two spaces, which makes it 10.
  EXPECT_EQ(aligned.out,
            "Path      Kind\n"
            "D:\\dir    folder\n"
            "D:\\a.txt  file\n");
}

TEST_F(PickCommandTest, AddingTwiceKeepsOneEntry) {
  Add("D:\\a.txt");
  // A lower-case drive letter names the same pick. Adding it again exits 0 with only a notice on
  // standard error.
  const RunResult again = RunCli({"pick", "add", "d:\\a.txt"});
  EXPECT_EQ(again.code, 0) << again.err;
  EXPECT_EQ(again.err, "kavo: 'D:\\a.txt' is already in My Picks\n");
  EXPECT_EQ(List(), "D:\\a.txt\tfile\n");
}

TEST_F(PickCommandTest, DeleteNeverTouchesTheFile) {
  Add("D:\\a.txt");
  Add("D:\\dir");
  RunResult result = RunCli({"pick", "delete", "D:\\a.txt"});
  ASSERT_EQ(result.code, 0) << result.err;
  EXPECT_EQ(List(), "D:\\dir\tfolder\n");
  EXPECT_EQ(ReadFile(Host("a.txt")), "keep me");

  // A pick can also be deleted by its host path, and the folder stays on disk.
  result = RunCli({"pick", "delete", Host("dir").string()});
  ASSERT_EQ(result.code, 0) << result.err;
  EXPECT_EQ(List(), "");
  EXPECT_TRUE(fs::is_directory(Host("dir")));
}

TEST_F(PickCommandTest, APickWhoseFileIsGoneCanBeDeleted) {
  Add("D:\\a.txt");
  fs::remove(Host("a.txt"));
  // A pick stays listed after its file is removed, and it can still be deleted.
  EXPECT_EQ(List(), "D:\\a.txt\tfile\n");
  const RunResult result = RunCli({"pick", "delete", "D:\\a.txt"});
  EXPECT_EQ(result.code, 0) << result.err;
  EXPECT_EQ(List(), "");
}

TEST_F(PickCommandTest, CaseTwinsAreNotMerged) {
  Add("D:\\Case.txt");
  // Apart from the drive letter, letter case is significant: case.txt is refused while Case.txt is
  // held, and deleting "case.txt" fails with code 1.
  const RunResult twin = RunCli({"pick", "add", "D:\\case.txt"});
  EXPECT_EQ(twin.code, 1);
  EXPECT_EQ(twin.err,
            "kavo: cannot add 'D:\\case.txt': My Picks holds 'D:\\Case.txt', which differs only "
            "in letter case; delete it first\n");
  const RunResult wrongCase = RunCli({"pick", "delete", "D:\\case.txt"});
  EXPECT_EQ(wrongCase.code, 1);
  EXPECT_EQ(List(), "D:\\Case.txt\tfile\n");
}

struct FailCase {
  const char* why;
  std::vector<std::string> args;
  int code;
  const char* errPart;
};

const FailCase kFailCases[] = {
    {"no verb", {"pick"}, 2, "pick needs add, list or delete"},
    {"unknown verb", {"pick", "open", "D:\\a.txt"}, 2, "unknown pick command 'open'"},
    {"add without path", {"pick", "add"}, 2, "pick add takes PATH"},
    {"add an option", {"pick", "add", "--folder", "D:\\dir"}, 2, "unknown option '--folder'"},
    {"add a missing file", {"pick", "add", "D:\\none.txt"}, 1, "no file or folder 'D:\\none.txt'"},
    {"add on no drive", {"pick", "add", "Q:\\a.txt"}, 1, "'Q:\\a.txt' is on no drive"},
    {"add My Computer", {"pick", "add", "My Computer"}, 1, "is on no drive"},
    {"delete what is not there", {"pick", "delete", "D:\\dir"}, 1, "'D:\\dir' is not in My Picks"},
    {"list with a word", {"pick", "list", "x"}, 2, "pick list takes no words"},
};

TEST_F(PickCommandTest, BadInputSaysWhyAndChangesNothing) {
  // a.txt is picked first, so "delete D:\\dir" fails even though the folder exists, and the final
  // list shows that nothing changed.
  Add("D:\\a.txt");
  for (const FailCase& c : kFailCases) {
    SCOPED_TRACE(c.why);
    const RunResult result = RunCli(c.args);
    EXPECT_EQ(result.code, c.code);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find(c.errPart), std::string::npos) << result.err;
  }
  EXPECT_EQ(List(), "D:\\a.txt\tfile\n");
}

}  // namespace
}  // namespace kavo::cli
