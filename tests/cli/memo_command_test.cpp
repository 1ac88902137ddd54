/*
 * Tests the memo command: add stores a text, list prints memos newest first, numbered from 1, with
 * a shown flag, a date-time and the text, and delete removes a memo by its listed number. Helpers
 * split the TSV output into Listed rows and decode the text cell with UnescapeCell, so each stored
 * text can be compared with what went in. Each test gets a fresh TempHome, so the memo store
 * starts empty.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/program_folder.h"
#include "support/cell_text.h"
#include "support/run_cli.h"
#include "support/temp_home.h"

namespace kavo::cli {
namespace {

using testing_support::Lines;
using testing_support::RunCli;
using testing_support::RunResult;
using testing_support::UnescapeCell;

// Splits on tabs. std::getline makes no empty cell after a trailing tab, so a row ending in a tab
// yields one cell fewer.
std::vector<std::string> Cells(const std::string& line) {
  std::vector<std::string> cells;
  std::istringstream in(line);
  for (std::string cell; std::getline(in, cell, '\t');) cells.push_back(cell);
  return cells;
}

// "YYYY-MM-DD HH:MM:SS": digits, with these separators at these places.
bool IsDateTime(std::string_view text) {
  // A '0' in kForm stands for any digit, and every other character must match exactly. That means
  // '-' at positions 4 and 7, a space at 10, and ':' at 13 and 16.
  constexpr std::string_view kForm = "0000-00-00 00:00:00";
  if (text.size() != kForm.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool digit = text[i] >= '0' && text[i] <= '9';
    if (kForm[i] == '0' ? !digit : text[i] != kForm[i]) return false;
  }
  return true;
}

// One field for each of the four TSV columns, in column order.
struct Listed {
  std::string number;
  std::string shown;
  std::string dateTime;
  std::string text;  // read back from its cell
};

// Returns a value, so it uses EXPECT and not ASSERT. A row with the wrong number of cells is
// reported and skipped, so that cells[3] is never read past the end.
std::vector<Listed> ListMemos() {
  const RunResult result = RunCli({"--tsv", "memo", "list"});
  EXPECT_EQ(result.code, 0) << result.err;
  std::vector<Listed> memos;
  for (const std::string& line : Lines(result.out)) {
    const std::vector<std::string> cells = Cells(line);
    EXPECT_EQ(cells.size(), 4u) << line;
    if (cells.size() != 4) continue;
    memos.push_back({cells[0], cells[1], cells[2], UnescapeCell(cells[3])});
  }
  return memos;
}

class MemoCommandTest : public testing::Test {
 protected:
  void Add(const std::string& text) {
    // The "--" makes a text that starts with "--" count as TEXT and not as an option, as in the
    // "--looks like an option" case.
    const RunResult result = RunCli({"memo", "add", "--", text});
    ASSERT_EQ(result.code, 0) << text << ": " << result.err;
    EXPECT_EQ(result.out, "");
  }

  testing_support::TempHome home_;
};

TEST_F(MemoCommandTest, TextsComeBackExactly) {
  // Backslashes, pipes, '>', line breaks, CR, tabs, non-ASCII text and bracket sequences must all
  // survive being stored and then escaped into a cell.
  const std::vector<std::string> texts = {"C:\\temp\\list.txt",    "pipes | and || more",
                                          "a > b >show",           "two\nlines",
                                          "crlf\r\nend\\",         "--looks like an option",
                                          "tab\there, ÿ and 日本", "[/] [NWL>} {#\u00A6\\}"};
  for (const std::string& text : texts) Add(text);
  const std::vector<Listed> memos = ListMemos();
  ASSERT_EQ(memos.size(), texts.size());
  for (std::size_t i = 0; i < memos.size(); ++i) {
    EXPECT_EQ(memos[i].number, std::to_string(i + 1));
    EXPECT_EQ(memos[i].shown, "yes");
    EXPECT_TRUE(IsDateTime(memos[i].dateTime)) << memos[i].dateTime;
    // With 8 texts, memo 1 is texts[7] and memo 8 is texts[0].
    EXPECT_EQ(memos[i].text, texts[texts.size() - 1 - i]);  // newest first
  }
}

TEST_F(MemoCommandTest, AlignedListHasAHeaderAndOneLinePerMemo) {
  Add("first");
  Add("second\nline");
  const RunResult result = RunCli({"memo", "list"});
  ASSERT_EQ(result.code, 0) << result.err;
  const std::vector<std::string> lines = Lines(result.out);
  ASSERT_EQ(lines.size(), 3u) << result.out;
  EXPECT_TRUE(lines[0].starts_with("No.")) << lines[0];
  // The "No." header sets that column to 3+2 characters, so "1" is followed by 4 spaces. The
  // newline in the newest memo is printed as the two characters "\\n", which keeps it on one line.
  EXPECT_TRUE(lines[1].starts_with("1    yes")) << lines[1];
  EXPECT_TRUE(lines[1].ends_with("second\\nline")) << lines[1];
  EXPECT_TRUE(lines[2].ends_with("first")) << lines[2];
}

TEST_F(MemoCommandTest, DeleteByTheListedNumber) {
  for (const char* text : {"one", "two", "three"}) Add(text);
  // The list reads three, two, one, so deleting 2 removes "two". The memos after it are
  // renumbered, and "one" becomes 2.
  const RunResult result = RunCli({"memo", "delete", "2"});
  ASSERT_EQ(result.code, 0) << result.err;
  const std::vector<Listed> memos = ListMemos();
  ASSERT_EQ(memos.size(), 2u);
  EXPECT_EQ(memos[0].text, "three");
  EXPECT_EQ(memos[1].number, "2");
  EXPECT_EQ(memos[1].text, "one");
}

// The window reads the same records: named by the first 25 characters, numbered when taken.
TEST_F(MemoCommandTest, RecordsAreTheWindowsMemoRecords) {
  // The same text is added twice, so both records get the same name, the first 25 characters plus
  // "...". One of them also gets " (1)". The stored value writes the backslash as "[/]" and
  // follows the text with ">show>".
  Add("Remember to water the plants\\daily");
  Add("Remember to water the plants\\daily");
  const std::string set = platform::UserName() + "'s memos";
  const RunResult result = RunCli({"--tsv", "record", "list", "--set", set, "WL"});
  ASSERT_EQ(result.code, 0) << result.err;
  const std::vector<std::string> lines = Lines(result.out);
  ASSERT_EQ(lines.size(), 2u) << result.out;
  EXPECT_EQ(Cells(lines[0])[0], "Remember to water the pla... (1)");
  EXPECT_EQ(Cells(lines[1])[0], "Remember to water the pla...");
  EXPECT_TRUE(Cells(lines[1])[1].starts_with("Remember to water the plants[/]daily>show>"))
      << lines[1];
}

TEST_F(MemoCommandTest, NoMemosYet) {
  const RunResult result = RunCli({"--tsv", "memo", "list"});
  EXPECT_EQ(result.code, 0) << result.err;
  // With no memos, TSV mode prints no header either.
  EXPECT_EQ(result.out, "");
}

struct FailCase {
  const char* why;
  std::vector<std::string> args;
  int code;
  const char* errPart;
};

// Code 2 marks misused words. Code 1 marks well-formed input that cannot be carried out, such as
// empty text or a number beyond the list.
const FailCase kFailCases[] = {
    {"no verb", {"memo"}, 2, "memo needs add, list or delete"},
    {"unknown verb", {"memo", "edit", "x"}, 2, "unknown memo command 'edit'"},
    {"add without text", {"memo", "add"}, 2, "memo add takes TEXT"},
    {"add with two words", {"memo", "add", "a", "b"}, 2, "memo add takes TEXT"},
    {"add an option", {"memo", "add", "--show"}, 2, "unknown option '--show'"},
    {"add empty text", {"memo", "add", ""}, 1, "a memo needs a text; nothing stored"},
    {"list with a word", {"memo", "list", "x"}, 2, "memo list takes no words"},
    {"delete zero", {"memo", "delete", "0"}, 2, "N must be a memo number"},
    {"delete a word", {"memo", "delete", "two"}, 2, "not 'two'"},
    {"delete negative", {"memo", "delete", "-1"}, 2, "not '-1'"},
    {"delete beyond",
     {"memo", "delete", "3"},
     1,
     "there is no memo 3; 'kavo memo list' shows 1 memo"},
};

TEST_F(MemoCommandTest, BadInputSaysWhyAndChangesNothing) {
  // One memo exists, so "delete 3" is beyond the list and names "1 memo". The final listing then
  // proves that no failing case changed the store.
  Add("kept");
  for (const FailCase& c : kFailCases) {
    SCOPED_TRACE(c.why);
    const RunResult result = RunCli(c.args);
    EXPECT_EQ(result.code, c.code);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find(c.errPart), std::string::npos) << result.err;
  }
  const std::vector<Listed> memos = ListMemos();
  ASSERT_EQ(memos.size(), 1u);
  EXPECT_EQ(memos[0].text, "kept");
}

}  // namespace
}  // namespace kavo::cli
