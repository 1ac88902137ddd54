/*
 * Checks a wildcard matcher in which `*` takes any run of characters, `?` takes one UTF-8
 * character, `#` takes one ASCII digit, and a bracket list takes one listed character, with ranges
 * and `!` negation. Hand-written rows pin each rule for both `CompiledPattern::Matches` and
 * `MatchesWildcard`, and further rows cover `MatchesSomePrefixBefore`. A long-text test bounds the
 * running time. Last, a small recursive reference matcher works on decoded characters and is
 * compared with the compiled one on thousands of random pattern and text pairs built from fixed
 * pieces.
 */
#include "search/wildcard.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/utf8.h"

namespace kavo::search {
namespace {

// One table row: `match` is the expected result, and `why` is printed with the pattern and text
// when a row fails.
struct WildCase {
  const char* pattern;
  const char* text;
  bool match;
  const char* why;
};

// Texts are already lower case: callers fold both sides.
constexpr WildCase kWildCases[] = {
    {"*.txt", "notes.txt", true, "extension at the end"},
    {"*.txt", "notes.txt.bak", false, "the whole text must match"},
    {"a?c", "abc", true, "? is one character"},
    {"a?c", "abbc", false, "? never stands for two"},
    {"a?c", "ac", false, "? never stands for none"},
    {"*", "", true, "* matches the empty text"},
    {"*", "anything at all", true, "* matches everything"},
    {"", "", true, "the empty pattern matches the empty text"},
    {"", "a", false, "the empty pattern matches nothing else"},
    {"**", "abc", true, "a run of stars is one star"},
    {"a**b", "ab", true, "stars between take nothing"},
    {"***", "", true, "stars alone match empty"},
    {"?", "", false, "? needs a character"},
    {"?", "\xC3\xA9", true, "? takes a two-byte character whole"},
    {"??", "\xC3\xA9", false, "a two-byte character is one, not two"},
    {"?", "\xE2\x82\xAC", true, "three-byte character"},
    {"?", "\xF0\x9F\x8E\xB5", true, "four-byte character"},
    {"x?y", "x\xE2\x82\xACy", true, "multibyte ? inside a text"},
    {"*??", "b\xE2\x82\xAC", true, "two characters at the end"},
    {"b*??", "b\xE2\x82\xAC", false, "the tail must not start inside a character"},
    {"#", "7", true, "# is a digit"},
    {"#", "x", false, "# is only a digit"},
    {"##", "7", false, "one # per digit"},
    {"track##.mp3", "track07.mp3", true, "digits in a name"},
    {"track##.mp3", "track7a.mp3", false, "a letter is no digit"},
    {"#", "\xD9\xA3", false, "only ASCII digits count"},
    {"[abc]", "b", true, "a listed character"},
    {"[abc]", "d", false, "an unlisted character"},
    {"[abc]", "ab", false, "a list is one character"},
    {"[a-f]x", "cx", true, "inside a range"},
    {"[a-f]x", "gx", false, "outside a range"},
    {"[a-cx-z]", "y", true, "two ranges"},
    {"[!abc]", "d", true, "negated list: unlisted passes"},
    {"[!abc]", "a", false, "negated list: listed fails"},
    {"[!abc]", "", false, "a negated list still needs a character"},
    {"[!a-z]", "5", true, "negated range"},
    {"[-a]", "-", true, "a leading - is plain"},
    {"[a-]", "-", true, "a trailing - is plain"},
    {"[a-]", "b", false, "a trailing - makes no range"},
    {"[*]", "*", true, "* inside brackets is plain"},
    {"[*]", "x", false, "* inside brackets is no wildcard"},
    {"[?#]", "#", true, "? and # inside brackets are plain"},
    {"[\xC3\xA9\xC3\xA8]", "\xC3\xA8", true, "listed multibyte characters"},
    {"[\xC3\xA0-\xC3\xBF]", "\xC3\xA9", true, "a range of multibyte characters"},
    {"[!\xC3\xA9]", "\xC3\xA8", true, "negated multibyte list"},
    {"[z-a]", "m", false, "reversed range names nothing"},
    {"a[]b", "ab", true, "[] stands for nothing"},
    {"a[]b", "axb", false, "[] does not take a character"},
    {"[!]", "x", true, "[!] is any one character"},
    {"song [live", "song [live", true, "an unclosed [ is a plain ["},
    {"[abc", "a", false, "an unclosed [ is no list"},
    {"*[*", "a[b", true, "unclosed [ after a star"},
    {"a]b", "a]b", true, "a lone ] is plain"},
    {"[]]", "]", true, "[] then a plain ]"},
    {"[!", "[!", true, "unclosed negated list is plain text"},
    {"*rare*", "a very rare name", true, "substring"},
    {"*rare*", "a very rar name", false, "no substring"},
    {"report*", "report 2024.doc", true, "prefix"},
    {"report*", "my report", false, "prefix is anchored"},
    {"*.mp3", "song.mp3", true, "suffix"},
    {"*.mp3", ".mp3", true, "suffix takes the whole text"},
    {"*.mp3", "mp3", false, "suffix longer than the text"},
    {"*a*b*c", "xaxbxc", true, "ordered runs"},
    {"*a*b*c", "xcxbxa", false, "runs out of order"},
    {"*a*b*c", "abcabcabcabc", true, "the last run ends the text"},
    {"*a*b*c", "abcabcabcab", false, "the last run must end the text: it does not"},
    {"a*a", "a", false, "head and tail must not overlap"},
    {"a*a", "aa", true, "head and tail side by side"},
    {"ab*ba", "aba", false, "overlapping head and tail"},
    {"*aab", "aaab", true, "leftmost attempt fails, the next one fits"},
    {"*?x*", "x", false, "? before x needs a character"},
    {"*?x*", "ax", true, "? before x"},
    {"*.*", "noextension", false, "*.* needs a dot"},
    {"*.*", "a.b", true, "*.* with a dot"},
    {"**.mp3", "x.mp3", true, "a double star as left by the smart expansion"},
    {"*song*.mp3", "my song (live).mp3", true, "smart-extension result"},
    {"*song*.mp3", "my song.wma", false, "smart-extension result, other extension"},
    {"*a?c*", "xxabcxx", true, "? inside a searched segment"},
    {"*[0-9][0-9]*", "disc 12 track", true, "a class-first segment"},
    {"*[0-9][0-9]*", "disc 1 track", false, "a class-first segment without a fit"},
};

class WildcardTableTest : public testing::TestWithParam<WildCase> {};

// Each row is run through a compiled pattern and through the free function, so the two entry
// points must agree on every row.
TEST_P(WildcardTableTest, MatchesAsTheRowSays) {
  const WildCase& c = GetParam();
  const CompiledPattern compiled(c.pattern);
  EXPECT_EQ(compiled.Matches(c.text), c.match)
      << c.why << ": \"" << c.pattern << "\" vs \"" << c.text << "\"";
  EXPECT_EQ(MatchesWildcard(c.pattern, c.text), c.match) << c.why;
}

// Turns every row of kWildCases into a test case of its own.
INSTANTIATE_TEST_SUITE_P(Rows, WildcardTableTest, testing::ValuesIn(kWildCases));

TEST(WildcardTest, LongTextsDoNotBlowUp) {
  // Many stars over a long text without a fit: a backtracking matcher would take forever.
  const std::string text(20000, 'a');
  // The text holds no 'b', so every way of placing the ten runs of 'a' must be ruled out without
  // trying them all.
  EXPECT_FALSE(CompiledPattern("*a*a*a*a*a*a*a*a*a*a*b").Matches(text));
  EXPECT_TRUE(CompiledPattern("*a*a*a*a*a*a*a*a*a*a*").Matches(text));
  // Each `?a` needs two characters and the pattern ends in `b`, so no fit exists; the `?` segments
  // must not set off a search over every split either.
  EXPECT_FALSE(CompiledPattern("*?a*?a*?a*?a*?a*?b*").Matches(text));
  // With "bc" appended, the last `a` run, then `b`, then the closing `c` must end the text; the
  // 20000 earlier 'a's are left to the stars.
  EXPECT_TRUE(CompiledPattern("*a*b*c").Matches(text + "bc"));
}

// A compiled pattern keeps its source text and can be matched against many texts in turn. A
// default-constructed one behaves as the empty pattern: it matches only the empty text.
TEST(WildcardTest, OneCompiledPatternServesManyTexts) {
  const CompiledPattern pattern("*.mp3");
  EXPECT_EQ(pattern.Source(), "*.mp3");
  EXPECT_TRUE(pattern.Matches("a.mp3"));
  EXPECT_FALSE(pattern.Matches("a.mp4"));
  EXPECT_TRUE(pattern.Matches("b.mp3"));
  EXPECT_TRUE(CompiledPattern().Matches(""));
  EXPECT_FALSE(CompiledPattern().Matches("x"));
}

// One row for the prefix search: `match` is true when some prefix of `line` that ends right before
// a '>' matches the whole pattern.
struct PrefixCase {
  const char* pattern;
  const char* line;
  bool match;
  const char* why;
};

// For example, "*.mp3" against "a.txt>1|b.mp3>2|" fits because the prefix "a.txt>1|b.mp3" ends
// before the second '>'; the star takes ">1|b" along the way.
constexpr PrefixCase kPrefixCases[] = {
    {"*.mp3", "song.mp3>1|", true, "the first entry's name"},
    {"*.mp3", "a.txt>1|b.mp3>2|", true, "a later entry (the prefix spans entries)"},
    {"*.mp3", "a.txt>1|b.mp3", false, "no > after the fitting part"},
    {"*.mp3", "a.mp3x>1|", false, "the part before > must end with the pattern"},
    {"*rare*", "x>rare|y>", true,
     "trailing star: the run may lie after a > as long as one follows"},
    {"*rare*", "x>rare|", false, "trailing star: no > after the run"},
    {"*rare*", "rare>", true, "the run right before the >"},
    {"*rare*", "rare", false, "trailing star but no > at all"},
    {"*rare*", "x>ra|re>", false, "the run is not in the line"},
    {"song", "song>1|", true, "no star: exactly the first name"},
    {"song", "songs>1|", false, "no star: the name is longer"},
    {"song", "a>1|song>2|", false, "no star: anchored at the line start"},
    {"", ">x", true, "the empty pattern before a leading >"},
    {"", "x>", false, "the empty pattern, text before the >"},
    {"*", "abc>", true, "star and a >"},
    {"*", "abc", false, "star but no >"},
    {"a*b", "axb>1|", true, "head and tail"},
    {"a*b", "ab>1|b>2", true, "head and tail, the first >"},
    {"a*b", "ba>1|b>2", false, "head anchored at the line start"},
    {"*a?", "xay>1|", true, "a non-literal tail"},
    {"*a?", "xa>1|", false, "? would have to be the >"},
    {"*#", "x>1|track1>2|", true, "the second > ends the fit"},
    {"*.mp3", "\xC3\xA9.mp3>", true, "multibyte name"},
};

class WildcardPrefixTest : public testing::TestWithParam<PrefixCase> {};

TEST_P(WildcardPrefixTest, SomePrefixBeforeTheEndCharacter) {
  const PrefixCase& c = GetParam();
  EXPECT_EQ(CompiledPattern(c.pattern).MatchesSomePrefixBefore(c.line, '>'), c.match)
      << c.why << ": \"" << c.pattern << "\" vs \"" << c.line << "\"";
}

INSTANTIATE_TEST_SUITE_P(Rows, WildcardPrefixTest, testing::ValuesIn(kPrefixCases));

// --- The compiled matcher against a plain recursive one ------------------------------------

// A text as its characters; a byte that starts no well-formed sequence is a character of its
// own, kept apart from every code point.
constexpr std::uint32_t kBadByte = 0x200000;

// Decodes a whole text. `DecodeNext` moves `pos` forward itself, and `start` keeps the sequence's
// first byte. An invalid sequence becomes kBadByte plus that byte (0x200000 to 0x2000FF). This
// lies above every code point, so it equals only the same bad byte.
std::vector<std::uint32_t> Chars(std::string_view text) {
  std::vector<std::uint32_t> out;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t start = pos;
    const char32_t c = utf8::DecodeNext(text, pos);
    out.push_back(c == utf8::kInvalid ? kBadByte + static_cast<unsigned char>(text[start]) : c);
  }
  return out;
}

// Bad bytes in the list are dropped first, so the two ends of a range are neighbours among the
// remaining characters. The list is then read left to right: `x-y` with both ends present is a
// range and takes three places, anything else is one plain character. For [a-cx-z], `a..c` is read
// at k=0 and `x..z` at k=3, so 'y' passes. For [a-], 'a' and '-' are both plain. In a reversed
// range such as [z-a], no c lies between the ends.
bool InList(const std::vector<std::uint32_t>& p, std::size_t from, std::size_t close,
            std::uint32_t c) {
  std::vector<std::uint32_t> listed;
  for (std::size_t k = from; k < close; ++k) {
    if (p[k] < kBadByte) listed.push_back(p[k]);
  }
  for (std::size_t k = 0; k < listed.size();) {
    if (k + 2 < listed.size() && listed[k + 1] == '-') {
      if (c >= listed[k] && c <= listed[k + 2]) return true;
      k += 3;
    } else {
      if (c == listed[k]) return true;
      ++k;
    }
  }
  return false;
}

// Obviously right and exponential: the pattern read one character at a time.
bool Reference(const std::vector<std::uint32_t>& p, std::size_t i,
               const std::vector<std::uint32_t>& t, std::size_t j) {
  if (i == p.size()) return j == t.size();
  // A star either stops here (moving on in the pattern) or takes one more character and stays, so
  // a run of stars behaves as one star.
  if (p[i] == '*') return Reference(p, i + 1, t, j) || (j < t.size() && Reference(p, i, t, j + 1));
  if (p[i] == '?') return j < t.size() && Reference(p, i + 1, t, j + 1);
  if (p[i] == '#')
    return j < t.size() && t[j] >= '0' && t[j] <= '9' && Reference(p, i + 1, t, j + 1);
  // Only the first ']' after the optional '!' closes the list. With no ']' at all, control falls
  // through and '[' is matched as a plain character, as in "song [live".
  if (p[i] == '[') {
    std::size_t from = i + 1;
    const bool negated = from < p.size() && p[from] == '!';
    if (negated) ++from;
    std::size_t close = from;
    while (close < p.size() && p[close] != ']') ++close;
    if (close < p.size()) {
      // "[]" takes no character. "[!]" does not come here: its empty list is never listed, so
      // negated, it takes any one character.
      if (close == from && !negated) return Reference(p, close + 1, t, j);
      if (j == t.size()) return false;
      // A bad byte in the text is never listed, so a negated list accepts it and a plain list
      // refuses it.
      const bool listed = t[j] < kBadByte && InList(p, from, close, t[j]);
      return listed != negated && Reference(p, close + 1, t, j + 1);
    }
  }
  // A plain character, which here also covers '!', '-', ']' and an unclosed '['; a bad byte in the
  // pattern matches only the same bad byte in the text.
  return j < t.size() && p[i] == t[j] && Reference(p, i + 1, t, j + 1);
}

bool ReferenceMatches(std::string_view pattern, std::string_view text) {
  return Reference(Chars(pattern), 0, Chars(text), 0);
}

// Tries every position that holds `end` and matches the pattern against the bytes before it.
// Earlier `end` characters inside that prefix are ordinary text, so a star may span them.
bool ReferencePrefix(std::string_view pattern, std::string_view line, char end) {
  for (std::size_t q = 0; q < line.size(); ++q) {
    if (line[q] == end && ReferenceMatches(pattern, line.substr(0, q))) return true;
  }
  return false;
}

// Joins between 0 and maxCount pieces, each drawn uniformly; a piece listed twice is drawn twice
// as often. `pieces` must not be empty, since `size() - 1` is the distribution's upper bound.
std::string Pick(std::mt19937& random, const std::vector<std::string>& pieces, int maxCount) {
  std::string out;
  const int count = std::uniform_int_distribution<int>(0, maxCount)(random);
  std::uniform_int_distribution<std::size_t> which(0, pieces.size() - 1);
  for (int k = 0; k < count; ++k) out += pieces[which(random)];
  return out;
}

TEST(WildcardDifferentialTest, AgreesWithTheReferenceOnRandomCases) {
  // Bad bytes: a lone continuation byte, and a lead byte whose sequence may or may not be
  // completed by the next piece.
  const std::vector<std::string> textPieces = {
      "a", "b", "a", "b", "1", "-", "[", "]", "!", "\xC3\xA9", "\xE2\x82\xAC", "\xC3", "\xA9"};
  // The pieces mix closed lists, "[]", stray '[', ']', '!' and '-', and lone lead and continuation
  // bytes. Their joins therefore also form unclosed, empty and merged lists, and sequences that a
  // neighbouring piece may or may not complete.
  const std::vector<std::string> patternPieces = {
      "a",          "b",    "*",    "*",    "?",     "#",  "[",        "]",
      "!",          "-",    "[ab]", "[!a]", "[a-b]", "[]", "\xC3\xA9", "\xE2\x82\xAC",
      "[\xC3\xA9]", "\xC3", "\xA9"};
  // A fixed seed draws the same 20000 cases on every run, so a failure can be reproduced.
  std::mt19937 random(20240611);
  int matched = 0;
  for (int n = 0; n < 20000; ++n) {
    const std::string pattern = Pick(random, patternPieces, 6);
    const std::string text = Pick(random, textPieces, 9);
    const bool expected = ReferenceMatches(pattern, text);
    matched += expected ? 1 : 0;
    // ASSERT stops at the first disagreement and prints the case that caused it.
    ASSERT_EQ(CompiledPattern(pattern).Matches(text), expected)
        << "pattern \"" << pattern << "\" text \"" << text << "\"";
  }
  EXPECT_GT(matched, 500);  // the draw must hold enough matches to mean something
}

TEST(WildcardDifferentialTest, PrefixTestAgreesWithTheReference) {
  // '>' appears twice, so lines often hold several end characters; patterns can hold '|' and so
  // fit across entries.
  const std::vector<std::string> linePieces = {"a", "b", "1", ">", "|", ">", "\xC3\xA9", "."};
  const std::vector<std::string> patternPieces = {"a",    "b", "*",        "*",    "?", "#",
                                                  "[ab]", ".", "\xC3\xA9", "[!a]", "|"};
  std::mt19937 random(77);
  int matched = 0;
  for (int n = 0; n < 20000; ++n) {
    const std::string pattern = Pick(random, patternPieces, 5);
    const std::string line = Pick(random, linePieces, 10);
    const bool expected = ReferencePrefix(pattern, line, '>');
    matched += expected ? 1 : 0;
    ASSERT_EQ(CompiledPattern(pattern).MatchesSomePrefixBefore(line, '>'), expected)
        << "pattern \"" << pattern << "\" line \"" << line << "\"";
  }
  EXPECT_GT(matched, 500);
}

}  // namespace
}  // namespace kavo::search
