#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/paths.h"
#include "platform/utf8.h"
#include "platform_env.h"

namespace kavo::platform {
namespace {

struct NameCase {
  const char* what;
  std::string host;
  std::string logical;
};

// Expected logical names spelled as UTF-8 bytes: U+F07C is EF 81 BC, U+F0FF is EF 83 BF.
const NameCase kNameCases[] = {
    {"plain", "notes.txt", "notes.txt"},
    {"non-ascii", "r\xC3\xA9sum\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80",
     "r\xC3\xA9sum\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
    {"bar", "a|b",
     "a\xEF\x81\xBC"
     "b"},
    {"greater", "a>b",
     "a\xEF\x80\xBE"
     "b"},
    {"less", "<x", "\xEF\x80\xBCx"},
    {"backslash", "a\\b",
     "a\xEF\x81\x9C"
     "b"},
    {"colon", "c:d",
     "c\xEF\x80\xBA"
     "d"},
    {"star and question", "*?", "\xEF\x80\xAA\xEF\x80\xBF"},
    {"quote", "\"q\"", "\xEF\x80\xA2q\xEF\x80\xA2"},
    {"newline and tab", "a\nb\tc",
     "a\xEF\x80\x8A"
     "b\xEF\x80\x89"
     "c"},
    {"lone FF", "x\xFF", "x\xEF\x83\xBF"},
    {"lone continuation", "\x80y", "\xEF\x82\x80y"},
    {"truncated sequence", "z\xE2\x82", "z\xEF\x83\xA2\xEF\x82\x82"},
    {"latin-1 byte", "caf\xE9", "caf\xEF\x83\xA9"},
    // A literal U+F07C would read back as "|"; its bytes are escaped one by one instead.
    {"literal U+F07C", "p\xEF\x81\xBCq", "p\xEF\x83\xAF\xEF\x82\x81\xEF\x82\xBCq"},
    {"empty", "", ""},
};

void PrintTo(const NameCase& c, std::ostream* out) { *out << c.what; }

class PlatformNameMappingTest : public testing::TestWithParam<NameCase> {};

TEST_P(PlatformNameMappingTest, HostToLogicalAndBack) {
  const NameCase& c = GetParam();
  const std::string logical = HostNameToLogical(c.host);
  EXPECT_EQ(logical, c.logical);
  EXPECT_TRUE(utf8::IsValid(logical)) << "logical names are always valid UTF-8";
  EXPECT_EQ(logical.find_first_of("\\:*?\"<>|\n\t"), std::string::npos);
  EXPECT_EQ(LogicalNameToHost(logical), c.host);
}

TEST_P(PlatformNameMappingTest, LogicalToHostAndBack) {
  const NameCase& c = GetParam();
  EXPECT_EQ(HostNameToLogical(LogicalNameToHost(c.logical)), c.logical);
}

INSTANTIATE_TEST_SUITE_P(Names, PlatformNameMappingTest, testing::ValuesIn(kNameCases),
                         [](const testing::TestParamInfo<NameCase>& info) {
                           return testing_env::CaseName(info.param.what);
                         });

// Every single byte and every pair of bytes a host name can hold round-trips, which covers
// each way a byte can start, continue or break a sequence; plain names take a quicker path,
// which must map them exactly as the whole mapping of a text does.
TEST(PlatformNameMappingExhaustiveTest, EveryByteAndBytePairRoundTrips) {
  for (int first = 1; first < 256; ++first) {
    if (first == '/') continue;
    for (int second = 0; second < 256; ++second) {
      if (second == '/') continue;
      std::string host(1, static_cast<char>(first));
      if (second != 0) host += static_cast<char>(second);
      const std::string logical = HostNameToLogical(host);
      ASSERT_EQ(logical, HostTextToLogical(host, {})) << first << " " << second;
      ASSERT_TRUE(utf8::IsValid(logical)) << first << " " << second;
      ASSERT_EQ(LogicalNameToHost(logical), host) << first << " " << second;
    }
  }
}

TEST(PlatformNameMappingExhaustiveTest, EveryEscapeAreaCodePointRoundTripsAsHostText) {
  for (char32_t c = 0xF000; c <= 0xF0FF; ++c) {
    std::string host = "n";
    utf8::Append(host, c);
    EXPECT_EQ(LogicalNameToHost(HostNameToLogical(host)), host) << static_cast<unsigned>(c);
  }
}

}  // namespace
}  // namespace kavo::platform
