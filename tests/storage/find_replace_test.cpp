/*
 * Checks FindReplaceText against three tables, one per FindMode, plus two loops that feed each
 * result back in the way the dialog would. Each FindCase gives the input text, selection, find and
 * replace strings, flags and size limit, followed by the expected text, selection, found flag and
 * message; Check runs one case and compares the results. Offsets and lengths are in bytes, so a
 * two-byte letter such as ä counts twice. For FindNext and Replace a beep always goes with not
 * found and the selection is always set; ReplaceAll never reports found or beeps, and it sets the
 * selection only when it writes text.
 */
#include "storage/find_replace.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kavo {
namespace {

// Short aliases keep each table row compact; kAny passes kNoTextLimit wherever a case is not about
// the size limit.
constexpr int kWord = kFindWholeWord;
constexpr int kCase = kFindMatchCase;
constexpr std::size_t kAny = kNoTextLimit;
constexpr const char* kSame = nullptr;  // the text is not written
// The message a case expects when the result would be larger than its limit.
constexpr const char* kTooLarge = "This file is too large to support this operation.";

// Expected fields are compared only as Check allows: the text only when newText is not kSame, and
// the selection only when the result reports that it changed.
struct FindCase {
  const char* why;
  const char* text;
  std::size_t selection;
  const char* find;
  const char* replace;
  int flags;
  FindMode mode;
  std::size_t limit;
  // Expected:
  const char* newText;  // kSame: textChanged false
  // For a written Replace the selection is a caret after the inserted text with length 0, e.g.
  // replacing "one" at 8 with "1" gives 9.
  std::size_t selStart;
  std::size_t selLength;
  bool found;
  const char* message;
};

// "one two one two": o=0, t=4, second "one" at 8, second "two" at 12.
constexpr FindCase kFindNext[] = {
    {"moves past the match at the selection", "one two one two", 0, "one", "", 0,
     FindMode::kFindNext, kAny, kSame, 8, 3, true, ""},
    {"a later match", "one two one two", 0, "two", "", 0, FindMode::kFindNext, kAny, kSame, 4, 3,
     true, ""},
    {"no further match: caret to the start", "one two one two", 8, "one", "", 0,
     FindMode::kFindNext, kAny, kSame, 0, 0, false, ""},
    {"letter case ignored", "one two ONE two", 0, "One", "", 0, FindMode::kFindNext, kAny, kSame, 8,
     3, true, ""},
    {"match case", "one two ONE two", 0, "one", "", kCase, FindMode::kFindNext, kAny, kSame, 0, 0,
     false, ""},
    {"non-ASCII letters ignore case too", "Äb ÄB", 0, "äb", "", 0, FindMode::kFindNext, kAny, kSame,
     4, 3, true, ""},
    {"a selection on a two-byte letter", "ääb", 0, "äb", "", 0, FindMode::kFindNext, kAny, kSame, 2,
     3, true, ""},
    {"whole word: blanks around, selected with them", "a cat concat cat b", 0, "cat", "", kWord,
     FindMode::kFindNext, kAny, kSame, 1, 5, true, ""},
    {"whole word: a word at the start has no blank before it", "cat concat", 0, "cat", "", kWord,
     FindMode::kFindNext, kAny, kSame, 0, 0, false, ""},
    {"selection past the end", "abc", 9, "a", "", 0, FindMode::kFindNext, kAny, kSame, 0, 0, false,
     ""},
    {"selection at the end", "abc", 3, "c", "", 0, FindMode::kFindNext, kAny, kSame, 0, 0, false,
     ""},
    {"empty find text finds nothing", "abc", 0, "", "", 0, FindMode::kFindNext, kAny, kSame, 0, 0,
     false, ""},
    {"finding never writes, so the limit does not matter", "one two one", 0, "one", "", 0,
     FindMode::kFindNext, 3, kSame, 8, 3, true, ""},
};

// In the whole-word row the match is " cat " at 1, five bytes including its blanks; the blanks
// stay around "dog", so the caret lands at 1 + 5 = 6. The limit is inclusive: "three two" is 9
// bytes, refused with limit 8 and written with 9. The refused case still selects the match at 0,
// length 3.
constexpr FindCase kReplace[] = {
    {"the match at the selection is replaced first", "one two one", 0, "one", "1", 0,
     FindMode::kReplace, kAny, "1 two one", 1, 0, true, ""},
    {"from the selection on", "one two one", 1, "one", "1", 0, FindMode::kReplace, kAny,
     "one two 1", 9, 0, true, ""},
    {"letter case ignored; the replacement as typed", "ONE two", 0, "one", "Uno", 0,
     FindMode::kReplace, kAny, "Uno two", 3, 0, true, ""},
    {"match case skips other cases", "ONE one", 0, "one", "x", kCase, FindMode::kReplace, kAny,
     "ONE x", 5, 0, true, ""},
    {"whole word keeps its blanks", "a cat concat cat b", 0, "cat", "dog", kWord,
     FindMode::kReplace, kAny, "a dog concat cat b", 6, 0, true, ""},
    {"not found: beep, caret to the start", "one", 1, "one", "1", 0, FindMode::kReplace, kAny,
     kSame, 0, 0, false, ""},
    {"a result beyond the limit is not written", "one two", 0, "one", "three", 0,
     FindMode::kReplace, 8, kSame, 0, 3, true, kTooLarge},
    {"a result within the limit is", "one two", 0, "one", "three", 0, FindMode::kReplace, 9,
     "three two", 5, 0, true, ""},
};

// In the limit row "a a a" would become "bb bb bb", 8 bytes, which is over 7, so nothing is
// written and only the message is set.
constexpr FindCase kReplaceAll[] = {
    {"every occurrence, any case", "one two ONE", 5, "one", "1", 0, FindMode::kReplaceAll, kAny,
     "1 two 1", 0, 0, false, ""},
    {"match case", "one two ONE", 0, "one", "1", kCase, FindMode::kReplaceAll, kAny, "1 two ONE", 0,
     0, false, ""},
    {"a replacement holding the find text is not searched again", "aXa", 0, "a", "aa", 0,
     FindMode::kReplaceAll, kAny, "aaXaa", 0, 0, false, ""},
    {"whole word: neighbours share a blank, so the second is not found", "x one one y", 0, "one",
     "1", kWord, FindMode::kReplaceAll, kAny, "x 1 one y", 0, 0, false, ""},
    {"nothing found: the same text is put back", "abc", 0, "z", "y", 0, FindMode::kReplaceAll, kAny,
     "abc", 0, 0, false, ""},
    {"non-ASCII", "Ärger ärger", 0, "ÄRGER", "Ruhe", 0, FindMode::kReplaceAll, kAny, "Ruhe Ruhe", 0,
     0, false, ""},
    {"beyond the limit: not written", "a a a", 0, "a", "bb", 0, FindMode::kReplaceAll, 7, kSame, 0,
     0, false, kTooLarge},
};

// Runs one case and checks the fields that apply to its mode; the trace line names the reason and
// the source text.
void Check(const FindCase& c) {
  SCOPED_TRACE(std::string(c.why) + " [" + c.text + "]");
  const FindReplaceResult r =
      FindReplaceText(c.text, c.selection, c.find, c.replace, c.flags, c.mode, c.limit);
  // textChanged must hold exactly when the case gives a new text, so kSame rows also prove that
  // nothing was written.
  EXPECT_EQ(r.textChanged, c.newText != kSame);
  if (c.newText != kSame) {
    EXPECT_EQ(r.text, c.newText);
  }
  EXPECT_EQ(r.message, c.message);
  if (c.mode == FindMode::kReplaceAll) {
    EXPECT_FALSE(r.found);
    EXPECT_FALSE(r.beep);  // replace all never beeps
    // For ReplaceAll the selection moves only together with a write, so unwritten cases leave
    // selStart and selLength unchecked.
    EXPECT_EQ(r.selectionChanged, r.textChanged);
  } else {
    EXPECT_EQ(r.found, c.found);
    EXPECT_EQ(r.beep, !c.found);
    EXPECT_TRUE(r.selectionChanged);
  }
  if (r.selectionChanged) {
    EXPECT_EQ(r.selectionStart, c.selStart);
    EXPECT_EQ(r.selectionLength, c.selLength);
  }
}

TEST(FindReplaceTextTest, FindNext) {
  for (const FindCase& c : kFindNext) Check(c);
}

TEST(FindReplaceTextTest, Replace) {
  for (const FindCase& c : kReplace) Check(c);
}

TEST(FindReplaceTextTest, ReplaceAll) {
  for (const FindCase& c : kReplaceAll) Check(c);
}

// The dialog's Replace button pressed until it beeps, applying each result to the box.
TEST(FindReplaceTextTest, RepeatedReplaceWalksThroughTheTextOnce) {
  // Trace: "ab" at 0 gives "abab ab AB" with the caret at 4; from 4 the match is at 5, caret 9;
  // from 9 "AB" matches at 10, giving "abab abab abab" with the caret at 14; the fourth press
  // beeps.
  std::string box = "ab ab AB";
  std::size_t selection = 0;
  int replaced = 0;
  // The cap of 10 presses bounds the loop if no beep ever comes.
  for (int press = 0; press < 10; ++press) {
    const FindReplaceResult r =
        FindReplaceText(box, selection, "ab", "abab", 0, FindMode::kReplace);
    if (r.beep) break;
    ASSERT_TRUE(r.textChanged);
    box = r.text;
    // Feeding the caret back means the next search starts after the inserted "abab", so it is not
    // found again.
    selection = r.selectionStart;
    ++replaced;
  }
  EXPECT_EQ(replaced, 3);  // the inserted "abab" is never matched again
  EXPECT_EQ(box, "abab abab abab");
}

// Find next pressed until it beeps visits every match once, in order.
TEST(FindReplaceTextTest, RepeatedFindNextVisitsEveryMatch) {
  const std::string box = "xx xx xxx";
  std::size_t selection = 0;
  std::vector<std::size_t> starts;
  for (int press = 0; press < 10; ++press) {
    const FindReplaceResult r = FindReplaceText(box, selection, "xx", "", 0, FindMode::kFindNext);
    if (r.beep) break;
    starts.push_back(r.selectionStart);
    // The found start becomes the next selection, as the dialog would leave it.
    selection = r.selectionStart;
  }
  // From 0 the search starts at 1, so the match at 0 (already selected) is skipped; the
  // overlapping "xx" at 7 is found after the one at 6.
  EXPECT_EQ(starts, (std::vector<std::size_t>{3, 6, 7}));
}

}  // namespace
}  // namespace kavo
