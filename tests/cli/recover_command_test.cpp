/*
 * Tests the recover command, which copies a file from SOURCE to TARGET. It checks byte-for-byte
 * copies by logical and host paths, an existing target under the default, --no and --yes, and
 * refusals for bad paths or words. The fixture maps a temporary folder as D:, writes src.bin and
 * an empty "folder", and gives each test a fresh TempHome.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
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

// Longer than the byte-by-byte start, ending in a part block; no byte is a filler.
std::string SourceBytes() {
  std::string bytes(3000, 'a');
  // The bytes cycle through the 23 letters 'a' to 'w', which never include 'X'. This lets a kept
  // 'X' front be told apart from copied bytes.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>('a' + i % 23);
  return bytes;
}

// D: holds the damaged file; copies go next to it.
class RecoverCommandTest : public testing::Test {
 protected:
  RecoverCommandTest() : drives_("D:=" + drive_.Path() + ":CD") {
    WriteFile(Host("src.bin"), SourceBytes());
    fs::create_directories(Host("folder"));
  }

  fs::path Host(const std::string& name) const { return fs::path(drive_.Path()) / name; }

  TempFolder drive_;
  ScopedDrives drives_;
  testing_support::TempHome home_;
};

TEST_F(RecoverCommandTest, CopiesAHealthyFileByteForByte) {
  struct PathsCase {
    const char* name;
    std::string source;
    std::string target;
  };
  // Each target's file name is the case name plus ".bin", which is how the check below finds it.
  const PathsCase cases[] = {
      {"logical", "D:\\src.bin", "D:\\logical.bin"},
      {"host", Host("src.bin").string(), Host("host.bin").string()},
  };
  for (const PathsCase& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult run = RunCli({"recover", c.source, c.target});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(ReadFile(Host(std::string(c.name) + ".bin")), SourceBytes());
  }
}

// flag, when set, goes before "recover". keptOld counts the old 'X' bytes that must stay at the
// front of the target.
struct ExistingCase {
  const char* name;
  std::size_t existing;  // bytes of "X" in the target before the run
  std::optional<std::string> flag;
  int code;
  std::size_t keptOld;  // the old bytes at the target's front afterwards
  bool untouched;
};

// A shorter target, 2000 of 3000 bytes, resumes by default and keeps its front. A target of the
// same length asked --no is left alone and exits 1.
const ExistingCase kExistingCases[] = {
    {"shorter resumes by default", 2000, std::nullopt, 0, 2000, false},
    {"shorter with --no starts over", 2000, "--no", 0, 0, false},
    {"same length with --no is kept", 3000, "--no", 1, 0, true},
    {"same length with --yes is overwritten", 3000, "--yes", 0, 0, false},
};

TEST_F(RecoverCommandTest, ExistingTargetFollowsTheAnswer) {
  for (const ExistingCase& c : kExistingCases) {
    SCOPED_TRACE(c.name);
    const std::string old(c.existing, 'X');
    // copy.bin is rewritten for each case, so nothing carries over from the case before.
    WriteFile(Host("copy.bin"), old);
    std::vector<std::string> args;
    if (c.flag) args.push_back(*c.flag);
    args.insert(args.end(), {"recover", "D:\\src.bin", "D:\\copy.bin"});
    const RunResult run = RunCli(args);
    EXPECT_EQ(run.code, c.code) << run.err;
    if (c.untouched) {
      EXPECT_EQ(ReadFile(Host("copy.bin")), old);
      EXPECT_NE(run.err.find("kavo: recovery cancelled; D:\\copy.bin is kept as it was\n"),
                std::string::npos)
          << run.err;
    } else {
      // With keptOld 2000, the target expected is 2000 'X' followed by source bytes 2000 to 2999.
      // With 0, it is the whole source.
      EXPECT_EQ(ReadFile(Host("copy.bin")),
                old.substr(0, c.keptOld) + SourceBytes().substr(c.keptOld));
    }
  }
}

TEST_F(RecoverCommandTest, RefusalsNameWhatFailed) {
  struct RefusalCase {
    std::vector<std::string> args;
    int code;
    std::string errStart;
  };
  // The host path of src.bin is recognized as the source itself, even though the source was named
  // by its logical path.
  const RefusalCase cases[] = {
      {{"recover", "D:\\missing.bin", "D:\\x.bin"}, 1, "kavo: cannot read D:\\missing.bin: "},
      {{"recover", "D:\\folder", "D:\\x.bin"}, 1, "kavo: cannot read D:\\folder: "},
      {{"recover", "D:\\src.bin", "D:\\no\\x.bin"}, 1, "kavo: cannot write D:\\no\\x.bin: "},
      {{"recover", "D:\\src.bin", Host("src.bin").string()},
       1,
       "kavo: the target is the source itself; choose another TARGET\n"},
      {{"recover", "D:\\src.bin"},
       2,
       "kavo: recover takes SOURCE TARGET; see 'kavo recover --help'\n"},
      {{"recover", "D:\\src.bin", "D:\\x.bin", "--fast"}, 2, "kavo: unknown option '--fast'"},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.args.back());
    const RunResult run = RunCli(c.args);
    EXPECT_EQ(run.code, c.code);
    EXPECT_TRUE(run.err.starts_with(c.errStart)) << run.err;
    // No refusal may create x.bin or alter the source.
    EXPECT_FALSE(fs::exists(Host("x.bin")));
    EXPECT_EQ(ReadFile(Host("src.bin")), SourceBytes());
  }
}

}  // namespace
}  // namespace kavo::cli
