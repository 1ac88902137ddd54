/*
 * Checks ListFilter, which parses a search-box text once and then tests names, and SplitRows,
 * which reorders a listing in place and reports where the matching files sit. Matching ignores
 * case, non-ASCII letters included. ";" separates alternatives, a leading dot asks for an
 * extension that must end the name, and a "label (*.a;*.b)" text matches by its patterns only.
 * Blank text gives an inactive filter.
 */
#include "window/core/list_filter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kavo::window {
namespace {

using search::PlaceRow;
using search::RowKind;

struct MatchCase {
  const char* filter;
  const char* name;
  bool matches;
};

TEST(ListFilterTest, MatchesAsTheSearchBoxExpands) {
  const MatchCase cases[] = {
      {"song", "My Song.MP3", true},   // any case, anywhere in the name
      {"  song  ", "song.txt", true},  // blanks around the text are dropped
      {"song", "sonnet.txt", false},
      {".mp3", "a.mp3", true},
      {".mp3", "a.mp3.bak", false},  // an extension must end the name
      {".mp3wma", "b.wma", true},    // extensions run together
      {"a;b", "xbx", true},          // ";" means or
      {"music (*.mp3;*.ogg)", "x.OGG", true},
      {"music (*.mp3;*.ogg)", "music.txt", false},
      {"ÄRGER", "das ärger.txt", true},
  };
  for (const MatchCase& c : cases) {
    SCOPED_TRACE(std::string(c.filter) + " / " + c.name);
    // Every case has some text, so each filter must be active before its match is checked.
    const ListFilter filter(c.filter);
    EXPECT_TRUE(filter.Active());
    EXPECT_EQ(filter.Matches(c.name), c.matches);
  }
}

TEST(ListFilterTest, NoTextIsInactive) {
  for (const char* text : {"", "   "}) {
    SCOPED_TRACE(std::string("'") + text + "'");
    const ListFilter filter(text);
    EXPECT_FALSE(filter.Active());
    // An inactive filter reports no match, even for a name it would otherwise accept.
    EXPECT_FALSE(filter.Matches("anything"));
  }
}

PlaceRow Row(const char* name, RowKind kind) {
  PlaceRow row;
  row.name = name;
  row.kind = kind;
  return row;
}

std::vector<std::string> Names(const std::vector<PlaceRow>& rows) {
  std::vector<std::string> names;
  for (const PlaceRow& row : rows) names.push_back(row.name);
  return names;
}

// Folders first, then files, as a listing delivers them.
std::vector<PlaceRow> Listing() {
  // song.zip is a zip row, and SplitRows moves it along with the files. "song folder" stays put
  // although its name matches.
  return {Row("song folder", RowKind::kFolder), Row("docs", RowKind::kFolder),
          Row("a.txt", RowKind::kFile),         Row("b song.mp3", RowKind::kFile),
          Row("c.txt", RowKind::kFile),         Row("song.zip", RowKind::kZip)};
}

TEST(SplitRowsTest, MatchingFilesComeFirstInTheirOrder) {
  std::vector<PlaceRow> rows = Listing();
  const FilterSplit split = SplitRows(rows, ListFilter("song"));
  EXPECT_EQ(Names(rows), (std::vector<std::string>{"song folder", "docs", "b song.mp3", "song.zip",
                                                   "a.txt", "c.txt"}));
  // The matching files b song.mp3 and song.zip now fill indices 2 and 3, so the half-open range is
  // [2, 4). a.txt and c.txt follow in their old order.
  EXPECT_EQ(split.matchingBegin, 2u);
  EXPECT_EQ(split.matchingEnd, 4u);
}

TEST(SplitRowsTest, OneMatchingOneNot) {
  std::vector<PlaceRow> rows = {Row("other.txt", RowKind::kFile), Row("match.txt", RowKind::kFile)};
  const FilterSplit split = SplitRows(rows, ListFilter("match"));
  EXPECT_EQ(Names(rows), (std::vector<std::string>{"match.txt", "other.txt"}));
  EXPECT_EQ(split.matchingBegin, 0u);
  EXPECT_EQ(split.matchingEnd, 1u);
}

TEST(SplitRowsTest, InactiveOrUnmatchedFilterKeepsTheOrder) {
  for (const char* text : {"", "nothing like it"}) {
    SCOPED_TRACE(text);
    std::vector<PlaceRow> rows = Listing();
    const FilterSplit split = SplitRows(rows, ListFilter(text));
    EXPECT_EQ(Names(rows), Names(Listing()));
    EXPECT_EQ(split.matchingBegin, 2u);  // an empty range where the files start
    EXPECT_EQ(split.matchingEnd, 2u);
  }
}

TEST(SplitRowsTest, OnlyFolders) {
  std::vector<PlaceRow> rows = {Row("song", RowKind::kFolder)};
  const FilterSplit split = SplitRows(rows, ListFilter("song"));
  // With no files, the empty range sits at the end of the rows, which is index 1 here.
  EXPECT_EQ(split.matchingBegin, 1u);
  EXPECT_EQ(split.matchingEnd, 1u);
  EXPECT_EQ(rows.front().name, "song");
}

}  // namespace
}  // namespace kavo::window
