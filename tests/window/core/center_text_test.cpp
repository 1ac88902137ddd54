#include "window/core/center_text.h"

#include <gtest/gtest.h>

namespace kavo::window {
namespace {

// Every character is 100 twips wide; a line is 200 twips high.
TextMeasure Fixed() {
  return {[](std::string_view text) { return static_cast<int>(text.size()) * 100; }, 200};
}

std::string Laid(std::string_view text, int maxWidth, int flags = 0) {
  int height = 10000;
  return CenterText(text, maxWidth, height, flags, Fixed());
}

TEST(CenterTextTest, BreaksAtTheFirstBreakCharacterTheRestHolds) {
  const struct {
    const char* text;
    int maxWidth;
    const char* laid;
  } cases[] = {
      {"short", 1000, "short"},
      {"one two three", 800, "one two \r\nthree"},
      {"one two three   ", 800, "one two \r\nthree"},  // trailing blanks go first
      // Without blanks the period breaks; then the comma, and so on down the list.
      {"aaaa.bbbb.cccc", 1000, "aaaa.bbbb.\r\ncccc"},
      {"aaa,bbb,ccc", 800, "aaa,bbb,\r\nccc"},
      {"C:\\dir\\file", 700, "C:\\dir\\\r\nfile"},
      {"usr/share/doc", 1000, "usr/share/\r\ndoc"},
      // A blank anywhere wins over an earlier period: the first piece runs to the blank.
      {"a.b c.d", 400, "a.b \r\nc.d"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(Laid(row.text, row.maxWidth), row.laid);
  }
}

TEST(CenterTextTest, ALineTooWideOnItsOwnIsShortenedWithDots) {
  // "abcdefghij " is 11 wide in a 6-wide box: it keeps 3 characters and "...".
  EXPECT_EQ(Laid("abcdefghij xy", 600), "abc...\r\nxy");
}

TEST(CenterTextTest, CentringPrependsBlanksButNotOnTheLastLine) {
  // "one " is 400 of 1000: (1000 - 400) / (2 * 100) = 3 blanks.
  EXPECT_EQ(Laid("one twothree", 1000, kCenterTextCentred), "   one \r\ntwothree");
  EXPECT_EQ(Laid("one twothree", 1000), "one \r\ntwothree");
}

TEST(CenterTextTest, MaxHeightCutsTheTextShort) {
  // Lines of 200 + 300 room below: 700 holds two lines, the third does not fit.
  int height = 700;
  const std::string laid = CenterText("aaa bbb ccc ddd", 400, height, 0, Fixed());
  EXPECT_EQ(laid, "aaa \r\nbbb \r\n...");  // "ccc " loses its last 4 characters
  EXPECT_EQ(height, 700);
}

TEST(CenterTextTest, ZeroMaxHeightReturnsTheHeightNeeded) {
  int height = 0;
  EXPECT_EQ(CenterText("aaa bbb ccc", 400, height, 0, Fixed()), "aaa \r\nbbb \r\nccc");
  EXPECT_EQ(height, 3 * 200 + 300);
  height = 0;
  EXPECT_EQ(CenterText("", 400, height, 0, Fixed()), "");
  EXPECT_EQ(height, 200 + 300);
}

TEST(ShortTitleLengthTest, CutsInProportionAndLeavesRoomForDots) {
  EXPECT_EQ(ShortTitleLength(11, 1000, 900), -1);   // fits
  EXPECT_EQ(ShortTitleLength(11, 1000, 1000), -1);  // exactly fits
  EXPECT_EQ(ShortTitleLength(11, 500, 1100), 2);    // 11 * 500 / 1100 - 3
  EXPECT_EQ(ShortTitleLength(6, 10, 600), 0);       // never negative
}

}  // namespace
}  // namespace kavo::window
