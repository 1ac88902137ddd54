/*
 * Tests the row output code. EscapeCell turns a cell into one line, writing control characters as
 * escapes, and in text cells backslashes too. IsPlainCell must agree with whether escaping would
 * change the cell. WriteRows lays rows out as aligned columns or as tab-separated lines. The
 * escape table is checked in both directions, a sweep puts every byte value at every position of a
 * long cell, and a round trip through the test helper UnescapeCell shows that distinct texts never
 * share a cell.
 */
#include "cli/row_output.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "support/cell_text.h"

namespace kavo::cli {
namespace {

// One escaping expectation: the raw cell, how its column is treated, the exact escaped result, and
// a reason that SCOPED_TRACE prints when a check fails.
struct EscapeCase {
  const char* in;
  CellKind kind;
  const char* out;
  const char* why;
};
// U+F00A (a line feed's stand-in) is EF 80 8A, U+F009 (a tab's) EF 80 89.
constexpr EscapeCase kEscapeCases[] = {
    {"plain", CellKind::kText, "plain", "nothing to escape"},
    {"a\r\nb", CellKind::kText, "a\\r\\nb", "a stored line break"},
    {"a\tb", CellKind::kText, "a\\tb", "a tab would start a new column"},
    {"\n", CellKind::kText, "\\n", "lone LF"},
    {"a\\nb", CellKind::kText, "a\\\\nb", "a backslash and an n are not a line feed"},
    {"C:\\dir\\x", CellKind::kText, "C:\\\\dir\\\\x", "a backslash in text is doubled"},
    {"\x01\x1b[0m\x7f", CellKind::kText, "\\x01\\x1B[0m\\x7F", "other control characters"},
    {"r\xC3\xA9sum\xC3\xA9", CellKind::kText, "r\xC3\xA9sum\xC3\xA9", "non-ASCII stays"},
    {"C:\\dir\\x", CellKind::kLogicalPath, "C:\\dir\\x", "separators of a logical path stay"},
    {"D:\\a\nb\tc", CellKind::kLogicalPath,
     "D:\\a\xEF\x80\x8A"
     "b\xEF\x80\x89"
     "c",
     "control characters in a logical path become the name mapping's stand-ins"},
    {"", CellKind::kText, "", "empty"},
};

TEST(EscapeCellTest, Table) {
  for (const EscapeCase& c : kEscapeCases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(EscapeCell(c.in, c.kind), c.out);
    // IsPlainCell has no expectations of its own: a cell counts as plain exactly when its table
    // entry leaves it unchanged, so "plain" is plain and "a\tb" is not.
    EXPECT_EQ(IsPlainCell(c.in, c.kind), std::string_view(c.in) == c.out);
  }
}

// Long cells are tested a word at a time: every byte value, at every place of a cell longer
// than two words, must be judged as a lone byte would be.
TEST(EscapeCellTest, EveryByteAtEveryPlaceOfALongCell) {
  for (const CellKind kind : {CellKind::kText, CellKind::kLogicalPath}) {
    for (int byte = 0; byte < 256; ++byte) {
      const char ch = static_cast<char>(byte);
      // The sweep expects bytes below 0x20 and 0x7F never to be plain, and a backslash to be
      // escaped only in text cells. Every byte from 0x80 up is plain, so UTF-8 passes through
      // untouched.
      const bool plain = !(byte < 0x20 || byte == 0x7F || (ch == '\\' && kind == CellKind::kText));
      // Positions 0 to 18 put the lone byte at the start, in the middle and at the very end of the
      // 19-byte cell.
      for (std::size_t at = 0; at < 19; ++at) {
        std::string cell(19, 'm');
        cell[at] = ch;
        EXPECT_EQ(IsPlainCell(cell, kind), plain) << "byte " << byte << " at " << at;
        // Ties the fast check to the escaper for every case: plain must mean EscapeCell returns
        // the cell unchanged.
        EXPECT_EQ(IsPlainCell(cell, kind), EscapeCell(cell, kind) == cell);
      }
    }
  }
  // Bytes just past the limits, next to each other, must not borrow into a false alarm.
  EXPECT_TRUE(IsPlainCell("\x20\x20\x7E\x80\xFF\x21\x5B\x5D\x20\x7E\xC3\xA9", CellKind::kText));
}

TEST(EscapeCellTest, TextCellsAreOneLineAndReadBackExactly) {
  // These texts are chosen so that a careless escaper would collide: a real line feed against a
  // backslash and n, a trailing backslash, an escape-like \x41 against the byte it names, and the
  // empty string.
  const std::string tricky[] = {"a\nb",   "a\\nb", "a\\\nb",    "\\\\",  "\\",
                                "x\\x41", "x\x41", "\t\\t",     "end\\", "\r\n\\r\\n",
                                "\x1f",   "\\x1f", "\x7f\\x7F", "p|q>r", ""};
  std::set<std::string> seen;
  for (const std::string& text : tricky) {
    SCOPED_TRACE(text);
    const std::string cell = EscapeCell(text);
    for (const char ch : cell) {
      // No escaped text cell may keep a control byte, so that one row always stays on one line.
      EXPECT_FALSE(static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F) << cell;
    }
    EXPECT_EQ(testing_support::UnescapeCell(cell), text);
    // The set catches two different inputs escaping to the same cell, which would make reading
    // back ambiguous.
    EXPECT_TRUE(seen.insert(cell).second) << "two texts, one cell: " << cell;
  }
}

// Writes rows under the fixed Name/Value header into a string. An empty kinds vector leaves every
// column as text.
std::string Write(bool tsv, const std::vector<Row>& rows, const std::vector<CellKind>& kinds = {}) {
  std::ostringstream out;
  WriteRows(out, tsv, {"Name", "Value"}, rows, kinds);
  return out.str();
}

TEST(WriteRowsTest, AlignsByCharactersNotBytes) {
  // é and жжж are one and three characters but two and six bytes. The Name column is padded to
  // abcdef's six characters plus two blanks, so counting widths in bytes would misalign the rows.
  EXPECT_EQ(Write(false, {{"é", "1"}, {"abcdef", "2"}, {"жжж", "3"}}),
            "Name    Value\n"
            "é       1\n"
            "abcdef  2\n"
            "жжж     3\n");
}

TEST(WriteRowsTest, NoTrailingBlanksForEmptyLastCells) {
  EXPECT_EQ(Write(false, {{"Sub\\", ""}, {"x", " padded "}}, {CellKind::kLogicalPath}),
            "Name  Value\n"
            "Sub\\\n"
            "x      padded \n");
}

TEST(WriteRowsTest, EachColumnEscapedByItsKind) {
  const std::vector<Row> rows = {{"D:\\a\\b", "1\t2\\3"}, {"B", ""}};
  // In TSV mode there is no header, and an empty last cell still gets its tab, unlike the aligned
  // mode, which drops it.
  EXPECT_EQ(Write(true, rows, {CellKind::kLogicalPath}), "D:\\a\\b\t1\\t2\\\\3\nB\t\n");
  EXPECT_EQ(Write(false, rows, {CellKind::kLogicalPath}),
            "Name    Value\n"
            "D:\\a\\b  1\\t2\\\\3\n"
            "B\n");
  // Without kinds, the path column is escaped as text, so each backslash doubles.
  EXPECT_EQ(Write(true, rows), "D:\\\\a\\\\b\t1\\t2\\\\3\nB\t\n") << "all text by default";
  // No rows in TSV mode write nothing at all, not even a header.
  EXPECT_EQ(Write(true, {}), "");
}

}  // namespace
}  // namespace kavo::cli
