/*
 * Checks how a list-view mode string becomes columns and how those columns are turned into
 * strings. BuildColumns picks a layout from the mode's first letter: titles, widths in twips,
 * right alignment and hidden-column tags. In search modes, ColumnOptions can hide the Folder and
 * Zipped In columns. JoinedLayout and DescribeColumns turn a column list into text, with widths in
 * tens of twips. StoredLayoutKey, ForcesDetails, ShownTitle and SeparatorDotCount are small rules
 * used around that list.
 */
#include "window/core/column_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kavo::window {
namespace {

// The first option keeps the Folder column and the second the Zipped In column; kNoFolder and
// kNoZip each drop one.
constexpr ColumnOptions kAllShown{true, true};
constexpr ColumnOptions kNoFolder{false, true};
constexpr ColumnOptions kNoZip{true, false};
constexpr ColumnOptions kNeither{false, false};

struct LayoutCase {
  const char* mode;
  ColumnOptions options;
  // Expected columns: raw titles "|" joined, widths in twips, "R" per right-aligned column,
  // hidden tags "|" joined.
  const char* titles;
  // Widths are compared exactly, in twips as BuildColumns returns them.
  std::vector<int> widths;
  const char* alignment;
  const char* tags;
};

// Modes beginning with S get the search layout whatever follows; unknown letters such as "Zz" fall
// back to the layout of the empty mode.
const LayoutCase kLayoutCases[] = {
    {"", kAllShown, "Name| Size|Type|Date Modified", {2010, 730, 1700, 1700}, "-R--", "|||"},
    {"M",
     kAllShown,
     "Name|Enable Search|Type|Total Size |Free Space ",
     {2010, 0, 1700, 810, 810},
     "-----",  // a trailing space does not right-align
     "||||"},
    {"C",
     kAllShown,
     "Name|File System|Total Size |Free Space |Lent to|Comment",
     {2010, 790, 790, 810, 1700, 1700},
     "------",
     "|||||"},
    {"A",
     kAllShown,
     "Name| Size|Type|Date Modified|Comment",
     {2010, 930, 1700, 1700, 1700},
     "-R---",
     "||||"},
    {"G", kAllShown, "Collection Category", {19000}, "-", ""},  // no Name column
    {"N", kAllShown, "Name|Type|Comment", {2010, 1700, 2500}, "---", "||"},
    {"O", kAllShown, "Name|Status", {2010, 400}, "--", "|"},
    {"E", kAllShown, "Name|Path|Error Description", {2010, 1700, 3000}, "---", "||"},
    {"S*.mp3|C:\\",
     kAllShown,
     "Name|Path|Folder|Zipped In| Size|Type|Date Modified",
     {2010, 1700, 1000, 1000, 930, 1000, 1700},
     "----R--",
     "||||||"},
    {"S*.mp3|C:\\",
     kNoFolder,
     "Name|Path|Zipped In| Size|Type|Date Modified",
     {2010, 1700, 1000, 930, 1000, 1700},
     "---R--",
     "|Folder,100||||"},
    {"S*.mp3|C:\\",
     kNoZip,
     "Name|Path|Folder| Size|Type|Date Modified",
     {2010, 1700, 1000, 930, 1000, 1700},
     "---R--",
     "||Zipped In,100|||"},
    // Both hidden columns follow Path, so its tag carries both.
    {"S",
     kNeither,
     "Name|Path| Size|Type|Date Modified",
     {2010, 1700, 930, 1000, 1700},
     "--R--",
     "|Folder,100,Zipped In,100|||"},
    // The display options belong to search results only.
    {"", kNeither, "Name| Size|Type|Date Modified", {2010, 730, 1700, 1700}, "-R--", "|||"},
    {"Zz", kAllShown, "Name| Size|Type|Date Modified", {2010, 730, 1700, 1700}, "-R--", "|||"},
};

class BuildColumnsTest : public testing::TestWithParam<LayoutCase> {};

TEST_P(BuildColumnsTest, BuildsTheModesLayout) {
  const LayoutCase& c = GetParam();
  // The loop below rebuilds the table's joined strings from the columns, so one string comparison
  // covers every column.
  const std::vector<Column> columns = BuildColumns(c.mode, c.options);
  std::string titles, alignment, tags;
  std::vector<int> widths;
  for (const Column& column : columns) {
    // Comparing addresses puts a separator before every column but the first; a one-column layout
    // yields no separators and an empty tags string.
    if (&column != &columns.front()) {
      titles += '|';
      tags += '|';
    }
    titles += column.title;
    tags += column.hiddenTag;
    alignment += column.rightAligned ? 'R' : '-';
    widths.push_back(column.widthTwips);
  }
  EXPECT_EQ(titles, c.titles);
  EXPECT_EQ(widths, c.widths);
  EXPECT_EQ(alignment, c.alignment);
  EXPECT_EQ(tags, c.tags);
}

INSTANTIATE_TEST_SUITE_P(EveryMode, BuildColumnsTest, testing::ValuesIn(kLayoutCases));

TEST(BuildColumnsTest, ClosingKeepsThePresentColumns) {
  // "X" builds no columns at all, and its joined layout is empty too.
  EXPECT_TRUE(BuildColumns("X", kAllShown).empty());
  EXPECT_EQ(JoinedLayout("X", kAllShown), "");
}

TEST(JoinedLayoutTest, JoinsThePiecesWithHiddenMarks) {
  // Each piece is the title then the width in tens (2010 becomes 201). A leading bar starts the
  // string. A hidden column still appears, with a comma after its title.
  EXPECT_EQ(JoinedLayout("", kAllShown), "|Name|201| Size|73|Type|170|Date Modified|170");
  EXPECT_EQ(JoinedLayout("G", kAllShown), "|Collection Category|1900");
  EXPECT_EQ(JoinedLayout("S", kNoZip),
            "|Name|201|Path|170|Folder|100|Zipped In,|100| Size|93|Type|100|Date Modified|170");
}

// Two modes give the same joined string exactly when they build the same columns, so comparing
// joined strings is enough to see whether the layout must change.
TEST(JoinedLayoutTest, DiffersExactlyWhenTheColumnsDo) {
  struct Pair {
    const char* a;
    ColumnOptions aOptions;
    const char* b;
    ColumnOptions bOptions;
    bool same;
  };
  const Pair pairs[] = {
      {"", kAllShown, "", kAllShown, true},
      {"", kAllShown, "M", kAllShown, false},
      {"M", kAllShown, "Mx", kAllShown, true},  // the first letter chooses
      {"S*.txt", kAllShown, "S*.doc", kAllShown, true},
      {"S", kAllShown, "S", kNoFolder, false},
      {"S", kNoFolder, "S", kNoZip, false},
      {"", kAllShown, "A", kAllShown, false},
  };
  for (const Pair& p : pairs) {
    SCOPED_TRACE(std::string(p.a) + " vs " + p.b);
    EXPECT_EQ(JoinedLayout(p.a, p.aOptions) == JoinedLayout(p.b, p.bOptions), p.same);
  }
}

TEST(DescribeColumnsTest, WritesTitlesWidthsInTensAndTags) {
  std::vector<Column> columns = BuildColumns("S", kNoFolder);
  // 3007 twips is written as 300: the tens are cut, not rounded.
  columns[0].widthTwips = 3007;  // resized by the user; tens are whole
  // Folder, hidden by the options, comes out of Path's tag as its own title and width pair. Every
  // piece is preceded by a comma, and an empty list gives an empty string.
  EXPECT_EQ(DescribeColumns(columns),
            ",Name,300,Path,170,Folder,100,Zipped In,100, Size,93,Type,100,Date Modified,170");
  EXPECT_EQ(DescribeColumns(BuildColumns("M", kAllShown)),
            ",Name,201,Enable Search,0,Type,170,Total Size ,81,Free Space ,81");
  EXPECT_EQ(DescribeColumns({}), "");
}

TEST(StoredLayoutKeyTest, UsesTheOldModesFirstLetter) {
  const std::pair<const char*, const char*> cases[] = {
      {"", "C\\C"}, {"M", "C\\CM"}, {"S*.mp3|C:\\", "C\\CS"}, {"G", "C\\CG"}};
  for (const auto& [mode, key] : cases) EXPECT_EQ(StoredLayoutKey(mode), key) << mode;
}

TEST(ForcesDetailsTest, OnlyTheErrorList) {
  for (const char* mode : {"", "M", "C", "A", "G", "N", "O", "S", "X"}) {
    EXPECT_FALSE(ForcesDetails(mode)) << mode;
  }
  // Only the error list mode "E" forces details; unknown "X" does not.
  EXPECT_TRUE(ForcesDetails("E"));
}

TEST(ShownTitleTest, DropsTheAlignmentAndKeySpaces) {
  const std::vector<Column> columns = BuildColumns("M", kAllShown);
  // A trailing space marks a title, and a leading space marks right alignment; ShownTitle strips
  // both but keeps inner spaces.
  EXPECT_EQ(ShownTitle(columns[3]), "Total Size");
  EXPECT_EQ(ShownTitle(BuildColumns("", kAllShown)[1]), "Size");
  EXPECT_EQ(ShownTitle(columns[1]), "Enable Search");
}

TEST(SeparatorDotCountTest, FillsTheCellLessItsEndMarks) {
  struct Case {
    int column, width, dot, dots;
    const char* why;
  };
  const Case cases[] = {
      {0, 200, 5, 28, "Name: 40 dots fit, 12 kept for the marks"},
      {0, 204, 5, 28, "a part of a dot does not count"},
      {0, 50, 5, 1, "a narrow Name column still gets one"},
      {1, 100, 5, 11, "first sub-item keeps 9"},
      {2, 100, 5, 17, "the others keep 3"},
      {3, 10, 5, 1, "never below one"},
      {0, 200, 0, 1, "no font measure yet"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(SeparatorDotCount(c.column, c.width, c.dot), c.dots);
  }
}

}  // namespace
}  // namespace kavo::window
