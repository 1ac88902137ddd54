/*
 * Checks the back and forward navigation lists and the entry strings they hold. An entry is
 * "name>folder>target", and search entries carry the search description instead. Push adds a left
 * place to the front of the back list. Move steps a given number of places and returns the target,
 * moving skipped entries and the current place onto the other list. PlaceDescriptor and
 * SearchDescriptor build entries, and EntryTarget reads back what an entry opens.
 */
#include "window/core/history.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kavo::window {
namespace {

using Entries = std::vector<std::string>;

// Four places visited before the current one; the back list is nearest first.
class HistoryTest : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* place :
         {"One>C:\\1>C:\\1", "Two>C:\\2>C:\\2", "Three>C:\\3>C:\\3", "Four>C:\\4>C:\\4"}) {
      history_.Push(place);
    }
  }

  // The current place has a selected file as its third field, unlike the pushed places.
  const std::string current_ = "Now>C:\\now>C:\\now\\a.txt";
  History history_;
};

TEST_F(HistoryTest, PushPutsTheLeftPlaceInFront) {
  EXPECT_EQ(history_.Back(), (Entries{"Four>C:\\4>C:\\4", "Three>C:\\3>C:\\3", "Two>C:\\2>C:\\2",
                                      "One>C:\\1>C:\\1"}));
  EXPECT_EQ(history_.BackTooltip(), "Go back to Four");
  EXPECT_TRUE(history_.Forward().empty());
}

TEST_F(HistoryTest, PushIgnoresTextsThatDescribeNoPlace) {
  // An empty text and a bare "S" are dropped, leaving the list and the tooltip as they were.
  history_.Push("");
  history_.Push("S");
  EXPECT_EQ(history_.Back().size(), 4u);
  EXPECT_EQ(history_.BackTooltip(), "Go back to Four");
}

TEST_F(HistoryTest, BackThreeStepsMovesSkippedAndCurrentToForward) {
  // Three steps back from five places lands on "Two"; only "One" stays behind.
  EXPECT_EQ(history_.Move(true, 3, current_), "Two>C:\\2>C:\\2");
  EXPECT_EQ(history_.Back(), (Entries{"One>C:\\1>C:\\1"}));
  // Nearest first from "Two": "Three" is one step ahead, the place left three steps.
  EXPECT_EQ(history_.Forward(), (Entries{"Three>C:\\3>C:\\3", "Four>C:\\4>C:\\4", current_}));
  EXPECT_EQ(history_.BackTooltip(), "Go back to One");
}

TEST_F(HistoryTest, BackOneStepLeavesTheCurrentPlaceAhead) {
  // The first step leaves "Mid" ahead, so the second shows the old forward content stays.
  EXPECT_EQ(history_.Move(true, 1, "Mid>C:\\m>C:\\m"), "Four>C:\\4>C:\\4");
  EXPECT_EQ(history_.Move(true, 1, current_), "Three>C:\\3>C:\\3");
  EXPECT_EQ(history_.Forward(), (Entries{current_, "Mid>C:\\m>C:\\m"}));
  EXPECT_EQ(history_.Back().front(), "Two>C:\\2>C:\\2");
}

TEST_F(HistoryTest, GoingBackAndForwardAgainRestoresTheLists) {
  for (int steps = 1; steps <= 4; ++steps) {
    SCOPED_TRACE(steps);
    const Entries back = history_.Back();
    const std::optional<std::string> target = history_.Move(true, steps, current_);
    ASSERT_TRUE(target.has_value());
    // Stepping forward the same count from the returned target leads back to current_ and empties
    // forward again.
    EXPECT_EQ(history_.Move(false, steps, *target), current_);
    EXPECT_EQ(history_.Back(), back);
    EXPECT_TRUE(history_.Forward().empty());
  }
}

