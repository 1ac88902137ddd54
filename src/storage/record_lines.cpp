/*
 * Implements the record-line helpers: splitting at a character, reading a line's numeric prefix,
 * and matching folder codes after that prefix, either exactly or ignoring case.
 */
#include "storage/record_lines.h"

#include "storage/record_layout.h"
#include "storage/text.h"

namespace kavo::record_lines {

using record_layout::kPrefixChars;

std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  for (std::size_t start = 0;;) {
    const std::size_t at = text.find(separator, start);
    // For the last piece `at` is npos, and substr clamps the length to the rest of the text. An
    // empty text therefore gives one empty piece.
    pieces.push_back(text.substr(start, at - start));
    if (at == std::string_view::npos) return pieces;
    start = at + 1;
  }
}

std::uint64_t PrefixNumber(std::string_view line) {
  std::uint64_t number = 0;
  for (std::size_t i = 0; i < kPrefixChars && i < line.size(); ++i) {
    const char c = line[i];
    // Reading stops at the first non-digit, so "12 x" gives 12 and " 12" gives 0.
    if (c < '0' || c > '9') break;
    number = number * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return number;
}

std::string_view AfterPrefix(std::string_view line) {
  // A line of at most 4 characters has nothing after its prefix.
  return line.size() > kPrefixChars ? line.substr(kPrefixChars) : std::string_view();
}

bool StartsWith(std::string_view text, std::string_view prefix, bool exactCase) {
  return exactCase ? text.starts_with(prefix) : text::StartsWithIgnoreCase(text, prefix);
}

bool LineHasCode(std::string_view line, std::string_view code, bool exactCase) {
  return StartsWith(AfterPrefix(line), code, exactCase);
}

std::string_view Decoded(std::string_view line, std::string& scratch) {
  return text::LineToUtf8(line, scratch);
}

}  // namespace kavo::record_lines
