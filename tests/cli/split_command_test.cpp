/*
 * Runs the split command end to end through RunCli against a temporary drive D: and checks its
 * standard output, its standard error, its exit code and the files it leaves. The fixture maps D:
 * onto a temp folder and fills it before each test. Successful runs must write the numbered parts
 * and both join scripts. A parameterised failure table checks that each refused or malformed call
 * gives the right code and message and creates no split folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fileops/file_split.h"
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

// D: holds a.bin (2500 bytes), b.bin (1000 bytes) and the folder dir.
class SplitCommandTest : public testing::Test {
 protected:
  // drives_ maps D: to drive_'s path, which works because drive_ is declared first. The bytes
  // cycle through 253 values, so parts cut at a wrong offset would not compare equal.
  SplitCommandTest() : drives_("D:=" + drive_.Path() + ":HD") {
    for (std::size_t i = 0; i < 2500; ++i) bytes_ += static_cast<char>(i % 253);
    WriteFile(Host("a.bin"), bytes_);
    WriteFile(Host("b.bin"), std::string(1000, 'b'));
    fs::create_directories(Host("dir"));
  }

  // Turns a D:-relative name into its host path under the temp folder.
  fs::path Host(const std::string& relative) const { return fs::path(drive_.Path()) / relative; }

  TempFolder drive_;
  ScopedDrives drives_;
  testing_support::TempHome home_;
  std::string bytes_;
};

TEST_F(SplitCommandTest, SplitsBesideTheFileAndSaysHowToJoin) {
  // The expected parts hold 1000 bytes each, so 2500 bytes split into 1000, 1000 and a 500-byte
  // remainder: three parts.
  const RunResult result = RunCli({"split", "D:\\a.bin", "1"});
  ASSERT_EQ(result.code, 0) << result.err;
  EXPECT_EQ(result.out,
            "3 parts have been created in 'D:\\a.bin - Split Files'\n"
            "To join the files again you must run the file 'Construct a.bin.bat' or "
            "'Construct a.bin.sh'\n");
  // The announcement goes to standard error, leaving standard output for the result lines.
  EXPECT_NE(result.err.find("3 fragments of 'a.bin' will be created in a separate folder."),
            std::string::npos)
      << result.err;

  const fs::path folder = Host("a.bin - Split Files");
  EXPECT_EQ(ReadFile(folder / "a.bin_0001"), bytes_.substr(0, 1000));
  EXPECT_EQ(ReadFile(folder / "a.bin_0002"), bytes_.substr(1000, 1000));
  EXPECT_EQ(ReadFile(folder / "a.bin_0003"), bytes_.substr(2000));
  // The batch script must match JoinBatchText for the same name and part count; the shell script
  // is only checked to exist.
  EXPECT_EQ(ReadFile(folder / "Construct a.bin.bat"), fileops::JoinBatchText("a.bin", 3));
  EXPECT_TRUE(fs::exists(folder / "Construct a.bin.sh"));
}

TEST_F(SplitCommandTest, HostPathsAndTsvRow) {
  // 1.4 KB rounds to 1 KB; --to names the folder, which is made.
  const RunResult result =
      RunCli({"--tsv", "split", Host("a.bin").string(), "1.4", "--to", Host("out/parts").string()});
  ASSERT_EQ(result.code, 0) << result.err;
  // The TSV row holds the part count, the target folder in D: form even though host paths were
  // given, and the two script names.
  EXPECT_EQ(result.out, "3\tD:\\out\\parts\tConstruct a.bin.bat\tConstruct a.bin.sh\n");
  EXPECT_EQ(ReadFile(Host("out/parts/a.bin_0003")), bytes_.substr(2000));
  // With --to, nothing is written in the default folder beside the file.
  EXPECT_FALSE(fs::exists(Host("a.bin - Split Files")));
}

TEST_F(SplitCommandTest, NoDeclinesAndWritesNothing) {
  // --no answers the confirmation, so the command exits with 1 before any part is written.
  const RunResult result = RunCli({"--no", "split", "D:\\a.bin", "1"});
  EXPECT_EQ(result.code, 1);
  EXPECT_TRUE(result.err.ends_with("kavo: split declined; nothing written\n")) << result.err;
  EXPECT_FALSE(fs::exists(Host("a.bin - Split Files")));
}

// One refused call: its arguments, the exit code and pieces of standard error. In this table, 1
// marks a refused split and 2 a malformed command line.
struct FailCase {
  const char* description;
  std::vector<std::string> args;
  int code;
  std::vector<std::string> errParts;  // each must appear in standard error
};

// b.bin is 1000 bytes, so a 1 KB part is as long as the file and is refused just like a larger
// size.
const FailCase kFailCases[] = {
    {"size equals length",
     {"split", "D:\\b.bin", "1"},
     1,
     {std::string(fileops::kPartTooLarge), "kavo: nothing split\n"}},
    // The refusal suggests the size the window would offer: 2500 / 1026.
    {"size above length",
     {"split", "D:\\a.bin", "3"},
     1,
     {std::string(fileops::kPartTooLarge), "kavo: nothing split; a size such as 2 KB splits"}},
    {"folder", {"split", "D:\\dir", "1"}, 1, {std::string(fileops::kCannotSplitFolder)}},
    {"missing file", {"split", "D:\\none.bin", "1"}, 1, {"kavo: no file 'D:\\none.bin'"}},
    {"no drive", {"split", "Q:\\a.bin", "1"}, 1, {"is on no drive"}},
    {"zero KB",
     {"split", "D:\\a.bin", "0"},
     2,
     {"KB must be a number of at least 1", "; see 'kavo split --help'\n"}},
    {"KB not a number", {"split", "D:\\a.bin", "1k"}, 2, {"not '1k'"}},
    {"no KB", {"split", "D:\\a.bin"}, 2, {"split takes FILE and KB"}},
    {"unknown option", {"split", "D:\\a.bin", "1", "--size"}, 2, {"unknown option '--size'"}},
    {"to without DIR", {"split", "D:\\a.bin", "1", "--to"}, 2, {"--to needs a DIR"}},
};

// Reuses the drive fixture so that every failure case sees the same files.
class SplitCommandFailTest : public SplitCommandTest,
                             public testing::WithParamInterface<FailCase> {};

TEST_P(SplitCommandFailTest, SaysWhyAndWritesNothing) {
  const FailCase& c = GetParam();
  const RunResult result = RunCli(c.args);
  EXPECT_EQ(result.code, c.code);
  // A failure prints nothing on standard output; everything goes to standard error.
  EXPECT_EQ(result.out, "");
  for (const std::string& part : c.errParts) {
    EXPECT_NE(result.err.find(part), std::string::npos) << part << " in " << result.err;
  }
  // Both files are checked, since cases name either one.
  for (const char* file : {"a.bin", "b.bin"}) {
    EXPECT_FALSE(fs::exists(Host(std::string(file) + " - Split Files")));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SplitCommandFailTest, testing::ValuesIn(kFailCases),
                         [](const testing::TestParamInfo<FailCase>& info) {
                           // CaseName turns each description into a valid test name.
                           return platform::testing_env::CaseName(info.param.description);
                         });

}  // namespace
}  // namespace kavo::cli
