/*
 * Checks the drives command, which lists each drive's kind, readiness, file system, sizes, folder
 * name and host root, in TSV and aligned form, against a drive table set through KAVO_DRIVES. The
 * fixture maps X:, Y: and V: to temporary folders. It reloads the table once the variable is set
 * and again after restoring it, so other tests see the usual table. A last test runs the built
 * tool through the shell to see that each bad KAVO_DRIVES item is reported on stderr once per run.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cli/kavo_cli.h"
#include "platform/drive_facts.h"
#include "platform/drive_table.h"
#include "platform/platform_env.h"
#include "support/run_cli.h"
#include "support/temp_home.h"

namespace kavo::cli {
namespace {

using platform::testing_env::ScopedEnv;
using platform::testing_env::TempFolder;
using testing_support::RunCli;
using testing_support::RunResult;

// Unlike getline alone, this keeps a trailing empty part: "a\tb\t" gives {"a", "b", ""}, so a row
// whose last field is empty still counts 8 fields; empty text gives no parts.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, separator)) parts.push_back(part);
  if (!text.empty() && text.back() == separator) parts.emplace_back();
  return parts;
}

// Last component of a host path, compared with field 6 of a row.
std::string LastName(const std::string& path) {
  return std::filesystem::path(path).filename().string();
}

// X: a removable stick, Y: a RAM disk, V: a drive whose folder is gone; all temp folders.
class DrivesCommandTest : public testing::Test {
 protected:
  // Members, including the KAVO_DRIVES setting, are built before this body runs, so the reload
  // already sees the test drives.
  DrivesCommandTest() { platform::ReloadDrives(); }
  ~DrivesCommandTest() override {
    // The variable is restored before the reload, so later tests get a table without X:, Y: and
    // V:.
    drives_.Restore();
    platform::ReloadDrives();
  }

  // The --tsv rows by drive ("X:"), each split into its fields.
  std::map<std::string, std::vector<std::string>> TsvRows() const {
    const RunResult result = RunCli({"--tsv", "drives"});
    EXPECT_EQ(result.code, 0) << result.err;
    std::map<std::string, std::vector<std::string>> rows;
    // Blank lines, such as the one after the final newline, are skipped; every other line must
    // have 8 fields, and the row is keyed by its first field.
    for (const std::string& line : Split(result.out, '\n')) {
      if (line.empty()) continue;
      std::vector<std::string> fields = Split(line, '\t');
      EXPECT_EQ(fields.size(), 8u) << line;
      rows[fields[0]] = std::move(fields);
    }
    return rows;
  }

  testing_support::TempHome home_;
  // stick_ and ram_ come before drives_, whose value uses their paths; V: points at a subfolder
  // that is never created.
  TempFolder stick_;
  TempFolder ram_;
  ScopedEnv drives_{"KAVO_DRIVES", "X:=" + stick_.Path() + ":RM;Y:=" + ram_.Path() +
                                       ":RAM;V:=" + ram_.Path() + "/gone"};
};

TEST_F(DrivesCommandTest, TsvRowHoldsTheFactsOfEachDrive) {
  const auto rows = TsvRows();
  // There is one row per table entry, and C: has host root "/".
  EXPECT_EQ(rows.size(), platform::Drives().Entries().size());
  ASSERT_TRUE(rows.contains("C:"));
  EXPECT_EQ(rows.at("C:")[7], "/");

  ASSERT_TRUE(rows.contains("X:"));
  const std::vector<std::string>& stick = rows.at("X:");
  // X: row: kind RM, ready, the file system read for X, a total in field 4 above zero, field 5 no
  // larger than the total, field 6 the folder's last name and field 7 the host folder.
  EXPECT_EQ(stick[1], "RM");
  EXPECT_EQ(stick[2], "yes");
  EXPECT_EQ(stick[3], platform::ReadDriveFacts('X')->fileSystem);
  EXPECT_FALSE(stick[3].empty());
  EXPECT_GT(std::stoull(stick[4]), 0u);
  EXPECT_LE(std::stoull(stick[5]), std::stoull(stick[4]));
  EXPECT_EQ(stick[6], LastName(stick_.Path()));
  EXPECT_EQ(stick[7], stick_.Path());

  ASSERT_TRUE(rows.contains("Y:"));
  EXPECT_EQ(rows.at("Y:")[1], "") << "a RAM disk has no kind code";
  EXPECT_EQ(rows.at("Y:")[2], "yes");

  ASSERT_TRUE(rows.contains("V:"));
  // V: is not ready because its folder does not exist, so fields 3 to 6 are empty, but its root is
  // still shown.
  EXPECT_EQ(rows.at("V:")[2], "no");
  for (std::size_t field = 3; field < 7; ++field) {
    EXPECT_EQ(rows.at("V:")[field], "") << "nothing is known of a drive that is not ready";
  }
  EXPECT_EQ(rows.at("V:")[7], ram_.Path() + "/gone");
}

TEST_F(DrivesCommandTest, TsvRowsAreInLetterOrder) {
  const RunResult result = RunCli({"--tsv", "drives"});
  std::vector<std::string> letters;
  // The first field of each row must follow the order of Drives().Entries().
  for (const std::string& line : Split(result.out, '\n')) {
    if (!line.empty()) letters.push_back(line.substr(0, line.find('\t')));
  }
  std::vector<std::string> expected;
  for (const platform::DriveEntry& entry : platform::Drives().Entries()) {
    expected.push_back(std::string(1, entry.letter) + ":");
  }
  EXPECT_EQ(letters, expected);
}

TEST_F(DrivesCommandTest, AlignedOutputHasAHeaderAndColumns) {
  const RunResult result = RunCli({"drives"});
  ASSERT_EQ(result.code, 0) << result.err;
  const std::vector<std::string> lines = Split(result.out, '\n');
  ASSERT_GE(lines.size(), 4u);
  const std::string& header = lines[0];
  EXPECT_TRUE(header.starts_with("Drive  Kind  Ready  File system  Total bytes")) << header;
  // Column starts come from the header, so every data cell must begin at the same offset as its
  // heading.
  const std::size_t kindColumn = header.find("Kind");
  const std::size_t readyColumn = header.find("Ready");
  const std::size_t rootColumn = header.find("Host root");
  ASSERT_NE(rootColumn, std::string::npos);
  std::map<std::string, std::string> rootOf;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.empty()) continue;
    SCOPED_TRACE(line);
    ASSERT_GT(line.size(), rootColumn);
    // The ready cell runs from its column start to the next space.
    const std::string ready = line.substr(readyColumn, line.find(' ', readyColumn) - readyColumn);
    EXPECT_TRUE(ready == "yes" || ready == "no");
    // Maps the two-character drive name to the rest of the line from Host root on, the last
    // column.
    rootOf[line.substr(0, 2)] = line.substr(rootColumn);
    if (line.starts_with("X:")) {
      // Three characters at Kind: "RM" padded by a space to the column's width.
      EXPECT_EQ(line.substr(kindColumn, 3), "RM ");
    }
  }
  EXPECT_EQ(rootOf["X:"], stick_.Path());
  EXPECT_EQ(rootOf["V:"], ram_.Path() + "/gone");
  EXPECT_EQ(rootOf["C:"], "/");
}

TEST_F(DrivesCommandTest, UsageAndArguments) {
  const RunResult help = RunCli({"drives", "--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_TRUE(help.out.starts_with("usage: kavo drives\n")) << help.out;

  // Any argument is a usage error: exit 2 and nothing on stdout.
  const RunResult extra = RunCli({"drives", "C:"});
  EXPECT_EQ(extra.code, 2);
  EXPECT_EQ(extra.out, "");
  EXPECT_NE(extra.err.find("drives takes no arguments"), std::string::npos) << extra.err;

  // Top-level help lists drives as an indented entry.
  EXPECT_NE(RunCli({"--help"}).out.find("\n  drives  "), std::string::npos);
}

// Standard error of the real tool run by the shell with KAVO_DRIVES = `kavoDrives`.
std::string ErrOfTool(const std::string& kavoDrives, const std::string& home,
                      const std::string& args) {
  // Redirections apply left to right: 2>&1 first points stderr at the pipe, then >/dev/null
  // discards stdout, so only stderr is read.
  const std::string command = "KAVO_DRIVES='" + kavoDrives + "' KAVO_HOME='" + home + "' '" +
                              KAVO_CLI_BINARY + "' " + args + " 2>&1 >/dev/null";
  std::string err;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) err += buffer;
    // The tool must still exit 0 despite the bad items.
    EXPECT_EQ(pclose(pipe), 0) << command;
  }
  return err;
}

// A bad item is named once per run with why, though the tool reads the table many times.
TEST(KavoDrivesWarningTest, EachBadItemIsNamedOnceOnStandardError) {
  testing_support::TempHome home;
  TempFolder folder;
  // Four bad items: no colon before "=", a digit as letter, a relative folder and the kind FOO;
  // the E: item is well formed.
  const std::string value = "D=/tmp;1:=/tmp;D:=relative;E:=" + folder.Path() + ";F:=/x:FOO";
  const std::string expected =
      "KAVO_DRIVES: ignored 'D=/tmp': not of the form LETTER:=/host/folder\n"
      "KAVO_DRIVES: ignored '1:=/tmp': '1' is not a drive letter (A to Z)\n"
      "KAVO_DRIVES: ignored 'D:=relative': 'relative' is not an absolute host folder\n"
      "KAVO_DRIVES: ignored 'F:=/x:FOO': 'FOO' is not a drive kind (UN, RM, HD, ND, CD or RAM)\n";
  EXPECT_EQ(ErrOfTool(value, home.HostPath(), "drives"), expected);
  // A different command must print the same warnings, once each.
  EXPECT_EQ(ErrOfTool(value, home.HostPath(), "--tsv ls 'My Computer'"), expected);
  EXPECT_EQ(ErrOfTool("E:=" + folder.Path() + ";", home.HostPath(), "drives"), "")
      << "good and blank items are no problem";
}

}  // namespace
}  // namespace kavo::cli
