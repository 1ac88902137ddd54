/*
 * Checks the tool's top level and its record commands as a user meets them: the help text,
 * storing, reading, listing and deleting values in record sets kept as .nvi files, and the wording
 * and exit code of each refusal. Each check runs the tool through RunCli and compares its exit
 * code, standard output and standard error: 0 for success, 1 for a command that was understood but
 * could not be done, and 2 for a usage error. Tests on the CliTest fixture get a fresh temporary
 * home, so every record set starts absent and HostFileExists can tell whether a run wrote a file.
 */
#include "cli/kavo_cli.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/program_folder.h"
#include "support/run_cli.h"
#include "support/temp_home.h"

namespace kavo::cli {
namespace {

using testing_support::Lines;
using testing_support::RunCli;
using testing_support::RunResult;

// Gives each test its own TempHome. Paths checked through HostFileExists are host paths with '/',
// while the tool itself is given keys with '\'.
class CliTest : public testing::Test {
 protected:
  bool HostFileExists(const std::string& relative) const {
    return std::filesystem::exists(std::filesystem::path(home_.HostPath()) / relative);
  }
  // The default record set's file carries the user's name: for user name U it is "U's
  // settings.nvi" in the home folder.
  std::string DefaultSetFile() const { return platform::UserName() + "'s settings.nvi"; }

