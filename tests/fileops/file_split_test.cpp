/*
 * Checks that a file on drive D: is cut into numbered fragments, with rebuild scripts, inside a
 * parts folder. It also tests the helpers around the split: fragment names, the batch text, the
 * size question and the split folder name. Each FileSplitTest maps D: onto a fresh temp folder, so
 * SplitFile writes into <temp>/parts and results are read back through host paths. A
 * ScriptedPrompter supplies answers and records each message shown. A Progress bound to a
 * stop_source lets a test request a stop before the split begins.
 */
#include "fileops/file_split.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stop_token>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "platform/platform_env.h"
#include "support/scripted_prompter.h"
#include "support/tree_files.h"

// Passed to posix_spawnp so the spawned bash gets this process's environment variables.
extern char** environ;

namespace kavo::fileops {
namespace {

namespace fs = std::filesystem;
using platform::testing_env::ScopedDrives;
using platform::testing_env::TempFolder;
using testing_support::ScriptedPrompter;
using testing_support::WriteFile;

// Bytes that differ from their neighbours, so a fragment cut at the wrong offset shows.
std::string Pattern(std::size_t length) {
  std::string bytes(length, '\0');
  // i=0 gives 0 and i=1 gives 7, and from i=251 the i/251 term adds 1, giving (1757+1)%256 = 222.
  // A shift of 256 bytes therefore changes every byte (7*256 vanishes mod 256, but i/251 grows),
  // so a fragment cut at a wrong offset never matches.
  for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) % 256);
  return bytes;
}

