/*
 * Tests the pure text functions behind memos. It checks that memo text is encoded for a record
 * value and decoded back, and that older stored values still decode. It also covers the record
 * name derived from a text, numbering a taken name, and parsing and building the "text>state>time"
 * value. The input-box form of line breaks and the WallText and ShownMemoMenu strings are tested
 * too. Each table row runs under SCOPED_TRACE so a failure names its row.
 */
#include "accessories/memo_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kavo::accessories {
namespace {

// Texts a person can type that collide with a separator or an escape somewhere on the way to
// the record file.
const std::string kTrickyTexts[] = {
    "plain",
    "C:\\Users\\me\\todo.txt",    // "\" would open a record folder
    "a|b||c",                     // "|" ends a record
    "x > y >show",                // ">" separates the value's fields
    "[/] is how \\ was stored",   // the old token itself, beside a real "\"
    "[[]] [)] [!] [",             // every token, and a lone "["
    "{#\u00A6\\} [NWL>} [NWLn}",  // the record store's own escapes, typed as text
    "line 1\r\nline 2\nline 3\rend",
    "Grüße, 日本語, emoji \U0001F600",
    "ends with \\",
    "::two:: lines",
};

TEST(MemoTextTest, EveryTextComesBackExactly) {
  for (const std::string& text : kTrickyTexts) {
    SCOPED_TRACE(text);
    const std::string stored = EncodeMemoText(text);
    // The encoded form must hold none of "\", "|" or ">". Those characters are the path separator,
    // the record separator and the value's field separator named in the table's comments.
    EXPECT_EQ(stored.find_first_of("\\|>"), std::string::npos) << stored;
    EXPECT_EQ(DecodeMemoText(stored), text);
    // The round trip also goes through the full value, so the state and time fields must not
    // absorb any of the text.
    const Memo memo = ParseMemo("n", MemoValue(text, true, "2026-12-13 10:00:00"));
    EXPECT_EQ(memo.text, text);
    EXPECT_TRUE(memo.shown);
    EXPECT_EQ(memo.dateTime, "2026-12-13 10:00:00");
  }
}

struct StoredCase {
  const char* why;
  const char* stored;
  const char* text;
};

// Values written before "[", ">" and "|" had tokens read as they were meant.
constexpr StoredCase kOldValues[] = {
    {"a backslash in the old form", "C:[/]temp", "C:\\temp"},
    {"a bracket that starts no token", "[note] a[b", "[note] a[b"},
    {"a bracket at the end", "open [", "open ["},
};

TEST(MemoTextTest, OlderStoredTexts) {
  for (const StoredCase& c : kOldValues) {
    SCOPED_TRACE(c.why);
    // Decoding accepts "[/]" and leaves a "[" that starts no known token as it stands, including a
    // "[" at the very end.
    EXPECT_EQ(DecodeMemoText(c.stored), c.text);
  }
}

struct NameCase {
  const char* why;
  std::string text;
  std::string name;
};

// Appends the piece the given number of times. For example, Repeat("ü", 30) is 30 characters but
// 60 bytes in UTF-8.
std::string Repeat(std::string_view piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out.append(piece);
  return out;
}

// The cut mark is added from 25 characters on, even when nothing is cut. So 24 "a" stay whole,
// while 25 "b" gain "...". A "\r\n" pair becomes one blank, like a lone "\r" or "\n".
const NameCase kNames[] = {
    {"short text: whole", "Buy milk", "Buy milk"},
    {"24 characters: whole", Repeat("a", 24), Repeat("a", 24)},
    {"25 characters: cut mark", Repeat("b", 25), Repeat("b", 25) + "..."},
    {"30 characters", "123456789012345678901234567890", "1234567890123456789012345..."},
    {"characters, not bytes", Repeat("ü", 30), Repeat("ü", 25) + "..."},
    {"backslash", "C:\\x", "C:[/]x"},
    {"separators", "a|b>c[d", "a[!]b[)]c[[]d"},
    {"line breaks become blanks", "one\r\ntwo\nthree\rfour", "one two three four"},
};

TEST(MemoTextTest, NamesFromTexts) {
  for (const NameCase& c : kNames) {
    SCOPED_TRACE(c.why);
    const std::string name = MemoNameFor(c.text);
    EXPECT_EQ(name, c.name);
    // No name may hold a separator or a line break, whatever the text held.
    EXPECT_EQ(name.find_first_of("\\|>\r\n"), std::string::npos) << name;
  }
  // MemoDisplayName turns the tokens back into the characters they stand for.
  EXPECT_EQ(MemoDisplayName(MemoNameFor("a|b>c\\d")), "a|b>c\\d");
}

struct UniqueCase {
  const char* why;
  std::vector<std::string> taken;
  bool caseSensitive;
  const char* name;
};

// The lowest free number is taken, so a gap at (1) is reused. The bare name is used whenever it is
// free, even if "(1)" is taken. With caseSensitive false, "NOTE" occupies "Note".
const UniqueCase kUniqueCases[] = {
    {"free", {"other"}, false, "Note"},
    {"taken once", {"Note"}, false, "Note (1)"},
    {"taken twice", {"Note", "Note (1)"}, false, "Note (2)"},
    {"a gap is reused", {"Note", "Note (2)"}, false, "Note (1)"},
    {"only the numbered one taken", {"Note (1)"}, false, "Note"},
    {"case-blind set", {"NOTE"}, false, "Note (1)"},
    {"case-blind numbered", {"note", "NOTE (1)"}, false, "Note (2)"},
    {"case-keeping set", {"NOTE"}, true, "Note"},
};

TEST(MemoTextTest, NameInUseGetsANumber) {
  for (const UniqueCase& c : kUniqueCases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(UniqueMemoName("Note", c.taken, c.caseSensitive), c.name);
  }
}

struct ValueCase {
  const char* why;
  const char* value;
  const char* text;
  bool shown;
  const char* dateTime;
};

// A value is text, then ">" and a state, then an optional ">" and a time. A missing state or any
// state other than show reads as hidden with an empty time.
constexpr ValueCase kValues[] = {
    {"shown, with time", "hi>show>2026-01-02 03:04:05", "hi", true, "2026-01-02 03:04:05"},
    {"hidden, no time", "hi>hide", "hi", false, ""},
    {"old record without state", "Blank", "Blank", false, ""},
    {"unknown state is hidden", "hi>maybe", "hi", false, ""},
};

TEST(MemoTextTest, ParsesValues) {
  for (const ValueCase& c : kValues) {
    SCOPED_TRACE(c.why);
    const Memo memo = ParseMemo("name", c.value);
    EXPECT_EQ(memo.name, "name");
    EXPECT_EQ(memo.text, c.text);
    EXPECT_EQ(memo.shown, c.shown);
    EXPECT_EQ(memo.dateTime, c.dateTime);
  }
  // With an empty time the value ends at the state, with no third field.
  EXPECT_EQ(MemoValue("a>b\\c", false, ""), "a[)]b[/]c>hide");
}

TEST(MemoTextTest, InputBoxFormShowsLineBreaksAsAWord) {
  EXPECT_EQ(MemoInputText("one\r\ntwo\nthree\rfour"), "one<NewLine>two<NewLine>three<NewLine>four");
  // Each <NewLine> becomes "\r\n", including one at the end of the text.
  EXPECT_EQ(MemoFromInput("one<NewLine>two<NewLine><NewLine>"), "one\r\ntwo\r\n\r\n");
  EXPECT_EQ(MemoFromInput(MemoInputText("a\r\nb\\c")), "a\r\nb\\c");
}

TEST(MemoTextTest, WallTextAndMenuHoldTheShownMemos) {
  const std::vector<Memo> memos = {
      {"First", "First::second line", true, ""},
      {"Hidden", "Hidden", false, ""},
      {"Blank", "Blank", false, ""},
      {"Empty", "", true, ""},
      {"Last", "Last", true, ""},
  };
  // Only shown memos with text appear. "::" in a text becomes a line break, and the dotted
  // separator line goes between memos, not after the last one.
  EXPECT_EQ(WallText(memos),
            "First\r\nsecond line\r\n"
            "        -        \u00B7        -        \r\n"
            "Last\r\n");
  // One "name>Mem|" entry per memo that would appear in the text above. The shown memo with empty
  // text is left out here too.
  EXPECT_EQ(ShownMemoMenu(memos), "First>Mem|Last>Mem|");
  EXPECT_EQ(WallText({memos[1]}), "");
  EXPECT_EQ(ShownMemoMenu({}), "");
}

}  // namespace
}  // namespace kavo::accessories
