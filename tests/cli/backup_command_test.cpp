/*
 * Drives the backup subcommands (add, list, run, versions, restore, remove) end to end through
 * RunCli against the BackupFixture's files, checking exit codes, stdout rows and stderr messages.
 * The fixture saves a.txt and b.txt and makes a dir folder before each test. Within a test, each
 * CLI call sees what earlier calls left, so the order of add, run and file changes decides the
 * results. In the cases shown, usage mistakes exit 2, refused requests exit 1 and successes exit
 * 0. Where row order is not fixed, TSV output is compared after sorting its lines.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "fileops/backup_fixture.h"
#include "support/run_cli.h"

namespace kavo::cli {
namespace {

namespace fs = std::filesystem;
using fileops::testing_backup::BackupFixture;
using testing_support::Lines;
using testing_support::ReadFile;
using testing_support::RunCli;
using testing_support::RunResult;

class BackupCommandTest : public BackupFixture {
 protected:
  // Each test starts with a.txt holding "one" and b.txt holding "two", both saved with offset 0,
  // plus an empty dir folder that is used to show folders are refused.
  BackupCommandTest() {
    Save("a.txt", "one", 0);
    Save("b.txt", "two", 0);
    fs::create_directories(Host("dir"));
  }

  // Builds the logical path of a backup copy under the home's My Backups folder, with backslashes
  // inside, e.g. Folder("Work\\a.txt\\Backup 01 of a.txt").
  std::string Folder(const std::string& inside) const {
    return home_.Logical() + "\\My Backups\\" + inside;
  }

  // Sorting makes the assertions independent of the order in which entries are listed or run.
  std::vector<std::string> SortedLines(const std::string& text) const {
    std::vector<std::string> lines = Lines(text);
    std::sort(lines.begin(), lines.end());
    return lines;
  }
};

TEST_F(BackupCommandTest, AddListRunAndVersions) {
  // One file is named by its D: path and the other by its host path; the list below shows both as
  // D: paths, so add accepts either form.
  const RunResult added = RunCli({"backup", "add", "D:\\a.txt", Host("b.txt").string(),
                                  "--category", "Work", "--short", "3", "--short-delay", "5m"});
  ASSERT_EQ(added.code, 0) << added.err;
  RunResult listed = RunCli({"--tsv", "backup", "list"});
  ASSERT_EQ(listed.code, 0) << listed.err;
  // Fields: path, category, short count 3, the 5m short delay as 300 seconds, then 1 and a long
  // delay of 172800 seconds that were not given, a version count of 0 and an empty last date.
  EXPECT_EQ(SortedLines(listed.out),
            (std::vector<std::string>{"D:\\a.txt\tWork\t3\t300\t1\t172800\t0\t",
                                      "D:\\b.txt\tWork\t3\t300\t1\t172800\t0\t"}));

  // Changing one setting keeps the others; the category may be left out.
  ASSERT_EQ(RunCli({"backup", "add", "D:\\b.txt", "--long-delay", "1.5h"}).code, 0);

  // The first run copies both files as Backup 01 into a category\file name folder.
  const RunResult run = RunCli({"--tsv", "backup", "run"});
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(SortedLines(run.out), (std::vector<std::string>{
                                      "D:\\a.txt\t" + Folder("Work\\a.txt\\Backup 01 of a.txt"),
                                      "D:\\b.txt\t" + Folder("Work\\b.txt\\Backup 01 of b.txt"),
                                  }));
  EXPECT_EQ(RunCli({"--tsv", "backup", "run"}).out, "");  // nothing changed since

  // The offset of 10 makes a.txt newer, as its 22:13:30 date below shows, so only a.txt is copied
  // and the new copy takes the name Backup 01 again.
  Save("a.txt", "changed", 10);
  EXPECT_EQ(RunCli({"--tsv", "backup", "run"}).out,
            "D:\\a.txt\t" + Folder("Work\\a.txt\\Backup 01 of a.txt") + "\n");

  // Versions are listed newest first: 01 is the 7-byte "changed" copy and 02 the 3-byte "one" copy
  // that was 01 before, so older copies move down one number on each new copy.
  const RunResult versions = RunCli({"--tsv", "backup", "versions", Host("a.txt").string()});
  ASSERT_EQ(versions.code, 0) << versions.err;
  EXPECT_EQ(versions.out, "01\tshort\t7\t2023-11-14 22:13:30\t" +
                              Folder("Work\\a.txt\\Backup 01 of a.txt") + "\n" +
                              "02\tshort\t3\t2023-11-14 22:13:20\t" +
                              Folder("Work\\a.txt\\Backup 02 of a.txt") + "\n");

  // a.txt now has 2 versions and b.txt 1, the last date is that of the newest copy, and b.txt
  // shows 1.5h as 5400 seconds while keeping its Work category.
  listed = RunCli({"--tsv", "backup", "list"});
  EXPECT_EQ(SortedLines(listed.out),
            (std::vector<std::string>{"D:\\a.txt\tWork\t3\t300\t1\t172800\t2\t2023-11-14 22:13:30",
                                      "D:\\b.txt\tWork\t3\t300\t1\t5400\t1\t2023-11-14 22:13:20"}));
  // Without --tsv the list is aligned under a header row that starts with Path.
  const RunResult aligned = RunCli({"backup", "list"});
  EXPECT_TRUE(aligned.out.starts_with("Path")) << aligned.out;
}

TEST_F(BackupCommandTest, RestoreAndRemove) {
  // No category is given, so the copies live directly in My Backups\a.txt, as checked below.
  ASSERT_EQ(RunCli({"backup", "add", "D:\\a.txt"}).code, 0);
  ASSERT_EQ(RunCli({"backup", "run"}).code, 0);
  // After the second run, version 01 holds "second" and 02 holds "one".
  Save("a.txt", "second", 10);
  ASSERT_EQ(RunCli({"backup", "add", "D:\\a.txt", "--short", "2"}).code, 0);
  ASSERT_EQ(RunCli({"backup", "run"}).code, 0);
  Save("a.txt", "ruined", 20);

  // --version 02 picks the older copy "one"; the success message goes to stderr.
  RunResult restored = RunCli({"backup", "restore", "D:\\a.txt", "--version", "02"});
  ASSERT_EQ(restored.code, 0) << restored.err;
  EXPECT_EQ(ReadFile(Host("a.txt")), "one");
  EXPECT_NE(restored.err.find("The selected backup has been successfully restored to"),
            std::string::npos)
      << restored.err;
  // With no --version, the newest copy, 01, is restored.
  ASSERT_EQ(RunCli({"backup", "restore", "D:\\a.txt"}).code, 0);
  EXPECT_EQ(ReadFile(Host("a.txt")), "second");
  // --to writes the copy to another place, and "2" selects the same copy as "02".
  ASSERT_EQ(RunCli({"backup", "restore", "D:\\a.txt", "--to", Host("dir/old.txt").string(),
                    "--version", "2"})
                .code,
            0);
  EXPECT_EQ(ReadFile(Host("dir/old.txt")), "one");

  // remove takes a.txt off the list but leaves its copies on disk.
  ASSERT_EQ(RunCli({"backup", "remove", "D:\\a.txt"}).code, 0);
  EXPECT_EQ(RunCli({"--tsv", "backup", "list"}).out, "");
  EXPECT_TRUE(fs::exists(HomeHost("My Backups/a.txt/Backup 02 of a.txt")));

  ASSERT_EQ(RunCli({"backup", "add", "D:\\a.txt"}).code, 0);
  // With --delete-copies the file's whole backup folder goes, while the original file stays.
  const RunResult removed = RunCli({"backup", "remove", "D:\\a.txt", "--delete-copies"});
  ASSERT_EQ(removed.code, 0) << removed.err;
  EXPECT_FALSE(fs::exists(HomeHost("My Backups/a.txt")));
  EXPECT_TRUE(fs::exists(Host("a.txt")));
}

TEST_F(BackupCommandTest, MissingFileAsksToRestore) {
  ASSERT_EQ(RunCli({"backup", "add", "D:\\a.txt"}).code, 0);
  ASSERT_EQ(RunCli({"backup", "run"}).code, 0);
  // With the original gone, the next run finds it missing and asks whether to restore it.
  fs::remove(Host("a.txt"));

  // --no declines: the run exits 1, says the file was erased or moved and was not restored, and
  // creates nothing.
  const RunResult declined = RunCli({"--no", "backup", "run"});
  EXPECT_EQ(declined.code, 1);
  EXPECT_NE(declined.err.find("'D:\\a.txt' has been erased or moved from its original location."),
            std::string::npos)
      << declined.err;
  EXPECT_NE(declined.err.find("kavo: 'D:\\a.txt' is missing; it was not restored"),
            std::string::npos)
      << declined.err;
  EXPECT_FALSE(fs::exists(Host("a.txt")));

  // --yes accepts, and the newest copy, "one", is put back.
  const RunResult restored = RunCli({"--yes", "backup", "run"});
  EXPECT_EQ(restored.code, 0) << restored.err;
  EXPECT_EQ(ReadFile(Host("a.txt")), "one");
}

// One bad call: its arguments, the expected exit code and a piece of text stderr must contain.
struct ErrorCase {
  std::vector<std::string> args;
  int code;
  const char* errPart;
};

TEST_F(BackupCommandTest, ErrorsSayWhy) {
  // Usage mistakes exit 2 and well-formed requests that cannot be carried out exit 1; in the "at
  // most 99" case each count is below 99 on its own, so the limit applies to 60 and 60 together.
  const ErrorCase cases[] = {
      {{"backup"}, 2, "backup needs add, list, run"},
      {{"backup", "frob"}, 2, "unknown backup command 'frob'"},
      {{"backup", "add"}, 2, "backup add takes FILE..."},
      {{"backup", "list", "x"}, 2, "backup list takes nothing"},
      {{"backup", "add", "D:\\a.txt", "--short", "x"}, 2, "--short takes a count"},
      {{"backup", "add", "D:\\a.txt", "--short-delay", "0m"}, 2, "--short-delay takes a time"},
      {{"backup", "add", "D:\\a.txt", "--short", "60", "--long", "60"}, 2, "at most 99"},
      {{"backup", "remove", "D:\\a.txt", "--force"}, 2, "unknown option '--force'"},
      {{"backup", "restore", "D:\\a.txt", "--version", "00"}, 2, "--version takes"},
      {{"backup", "restore", "D:\\a.txt", "--delete-copies"}, 2, "unknown option"},
      {{"backup", "add", "D:\\dir"}, 1, "folders cannot be backed up"},
      {{"backup", "add", "D:\\none.txt"}, 1, "no file 'D:\\none.txt'"},
      {{"backup", "versions", "D:\\a.txt"}, 1, "is not on the backup list"},
      {{"backup", "remove", "D:\\a.txt"}, 1, "is not on the backup list"},
      {{"backup", "add", "Q:\\x.txt"}, 1, "is on no drive"},
  };
  // Each case must match its code and stderr text with nothing on stdout; SCOPED_TRACE labels a
  // failure with the case's last argument.
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.args.back());
    const RunResult result = RunCli(c.args);
    EXPECT_EQ(result.code, c.code) << result.err;
    EXPECT_NE(result.err.find(c.errPart), std::string::npos) << result.err;
    EXPECT_EQ(result.out, "");
  }
  // No refused add may leave an entry behind, so the list is still empty.
  EXPECT_EQ(RunCli({"--tsv", "backup", "list"}).out, "");
}

}  // namespace
}  // namespace kavo::cli
