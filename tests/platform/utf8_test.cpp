/*
 * Tests the UTF-8 helpers: DecodeNext, Append and IsValid. A table of byte strings covers the
 * limits of each sequence length and each kind of malformed input. The parameterized test walks
 * each string with DecodeNext and compares the code points it gets. It then checks that IsValid
 * accepts a string exactly when the decode produced no kInvalid. The plain tests check that Append
 * and DecodeNext round trip, that Append writes U+FFFD for values UTF-8 cannot encode, and what
 * happens at the end of the text.
 */
#include "platform/utf8.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "platform_env.h"

namespace kavo::utf8 {
namespace {

// A short alias so the expected columns of the table stay readable.
constexpr char32_t kBad = kInvalid;

struct DecodeCase {
  const char* name;
  std::string bytes;
  std::vector<char32_t> expected;  // kBad marks a byte that started no valid sequence
};

// Boundaries of each sequence length and each rule of well-formed UTF-8 (Unicode table 3-7).
const DecodeCase kDecodeCases[] = {
    {"ascii", "A\x7F", {'A', 0x7F}},
    {"two byte bounds", "\xC2\x80\xDF\xBF", {0x80, 0x7FF}},
    {"three byte bounds", "\xE0\xA0\x80\xEF\xBF\xBF", {0x800, 0xFFFF}},
    {"around surrogates", "\xED\x9F\xBF\xEE\x80\x80", {0xD7FF, 0xE000}},
    {"four byte bounds", "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF", {0x10000, 0x10FFFF}},
    {"private use area", "\xEF\x80\x80\xEF\x83\xBF", {0xF000, 0xF0FF}},
    // Each rejected byte is skipped alone, so the bytes after it are decoded again.
    {"overlong C0", "\xC0\x80", {kBad, kBad}},
    {"overlong C1", "\xC1\xBF", {kBad, kBad}},
    {"overlong three byte", "\xE0\x9F\xBF", {kBad, kBad, kBad}},
    {"overlong four byte", "\xF0\x8F\xBF\xBF", {kBad, kBad, kBad, kBad}},
    {"surrogate", "\xED\xA0\x80", {kBad, kBad, kBad}},
    {"above U+10FFFF", "\xF4\x90\x80\x80", {kBad, kBad, kBad, kBad}},
    {"lead F5", "\xF5\x80\x80\x80", {kBad, kBad, kBad, kBad}},
    {"lone continuation", "a\x80z", {'a', kBad, 'z'}},
    {"truncated at end", "\xF0\x9F\x98", {kBad, kBad, kBad}},
    {"truncated before ascii", "\xE2\x82x", {kBad, kBad, 'x'}},
    {"lead then lead", "\xC3\xC3\xA9", {kBad, 0xE9}},
    {"lone FF", "\xFF", {kBad}},
};

// gtest calls this hook to print a parameter, so a failing case shows its name instead of its raw
// bytes.
void PrintTo(const DecodeCase& c, std::ostream* out) { *out << c.name; }

class PlatformUtf8DecodeTest : public testing::TestWithParam<DecodeCase> {};

TEST_P(PlatformUtf8DecodeTest, DecodesEachCodePoint) {
  const DecodeCase& c = GetParam();
  std::vector<char32_t> decoded;
  std::size_t pos = 0;
  while (pos < c.bytes.size()) {
    const std::size_t before = pos;
    decoded.push_back(DecodeNext(c.bytes, pos));
    // This stops the loop if DecodeNext ever fails to advance, which would otherwise spin forever.
    // The ASSERT ends the test at once.
    ASSERT_GT(pos, before);
    if (decoded.back() == kBad) {
      // Because a bad byte advances by one, "lead then lead" works out: the first C3 is rejected
      // alone, then C3 A9 decodes to U+00E9.
      EXPECT_EQ(pos, before + 1) << "a bad byte advances by one";
    }
  }
  EXPECT_EQ(decoded, c.expected);
  // IsValid must return true exactly when the expected decode holds no kBad.
  const bool allValid = std::find(c.expected.begin(), c.expected.end(), kBad) == c.expected.end();
  EXPECT_EQ(IsValid(c.bytes), allValid);
}

INSTANTIATE_TEST_SUITE_P(Sequences, PlatformUtf8DecodeTest, testing::ValuesIn(kDecodeCases),
                         [](const testing::TestParamInfo<DecodeCase>& info) {
                           // The fourth argument gives each instance a test name built from its
                           // case name.
                           return platform::testing_env::CaseName(info.param.name);
                         });

TEST(PlatformUtf8Test, AppendRoundTripsEveryLengthBoundary) {
  for (char32_t c :
       {0x00u, 0x7Fu, 0x80u, 0x7FFu, 0x800u, 0xD7FFu, 0xE000u, 0xFFFFu, 0x10000u, 0x10FFFFu}) {
    // The cast prints the code point as a number, because char32_t is not streamed as a number.
    SCOPED_TRACE(static_cast<unsigned>(c));
    std::string bytes;
    Append(bytes, c);
    std::size_t pos = 0;
    EXPECT_EQ(DecodeNext(bytes, pos), c);
    // Decoding the whole string in one call shows that Append wrote exactly one sequence.
    EXPECT_EQ(pos, bytes.size());
  }
}

TEST(PlatformUtf8Test, AppendWritesReplacementForWhatUtf8CannotHold) {
  // The values are both ends of the surrogate range, the first value above U+10FFFF, and kInvalid
  // itself.
  for (char32_t c : {char32_t{0xD800}, char32_t{0xDFFF}, char32_t{0x110000}, kInvalid}) {
    SCOPED_TRACE(static_cast<unsigned>(c));
    // The leading "x" shows that Append adds to the string rather than replacing it.
    std::string bytes = "x";
    Append(bytes, c);
    EXPECT_EQ(bytes, "x\xEF\xBF\xBD");
  }
}

TEST(PlatformUtf8Test, DecodeAtEndGivesInvalidWithoutMoving) {
  // pos already equals the size, so a caller's loop on pos < size ends here.
  std::size_t pos = 3;
  EXPECT_EQ(DecodeNext("abc", pos), kInvalid);
  EXPECT_EQ(pos, 3u);
}

TEST(PlatformUtf8Test, EmptyTextIsValid) { EXPECT_TRUE(IsValid("")); }

}  // namespace
}  // namespace kavo::utf8