TEST_F(HistoryTest, TooFewEntriesChangeNothing) {
  // Zero, negative steps, or more steps than there are entries (5 against 4) return nothing and
  // leave both lists and the tooltip as they were.
  for (const int steps : {0, -1, 5}) {
    SCOPED_TRACE(steps);
    EXPECT_FALSE(history_.Move(true, steps, current_).has_value());
    EXPECT_FALSE(history_.Move(false, steps, current_).has_value());
    EXPECT_EQ(history_.Back().size(), 4u);
    EXPECT_TRUE(history_.Forward().empty());
    EXPECT_EQ(history_.BackTooltip(), "Go back to Four");
  }
}

TEST_F(HistoryTest, NewPlaceAfterCutForwardEmptiesForward) {
  ASSERT_TRUE(history_.Move(true, 2, current_).has_value());
  ASSERT_FALSE(history_.Forward().empty());
  history_.CutForward();
  // After the cut, the pushed place heads the back list and forward stays empty.
  history_.Push("Three>C:\\3>C:\\3");
  EXPECT_TRUE(history_.Forward().empty());
  EXPECT_EQ(history_.Back().front(), "Three>C:\\3>C:\\3");
}

TEST_F(HistoryTest, SerializedEndsEveryEntryWithABar) {
  ASSERT_TRUE(history_.Move(true, 2, current_).has_value());
  // True serializes the back list and false the forward list, nearest first, each entry followed
  // by a bar; an empty list gives "".
  EXPECT_EQ(history_.Serialized(true), "Two>C:\\2>C:\\2|One>C:\\1>C:\\1|");
  EXPECT_EQ(history_.Serialized(false), "Four>C:\\4>C:\\4|" + current_ + "|");
  EXPECT_EQ(History().Serialized(true), "");
}

TEST(PlaceDescriptorTest, NamesFolderAndSelection) {
  // The first field is the last segment of the display name. With the flag true, the selection is
  // the third field.
  EXPECT_EQ(PlaceDescriptor("Documents\\Letters", "C:\\Users\\me\\Documents\\Letters",
                            "C:\\Users\\me\\Documents\\Letters\\a.doc", true),
            "Letters>C:\\Users\\me\\Documents\\Letters>C:\\Users\\me\\Documents\\Letters\\a.doc");
  // With the flag false, the folder repeats as the third field, and a display name without
  // backslash is kept whole.
  EXPECT_EQ(PlaceDescriptor("Local Disk (C:)", "C:\\", "C:\\Windows", false),
            "Local Disk (C:)>C:\\>C:\\");
}

TEST(SearchDescriptorTest, SelectedKeyFillsTheFourthField) {
  struct Case {
    const char* mode;
    const char* key;
    const char* expected;
  };
  // The key fills or replaces the fourth field; an empty key leaves the mode unchanged, and a bare
  // "S" gets empty middle fields.
  const Case cases[] = {
      {"Search result for mp3>D:\\music>mp3", "D:\\music\\a.mp3",
       "Search result for mp3>D:\\music>mp3>D:\\music\\a.mp3"},
      {"Search result for mp3>D:\\music>mp3>D:\\old", "D:\\new",
       "Search result for mp3>D:\\music>mp3>D:\\new"},
      {"Search result for mp3>D:\\music>mp3>D:\\old", "",
       "Search result for mp3>D:\\music>mp3>D:\\old"},
      {"S", "C:\\a", "S>>>C:\\a"},
      {"S", "", "S"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + " + " + c.key);
    EXPECT_EQ(SearchDescriptor(c.mode, c.key), c.expected);
  }
}

TEST(EntryTargetTest, PlacesOpenTheirThirdFieldSearchesThemselves) {
  struct Case {
    const char* entry;
    const char* expected;
  };
  // Places give their third field, search entries give themselves whole, and a text without fields
  // gives "".
  const Case cases[] = {
      {"Letters>C:\\Letters>C:\\Letters\\a.doc", "C:\\Letters\\a.doc"},
      {"S>C:\\S>C:\\S", "C:\\S"},  // a folder named "S" is still a place
      {"Search result for a>C:\\>a>C:\\a.txt", "Search result for a>C:\\>a>C:\\a.txt"},
      {"S>>>C:\\a", "S>>>C:\\a"},
      {"broken", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    EXPECT_EQ(EntryTarget(c.entry), c.expected);
  }
}

}  // namespace
}  // namespace kavo::window