  testing_support::TempHome home_;
};

// Commands are listed on lines indented by two spaces, so "\n  record  " proves that record is
// registered. The help also explains the drive map and how backslashes and other bytes are shown.
TEST(KavoHelpTest, ListsTheRegisteredCommands) {
  const RunResult result = RunCli({"--help"});
  EXPECT_EQ(result.code, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_NE(result.out.find("usage: kavo [GLOBAL OPTIONS] COMMAND [ARGS]"), std::string::npos);
  EXPECT_NE(result.out.find("\n  record  "), std::string::npos) << result.out;
  for (const char* option : {"--home DIR", "--tsv", "--yes", "--no", "--host-paths"}) {
    EXPECT_NE(result.out.find(option), std::string::npos) << option;
  }
  for (const char* told : {"KAVO_DRIVES", "LETTER:=/host/folder", "a backslash is shown as \\\\",
                           "\\xHH", "may also follow the command"}) {
    EXPECT_NE(result.out.find(told), std::string::npos) << told;
  }
}

TEST(KavoHelpTest, CommandHelpPrintsThatCommandsUsage) {
  const std::vector<std::vector<std::string>> asks = {
      {"record", "--help"}, {"--help", "record"}, {"record", "get", "--help"}};
  for (const std::vector<std::string>& args : asks) {
    SCOPED_TRACE(args.back());
    const RunResult result = RunCli(args);
    EXPECT_EQ(result.code, 0);
    EXPECT_TRUE(result.out.starts_with("usage: kavo record get [--set NAME] KEY [DEFAULT]\n"))
        << result.out;
  }
}

using RecordCommandTest = CliTest;

TEST_F(RecordCommandTest, SetThenGetRoundTrip) {
  RunResult set = RunCli({"record", "set", "Options\\pm", "3000"});
  ASSERT_EQ(set.code, 0) << set.err;
  EXPECT_EQ(set.out, "");
  // set prints nothing, and without --set it writes the user's default set, creating its file.
  EXPECT_TRUE(HostFileExists(DefaultSetFile())) << "the user's settings set is the default";

  RunResult get = RunCli({"record", "get", "Options\\pm"});
  EXPECT_EQ(get.code, 0) << get.err;
  EXPECT_EQ(get.out, "3000\n");

  ASSERT_EQ(RunCli({"record", "set", "Options\\pm", "42"}).code, 0);
  // Reading back through "options" proves that folder names match without regard to case, and "42"
  // rather than "3000" proves the value was replaced.
  EXPECT_EQ(RunCli({"record", "get", "options\\pm"}).out, "42\n")
      << "folder names ignore case; the value was replaced, not added";
}

TEST_F(RecordCommandTest, ValuesWithBarsAndLineBreaks) {
  const std::string value = "a|b\r\nc\td\\e\nf\rg";  // lone LF and CR too
  ASSERT_EQ(RunCli({"record", "set", "--set", "Notes", "memo", value}).code, 0);
  // --set Notes writes Notes.nvi directly in the home folder.
  EXPECT_TRUE(HostFileExists("Notes.nvi"));
  EXPECT_EQ(RunCli({"record", "get", "--set", "Notes", "memo"}).out, value + "\n")
      << "without --tsv the exact bytes";
  EXPECT_EQ(RunCli({"--tsv", "record", "get", "--set", "Notes", "memo"}).out,
            "a|b\\r\\nc\\td\\\\e\\nf\\rg\n")
      << "with --tsv one line: CR, LF, TAB and the backslash escaped";
}

TEST_F(RecordCommandTest, GetOfMissingKeyPrintsTheDefault) {
  // A fresh user has no settings file yet.
  EXPECT_EQ(RunCli({"record", "get", "pm", "3000"}).out, "3000\n");
  // Without a DEFAULT, a missing key prints an empty line and still exits 0.
  RunResult noDefault = RunCli({"record", "get", "pm"});
  EXPECT_EQ(noDefault.code, 0);
  EXPECT_EQ(noDefault.out, "\n");
  EXPECT_FALSE(HostFileExists(DefaultSetFile())) << "a read must not create the set";

  ASSERT_EQ(RunCli({"record", "set", "other", "x"}).code, 0);
  // Once the default set exists, a missing key still falls back to its default. "OTHER" misses
  // "other" because record names keep their case, even though folder names do not.
  EXPECT_EQ(RunCli({"record", "get", "pm", "3000"}).out, "3000\n");
  EXPECT_EQ(RunCli({"record", "get", "OTHER", "none"}).out, "none\n")
      << "get matches the record name with its case";
}

TEST_F(RecordCommandTest, ListShowsEntriesThenSubFolders) {
  for (const auto& [key, value] :
       std::vector<std::pair<std::string, std::string>>{{"A\\x", "1"},
                                                        {"A\\y", "two\r\nlines"},
                                                        {"A\\B\\z", "3"},
                                                        {"A\\C\\w", "4"},
                                                        {"Other\\q", "5"},
                                                        {"A\\B\\Deep\\v", "6"}}) {
    ASSERT_EQ(RunCli({"record", "set", "--set", "Lists", key, value}).code, 0) << key;
  }

  // In A, the entries y and x come first, newest first, then the direct sub-folders B and C with
  // empty values. Other, and the records inside B, C and B\Deep, stay out.
  RunResult tsv = RunCli({"--tsv", "record", "list", "--set", "Lists", "A"});
  ASSERT_EQ(tsv.code, 0) << tsv.err;
  std::vector<std::string> rows = Lines(tsv.out);
  ASSERT_EQ(rows.size(), 4u) << tsv.out;
  EXPECT_EQ(rows[0], "y\ttwo\\r\\nlines") << "newest entry first, line break escaped";
  EXPECT_EQ(rows[1], "x\t1");
  std::vector<std::string> folders(rows.begin() + 2, rows.end());
  // Only the folder rows are sorted, since the test does not fix their order.
  std::sort(folders.begin(), folders.end());
  EXPECT_EQ(folders, (std::vector<std::string>{"B\t", "C\t"}))
      << "direct sub-folders only, with an empty value";

  // The table form pads the Name column to the width of "Name" plus two spaces, so "y" is followed
  // by five spaces, and it marks folders with a trailing backslash.
  RunResult human = RunCli({"record", "list", "--set", "Lists", "A"});
  ASSERT_EQ(human.code, 0) << human.err;
  rows = Lines(human.out);
  ASSERT_EQ(rows.size(), 5u) << human.out;
  EXPECT_EQ(rows[0], "Name  Value");
  EXPECT_EQ(rows[1], "y     two\\r\\nlines");
  EXPECT_EQ(rows[2], "x     1");
  EXPECT_TRUE(rows[3] == "B\\" || rows[3] == "C\\") << rows[3];
}

TEST_F(RecordCommandTest, ListOfTheRootFolderAndOfAnEmptyFolder) {
  ASSERT_EQ(RunCli({"record", "set", "--set", "Lists", "top", "1"}).code, 0);
  ASSERT_EQ(RunCli({"record", "set", "--set", "Lists", "A\\x", "2"}).code, 0);
  // An empty folder name lists the set's root: the record top first, then the folder A.
  EXPECT_EQ(RunCli({"--tsv", "record", "list", "--set", "Lists", ""}).out, "top\t1\nA\t\n");

  // A folder with nothing in it is not an error: the run exits 0 and prints nothing.
  RunResult none = RunCli({"--tsv", "record", "list", "--set", "Lists", "Nothing"});
  EXPECT_EQ(none.code, 0);
  EXPECT_EQ(none.out, "");
  EXPECT_EQ(RunCli({"--tsv", "record", "list", "Searched"}).out, "")
      << "the missing default set lists as empty";
}

TEST_F(RecordCommandTest, DeleteRemovesTheEntryAndToleratesAbsentKeys) {
  ASSERT_EQ(RunCli({"record", "set", "--set", "S", "A\\k", "v"}).code, 0);
  ASSERT_EQ(RunCli({"record", "set", "--set", "S", "A\\keep", "w"}).code, 0);
  // Deleting one record leaves its neighbour A\keep in the same folder.
  RunResult del = RunCli({"record", "delete", "--set", "S", "A\\k"});
  EXPECT_EQ(del.code, 0) << del.err;
  EXPECT_EQ(RunCli({"record", "get", "--set", "S", "A\\k", "gone"}).out, "gone\n");
  EXPECT_EQ(RunCli({"record", "get", "--set", "S", "A\\keep"}).out, "w\n");

  // A key that is already gone, a missing folder, and even the default set's missing file all
  // count as success, and that last delete must not create the file.
  EXPECT_EQ(RunCli({"record", "delete", "--set", "S", "A\\k"}).code, 0) << "already gone";
  EXPECT_EQ(RunCli({"record", "delete", "--set", "S", "Nowhere\\k"}).code, 0) << "no folder";
  EXPECT_EQ(RunCli({"record", "delete", "k"}).code, 0) << "the default set has no file yet";
  EXPECT_FALSE(HostFileExists(DefaultSetFile()));
}

TEST_F(RecordCommandTest, OptionEndAndDashValues) {
  // A word of a dash and a digit is a value; after "--", even "--set" is a value; and an option
  // placed after the words still applies.
  ASSERT_EQ(RunCli({"record", "set", "k", "-5"}).code, 0) << "a single dash is no option";
  EXPECT_EQ(RunCli({"record", "get", "k"}).out, "-5\n");
  ASSERT_EQ(RunCli({"record", "set", "--", "k", "--set"}).code, 0);
  EXPECT_EQ(RunCli({"record", "get", "k"}).out, "--set\n");
  ASSERT_EQ(RunCli({"record", "set", "k", "v", "--set", "Late"}).code, 0)
      << "--set may follow the words";
  EXPECT_TRUE(HostFileExists("Late.nvi"));
}

TEST_F(RecordCommandTest, NestedSetNameMakesItsFolder) {
  // A set name with backslashes becomes nested folders under the home, here Archives/HD/C.nvi.
  RunResult set = RunCli({"record", "set", "--set", "Archives\\HD\\C", "k", "v"});
  ASSERT_EQ(set.code, 0) << set.err;
  EXPECT_TRUE(HostFileExists("Archives/HD/C.nvi"));
  EXPECT_EQ(RunCli({"record", "get", "--set", "Archives\\HD\\C", "k"}).out, "v\n");
}

TEST_F(RecordCommandTest, HomeOptionNamesTheProgramFolder) {
  // The other folder is created first, and --home then sends both the write and the read there,
  // leaving the default home untouched.
  const std::string other = home_.HostPath() + "/other";
  std::filesystem::create_directories(other);
  RunResult set = RunCli({"--home", other, "record", "set", "--set", "S", "k", "v"});
  ASSERT_EQ(set.code, 0) << set.err;
  EXPECT_TRUE(HostFileExists("other/S.nvi"));
  EXPECT_FALSE(HostFileExists("S.nvi"));
  EXPECT_EQ(RunCli({"--home", other, "record", "get", "--set", "S", "k"}).out, "v\n");
}

TEST_F(RecordCommandTest, MissingSetIsNamedWithLogicalOrHostPath) {
  // A missing named set is an error that names its file: by default as a logical path with
  // backslashes, and with --host-paths as the host path.
  RunResult logical = RunCli({"record", "get", "--set", "Nope", "k"});
  EXPECT_EQ(logical.code, 1);
  EXPECT_EQ(logical.err,
            "kavo: record set 'Nope' does not exist (" + home_.Logical() + "\\Nope.nvi)\n");
  RunResult host = RunCli({"--host-paths", "record", "get", "--set", "Nope", "k"});
  EXPECT_EQ(host.code, 1);
  EXPECT_EQ(host.err,
            "kavo: record set 'Nope' does not exist (" + home_.HostPath() + "/Nope.nvi)\n");
}

struct ErrorCase {
  std::vector<std::string> args;
  int code;
  const char* errContains;
  // why labels the case in SCOPED_TRACE; errContains need only appear somewhere in standard error.
  const char* why;
};

// Code 1 marks a command that was understood but cannot be done, such as a missing set or a bad
// key; code 2 marks wrong usage of the command line.
const ErrorCase kErrorCases[] = {
    {{"record", "get", "--set", "Nope", "k"}, 1, "record set 'Nope' does not exist", "get"},
    {{"record", "list", "--set", "Nope", "A"}, 1, "record set 'Nope' does not exist", "list"},
    {{"record", "delete", "--set", "Nope", "k"},
     1,
     "record set 'Nope' does not exist",
     "delete must not create the set"},
    {{"record", "get", ""}, 1, "bad key '': the key is empty", "empty key"},
    {{"record", "set", "A\\a|b", "v"},
     1,
     "bad key 'A\\a|b': a name cannot hold \"|\"",
     "| separates entries"},
    {{"record", "set", "A>b\\c", "v"},
     1,
     "bad key 'A>b\\c': a name cannot hold \">\"",
     "> ends a name, in a folder name too"},
    {{"record", "get", "A\\"}, 1, "bad key 'A\\': it ends with", "a folder, not a record"},
    {{"record", "delete", "A\\"}, 1, "bad key", "a folder, not a record"},
    {{"record", "list", "A|B"}, 1, "bad key 'A|B'", "folder with a bar"},
    {{"frobnicate"}, 2, "unknown command 'frobnicate'", "unknown command"},
    {{}, 2, "no command given", "nothing at all"},
    {{"record"}, 2, "record needs get, set, delete or list", "missing sub-command"},
    {{"record", "rename", "k"}, 2, "unknown record command 'rename'", "unknown sub-command"},
    {{"record", "get"}, 2, "record get takes KEY [DEFAULT]", "missing key"},
    {{"record", "set", "k"}, 2, "record set takes KEY VALUE", "missing value"},
    {{"record", "get", "a", "b", "c"}, 2, "record get takes KEY [DEFAULT]", "one word too many"},
    {{"record", "list"}, 2, "record list takes FOLDER", "missing folder"},
    {{"record", "get", "k", "--set"}, 2, "--set needs a record set NAME", "option value missing"},
    {{"record", "get", "--bogus", "k"}, 2, "unknown option '--bogus'", "command option"},
    {{"--bogus", "record"}, 2, "unknown option '--bogus'", "global option"},
    {{"--home"}, 2, "--home needs DIR", "global option value missing"},
    {{"--yes", "--no", "record", "get", "k"},
     2,
     "--yes and --no exclude each other",
     "contradicting answers"},
};

TEST_F(RecordCommandTest, Errors) {
  for (const ErrorCase& c : kErrorCases) {
    SCOPED_TRACE(c.why);
    const RunResult result = RunCli(c.args);
    EXPECT_EQ(result.code, c.code);
    EXPECT_NE(result.err.find(c.errContains), std::string::npos) << result.err;
    EXPECT_TRUE(result.err.starts_with("kavo: ")) << result.err;
    EXPECT_EQ(result.out, "") << "errors never reach standard output";
  }
  // Several cases aim at the default set or at Nope. Afterwards neither file exists, so each
  // refusal came before anything was written.
  EXPECT_FALSE(HostFileExists("Nope.nvi"));
  EXPECT_FALSE(HostFileExists(DefaultSetFile())) << "no refused command wrote anything";
}

TEST_F(CliTest, UsageErrorsAreOneLineThatPointsToHelp) {
  // The whole message must point to the help of the command in use. An unknown command, a missing
  // command or a global option problem points to kavo --help, as --home does even after record
  // list.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"record", "get"}, "kavo: record get takes KEY [DEFAULT]; see 'kavo record --help'\n"},
      {{"ls"}, "kavo: ls takes one PLACE; see 'kavo ls --help'\n"},
      {{"find", "README", "--bogus"}, "kavo: unknown option '--bogus'; see 'kavo find --help'\n"},
      {{"frobnicate"}, "kavo: unknown command 'frobnicate'; see 'kavo --help'\n"},
      {{}, "kavo: no command given; see 'kavo --help'\n"},
      {{"--tsv"}, "kavo: no command given; see 'kavo --help'\n"},
      {{"--bogus", "record"}, "kavo: unknown option '--bogus'; see 'kavo --help'\n"},
      {{"record", "list", "A", "--home"}, "kavo: --home needs DIR; see 'kavo --help'\n"},
  };
  for (const auto& [args, err] : cases) {
    SCOPED_TRACE(testing::PrintToString(args));
    const RunResult result = RunCli(args);
    EXPECT_EQ(result.code, 2);
    EXPECT_EQ(result.err, err);
    EXPECT_EQ(result.out, "");
  }
}

// Global options may follow the command and its arguments; after "--" every word is the
// command's.
TEST_F(CliTest, GlobalOptionsStandAnywhereBeforeDoubleDash) {
  // The stored value holds a TAB, so only output through --tsv reads a\tb. Each run puts --tsv in
  // a different place, and one adds a harmless --yes.
  ASSERT_EQ(RunCli({"record", "set", "--set", "S", "k", "a\tb"}).code, 0);
  const std::vector<std::vector<std::string>> sameRuns = {
      {"--tsv", "record", "get", "--set", "S", "k"},
      {"record", "--tsv", "get", "--set", "S", "k"},
      {"record", "get", "--set", "S", "k", "--tsv"},
      {"record", "get", "--tsv", "--set", "S", "k", "--yes"},
  };
  for (const std::vector<std::string>& args : sameRuns) {
    SCOPED_TRACE(testing::PrintToString(args));
    const RunResult result = RunCli(args);
    EXPECT_EQ(result.code, 0) << result.err;
    EXPECT_EQ(result.out, "a\\tb\n") << "--tsv escapes the TAB";
  }

  const std::string other = home_.HostPath() + "/other";
  std::filesystem::create_directories(other);
  ASSERT_EQ(RunCli({"record", "set", "--set", "S", "k", "v", "--home", other}).code, 0);
  EXPECT_TRUE(HostFileExists("other/S.nvi")) << "--home after the words";

  // The "--" makes opt the key and --tsv its value.
  ASSERT_EQ(RunCli({"record", "set", "--set", "S", "--", "opt", "--tsv"}).code, 0);
  EXPECT_EQ(RunCli({"record", "get", "--set", "S", "opt"}).out, "--tsv\n")
      << "after \"--\" a global option's name is a plain word";
  EXPECT_EQ(RunCli({"record", "get", "--set", "S", "k", "--yes", "--no"}).code, 2)
      << "contradicting answers are still caught after the command";
}

// A folder's sub-folders show even when only folders deeper down hold records.
TEST_F(RecordCommandTest, ListShowsSubFoldersThatHoldOnlyDeeperFolders) {
  // A\b\D goes into the same folder B as A\B\C, since folder names ignore case. A, A\E and A\E\F
  // hold only deeper folders, which list must still show.
  ASSERT_EQ(RunCli({"record", "set", "A\\B\\C\\key", "v"}).code, 0);
  ASSERT_EQ(RunCli({"record", "set", "A\\b\\D\\key", "w"}).code, 0);  // the same B
  ASSERT_EQ(RunCli({"record", "set", "A\\E\\F\\G\\key", "x"}).code, 0);
  ASSERT_EQ(RunCli({"record", "set", "Top\\own", "1"}).code, 0);
  ASSERT_EQ(RunCli({"record", "set", "Top\\Sub\\Deep\\k", "2"}).code, 0);
  const std::pair<std::string, std::vector<std::string>> cases[] = {
      {"A", {"B\t", "E\t"}},  {"A\\", {"B\t", "E\t"}},      {"a\\b", {"C\t", "D\t"}},
      {"A\\E", {"F\t"}},      {"A\\E\\F", {"G\t"}},         {"A\\E\\F\\G", {"key\tx"}},
      {"", {"A\t", "Top\t"}}, {"Top", {"own\t1", "Sub\t"}}, {"Nothing", {}},
  };
  for (const auto& [folder, rows] : cases) {
    SCOPED_TRACE(folder);
    const RunResult result = RunCli({"--tsv", "record", "list", folder});
    ASSERT_EQ(result.code, 0) << result.err;
    std::vector<std::string> lines = Lines(result.out);
    // A list made only of folders has every row ending in a TAB, and only such lists are sorted;
    // Top's mixed list keeps its entry before its folder.
    const bool allFolders = std::all_of(
        lines.begin(), lines.end(), [](const std::string& line) { return line.ends_with('\t'); });
    if (allFolders) std::sort(lines.begin(), lines.end());  // folders come in the file's order
    EXPECT_EQ(lines, rows);
  }
  // The table lists B once, although it was written both as B and as b.
  EXPECT_EQ(Lines(RunCli({"record", "list", "A"}).out),
            (std::vector<std::string>{"Name  Value", "B\\", "E\\"}))
      << "each sub-folder once, marked with its \"\\\"";
}

}  // namespace
}  // namespace kavo::cli
