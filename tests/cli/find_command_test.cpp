/*
 * Tests the find command against a search image built from a small tree on D:, and the lik command
 * that turns a name into search patterns. The fixture sets TZ to UTC, writes three files and a zip
 * holding one entry, and stamps every file with kTreeTime, so dates print the same on every host.
 * BuildImage must run before find can search without --full. Rows go to stdout as TSV or aligned
 * text, while the summary, refusals and usage errors go to stderr with exit codes 0, 1 and 2.
 * Later tests cover --in, size, date and content options, host paths, and names that hold a line
 * break or a backslash.
 */
#include <gtest/gtest.h>
#include <time.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "cli/kavo_cli.h"
#include "platform/platform_env.h"
#include "search/image_builder.h"
#include "search/search_driver.h"
#include "support/run_cli.h"
#include "support/scripted_prompter.h"
#include "support/temp_home.h"
#include "support/tree_files.h"
#include "support/zip_bytes.h"

namespace kavo::cli {
namespace {

namespace fs = std::filesystem;
using platform::testing_env::ScopedDrives;
using platform::testing_env::ScopedEnv;
using platform::testing_env::TempFolder;
using testing_support::DatedZipBytes;
using testing_support::Lines;
using testing_support::RunCli;
using testing_support::RunResult;
using testing_support::SetFileTime;
using testing_support::WriteFile;

constexpr time_t kTime = testing_support::kTreeTime;
// DOS dates keep years since 1980 in bits 9 and up, the month in bits 5 to 8 and the day in bits 0
// to 4: 1980 + 41, month 3, day 4.
constexpr std::uint16_t kDosDate = (41 << 9) | (3 << 5) | 4;  // 2021-03-04, a zip entry's date

class FindCommandTest : public testing::Test {
 protected:
  // tz_ is built first, and tzset makes the C library reread TZ, so local time equals UTC.
  FindCommandTest() : tz_("TZ", "UTC0"), drives_("D:=" + disk_.Path() + ":HD") {
    tzset();
    WriteFile(Disk("report.txt"), std::string(100, 'r'));
    WriteFile(Disk("notes/report-2023.txt"), std::string(3000, 'n'));
    WriteFile(Disk("notes/todo.txt"), "");
    // The zip entry keeps its own DOS date; the loop below stamps only files on disk with kTime.
    WriteFile(Disk("archive.zip"),
              DatedZipBytes({{"report-a.txt", std::string(50, 'z')}}, kDosDate));
    for (const auto& entry : fs::recursive_directory_iterator(Disk())) {
      SetFileTime(entry.path(), kTime);
    }
  }
  ~FindCommandTest() override {
    // TZ is restored and reread so later tests use the process's own zone.
    tz_.Restore();
    tzset();
  }

  fs::path Disk(const std::string& relative = {}) const {
    return fs::path(disk_.Path()) / relative;
  }

  void BuildImage() {
    testing_support::ScriptedPrompter prompter;
    UtilityContext context(prompter);
    EzIO zio(prompter, "tester");
    Progress progress;
    ASSERT_EQ(search::BuildImage(zio, context, "D:\\", {}, progress).outcome,
              search::ImageBuildOutcome::kDone);
  }

