// A record set saved by a process that is killed part-way reads back as the old set or the
// new one: never a mix, never an error.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <set>

#include "storage/ezio.h"
#include "storage/record_set_files.h"
#include "support/crash_child.h"
#include "support/scripted_prompter.h"
#include "support/temp_home.h"
#include "support/tree_files.h"

namespace kavo {
namespace {

namespace fs = std::filesystem;
using testing_support::ChildEnd;
using testing_support::ScriptedPrompter;
using testing_support::TempHome;

constexpr int kKeys = 300;

// Keys in many folders, so the set has a dictionary, folder lines and root values.
std::string Key(int i) {
  return i % 3 == 0 ? "k" + std::to_string(i)
                    : "C:\\f" + std::to_string(i % 17) + "\\sub\\k" + std::to_string(i);
}

bool SaveAll(const std::string& value) {
  ScriptedPrompter prompter;
  EzIO store{prompter, "tester"};
  store.SetStreamAs("Crash", kStreamCreate);
  for (int i = 0; i < kKeys; ++i) store.Record(Key(i), value + std::to_string(i));
  return store.SaveRecords();
}

// "old", "new", or what was wrong with the set as read back.
std::string ReadBack() {
  ScriptedPrompter prompter;
  EzIO store{prompter, "tester"};
  if (store.SetStreamAs("Crash")) return "missing";
  std::set<std::string> kinds;
  for (int i = 0; i < kKeys; ++i) {
    const std::string value = store.GetValue(Key(i), "absent");
    const std::string kind = value.substr(0, 3);
    if (value != kind + std::to_string(i)) return "wrong value for " + Key(i) + ": " + value;
    kinds.insert(kind);
  }
  if (!prompter.shown.empty()) return "message: " + prompter.shown[0].text;
  return kinds.size() == 1 ? *kinds.begin() : "a mix of old and new";
}

TEST(RecordStoreCrashTest, SaveKilledAtEveryFileStepLeavesOldOrNewSet) {
  TempHome home;
  ASSERT_TRUE(SaveAll("old"));
  ASSERT_EQ(ReadBack(), "old");
  std::set<std::string> seen;
  int step = 1;
  for (;; ++step) {
    ASSERT_TRUE(SaveAll("old"));
    const ChildEnd end = testing_support::RunKilledAtStep(step, [] { return SaveAll("new"); });
    ASSERT_NE(end, ChildEnd::kFailed) << "step " << step;
    const std::string read = ReadBack();
    EXPECT_TRUE(read == "old" || read == "new") << "killed before file step " << step << ": " << read;
    seen.insert(read);
    if (end == ChildEnd::kFinished) break;
    ASSERT_LT(step, 100) << "the save never finished";
  }
  EXPECT_EQ(seen, (std::set<std::string>{"old", "new"}));
}

TEST(RecordStoreCrashTest, SaveKilledAtRandomTimesLeavesOldOrNewSet) {
  TempHome home;
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(SaveAll("old"));
  const auto took = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now() - start);
  std::mt19937 random(777);
  std::uniform_int_distribution<long> delay(0, took.count() * 2);
  for (int i = 0; i < 20; ++i) {
    ASSERT_TRUE(SaveAll("old"));
    const std::chrono::microseconds after(delay(random));
    ASSERT_NE(testing_support::RunKilledAfter(after, [] { return SaveAll("new"); }),
              ChildEnd::kFailed);
    const std::string read = ReadBack();
    EXPECT_TRUE(read == "old" || read == "new") << "killed after " << after.count() << " us: " << read;
  }
}

// Two files replaced together: a crash after the commit mark is completed by the next
// reader, one before it leaves the old pair.
TEST(RecordStoreCrashTest, PairReplacementIsCompletedOrNotBegun) {
  TempHome home;
  const std::string dir = home.Logical() + "\\";
  int step = 1;
  for (;; ++step) {
    home.WriteHostFile("X.nvi", "old X.nvi");
    home.WriteHostFile("X-Info.nvi", "old X-Info.nvi");
    home.WriteHostFile("T.nvi", "new X.nvi");
    home.WriteHostFile("T-Info.nvi", "new X-Info.nvi");
    const ChildEnd end = testing_support::RunKilledAtStep(step, [&] {
      std::error_code ec;
      return ReplaceRecordSet(dir + "T.nvi", dir + "X.nvi", ec);
    });
    ASSERT_NE(end, ChildEnd::kFailed) << "step " << step;
    SettleRecordSet(dir + "X.nvi");
    const std::string record = home.ReadHostFile("X.nvi");
    const std::string info = home.ReadHostFile("X-Info.nvi");
    EXPECT_EQ(record.substr(0, 4), info.substr(0, 4)) << "killed before file step " << step;
    if (end == ChildEnd::kFinished) break;
    ASSERT_LT(step, 20);
  }
  EXPECT_EQ(home.ReadHostFile("X.nvi"), "new X.nvi");
  EXPECT_FALSE(fs::exists(home.HostPath() + "/X.nvi.commit"));
}

}  // namespace
}  // namespace kavo
