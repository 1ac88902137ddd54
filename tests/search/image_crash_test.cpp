// An image build killed at any point leaves the old image or the new one, whole: opening it
// and searching gives one of the two answers, never an error or rows that mix the two.
#include <gtest/gtest.h>
#include <time.h>

#include <filesystem>
#include <map>
#include <random>
#include <set>

#include "platform/platform_env.h"
#include "search/image_builder.h"
#include "search/image_lookup.h"
#include "support/crash_child.h"
#include "support/scripted_prompter.h"
#include "support/temp_home.h"
#include "support/tree_files.h"

namespace kavo::search {
namespace {

namespace fs = std::filesystem;
using platform::testing_env::ScopedDrives;
using platform::testing_env::ScopedEnv;
using platform::testing_env::TempFolder;
using testing_support::ChildEnd;
using testing_support::ScriptedPrompter;
using testing_support::TempHome;
using testing_support::WriteFile;

// Every file under `root`, by relative path.
std::map<std::string, std::string> Snapshot(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) {
      files[fs::relative(entry.path(), root).string()] = testing_support::ReadFile(entry.path());
    }
  }
  return files;
}

void Restore(const fs::path& root, const std::map<std::string, std::string>& files) {
  for (const auto& entry : fs::directory_iterator(root)) fs::remove_all(entry.path());
  for (const auto& [relative, bytes] : files) WriteFile(root / relative, bytes);
}

class ImageCrashTest : public ::testing::Test {
 protected:
  ImageCrashTest() : tz_("TZ", "UTC0"), drives_("D:=" + drive_.Path() + ":HD") { tzset(); }
  ~ImageCrashTest() override { tzset(); }

  // The second tree differs from the first in names, sizes and the number of entries in
  // front of later folders, so a record file read against the other build's info file gives
  // wrong rows.
  void MakeTree(bool second) {
    const fs::path root(drive_.Path());
    for (const auto& entry : fs::directory_iterator(root)) fs::remove_all(entry.path());
    WriteFile(root / "a.txt", second ? "longer text" : "abc");
    WriteFile(root / "docs" / "plan.txt", std::string(second ? 500 : 70, 'p'));
    for (int i = 0; i < (second ? 40 : 3); ++i) {
      WriteFile(root / "docs" / ("note" + std::to_string(i) + ".txt"), std::string(i, 'n'));
    }
    WriteFile(root / (second ? "new" : "old") / "deep" / "z.txt", "z");
    testing_support::SetTreeTime(root, testing_support::kTreeTime);
  }

  static bool BuildOnce() {
    ScriptedPrompter prompter;
    UtilityContext context{prompter};
    EzIO zio{prompter, "tester"};
    Progress progress;
    return BuildImage(zio, context, "D:\\", {}, progress).outcome == ImageBuildOutcome::kDone;
  }

  // What a search of the image answers, through the search index and without it.
  std::string Answer() {
    ScriptedPrompter prompter;
    std::string answer;
    for (const bool useIndex : {true, false}) {
      EzIO sio{prompter, "tester"};
      if (sio.SetStreamAs("Archives\\HD\\D")) return "no image";
      FindOptions options;
      options.useIndex = useIndex;
      const FindResult found = Find(sio, "", "*.txt", options);
      answer += useIndex ? "index:\n" : "scan:\n";
      for (const ImageMatch& match : found.matches) {
        answer.append(match.path).append("|").append(match.file).append("|").append(match.info) += "\n";
      }
    }
    if (!prompter.shown.empty()) answer += "message: " + prompter.shown[0].text;
    return answer;
  }

  // Builds the first tree, then the second, each in this process: their answers, and the
  // home folder as the first build left it.
  void MakeOldAndNew() {
    MakeTree(false);
    ASSERT_TRUE(BuildOnce());
    oldAnswer_ = Answer();
    oldHome_ = Snapshot(home_.HostPath());
    MakeTree(true);
    ASSERT_TRUE(BuildOnce());
    newAnswer_ = Answer();
    ASSERT_NE(oldAnswer_, newAnswer_);
    ASSERT_NE(oldAnswer_.find("plan.txt"), std::string::npos) << oldAnswer_;
  }

  // After a kill: the old answer or the new one, through the index and without it.
  void ExpectWhole(const std::string& when) {
    const std::string answer = Answer();
    EXPECT_TRUE(answer == oldAnswer_ || answer == newAnswer_) << when << ":\n" << answer;
    seen_.insert(answer == oldAnswer_ ? "old" : answer == newAnswer_ ? "new" : "broken");
  }

  ScopedEnv tz_;
  TempFolder drive_;
  ScopedDrives drives_;
  TempHome home_;
  std::string oldAnswer_;
  std::string newAnswer_;
  std::map<std::string, std::string> oldHome_;
  std::set<std::string> seen_;
};

// A kill before each step that renames, replaces or removes a file, from the first to the
// last one the build takes.
TEST_F(ImageCrashTest, KilledAtEveryFileStepLeavesOldOrNewImage) {
  MakeOldAndNew();
  int step = 1;
  for (;; ++step) {
    Restore(home_.HostPath(), oldHome_);
    const ChildEnd end = testing_support::RunKilledAtStep(step, BuildOnce);
    ASSERT_NE(end, ChildEnd::kFailed) << "step " << step;
    ExpectWhole("killed before file step " + std::to_string(step));
    if (end == ChildEnd::kFinished) break;
    ASSERT_LT(step, 500) << "the build never finished";
  }
  EXPECT_GT(step, 5);  // the build's finishing steps were each cut
  EXPECT_EQ(seen_, (std::set<std::string>{"old", "new"}));
  // A killed build leaves nothing that stops the next one.
  Restore(home_.HostPath(), oldHome_);
  ASSERT_EQ(testing_support::RunKilledAtStep(step - 1, BuildOnce), ChildEnd::kKilled);
  ASSERT_TRUE(BuildOnce());
  EXPECT_EQ(Answer(), newAnswer_);
}

// Kills at random times over the whole build, the walk and the writing included.
TEST_F(ImageCrashTest, KilledAtRandomTimesLeavesOldOrNewImage) {
  MakeOldAndNew();
  Restore(home_.HostPath(), oldHome_);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(testing_support::RunKilledAtStep(0, BuildOnce), ChildEnd::kFinished);
  const auto took = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now() - start);
  std::mt19937 random(12345);
  std::uniform_int_distribution<long> delay(0, took.count() * 3 / 2);
  for (int i = 0; i < 20; ++i) {
    Restore(home_.HostPath(), oldHome_);
    const std::chrono::microseconds after(delay(random));
    ASSERT_NE(testing_support::RunKilledAfter(after, BuildOnce), ChildEnd::kFailed);
    ExpectWhole("killed after " + std::to_string(after.count()) + " us");
  }
  EXPECT_EQ(seen_.count("broken"), 0u);
}

}  // namespace
}  // namespace kavo::search