  ScopedEnv tz_;
  TempFolder disk_;
  ScopedDrives drives_;
  testing_support::TempHome home_;
};

// TSV fields: path, name, kind, size, date and, for a zip entry, the archive holding it (empty for
// plain files).
const std::string kReportRow = "D:\\report.txt\treport.txt\tfile\t100\t2023-11-14 22:13:20\t\n";
const std::string kEntryRow =
    "D:\\archive.zip\\report-a.txt\treport-a.txt\tzipentry\t50\t2021-03-04 00:00:00\tarchive.zip\n";
const std::string kNotesRow =
    "D:\\notes\\report-2023.txt\treport-2023.txt\tfile\t3000\t2023-11-14 22:13:20\t\n";

TEST_F(FindCommandTest, TsvRowsOnStdoutResultTextOnStderr) {
  BuildImage();
  const RunResult result = RunCli({"--tsv", "find", "report"});
  EXPECT_EQ(result.code, 0) << result.err;
  EXPECT_EQ(result.out, kReportRow + kEntryRow + kNotesRow);
  // The summary adds 100 + 50 + 3000 = 3150 bytes, shown as 3150 / 1024 = 3.08 KB.
  EXPECT_EQ(result.err, "3 items(3.08 KB) named like report\n");
}

TEST_F(FindCommandTest, AlignedRowsHaveAHeader) {
  BuildImage();
  const RunResult result = RunCli({"find", "report-2023"});
  EXPECT_EQ(result.code, 0) << result.err;
  // Each column is as wide as its widest cell plus two spaces, e.g. Path is 24 + 2 = 26; the empty
  // Zipped in column adds nothing to the data row.
  EXPECT_EQ(result.out,
            "Path                      Name             Kind  Size  Date modified        "
            "Zipped in\n"
            "D:\\notes\\report-2023.txt  report-2023.txt  file  3000  2023-11-14 22:13:20\n");
}

struct OptionCase {
  std::vector<std::string> options;
  std::string rows;
};

TEST_F(FindCommandTest, OptionsShapeTheSearch) {
  BuildImage();
  const std::string notesHost = Disk("notes").string();
  // --in takes a logical path, a host path, My Computer or an Archives path. --min 1 and --max 2
  // mean 1024 and 2048 bytes, so the 100-byte file passes only the max and the 3000-byte file only
  // the min. Date bounds keep files of the named day in either date form. --phrase and --exclude
  // test content, since report.txt is all r. --full lists no zip entry.
  const OptionCase cases[] = {
      {{"--no-zip"}, kReportRow + kNotesRow},
      {{"--in", "D:\\notes"}, kNotesRow},
      {{"--in", notesHost}, kNotesRow},
      {{"--in", "My Computer"}, kReportRow + kEntryRow + kNotesRow},
      {{"--in", "Archives\\HD\\D:\\notes"}, kNotesRow},
      // Filters: sizes in KB with both bounds excluded, whole days; no archive entries.
      {{"--min", "1"}, kNotesRow},
      {{"--max", "2"}, kReportRow},
      {{"--min", "1", "--max", "2"}, ""},
      {{"--after", "13/11/2023"}, kReportRow + kNotesRow},
      {{"--after", "2023-11-14"}, kReportRow + kNotesRow},
      {{"--after", "15/11/2023"}, ""},
      {{"--before", "14/11/2023"}, kReportRow + kNotesRow},
      {{"--before", "2023-11-13"}, ""},
      {{"--phrase", "rrr"}, kReportRow},
      {{"--exclude", "rrr"}, kNotesRow},
      {{"--full", "--in", "D:\\"},
       "D:\\report.txt\treport.txt\tfile\t100\t2023-11-14 22:13:20\t\n"
       "D:\\notes\\report-2023.txt\treport-2023.txt\tfile\t3000\t"
       "2023-11-14 22:13:20\t\n"},
  };
  // Each case appends its options to "find report" and compares the rows printed.
  for (const OptionCase& c : cases) {
    std::vector<std::string> args = {"--tsv", "find", "report"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    SCOPED_TRACE(testing::PrintToString(c.options));
    const RunResult result = RunCli(args);
    EXPECT_EQ(result.code, 0) << result.err;
    EXPECT_EQ(result.out, c.rows);
  }
}

TEST_F(FindCommandTest, HostPathsAndNothingFound) {
  BuildImage();
  // --host-paths puts the host path in the first column.
  RunResult result = RunCli({"--tsv", "--host-paths", "find", "report-2023"});
  EXPECT_EQ(result.code, 0) << result.err;
  EXPECT_TRUE(result.out.starts_with(Disk("notes/report-2023.txt").string() + "\t")) << result.out;
  // Finding nothing is not an error: exit 0, no rows, and a hint on stderr.
  result = RunCli({"--tsv", "find", "zzzz", "--in", "D:\\notes"});
  EXPECT_EQ(result.code, 0);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "no items named like zzzz. Try searching again from My Computer\n");
}

TEST_F(FindCommandTest, WithoutAnImageOnlyAFullScanSearches) {
  RunResult result = RunCli({"--tsv", "find", "report-2023"});
  EXPECT_EQ(result.code, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_NE(result.err.find("no disk image"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("--full"), std::string::npos) << result.err;
  result = RunCli({"--tsv", "find", "report-2023", "--full", "--in", "D:\\"});
  EXPECT_EQ(result.code, 0) << result.err;
  EXPECT_EQ(result.out, kNotesRow);
  EXPECT_EQ(result.err, "1 items(2.93 KB) named like report-2023\n");
}

TEST_F(FindCommandTest, RefusalsAndUsageErrors) {
  BuildImage();
  // A one-letter name is refused as too vague, with exit 1.
  RunResult result = RunCli({"find", "a"});
  EXPECT_EQ(result.code, 1);
  EXPECT_EQ(result.err, "kavo: " + std::string(search::kTooVagueCaption) + "\n");
  // A drive letter absent from the table names no place.
  result = RunCli({"find", "report", "--in", "Q:\\nowhere"});
  EXPECT_EQ(result.code, 1);
  EXPECT_NE(result.err.find("names no place"), std::string::npos) << result.err;
  // A place on a drive that is there, but that does not exist: said so, not "no items".
  const std::vector<std::pair<std::string, std::string>> missing = {
      {"D:\\nope", "D:\\nope"},
      {disk_.Path() + "/nope/deeper", "D:\\nope\\deeper"},
      {"Archives\\HD\\D:\\nope", "Archives\\HD\\D:\\nope"},
      {"Archives\\HD\\Q:", "Archives\\HD\\Q:"},
  };
  for (const auto& [place, shown] : missing) {
    SCOPED_TRACE(place);
    // Each missing place is tried with --no-wild and with --full, and the message always shows it
    // as a logical path, so the host path appears as D:\nope\deeper.
    for (const char* mode : {"--no-wild", "--full"}) {
      result = RunCli({"find", "report", "--in", place, mode});
      EXPECT_EQ(result.code, 1);
      EXPECT_EQ(result.out, "");
      EXPECT_EQ(result.err, "kavo: no such place: " + shown + "\n");
    }
  }
  // No name, two names, an unknown option, --in without a value, a size that is no number, an
  // impossible date and a blank name must each give exit 2 and a single stderr line.
  const std::vector<std::vector<std::string>> usageErrors = {
      {"find"},
      {"find", "a", "b"},
      {"find", "report", "--bogus"},
      {"find", "report", "--in"},
      {"find", "report", "--min", "ten"},
      {"find", "report", "--after", "31/02/2023"},
      {"find", "   "},
  };
  for (const std::vector<std::string>& args : usageErrors) {
    SCOPED_TRACE(testing::PrintToString(args));
    result = RunCli(args);
    EXPECT_EQ(result.code, 2);
    EXPECT_TRUE(result.err.starts_with("kavo: ")) << result.err;
    EXPECT_TRUE(result.err.ends_with("; see 'kavo find --help'\n")) << result.err;
    EXPECT_EQ(Lines(result.err).size(), 1u) << result.err;
    EXPECT_EQ(result.out, "");
  }
}

TEST_F(FindCommandTest, MaxZeroIsRefusedNotTakenAsNoLimit) {
  BuildImage();
  // Zero in either spelling is a usage error rather than "no limit"; --max 1 still keeps the
  // 100-byte file, which is under 1 KB.
  for (const char* zero : {"0", "0,000"}) {
    const RunResult result = RunCli({"--tsv", "find", "report", "--max", zero});
    EXPECT_EQ(result.code, 2);
    EXPECT_EQ(result.out, "") << "no rows, not every row";
    EXPECT_NE(result.err.find("--max 0 would find nothing"), std::string::npos) << result.err;
  }
  EXPECT_EQ(RunCli({"--tsv", "find", "report", "--max", "1"}).out, kReportRow)
      << "the smallest limit still works";
}

// A file named "a", LF, "b" and one named "a", "\", "n", "b" must give two different rows of
// one line each, however the rows are printed.
TEST_F(FindCommandTest, NamesWithLineBreaksAndBackslashesGiveDistinctOneLineRows) {
  // Two files whose names differ only in a line break versus a backslash followed by n.
  WriteFile(Disk("odd/a\nb.txt"), "1");
  WriteFile(Disk("odd/a\\nb.txt"), "2");
  BuildImage();
  const std::string odd = Disk("odd").string();
  // Logical names keep the name mapping's stand-ins: U+F00A for LF, U+F05C for "\".
  const std::set<std::string> logical = {
      "D:\\odd\\a\xEF\x80\x8A"
      "b.txt",
      "D:\\odd\\a\xEF\x81\x9C"
      "nb.txt"};
  // Host paths print the line break as backslash and n, and double a real backslash, so the two
  // literals read a\nb and a\\nb and the rows stay distinct.
  const std::set<std::string> host = {odd + "/a\\nb.txt", odd + "/a\\\\nb.txt"};
  struct Case {
    std::vector<std::string> args;
    const std::set<std::string>& paths;
  };
  // Cases cover image and --full search, TSV and aligned output, each with and without
  // --host-paths.
  const Case cases[] = {
      {{"--tsv", "--host-paths", "find", "txt", "--in", "D:\\odd"}, host},
      {{"--tsv", "find", "txt", "--in", "D:\\odd"}, logical},
      {{"find", "txt", "--in", "D:\\odd", "--full", "--tsv"}, logical},
      {{"--host-paths", "find", "txt", "--in", "D:\\odd", "--full", "--tsv"}, host},
      {{"--host-paths", "find", "txt", "--in", "D:\\odd"}, host},
      {{"find", "txt", "--in", "D:\\odd", "--full"}, logical},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const RunResult result = RunCli(c.args);
    ASSERT_EQ(result.code, 0) << result.err;
    const bool tsv = std::find(c.args.begin(), c.args.end(), "--tsv") != c.args.end();
    std::vector<std::string> lines = Lines(result.out);
    if (!tsv && !lines.empty()) lines.erase(lines.begin());  // the header
    ASSERT_EQ(lines.size(), 2u) << result.out;
    std::set<std::string> paths;
    for (const std::string& line : lines) {
      if (tsv) {
        // Exactly five tabs shows that the odd names neither split nor added a field.
        EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 5) << line;
      }
      // The path is the first field: up to the first tab in TSV, or up to the first double space
      // in aligned output.
      paths.insert(line.substr(0, tsv ? line.find('\t') : line.find("  ")));
    }
    EXPECT_EQ(paths, c.paths);
  }
  // ls shows the bare names, with the same characters as in the logical paths.
  const std::set<std::string> names = {
      "a\xEF\x80\x8A"
      "b.txt",
      "a\xEF\x81\x9C"
      "nb.txt"};
  for (const bool tsv : {true, false}) {
    SCOPED_TRACE(tsv ? "ls --tsv" : "ls");
    const RunResult listed = RunCli(tsv ? std::vector<std::string>{"--tsv", "ls", "D:\\odd"}
                                        : std::vector<std::string>{"ls", "D:\\odd"});
    ASSERT_EQ(listed.code, 0) << listed.err;
    std::vector<std::string> lines = Lines(listed.out);
    if (!tsv && !lines.empty()) lines.erase(lines.begin());
    ASSERT_EQ(lines.size(), 2u) << listed.out;
    std::set<std::string> shown;
    for (const std::string& line : lines)
      shown.insert(line.substr(0, line.find(tsv ? "\t" : "  ")));
    EXPECT_EQ(shown, names);
  }
}

// One lik call: the arguments after lik and the pattern line expected on stdout.
struct LikCase {
  std::vector<std::string> args;
  const char* patterns;
};

TEST(LikCommandTest, SmartAndPlainExpansions) {
  // Without --plain, a name is wrapped in stars, extensions run together after a dot become one
  // pattern each, and a filter's list in parentheses is taken with stars added. --plain only wraps
  // each part in stars, keeps quoted parts exact and leaves ; and + in place, and -- makes --x a
  // pattern.
  const LikCase cases[] = {
      {{"abc"}, "*abc*"},
      {{".mp3wma"}, "*.mp3;*.wma"},
      {{"song.mp3wmaogg"}, "*song*.mp3;*song*.wma;*song*.ogg"},
      {{"Music (*.mp3;*.wma)"}, "**.mp3;**.wma"},
      {{"  ABC;Def  "}, "*abc*;*def*"},  // lower-cased and trimmed, as a search does
      {{"*.*"}, "**.*"},
      {{"mp3", "--plain"}, "*mp3*"},
      {{"--plain", "\"report\""}, "report"},
      {{"a;b+c", "--plain"}, "*a*;*b*+*c*"},
      {{"abc;\"def\"", "--plain"}, "*abc*;def"},
      {{"--", "--x"}, "*--x*"},
  };
  for (const LikCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    std::vector<std::string> args = {"lik"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const RunResult result = RunCli(args);
    EXPECT_EQ(result.code, 0) << result.err;
    EXPECT_EQ(result.out, std::string(c.patterns) + "\n");
  }
  // No pattern, two patterns, or --smart each give exit 2.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"lik"}, {"lik", "a", "b"}, {"lik", "a", "--smart"}}) {
    SCOPED_TRACE(testing::PrintToString(args));
    EXPECT_EQ(RunCli(args).code, 2);
  }
}

}  // namespace
}  // namespace kavo::cli
