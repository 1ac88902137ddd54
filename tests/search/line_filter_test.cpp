#include "search/line_filter.h"

#include <gtest/gtest.h>

#include <random>

#include "storage/text.h"

namespace kavo::search {
namespace {

// Every line with the candidate flag, as the filter reports them.
std::vector<std::pair<std::string, bool>> Walk(const LineFilter& filter, std::string_view text) {
  std::vector<std::pair<std::string, bool>> lines;
  filter.ForEachLine(text, [&](std::string_view line, bool candidate) {
    lines.emplace_back(line, candidate);
    return true;
  });
  return lines;
}

// What the filter must say: a line is a candidate exactly when it holds a literal, ignoring
// ASCII case.
std::vector<std::pair<std::string, bool>> Expected(const std::vector<std::string>& literals,
                                                   std::string_view text) {
  std::vector<std::pair<std::string, bool>> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string line(text.substr(start, end - start));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string lower = line;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    bool holds = literals.empty();
    for (const std::string& literal : literals)
      holds = holds || lower.find(literal) != std::string::npos;
    lines.emplace_back(line, holds);
    start = end + 1;
  }
  return lines;
}

TEST(LineFilterTest, MarksLinesHoldingALiteralIgnoringCase) {
  const std::vector<std::string> literals = {".mp3", "zz"};
  const LineFilter filter(literals);
  EXPECT_FALSE(filter.PassesEverything());
  const std::string text =
      "2   x>|Song.MP3>|\r\n"                             // upper case in the text
      "2   x>|song.mp4>|\r\n"                             // almost
      "2   averyveryverylongfoldername>|track.mp3>|\r\n"  // past the first 16-byte block
      "1   Zz>|\r\n"
      "no line end at the end .mP3";
  EXPECT_EQ(Walk(filter, text), Expected(literals, text));
  EXPECT_EQ(Walk(filter, text)[0], std::make_pair(std::string("2   x>|Song.MP3>|"), true));
}

TEST(LineFilterTest, LiteralsItCannotUseLetEveryLineThrough) {
  for (const std::vector<std::string>& literals :
       {std::vector<std::string>{}, std::vector<std::string>{""},
        std::vector<std::string>{"caf\u00e9"}, std::vector<std::string>{"a", "b", "c", "d", "e"}}) {
    const LineFilter filter(literals);
    EXPECT_TRUE(filter.PassesEverything());
    for (const auto& [line, candidate] : Walk(filter, "a\nb\r\nc")) EXPECT_TRUE(candidate) << line;
  }
}

// Random texts against the obvious definition: the block-wise scan must agree at every block
// boundary, line end and letter case.
TEST(LineFilterTest, AgreesWithAPlainSearch) {
  std::mt19937 random(11);
  const std::string alphabet = "abAB.3pPmM\n\r>|";
  for (int round = 0; round < 2000; ++round) {
    std::string text;
    for (int i = random() % 90; i > 0; --i) text += alphabet[random() % alphabet.size()];
    std::vector<std::string> literals;
    for (int i = 1 + random() % 3; i > 0; --i) {
      std::string literal;
      for (int j = 2 + random() % 3; j > 0; --j) literal += "ab.3pm"[random() % 6];
      literals.push_back(literal);
    }
    const LineFilter filter(literals);
    ASSERT_EQ(Walk(filter, text), Expected(literals, text)) << text;
  }
}

}  // namespace
}  // namespace kavo::search
