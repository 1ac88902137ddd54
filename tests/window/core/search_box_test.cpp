/*
 * Tests the search box's list and text rules. SearchBoxEntries puts the fixed filter groups from
 * search::kFilterGroups ahead of the remembered searches. RememberedAfter returns a new history,
 * most recent first, without duplicates and bounded by search::kRememberedSearches. AutoComplete
 * picks the list entry that the typed text begins. TypedSearchText recovers what was typed before
 * a completed tail.
 */
#include "window/core/search_box.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "search/search_driver.h"

namespace kavo::window {
namespace {

using Texts = std::vector<std::string>;

// The groups fill indexes 0 to 4, each ending in a space, and the remembered texts follow from 5.
// IsFilterGroupIndex is therefore false for 5 and for negative indexes.
TEST(SearchBoxTest, ListHoldsTheFilterGroupsThenTheRememberedSearches) {
  const Texts entries = SearchBoxEntries({"report", "song"});
  ASSERT_EQ(entries.size(), search::kFilterGroups.size() + 2);
  EXPECT_EQ(entries[0], "Web Pages(.htm;.html;.asp) ");
  EXPECT_EQ(entries[4], "Image Files(.jpg;.gif;.bmp;.wmf;.emf;.dib;.tif;.png) ");
  EXPECT_EQ(entries[5], "report");
  EXPECT_EQ(entries[6], "song");
  EXPECT_TRUE(IsFilterGroupIndex(4));
  EXPECT_FALSE(IsFilterGroupIndex(5));
  EXPECT_FALSE(IsFilterGroupIndex(-1));
}

struct RememberCase {
  const char* label;
  Texts before;
  std::string text;
  Texts after;
};

// The text moves to the front, and an exact match is moved rather than duplicated. Letter case
// counts in that match. Empty text and a group's own text leave the list as it was.
TEST(SearchBoxTest, RememberingPutsTheTextFirstOnce) {
  const RememberCase cases[] = {
      {"new text goes first", {"a1", "b2"}, "c3", {"c3", "a1", "b2"}},
      {"known text moves to the front", {"a1", "b2", "c3"}, "b2", {"b2", "a1", "c3"}},
      {"letter case makes another text", {"abc"}, "ABC", {"ABC", "abc"}},
      {"empty text is not remembered", {"a1"}, "", {"a1"}},
      {"filter group is never remembered", {"a1"}, std::string(search::kFilterGroups[2]), {"a1"}},
  };
  for (const RememberCase& c : cases) {
    EXPECT_EQ(RememberedAfter(c.before, c.text), c.after) << c.label;
  }
}

// Adding kRememberedSearches + 5 distinct texts drops the five oldest, text0 to text4.
TEST(SearchBoxTest, RememberedListStaysBounded) {
  Texts list;
  for (int i = 0; i < search::kRememberedSearches + 5; ++i) {
    list = RememberedAfter(list, "text" + std::to_string(i));
  }
  ASSERT_EQ(list.size(), static_cast<std::size_t>(search::kRememberedSearches));
  EXPECT_EQ(list.front(), "text" + std::to_string(search::kRememberedSearches + 4));
  EXPECT_EQ(list.back(), "text5");  // the oldest ones went
}

// shown is the index of the entry already displayed, or -1. typed is how many leading characters
// count as typed.
struct CompleteCase {
  const char* label;
  std::string text;
  std::size_t caret;
  int shown;
  int index;  // -1: nothing completed
  std::size_t typed;
};

// The groups take indexes 0 to 4, so "report-2023" is 5 and "song.mp3" is 7. The first entry
// beginning with the text is found without regard to case. If its case differs from the typed
// text, nothing is completed, even though "Reports" matches "Rep" exactly. The caret must be at
// the end, and the match must not already be shown.
TEST(SearchBoxTest, AutoCompleteFollowsTheList) {
  const Texts entries = SearchBoxEntries({"report-2023", "Reports", "song.mp3"});
  const CompleteCase cases[] = {
      {"first entry beginning with the text", "rep", 3, -1, 5, 3},
      {"group entries come first", "Web", 3, -1, 0, 3},
      {"case differs from the first match: left as typed", "Rep", 3, -1, -1, 0},
      {"caret not at the end", "rep", 1, -1, -1, 0},
      {"empty text", "", 0, -1, -1, 0},
      {"no entry begins with it", "xyz", 3, -1, -1, 0},
      {"the entry is shown already", "report-2023", 11, 5, -1, 0},
      {"whole entry typed, not shown yet", "song.mp3", 8, -1, 7, 8},
  };
  for (const CompleteCase& c : cases) {
    const std::optional<Completion> got = AutoComplete(c.text, c.caret, entries, c.shown);
    if (c.index < 0) {
      EXPECT_FALSE(got.has_value()) << c.label;
      continue;
    }
    ASSERT_TRUE(got.has_value()) << c.label;
    EXPECT_EQ(got->index, c.index) << c.label;
    EXPECT_EQ(got->text, entries[c.index]) << c.label;
    EXPECT_EQ(got->typed, c.typed) << c.label;
  }
}

// The text before the caret counts as typed, so a caret at 3 gives "rep". With no selection (npos)
// or the caret at 0, the whole text is taken.
TEST(SearchBoxTest, TypedSearchTakesTheTextBeforeTheSelectedTail) {
  const std::size_t none = std::string::npos;
  EXPECT_EQ(TypedSearchText("report-2023", 3, 3), "rep");
  EXPECT_EQ(TypedSearchText("report", 6, none), "report");
  EXPECT_EQ(TypedSearchText("report", 0, 2), "report");  // caret at the start: all of it
}

}  // namespace
}  // namespace kavo::window