std::string ReadHost(const fs::path& path) {
  // Binary mode keeps the CR LF pairs of the batch text, so comparisons are byte for byte.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs `bash SCRIPT` from the current folder (not the script's); the exit status.
int RunBash(const fs::path& script) {
  std::string bash = "bash";
  std::string path = script.string();
  // argv needs non-const char*, so the strings live in locals whose data() stays valid until the
  // spawn returns.
  char* argv[] = {bash.data(), path.data(), nullptr};
  pid_t pid = 0;
  // A spawn failure reports -1, the same as an abnormal end, so only a real exit status of 0
  // passes.
  if (posix_spawnp(&pid, "bash", nullptr, nullptr, argv, environ) != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  // Death by a signal also maps to -1 rather than to an exit code.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// D: is a temp folder; the split folder is D:\parts (host: <drive>/parts).
class FileSplitTest : public testing::Test {
 protected:
  // drive_ is declared before drives_, so the temp folder exists before its path is used to build
  // the drive mapping.
  FileSplitTest() : drives_("D:=" + drive_.Path() + ":HD") {}

  fs::path Host(const std::string& relative) const { return fs::path(drive_.Path()) / relative; }
  // Host path of a name inside D:\parts, the folder Split always targets.
  fs::path Part(const std::string& name) const { return Host("parts") / name; }

  SplitResult Split(const std::string& logical, std::int64_t size) {
    // Every split shares prompter_ and progress_, so a test inspects what was shown and counted
    // afterwards.
    return SplitFile(logical, "D:\\parts", size, prompter_, progress_);
  }

  TempFolder drive_;
  ScopedDrives drives_;
  ScriptedPrompter prompter_;
  std::stop_source stop_;
  // stop_ is declared first so the token comes from a built source, and stop_.request_stop()
  // reaches the split through progress_.
  Progress progress_{stop_.get_token()};
};

struct LayoutCase {
  const char* description;
  std::size_t length;
  std::int64_t size;
  // A zero-length last fragment is listed too, e.g. 2000 bytes at 1000 give 1000, 1000, 0.
  std::vector<std::size_t> fragments;  // the length of each, in order
};

// In every row the fragment count is length/size + 1: 2500/1000+1 = 3, 2000/1000+1 = 3,
// 1001/1000+1 = 2, 3/1+1 = 4, 2621447/1500000+1 = 2.
const LayoutCase kLayoutCases[] = {
    {"short last", 2500, 1000, {1000, 1000, 500}},
    {"exact multiple ends empty", 2000, 1000, {1000, 1000, 0}},
    {"one byte over", 1001, 1000, {1000, 1}},
    {"one byte parts", 3, 1, {1, 1, 1, 0}},
    // Fragments cross the 1 MiB read blocks at odd offsets.
    {"across blocks", (5 << 20) / 2 + 7, 1500000, {1500000, 1121447}},
};

class FileSplitLayoutTest : public FileSplitTest, public testing::WithParamInterface<LayoutCase> {};

TEST_P(FileSplitLayoutTest, FragmentsHoldTheSlicesInOrder) {
  const LayoutCase& c = GetParam();
  const std::string bytes = Pattern(c.length);
  WriteFile(Host("a.bin"), bytes);

  const SplitResult result = Split("D:\\a.bin", c.size);
  ASSERT_EQ(result.outcome, SplitOutcome::kDone) << result.error.message();
  EXPECT_EQ(result.fragments, c.fragments.size());
  // No answers are scripted, yet the split reaches kDone, so the prompter's default reply to the
  // confirmation lets it continue.
  ASSERT_EQ(prompter_.shown.size(), 1u);
  EXPECT_EQ(prompter_.shown[0].text, std::to_string(c.fragments.size()) +
                                         " fragments of 'a.bin' will be created in a separate "
                                         "folder.\r\nDo you want to continue?");
  EXPECT_EQ(prompter_.shown[0].buttons, MsgButtons::kYesNo);

  std::size_t offset = 0;
  for (std::size_t i = 0; i < c.fragments.size(); ++i) {
    // Fragment numbers start at 1.
    const fs::path part = Part(FragmentName("a.bin", i + 1));
    SCOPED_TRACE(part.string());
    ASSERT_TRUE(fs::exists(part));
    EXPECT_EQ(ReadHost(part), bytes.substr(offset, c.fragments[i]));
    offset += c.fragments[i];
  }
  // The fragment after the last one must not exist, so no extra fragment is written.
  EXPECT_FALSE(fs::exists(Part(FragmentName("a.bin", c.fragments.size() + 1))));
  EXPECT_EQ(ReadHost(Part("Construct a.bin.bat")), JoinBatchText("a.bin", c.fragments.size()));
  EXPECT_EQ(progress_.ItemsDone(), c.fragments.size());
  // Progress counts one item per fragment, and the bytes of the whole source.
  EXPECT_EQ(progress_.BytesDone(), c.length);
}

INSTANTIATE_TEST_SUITE_P(Lengths, FileSplitLayoutTest, testing::ValuesIn(kLayoutCases),
                         [](const testing::TestParamInfo<LayoutCase>& info) {
                           // Turns each description into a valid test name.
                           return platform::testing_env::CaseName(info.param.description);
                         });

TEST(FragmentNameTest, AtLeastFourDigitsNoExtension) {
  const struct {
    std::uint64_t number;
    const char* name;
  } cases[] = {{1, "report.doc_0001"},
               {10, "report.doc_0010"},
               {9999, "report.doc_9999"},
               {12345, "report.doc_12345"}};
  // Numbers are zero padded to four digits, and longer numbers such as 12345 are kept whole.
  for (const auto& c : cases) EXPECT_EQ(FragmentName("report.doc", c.number), c.name);
}

TEST(JoinBatchTextTest, ByteExact) {
  const struct {
    const char* name;
    std::uint64_t count;
    const char* text;
  } cases[] = {
      {"a.bin", 2, "@ECHO OFF\r\nCOPY /B /-Y \"a.bin_0001\"+\"a.bin_0002\"+\"\" \"a.bin\""},
      {"a.bin", 1, "@ECHO OFF\r\nCOPY /B /-Y \"a.bin_0001\"+\"\" \"a.bin\""},
      // cmd.exe would expand %PATH% and swallow a lone %: each % is doubled.
      {"100% %PATH%.txt", 1,
       "@ECHO OFF\r\nCOPY /B /-Y \"100%% %%PATH%%.txt_0001\"+\"\" \"100%% %%PATH%%.txt\""},
  };
  // The % doubling shows in the third case: "100%" becomes "100%%" in both the fragment and target
  // names.
  for (const auto& c : cases) EXPECT_EQ(JoinBatchText(c.name, c.count), c.text) << c.name;
}

TEST_F(FileSplitTest, ShellScriptRebuildsTheFileFromAnyFolder) {
  // Quotes, blanks, $ and a name that Windows could not hold: the script speaks host names.
  const struct {
    const char* hostName;
    std::size_t length;
  } cases[] = {{"it's $HOME `x` 100%.bin", 2500}, {"a:b?.bin", 2000}, {"-n", 3001}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hostName);
    const std::string bytes = Pattern(c.length);
    WriteFile(Host(c.hostName), bytes);
    // The source is addressed by its logical name, while the script and fragments are checked
    // under the host name.
    const std::string logical = "D:\\" + platform::HostNameToLogical(c.hostName);
    ASSERT_EQ(Split(logical, 1000).outcome, SplitOutcome::kDone);
    const fs::path script = Part("Construct " + std::string(c.hostName) + ".sh");
    ASSERT_TRUE(fs::exists(script));

    // RunBash runs from the test's current folder, so the script has to find the fragments next to
    // itself.
    ASSERT_EQ(RunBash(script), 0);
    EXPECT_EQ(ReadHost(Part(c.hostName)), bytes);

    // Run again, the joined file is there: it is kept, and the script fails.
    WriteFile(Part(c.hostName), "newer");
    // A joined file already present makes the script exit non-zero without touching it.
    EXPECT_NE(RunBash(script), 0);
    EXPECT_EQ(ReadHost(Part(c.hostName)), "newer");
  }
}

TEST_F(FileSplitTest, ReplacesLongerFragmentsAndScriptsOfAnEarlierSplit) {
  // Leftovers longer than the new output check that fragments and scripts are truncated, not just
  // overwritten from the start.
  WriteFile(Part("a.bin_0001"), std::string(5000, 'x'));
  WriteFile(Part("Construct a.bin.bat"), "old script, longer than the new one ............");
  const std::string bytes = Pattern(1500);
  WriteFile(Host("a.bin"), bytes);

  ASSERT_EQ(Split("D:\\a.bin", 1000).outcome, SplitOutcome::kDone);
  EXPECT_EQ(ReadHost(Part("a.bin_0001")), bytes.substr(0, 1000));
  EXPECT_EQ(ReadHost(Part("Construct a.bin.bat")), JoinBatchText("a.bin", 2));
}

struct RefusalCase {
  const char* description;
  const char* source;  // under D:, which holds a.bin (1000 bytes) and the folder dir
  std::int64_t size;
  SplitOutcome outcome;
  // The test checks only the first character, so an empty message means no prompt at all.
  const char* message;  // "" when nothing is shown
};

const RefusalCase kRefusalCases[] = {
    {"folder", "D:\\dir", 10, SplitOutcome::kRefused, kCannotSplitFolder.data()},
    {"missing", "D:\\none.bin", 10, SplitOutcome::kNotAFile, ""},
    {"no drive", "a.bin", 10, SplitOutcome::kNotAFile, ""},
    {"size equals length", "D:\\a.bin", 1000, SplitOutcome::kRefused, kPartTooLarge.data()},
    {"size above length", "D:\\a.bin", 5000, SplitOutcome::kRefused, kPartTooLarge.data()},
    {"zero size", "D:\\a.bin", 0, SplitOutcome::kRefused, kPartTooSmall.data()},
    {"negative size", "D:\\a.bin", -5, SplitOutcome::kRefused, kPartTooSmall.data()},
};

class FileSplitRefusalTest : public FileSplitTest,
                             public testing::WithParamInterface<RefusalCase> {};

TEST_P(FileSplitRefusalTest, ShowsTheReasonAndWritesNothing) {
  const RefusalCase& c = GetParam();
  WriteFile(Host("a.bin"), Pattern(1000));
  fs::create_directories(Host("dir"));

  const SplitResult result = Split(c.source, c.size);
  EXPECT_EQ(result.outcome, c.outcome);
  EXPECT_EQ(result.fragments, 0u);
  if (*c.message == '\0') {
    EXPECT_TRUE(prompter_.shown.empty());
  } else {
    ASSERT_EQ(prompter_.shown.size(), 1u);
    EXPECT_EQ(prompter_.shown[0].text, c.message);
    EXPECT_EQ(prompter_.shown[0].buttons, MsgButtons::kOk);
  }
  // No parts folder appears, so every refusal happens before the folder is made.
  EXPECT_FALSE(fs::exists(Host("parts")));
}

INSTANTIATE_TEST_SUITE_P(Cases, FileSplitRefusalTest, testing::ValuesIn(kRefusalCases),
                         [](const testing::TestParamInfo<RefusalCase>& info) {
                           return platform::testing_env::CaseName(info.param.description);
                         });

TEST_F(FileSplitTest, AtMost32767Fragments) {
  // At 1 byte per fragment, 32767 bytes give 32767/1+1 = 32768 fragments, one over the limit.
  WriteFile(Host("a.bin"), Pattern(32767));
  SplitPlan plan;
  EXPECT_EQ(PlanSplit("D:\\a.bin", 1, prompter_, plan), SplitOutcome::kRefused);
  ASSERT_EQ(prompter_.shown.size(), 1u);
  EXPECT_EQ(prompter_.shown[0].text, kTooManyFragments);

  // One byte less makes exactly 32767: still allowed.
  fs::resize_file(Host("a.bin"), 32766);
  EXPECT_EQ(PlanSplit("D:\\a.bin", 1, prompter_, plan), SplitOutcome::kDone);
  // 32766 bytes give 32766/1+1 = 32767, the largest count allowed.
  EXPECT_EQ(plan.count, 32767u);
  EXPECT_EQ(plan.fileName, "a.bin");
}

TEST_F(FileSplitTest, NoWritesNothingAndMakesNoFolder) {
  WriteFile(Host("a.bin"), Pattern(2500));
  prompter_.answers = {MsgAnswer::kNo};
  // Answering No gives kDeclined, and since parts does not exist, the folder is created only after
  // confirmation.
  EXPECT_EQ(Split("D:\\a.bin", 1000).outcome, SplitOutcome::kDeclined);
  EXPECT_FALSE(fs::exists(Host("parts")));
}

TEST_F(FileSplitTest, StopRemovesWhatTheRunWroteAndStaleScripts) {
  WriteFile(Host("a.bin"), Pattern(2500));
  WriteFile(Part("Construct a.bin.sh"), "stale");
  // The stop is requested before the split starts.
  stop_.request_stop();

  const SplitResult result = Split("D:\\a.bin", 1000);
  EXPECT_EQ(result.outcome, SplitOutcome::kStopped);
  // fs::is_empty needs the folder to exist, so parts is kept while the stale script and everything
  // this run wrote are removed.
  EXPECT_TRUE(fs::is_empty(Host("parts")));
}

TEST_F(FileSplitTest, FailedFragmentIsNamedAndEarlierOnesRemoved) {
  WriteFile(Host("a.bin"), Pattern(2500));
  // A folder in the way makes writing the second fragment fail.
  fs::create_directories(Part("a.bin_0002"));  // a folder where the second fragment goes

  const SplitResult result = Split("D:\\a.bin", 1000);
  EXPECT_EQ(result.outcome, SplitOutcome::kFailed);
  // The failure is reported with the logical path of the fragment, not the host path.
  EXPECT_EQ(result.failedPath, "D:\\parts\\a.bin_0002");
  EXPECT_TRUE(result.error);
  EXPECT_FALSE(fs::exists(Part("a.bin_0001")));
  EXPECT_FALSE(fs::exists(Part("Construct a.bin.bat")));
}

TEST(SplitSizeTest, DefaultAnswerDividesBy1026) {
  const struct {
    std::uint64_t length;
    std::uint64_t kb;
  } cases[] = {{10260, 10}, {10259, 9}, {1025, 0}, {1026, 1}, {0, 0}};
  // Integer division by 1026: 10259/1026 = 9 and 1025/1026 = 0.
  for (const auto& c : cases) EXPECT_EQ(DefaultFragmentKb(c.length), c.kb) << c.length;
}

TEST(SplitSizeTest, AnswerIsRoundedAndNothingStopsTheSplit) {
  const struct {
    const char* answer;
    std::optional<std::uint64_t> kb;
  } cases[] = {
      {"1", 1},
      {" 10 ", 10},
      {"2.6", 3},
      {"2.4", 2},
      {"0", std::nullopt},
      {"0.4", std::nullopt},
      {"", std::nullopt},
      {"-3", std::nullopt},
      {"abc", std::nullopt},
      {"12abc", std::nullopt},
      {"1e30", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(FragmentKbFromAnswer(c.answer), c.kb) << c.answer;
}

TEST(SplitSizeTest, AskOffersTheDefault) {
  ScriptedPrompter prompter;
  // A nullopt input stands for a cancelled dialog, while "" is an empty answer.
  prompter.inputs = {std::string(""), std::string("7"), std::nullopt};
  EXPECT_EQ(AskFragmentKb(prompter, 10260), std::nullopt);  // an empty answer stops
  EXPECT_EQ(AskFragmentKb(prompter, 10260), 7u);
  EXPECT_EQ(AskFragmentKb(prompter, 10260), std::nullopt);  // cancelled
  ASSERT_EQ(prompter.asked.size(), 3u);
  EXPECT_EQ(prompter.asked[0].prompt, kSizeQuestion);
  EXPECT_EQ(prompter.asked[0].title, kSizeTitle);
  // The initial text is the default, 10260/1026 = 10.
  EXPECT_EQ(prompter.asked[0].initial, "10");
}

TEST(SplitFolderTest, SuffixWithDoubledBackslashesCollapsed) {
  EXPECT_EQ(SplitFolderFor("D:\\x\\a.bin"), "D:\\x\\a.bin - Split Files");
  // Doubled backslashes in the input collapse to single ones before " - Split Files" is appended.
  EXPECT_EQ(SplitFolderFor("D:\\\\x\\\\a.bin"), "D:\\x\\a.bin - Split Files");
}

}  // namespace
}  // namespace kavo::fileops
