/*
 * Checks SortedRows, which returns row indices in display order for a column kind and a direction
 * rather than moving the rows. Folders sort ahead of files in both directions. Number columns use
 * the known byte count, or else a size read from the text by NumberOfText, and date columns
 * compare DateSortKey strings. Equal keys fall back to the name. Rows before a separator row keep
 * their place except that folders still sort, and only rows after the separator are sorted.
 */
#include "window/core/item_order.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace kavo::window {
namespace {

// The shown text defaults to the name, so text sorts compare names unless a case gives another
// text. The number stays empty unless a byte count is passed.
OrderEntry File(std::string name, std::string text = {}, std::optional<std::uint64_t> number = {}) {
  OrderEntry entry;
  entry.text = text.empty() ? name : std::move(text);
  entry.name = std::move(name);
  entry.number = number;
  return entry;
}

OrderEntry Folder(std::string name, std::string text = {}) {
  OrderEntry entry = File(std::move(name), std::move(text));
  entry.folder = true;
  return entry;
}

OrderEntry Separator() {
  // A separator is a row flagged as such; its name is only filler, and Names prints it as "|".
  OrderEntry entry = File("· · ·");
  entry.separator = true;
  return entry;
}

// The names in the sorted order.
std::string Names(const std::vector<OrderEntry>& rows, SortKind kind, bool descending) {
  std::string names;
  // Walks the indices that SortedRows returns and prints each row's name, so the expected strings
  // read in sorted order.
  for (const std::size_t index : SortedRows(rows, kind, descending)) {
    if (!names.empty()) names += ' ';
    names += rows[index].separator ? "|" : rows[index].name;
  }
  return names;
}

struct SortCase {
  const char* what;
  std::vector<OrderEntry> rows;
  SortKind kind;
  bool descending;
  const char* expected;
};

class ItemOrderTable : public ::testing::TestWithParam<SortCase> {};

TEST_P(ItemOrderTable, SortsRows) {
  const SortCase& c = GetParam();
  EXPECT_EQ(Names(c.rows, c.kind, c.descending), c.expected) << c.what;
}

// In the size cases, a row with neither a number nor readable text sorts lowest: dir comes first
// ascending and none comes last descending. 9 KB sorts before 10 KB because 9216 is below 10240.
// In the equal-keys case, "TXT File" and "txt file" compare equal ignoring case, so A precedes b,
// while "JPG File" comes first.
INSTANTIATE_TEST_SUITE_P(
    Cases, ItemOrderTable,
    ::testing::Values(
        SortCase{"names ignore case",
                 {File("beta"), File("Alpha"), File("gamma"), File("Delta")},
                 SortKind::kText,
                 false,
                 "Alpha beta Delta gamma"},
        SortCase{"folders stay first when descending",
                 {File("b"), Folder("x"), File("a"), Folder("Y")},
                 SortKind::kText,
                 true,
                 "Y x b a"},
        SortCase{"sizes by bytes, not by text: 9 KB before 10 KB",
                 {File("ten", "10 KB", 10240), File("nine", "9 KB", 9216),
                  File("big", "1,024 KB", 1048576), Folder("dir", "")},
                 SortKind::kNumber,
                 false,
                 "dir nine ten big"},
        SortCase{"sizes read from the text when the bytes are unknown",
                 {File("g", "2.5 GB"), File("k", "900 KB"), File("m", "3 MB"), File("none", "")},
                 SortKind::kNumber,
                 true,
                 "g m k none"},
        SortCase{"dates by time, not by text",
                 {File("new", "2024-11-02 08:00:00"), File("old", "2023-12-31 23:59:59"),
                  File("mid", "2024-2-01 9:00:00"), File("unknown", "")},
                 SortKind::kDate,
                 false,
                 "unknown old mid new"},
        SortCase{"equal keys go by name",
                 {File("b", "TXT File"), File("A", "txt file"), File("c", "JPG File")},
                 SortKind::kText,
                 false,
                 "c A b"},
        SortCase{"matching files and separator stay; the rest sorts",
                 {Folder("sub"), File("zeta.jpg"), File("alpha.jpg"), Separator(), File("notes"),
                  File("Letter")},
                 SortKind::kText,
                 false,
                 "sub zeta.jpg alpha.jpg | Letter notes"},
        SortCase{"descending keeps the separator block too",
                 {Folder("a"), Folder("B"), File("m"), Separator(), File("x"), File("y")},
                 SortKind::kText,
                 true,
                 "B a m | y x"}));

TEST(ItemOrder, KindsOfColumnsByTitle) {
  // Titles are compared with their surrounding blanks trimmed, as " Size" and "Total Size " show.
  // Name and Type stay text.
  EXPECT_EQ(SortKindOfTitle(" Size"), SortKind::kNumber);
  EXPECT_EQ(SortKindOfTitle("Total Size "), SortKind::kNumber);
  EXPECT_EQ(SortKindOfTitle("Free Space "), SortKind::kNumber);
  EXPECT_EQ(SortKindOfTitle("Date Modified"), SortKind::kDate);
  EXPECT_EQ(SortKindOfTitle("Last Access"), SortKind::kDate);
  EXPECT_EQ(SortKindOfTitle("Name"), SortKind::kText);
  EXPECT_EQ(SortKindOfTitle("Type"), SortKind::kText);
}

TEST(ItemOrder, NumbersAndDatesOfTexts) {
  // Commas are dropped and KB multiplies by 1024, so "1,234 KB" gives 1,263,616. "1.5 MB" is 1.5 ×
  // 1,048,576 = 1,572,864. Text holding no number gives nullopt.
  EXPECT_EQ(NumberOfText("1,234 KB"), 1234u * 1024u);
  EXPECT_EQ(NumberOfText("  17"), 17u);
  EXPECT_EQ(NumberOfText("1.5 MB"), 1572864u);
  EXPECT_EQ(NumberOfText(""), std::nullopt);
  EXPECT_EQ(NumberOfText("n/a"), std::nullopt);
  // The key is fourteen digits (year, month, day, hour, minute, second), each part padded:
  // "2024-5-6" becomes 20240506 followed by a zero time. Text not in year-month-day form gives an
  // empty key.
  EXPECT_EQ(DateSortKey("2024-05-06 07:08:09"), "20240506070809");
  EXPECT_EQ(DateSortKey("2024-5-6"), "20240506000000");
  EXPECT_EQ(DateSortKey(""), "");
  EXPECT_EQ(DateSortKey("06/05/24"), "");
}

}  // namespace
}  // namespace kavo::window
