/*
 * Tests BackupWatch, which holds the loaded backup list and, on each Pass at a given time,
 * examines every watched file. Each file is copied into a new version, left waiting for the delay,
 * or reported as unchanged, disabled, failed, restored or silenced. Each PassCase scripts saves
 * and passes at chosen seconds after the fixture's start, and checks the outcome, the promotion
 * flag and the version files from 01 up. The copy tests check that a failed rotation, a stop
 * request or a leftover temporary copy never disturbs the existing versions. Reload must come
 * before Pass, and these tests read its return as the change in entry count.
 */
#include "fileops/backup_pass.h"

#include <gtest/gtest.h>

#include <stop_token>
#include <string>
#include <vector>

#include "fileops/backup_fixture.h"
#include "fileops/backup_layout.h"

namespace kavo::fileops {
namespace {

using testing_backup::At;
using testing_backup::BackupFixture;
namespace fs = std::filesystem;

// One step of a file's life: maybe a save (content, time), then a pass at `now`.
struct Step {
  const char* content;  // nullptr: the file is left as it is
  time_t modified;      // seconds after the start
  time_t now;
  BackupOutcome outcome;
  std::vector<std::string> versions;  // 01 first
  // True when the pass moved a version into a long-term slot.
  bool promoted = false;
};

struct PassCase {
  const char* name;
  const char* settings;
  std::vector<Step> steps;
};

void PrintTo(const PassCase& c, std::ostream* os) { *os << c.name; }

// Short aliases that keep the script table readable.
const BackupOutcome kCopied = BackupOutcome::kCopied;
const BackupOutcome kWaiting = BackupOutcome::kWaiting;
const BackupOutcome kUnchanged = BackupOutcome::kUnchanged;

// In each settings text, the second field is the short-term count, the third the delay in seconds,
// the fourth the long-term count and the fifth the long-term interval in seconds. In the
// three-version case, saves 400 s apart each exceed the 300 s delay and are copied at once.
const PassCase kPassCases[] = {
    {"DefaultsTwoSavesWithinTheDelayMakeOneVersion",
     "0;1;300;1;172800;;",
     {
         {"a", 0, 0, kCopied, {"a"}},  // no copy yet: at once
         {"b", 60, 60, kWaiting, {"a"}},
         {"c", 120, 120, kWaiting, {"a"}},
         {nullptr, 0, 299, kWaiting, {"a"}},
         // The delay is a minimum: exactly 300 s after the newest version is enough, and the
         // last save inside the delay is the one copied.
         {nullptr, 0, 300, kCopied, {"c"}},
         {nullptr, 0, 301, kUnchanged, {"c"}},
         {"d", 700, 700, kCopied, {"d"}},
     }},
    {"ThreeShortVersionsTheFourthChangeDropsTheOldest",
     "0;3;300;0;172800;;",
     {
         {"a", 0, 0, kCopied, {"a"}},
         {"b", 400, 400, kCopied, {"b", "a"}},
         {"c", 800, 800, kCopied, {"c", "b", "a"}},
         {"d", 1200, 1200, kCopied, {"d", "c", "b"}},
     }},
    {"CountZeroKeepsNothing",
     "0;0;300;0;172800;;",
     {
         {"a", 0, 0, BackupOutcome::kDisabled, {}},
         {"b", 400, 400, BackupOutcome::kDisabled, {}},
     }},
    {"NoShortTermVersionsLongTermOnesFollowTheFile",
     "0;0;300;2;3600;;",
     {
         {"a", 0, 0, kCopied, {"a"}},
         {"b", 100, 100, kWaiting, {"a"}},
         {nullptr, 0, 3600, kCopied, {"b", "a"}},
     }},
    {"LongTermVersionPromotedBeforeTheRotation",
     "0;1;300;1;3600;;",
     {
         {"a", 0, 0, kCopied, {"a"}},
         {"b", 400, 400, kCopied, {"b"}},  // "a" only 400 s older: dropped
         // "b" is 3700 s older than the file: it becomes version 02, long-term.
         {"c", 4100, 4100, kCopied, {"c", "b"}, true},
         {"d", 4500, 4500, kCopied, {"d", "b"}},
         {"e", 9000, 9000, kCopied, {"e", "d"}, true},  // the one long-term slot moves on
     }},
    {"TwoLongTermVersionsKeepTheOlderOne",
     "0;1;300;2;3600;;",
     {
         {"a", 0, 0, kCopied, {"a"}},
         {"b", 4000, 4000, kCopied, {"b", "a"}, true},
         {"c", 8000, 8000, kCopied, {"c", "b", "a"}, true},
         {"d", 12000, 12000, kCopied, {"d", "c", "b"}, true},
     }},
};

class BackupPassTest : public BackupFixture, public testing::WithParamInterface<PassCase> {};

TEST_P(BackupPassTest, VersionsFollowTheFile) {
  const PassCase& c = GetParam();
  // Each case watches D:\a.txt with its own settings; the first step's save creates the file.
  const BackupEntry entry = Watch("a.txt", c.settings);
  BackupWatch watch;
  // Reload loads the single entry; Pass would examine nothing without it.
  ASSERT_EQ(watch.Reload(store_), 1);
  for (std::size_t i = 0; i < c.steps.size(); ++i) {
    const Step& step = c.steps[i];
    SCOPED_TRACE("step " + std::to_string(i));
    // A null content makes this step a pass only.
    if (step.content) Save("a.txt", step.content, step.modified);
    // Pass takes the time as an argument, so the script moves the clock without waiting.
    const std::vector<BackupExamined> results = watch.Pass(store_, prompter_, At(step.now));
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].outcome, step.outcome) << results[0].error;
    EXPECT_EQ(results[0].promoted, step.promoted);
    EXPECT_EQ(Versions(entry), step.versions);
  }
  // No step of these scripts may show a message.
  EXPECT_TRUE(prompter_.shown.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, BackupPassTest, testing::ValuesIn(kPassCases),
                         [](const auto& info) { return std::string(info.param.name); });

class BackupCopyTest : public BackupFixture {};

TEST_F(BackupCopyTest, CopyKeepsTheFileTimeAndRecordsItAndTheDataFile) {
  const BackupEntry entry = Watch("a.txt", std::string(kDefaultSettings), "Work");
  Save("a.txt", "one", 10);
  BackupWatch watch;
  watch.Reload(store_);
  const std::vector<BackupExamined> results = watch.Pass(store_, prompter_, At(10));
  ASSERT_EQ(results[0].outcome, BackupOutcome::kCopied);

  const std::string folder = BackupFolderOf(entry);
  EXPECT_EQ(folder, home_.Logical() + "\\My Backups\\Work\\a.txt");
  EXPECT_EQ(results[0].versionFile, folder + "\\Backup 01 of a.txt");
  // The version keeps the watched file's modification time, not the time of copying.
  EXPECT_EQ(platform::ModifiedTime(results[0].versionFile), At(10));
  std::error_code ec;
  // The data file beside the versions holds the watched path, which lets a version be traced back
  // to its file.
  EXPECT_EQ(platform::ReadWholeFile(folder + "\\Backup data.ini", ec), "D:\\a.txt");
  // After the copy, the record's first field holds the copy's time, read in UTC as the fixture's
  // TZ sets; the other fields keep their values.
  EXPECT_EQ(store_.GetValue(BackupRecordKey(entry)), "2023-11-14 22:13:30;1;300;1;172800;;");
  // One status line is shown before the copy and one after it.
  EXPECT_EQ(prompter_.statuses,
            (std::vector<std::string>{"Kavolane - Backing up \"a.txt\"",
                                      "Kavolane - New backup performed for \"a.txt\""}));
}

TEST_F(BackupCopyTest, AFailedRotationKeepsTheNewestVersion) {
  const BackupEntry entry = Watch("a.txt", "0;2;300;0;0;;");
  Save("a.txt", "old", 0);
  BackupWatch watch;
  watch.Reload(store_);
  ASSERT_EQ(watch.Pass(store_, prompter_, At(0))[0].outcome, BackupOutcome::kCopied);
  // Version 02's place is taken by a folder with something in it: 01 cannot move up.
  const fs::path blocker = HomeHost("My Backups/a.txt/Backup 02 of a.txt/x");
  testing_support::WriteFile(blocker, "x");

  Save("a.txt", "new", 400);
  const BackupExamined result = watch.Pass(store_, prompter_, At(400))[0];
  // The failed rotation reports kFailed with a message, keeps version 01 as it was, and leaves no
  // temporary copy behind.
  EXPECT_EQ(result.outcome, BackupOutcome::kFailed);
  EXPECT_FALSE(result.error.empty());
  EXPECT_EQ(Versions(entry), std::vector<std::string>{"old"});
  EXPECT_FALSE(fs::exists(HomeHost("My Backups/a.txt/.Backup new of a.txt")));
}

TEST_F(BackupCopyTest, AStopLeavesTheVersionsAsTheyWere) {
  const BackupEntry entry = Watch("a.txt", "0;2;300;0;0;;");
  Save("a.txt", "old", 0);
  BackupWatch watch;
  watch.Reload(store_);
  ASSERT_EQ(watch.Pass(store_, prompter_, At(0))[0].outcome, BackupOutcome::kCopied);
  Save("a.txt", "new", 400);
  std::stop_source stop;
  // The stop is requested before the pass: Pass then returns no results, and Examine of entry 0
  // reports kFailed.
  stop.request_stop();

  EXPECT_TRUE(watch.Pass(store_, prompter_, At(400), stop.get_token()).empty());
  const BackupExamined cut = watch.Examine(0, store_, prompter_, At(400), stop.get_token());
  EXPECT_EQ(cut.outcome, BackupOutcome::kFailed);
  EXPECT_EQ(Versions(entry), std::vector<std::string>{"old"});
  EXPECT_FALSE(fs::exists(HomeHost("My Backups/a.txt/.Backup new of a.txt")));
  // The stop leaves nothing changed, so a pass without it copies as usual.
  EXPECT_EQ(watch.Pass(store_, prompter_, At(400))[0].outcome, BackupOutcome::kCopied);
  EXPECT_EQ(Versions(entry), (std::vector<std::string>{"new", "old"}));
}

TEST_F(BackupCopyTest, ACopyLeftByACrashIsNotTakenForAVersion) {
  const BackupEntry entry = Watch("a.txt", std::string(kDefaultSettings));
  // A temporary copy left behind is not counted as a version and is gone after the next copy.
  testing_support::WriteFile(HomeHost("My Backups/a.txt/.Backup new of a.txt"), "half");
  Save("a.txt", "whole", 0);
  BackupWatch watch;
  watch.Reload(store_);
  EXPECT_EQ(watch.Pass(store_, prompter_, At(0))[0].outcome, BackupOutcome::kCopied);
  EXPECT_EQ(Versions(entry), std::vector<std::string>{"whole"});
  EXPECT_FALSE(fs::exists(HomeHost("My Backups/a.txt/.Backup new of a.txt")));
}

TEST_F(BackupCopyTest, ARecordRemovedMeanwhileIsNotBroughtBack) {
  const BackupEntry entry = Watch("a.txt", std::string(kDefaultSettings));
  Save("a.txt", "one", 0);
  BackupWatch watch;
  watch.Reload(store_);
  // The record is deleted after Reload, so the watch still holds the entry. The pass copies the
  // file but must not write the record back.
  ASSERT_TRUE(DeleteBackupRecord(store_, entry));
  EXPECT_EQ(watch.Pass(store_, prompter_, At(0))[0].outcome, BackupOutcome::kCopied);
  EXPECT_TRUE(LoadBackupList(store_).empty());
}

// A watched file that is gone: the question, and what each answer does.
struct MissingCase {
  const char* name;
  MsgAnswer answer;
  bool hasVersion;
  BackupOutcome first;
  BackupOutcome second;   // the next pass, the question answered the same way if asked
  std::size_t questions;  // restore questions asked over both passes
  bool failureShown;
  bool fileBack;
};

// With a version, Ok restores version 01 and the next pass finds the file unchanged. Cancel
// silences the question for the rest of the run. With zero counts there is no version, so Ok shows
// a failure and the question comes back on the next pass.
const MissingCase kMissingCases[] = {
    {"OkRestoresVersionOne", MsgAnswer::kOk, true, BackupOutcome::kRestored,
     BackupOutcome::kUnchanged, 1, false, true},
    {"CancelSilencesTheQuestion", MsgAnswer::kCancel, true, BackupOutcome::kSilenced,
     BackupOutcome::kSilenced, 1, false, false},
    {"OkWithoutAVersionSaysSoAndAsksAgain", MsgAnswer::kOk, false, BackupOutcome::kNotRestored,
     BackupOutcome::kNotRestored, 2, true, false},
};

void PrintTo(const MissingCase& c, std::ostream* os) { *os << c.name; }

class BackupMissingTest : public BackupFixture, public testing::WithParamInterface<MissingCase> {};

TEST_P(BackupMissingTest, RestoreQuestion) {
  const MissingCase& c = GetParam();
  const BackupEntry entry =
      Watch("sub\\a.txt", c.hasVersion ? "0;1;300;1;172800;;" : "0;0;0;0;0;;");
  Save("sub/a.txt", "kept", 0);
  BackupWatch watch;
  watch.Reload(store_);
  // The first pass makes version 01 when the settings allow one.
  watch.Pass(store_, prompter_, At(0));
  fs::remove_all(Host("sub"));  // moved away with its folder

  // Answers are queued for both questions and for any Ok-only messages after them, such as the
  // failure notice.
  prompter_.answers = {c.answer, c.answer, MsgAnswer::kOk, MsgAnswer::kOk};
  EXPECT_EQ(watch.Pass(store_, prompter_, At(10))[0].outcome, c.first);
  watch.Reload(store_);  // a reload keeps the answer of this run
  EXPECT_EQ(watch.Pass(store_, prompter_, At(20))[0].outcome, c.second);

  const Message question = MissingFileQuestion("D:\\sub\\a.txt");
  std::size_t questions = 0;
  bool failureShown = false;
  for (const Message& shown : prompter_.shown) {
    // Restore questions are counted by matching the text MissingFileQuestion builds for this path.
    if (shown.text == question.text) ++questions;
    if (shown.text == "No backup was found for restoration.") {
      failureShown = true;
      EXPECT_EQ(shown.title, "Failure");
      EXPECT_EQ(shown.icon, MsgIcon::kCritical);
    }
  }
  EXPECT_EQ(questions, c.questions);
  EXPECT_EQ(failureShown, c.failureShown);
  // The expectation shows ReadFile giving "" for an absent file, so existence is checked as well.
  EXPECT_EQ(testing_support::ReadFile(Host("sub/a.txt")), c.fileBack ? "kept" : "");
  EXPECT_EQ(fs::exists(Host("sub/a.txt")), c.fileBack);
}

INSTANTIATE_TEST_SUITE_P(Cases, BackupMissingTest, testing::ValuesIn(kMissingCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BackupCopyTest, MissingFileQuestionWords) {
  const Message question = MissingFileQuestion("C:\\a.txt");
  // The question's wording, title, icon and buttons are fixed; the title tells how to stop the
  // question.
  EXPECT_EQ(question.text,
            "'C:\\a.txt' has been erased or moved from its original location.\r\n"
            "Click Ok if you want restore it now.");
  EXPECT_EQ(question.title, "To disable this message remove this item from the backup list.");
  EXPECT_EQ(question.icon, MsgIcon::kWarning);
  EXPECT_EQ(question.buttons, MsgButtons::kOkCancel);
}

TEST_F(BackupCopyTest, ReloadFollowsTheList) {
  Watch("a.txt", std::string(kDefaultSettings));
  const BackupEntry b = Watch("b.txt", std::string(kDefaultSettings), "Work");
  BackupWatch watch;
  EXPECT_EQ(watch.Reload(store_), 2);
  ASSERT_TRUE(DeleteBackupRecord(store_, b));
  // Reload reports the change in entry count: removing one record gives -1.
  EXPECT_EQ(watch.Reload(store_), -1);
  ASSERT_EQ(watch.Files().size(), 1u);
  EXPECT_EQ(watch.Files()[0].path, "D:\\a.txt");
}

}  // namespace
}  // namespace kavo::fileops
