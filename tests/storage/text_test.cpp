/*
 * Tests the text helpers: Cp1252ToUtf8 over every high byte, LineToUtf8 and TextToUtf8, which keep
 * valid UTF-8 lines and convert only the invalid ones as Windows-1252, and the case-folding group
 * FoldCase, Fold, EqualsIgnoreCase, StartsWithIgnoreCase and FindIgnoreCase. The fold tables pin a
 * simple one-to-one folding: ß is not turned into ss, the Kelvin sign and long s are left alone,
 * and bytes that are not valid UTF-8 are kept and compared as themselves. The last find tests
 * check FindIgnoreCase against std::string::find over Fold'ed text, which works because every fold
 * they reach keeps the byte length.
 */
#include "storage/text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kavo::text {
namespace {

// The not-found result that the find cases expect.
constexpr std::size_t npos = std::string_view::npos;

// Expected values written as UTF-8 literals, taken from the Windows-1252 code chart.
struct Cp1252Case {
  unsigned char byte;
  const char* utf8;
};
constexpr Cp1252Case kCp1252Specials[] = {
    {0x80, "€"},        {0x81, "\xC2\x81"}, {0x82, "‚"}, {0x83, "ƒ"},        {0x84, "„"},
    {0x85, "…"},        {0x86, "†"},        {0x87, "‡"}, {0x88, "ˆ"},        {0x89, "‰"},
    {0x8A, "Š"},        {0x8B, "‹"},        {0x8C, "Œ"}, {0x8D, "\xC2\x8D"}, {0x8E, "Ž"},
    {0x8F, "\xC2\x8F"}, {0x90, "\xC2\x90"}, {0x91, "‘"}, {0x92, "’"},        {0x93, "“"},
    {0x94, "”"},        {0x95, "•"},        {0x96, "–"}, {0x97, "—"},        {0x98, "˜"},
    {0x99, "™"},        {0x9A, "š"},        {0x9B, "›"}, {0x9C, "œ"},        {0x9D, "\xC2\x9D"},
    {0x9E, "ž"},        {0x9F, "Ÿ"},
};

TEST(Cp1252ToUtf8Test, EveryByteFrom80To9F) {
  // All 32 bytes from 0x80 to 0x9F must be listed, so a dropped row fails here rather than going
  // untested.
  ASSERT_EQ(std::size(kCp1252Specials), 32u);
  for (const Cp1252Case& c : kCp1252Specials) {
    SCOPED_TRACE(static_cast<int>(c.byte));
    const std::string in(1, static_cast<char>(c.byte));
    EXPECT_EQ(Cp1252ToUtf8(in), c.utf8);
  }
}

TEST(Cp1252ToUtf8Test, A0ToFFAreLatin1AndAsciiStays) {
  for (int byte = 0xA0; byte <= 0xFF; ++byte) {
    SCOPED_TRACE(byte);
    // A byte from A0 to FF becomes the code point of the same value, whose UTF-8 is 0xC0 | (b >>
    // 6) then 0x80 | (b & 0x3F); for 0xE9 that gives C3 A9.
    const std::string expected = {static_cast<char>(0xC0 | (byte >> 6)),
                                  static_cast<char>(0x80 | (byte & 0x3F))};
    EXPECT_EQ(Cp1252ToUtf8(std::string(1, static_cast<char>(byte))), expected);
  }
  EXPECT_EQ(Cp1252ToUtf8("{#\xA6\\}"), "{#¦\\}");  // the escape of "|" in old record files
  EXPECT_EQ(Cp1252ToUtf8("caf\xE9 \x80 5\r\n"), "café € 5\r\n");
  // The length is given explicitly so the input keeps its embedded NUL, which must pass through
  // unchanged.
  EXPECT_EQ(Cp1252ToUtf8(std::string("a\0b", 3)), std::string("a\0b", 3));
}

TEST(LineToUtf8Test, ValidLineIsReturnedWithoutCopy) {
  std::string scratch = "untouched";
  const std::string_view line = "naïve € line";
  // A valid line comes back as a view of the input itself, so the result must not outlive line.
  const std::string_view result = LineToUtf8(line, scratch);
  EXPECT_EQ(result.data(), line.data());
  EXPECT_EQ(scratch, "untouched");
}

TEST(LineToUtf8Test, InvalidLineIsConvertedIntoScratch) {
  std::string scratch;
  // The literal is split so that the e after \xDF is not read as a further hex digit of that
  // escape.
  const std::string_view result = LineToUtf8(
      "Gr\xFC\xDF"
      "e",
      scratch);
  EXPECT_EQ(result, "Grüße");
  // The converted view points into scratch, so it stays valid only while scratch is left
  // unchanged.
  EXPECT_EQ(result.data(), scratch.data());
}

struct TextCase {
  const char* in;
  const char* out;
  const char* why;
};
// In the fifth case the valid ï bytes sit on a line with a lone 0x80, so the whole line is read as
// Windows-1252 and C3 AF becomes Ã¯; in the last case each half of a split sequence stands on its
// own line, and both lines are converted.
constexpr TextCase kTextCases[] = {
    {"", "", "nothing to do"},
    {"naïve\r\ncafé\r\n", "naïve\r\ncafé\r\n", "valid UTF-8 comes back byte-identical"},
    {"caf\xE9\r\nnaïve\r\n", "café\r\nnaïve\r\n", "only the invalid line is converted"},
    {"naïve\r\ncaf\xE9", "naïve\r\ncafé", "last line without a line end"},
    {"na\xC3\xAFve \x80\r\n", "naÃ¯ve €\r\n",
     "a line with one bad byte is read as Windows-1252 as a whole"},
    {"\xE9\n\n\xE8\r\n", "é\n\nè\r\n", "bare LF lines and empty lines keep their bytes"},
    {"\xC3\r\n\xA9\r\n", "Ã\r\n©\r\n", "a sequence split by a line end is two bad lines"},
};

TEST(TextToUtf8Test, ConvertsLineByLine) {
  for (const TextCase& c : kTextCases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(TextToUtf8(c.in), c.out);
  }
}

struct FoldCaseRow {
  char32_t in;
  char32_t out;
  const char* why;
};
// Rows sit on the edges of each range: first and last letters, neighbours with no case, and the
// places in Latin Extended-A where the capitals switch between even and odd positions.
constexpr FoldCaseRow kFoldCases[] = {
    {U'A', U'a', "ASCII"},
    {U'Z', U'z', "ASCII"},
    {U'@', U'@', "just before A"},
    {U'[', U'[', "just after Z"},
    {U'z', U'z', "small stays"},
    {0x00C0, 0x00E0, "À"},
    {0x00DE, 0x00FE, "Þ"},
    {0x00D7, 0x00D7, "multiplication sign has no case"},
    {0x00DF, 0x00DF, "ß has no one-to-one capital"},
    {0x00BF, 0x00BF, "just before À"},
    {0x0100, 0x0101, "Ā"},
    {0x0101, 0x0101, "ā stays"},
    {0x012E, 0x012F, "Į, last of the first run"},
    {0x0130, 0x0130, "dotted capital I is irregular"},
    {0x0131, 0x0131, "dotless small i"},
    {0x0132, 0x0133, "Ĳ"},
    {0x0136, 0x0137, "Ķ"},
    {0x0138, 0x0138, "kra has no capital"},
    {0x0139, 0x013A, "Ĺ: pairs are odd/even from here"},
    {0x013A, 0x013A, "ĺ stays"},
    {0x0147, 0x0148, "Ň"},
    {0x0148, 0x0148, "ň stays"},
    {0x0149, 0x0149, "ŉ has no capital"},
    {0x014A, 0x014B, "Ŋ: even/odd again"},
    {0x0152, 0x0153, "Œ"},
    {0x0160, 0x0161, "Š"},
    {0x0176, 0x0177, "Ŷ"},
    {0x0178, 0x00FF, "Ÿ folds into Latin-1"},
    {0x0179, 0x017A, "Ź: odd/even"},
    {0x017D, 0x017E, "Ž"},
    {0x017E, 0x017E, "ž stays"},
    {0x017F, 0x017F, "long s is left alone"},
    {0x0391, 0x03B1, "Α"},
    {0x03A9, 0x03C9, "Ω"},
    {0x03A2, 0x03A2, "unassigned slot between Ρ and Σ"},
    {0x03C3, 0x03C3, "σ stays"},
    {0x0400, 0x0450, "Ѐ"},
    {0x0401, 0x0451, "Ё"},
    {0x040F, 0x045F, "Џ"},
    {0x0410, 0x0430, "А"},
    {0x042F, 0x044F, "Я"},
    {0x0430, 0x0430, "а stays"},
    {0x212A, 0x212A, "Kelvin sign is not folded to k"},
    {0x1F600, 0x1F600, "outside every table"},
};

TEST(FoldCaseTest, Table) {
  for (const FoldCaseRow& c : kFoldCases) {
    SCOPED_TRACE(c.why);
    // Both sides are cast to uint32_t so a failure prints numbers rather than char32_t values.
    EXPECT_EQ(static_cast<std::uint32_t>(FoldCase(c.in)), static_cast<std::uint32_t>(c.out));
  }
}

// Folding twice must change nothing (a small letter never folds again), and no non-ASCII code
// point may fold into ASCII: the byte-wise search for ASCII needles relies on it.
TEST(FoldCaseTest, IdempotentAndNeverIntoAscii) {
  // Every code point below 0x3000, which covers every row of the table above except the emoji.
  for (std::uint32_t c = 0; c < 0x3000; ++c) {
    const auto folded = static_cast<std::uint32_t>(FoldCase(c));
    ASSERT_EQ(static_cast<std::uint32_t>(FoldCase(folded)), folded) << std::hex << c;
    if (c >= 0x80) {
      // The Kelvin sign is the kind of case this rules out: folding it to k would bring a
      // non-ASCII point into ASCII.
      ASSERT_GE(folded, 0x80u) << std::hex << c;
    }
  }
}

TEST(FoldTest, FoldsEveryCodePointAndKeepsBadBytes) {
  EXPECT_EQ(Fold("C:\\WINDOWS\\ÉtÉ ЖУК Ÿ"), "c:\\windows\\été жук ÿ");
  // The bad byte 0xFF and the truncated 0xC3 are copied unchanged while the letters around them
  // fold.
  EXPECT_EQ(Fold("AB\xFF\xC3Z"), "ab\xFF\xC3z");
  EXPECT_EQ(Fold(""), "");
}

struct CompareCase {
  const char* a;
  const char* b;
  bool equal;
  const char* why;
};
// STRASSE and straße differ because folding is one-to-one, and a bad 0xFF byte is not equal to ÿ,
// whose UTF-8 takes two bytes.
constexpr CompareCase kEqualsCases[] = {
    {"", "", true, "empty"},
    {"abc", "ABC", true, "ASCII"},
    {"É", "é", true, "Latin-1"},
    {"Ж", "ж", true, "Cyrillic"},
    {"ЁЛКА", "ёлка", true, "Cyrillic with U+0401"},
    {"ΣΟΦΙΑ", "σοφια", true, "Greek"},
    {"Ÿ", "ÿ", true, "Y diaeresis pair spans two blocks"},
    {"abc", "abcd", false, "longer right side"},
    {"abcd", "abc", false, "longer left side"},
    {"STRASSE", "straße", false, "no one-to-many folding"},
    {"\xFF", "\xFF", true, "same bad byte"},
    {"\xFF", "\xFE", false, "different bad bytes"},
    {"\xFF", "ÿ", false, "a bad byte is not the code point of the same value"},
    {"\xC3", "\xC3", true, "truncated sequence compares as raw bytes"},
    {"é", "e", false, "accents matter"},
};

TEST(EqualsIgnoreCaseTest, Table) {
  for (const CompareCase& c : kEqualsCases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(EqualsIgnoreCase(c.a, c.b), c.equal);
    // Each pair is checked reversed as well, since a fold applied to one side only would still
    // pass the first check.
    EXPECT_EQ(EqualsIgnoreCase(c.b, c.a), c.equal) << "must be symmetric";
  }
}

// In the last case the prefix is only the first byte of é, and that does not count as a prefix.
constexpr CompareCase kStartsWithCases[] = {
    {"abc", "", true, "empty prefix"},
    {"", "a", false, "empty text"},
    {"C:\\Windows\\x", "c:\\WINDOWS\\", true, "path prefix"},
    {"Ärger", "ä", true, "non-ASCII first letter"},
    {"ab", "abc", false, "prefix longer than text"},
    {"жук", "ЖУК", true, "whole text"},
    {"é", "\xC3", false, "half a character is not a prefix"},
};

TEST(StartsWithIgnoreCaseTest, Table) {
  for (const CompareCase& c : kStartsWithCases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(StartsWithIgnoreCase(c.a, c.b), c.equal);
  }
}

struct FindCase {
  std::string_view haystack;
  std::string_view needle;
  std::size_t from;
  std::size_t expected;
  const char* why;
};
// from and the results are byte offsets, so é takes two bytes: "éa" finds A at 2, "Ünïcode ÉTÉ"
// finds été at 2+1+2+4+1 = 10, and the Cyrillic text from 1 skips the first match and finds the
// second at 6×2+1 = 13.
const FindCase kFindCases[] = {
    {"Hello World", "world", 0, 6, "ASCII"},
    {"abcABC", "ABC", 1, 3, "from skips the first"},
    {"xyz", "Z", 0, 2, "needle at the very end"},
    {"xyz", "YZZ", 0, npos, "needle runs past the end"},
    {"aaab", "AAB", 0, 1, "overlapping partial match"},
    {"aAaA", "aa", 1, 1, "overlapping matches, from inside one"},
    {"abc", "abc", 1, npos, "from past the only match"},
    {"abc", "x", 0, npos, "absent"},
    {"abc", "a", 9, npos, "from past the end"},
    {"a.b.C", ".c", 0, 3, "first needle byte is no letter"},
    {"aaa", "", 2, 2, "empty needle at from"},
    {"aaa", "", 3, 3, "empty needle at the end"},
    {"aaa", "", 4, npos, "empty needle past the end"},
    {"éa", "A", 0, 2, "ASCII needle after a two-byte character"},
    {"ÀA", "a", 0, 2, "À does not match a"},
    {"Ünïcode ÉTÉ", "été", 0, 10, "non-ASCII needle"},
    {"xxé", "É", 0, 2, "non-ASCII needle at the very end"},
    {"МОСКВА москва", "москва", 0, 0, "Cyrillic"},
    {"МОСКВА москва", "москва", 1, 13, "from inside a character"},
    {"\xFF"
     "ab\xFF",
     "B\xFF", 0, 2, "bad bytes match themselves"},
    {"é", "\xA9", 0, npos, "a bad byte never matches inside a character"},
    {"ÉÉé", "éé", 2, 2, "overlapping non-ASCII"},
};

TEST(FindIgnoreCaseTest, Table) {
  for (const FindCase& c : kFindCases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(FindIgnoreCase(c.haystack, c.needle, c.from), c.expected);
  }
}

TEST(FindIgnoreCaseTest, FrequentFirstLetterInOneCaseOnly) {
  // 100000 lowercase a followed by "aB": the needle's first letter occurs everywhere in one case
  // only, and the only match starts at 100000.
  std::string haystack(100000, 'a');
  haystack += "aB";
  EXPECT_EQ(FindIgnoreCase(haystack, "Ab"), 100000u);
  // AC never occurs, so the scan covers the whole text and returns npos.
  EXPECT_EQ(FindIgnoreCase(haystack, "AC"), npos);
}

// The search scans a growing window at a time: a match or a rare case of the first letter on
// either side of a window's edge, from several starts, against the search in folded text.
TEST(FindIgnoreCaseTest, MatchesAtTheEdgesOfTheScan) {
  // The fill n or N surrounds the match with copies of the needle's first letter in either case,
  // while x gives none.
  for (const char fill : {'n', 'N', 'x'}) {
    // Positions 250 to 1799 move the match across the scan's window edges; the six-byte replace
    // ends by 1805, inside the 1900-byte text.
    for (std::size_t at = 250; at < 1800; ++at) {
      std::string haystack(1900, fill);
      haystack.replace(at, 6, "NeEdLe");
      // at + 1 starts just past the match and must skip it, while at - 1 and at must still find
      // it.
      for (const std::size_t from : {std::size_t{0}, std::size_t{3}, at - 1, at, at + 1}) {
        // The haystack is all ASCII, so a find in the folded text gives the same positions.
        const std::size_t expected = Fold(haystack).find("needle", from);
        ASSERT_EQ(FindIgnoreCase(haystack, "nEEDLE", from), expected)
            << "fill " << fill << ", at " << at << ", from " << from;
      }
    }
  }
}

// Every text over a small alphabet against the plain search in folded text (every fold here
// keeps the byte length, so positions agree).
TEST(FindIgnoreCaseTest, AgreesWithSearchInFoldedText) {
  const std::vector<std::string> alphabet = {"a", "A", "é", "É", "ж", "Ж", "b"};
  std::vector<std::string> texts = {""};
  std::size_t levelStart = 0;
  // Builds every text of length 0 to 4 over the seven letters, each level from the previous one
  // between levelStart and levelEnd: 1 + 7 + 49 + 343 + 2401 = 2801 texts.
  for (int length = 1; length <= 4; ++length) {
    const std::size_t levelEnd = texts.size();
    for (std::size_t i = levelStart; i < levelEnd; ++i) {
      // The sum is built before push_back runs, so the vector growing cannot disturb texts[i]
      // while it is read.
      for (const std::string& letter : alphabet) texts.push_back(texts[i] + letter);
    }
    levelStart = levelEnd;
  }
  // Needles are every single letter and every ordered pair: 7 + 49 = 56.
  std::vector<std::string> needles;
  for (const std::string& x : alphabet) {
    needles.push_back(x);
    for (const std::string& y : alphabet) needles.push_back(x + y);
  }
  for (const std::string& haystack : texts) {
    for (const std::string& needle : needles) {
      // é/É and ж/Ж fold without changing byte length, so positions in the folded text equal
      // positions in the original.
      const std::size_t expected = Fold(haystack).find(Fold(needle));
      ASSERT_EQ(FindIgnoreCase(haystack, needle), expected) << haystack << " / " << needle;
    }
  }
}

}  // namespace
}  // namespace kavo::text
