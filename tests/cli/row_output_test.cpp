#include "cli/row_output.h"

#include <gtest/gtest.h>

#include <sstream>

namespace kavo::cli {
namespace {

struct EscapeCase {
  const char* in;
  const char* out;
  const char* why;
};
constexpr EscapeCase kEscapeCases[] = {
    {"plain", "plain", "nothing to escape"},
    {"a\r\nb", "a\\r\\nb", "a stored line break"},
    {"a\tb", "a\\tb", "a tab would start a new column"},
    {"\n", "\\n", "lone LF"},
    {"C:\\dir\\x", "C:\\dir\\x", "backslashes stay"},
    {"", "", "empty"},
};

TEST(EscapeCellTest, Table) {
  for (const EscapeCase& c : kEscapeCases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(EscapeCell(c.in), c.out);
  }
}

std::string Write(bool tsv, const std::vector<Row>& rows) {
  std::ostringstream out;
  WriteRows(out, tsv, {"Name", "Value"}, rows);
  return out.str();
}

TEST(WriteRowsTest, AlignsByCharactersNotBytes) {
  EXPECT_EQ(Write(false, {{"é", "1"}, {"abcdef", "2"}, {"жжж", "3"}}),
            "Name    Value\n"
            "é       1\n"
            "abcdef  2\n"
            "жжж     3\n");
}

TEST(WriteRowsTest, NoTrailingBlanksForEmptyLastCells) {
  EXPECT_EQ(Write(false, {{"Sub\\", ""}, {"x", " padded "}}),
            "Name  Value\n"
            "Sub\\\n"
            "x      padded \n");
}

TEST(WriteRowsTest, TsvHasNoHeaderAndEscapesCells) {
  EXPECT_EQ(Write(true, {{"a", "1\t2"}, {"B", ""}}), "a\t1\\t2\nB\t\n");
  EXPECT_EQ(Write(true, {}), "");
}

}  // namespace
}  // namespace kavo::cli
