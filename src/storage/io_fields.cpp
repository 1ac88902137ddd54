// io::VL and io::LBB: the two helpers that take delimited texts apart. They work on bytes and
// count positions from 1 where the callers' arithmetic does, so that the callers' offsets
// (-2 = "after the separator", RemSep = 1 = "without the separator") keep their meaning.
#include <string>
#include <string_view>
#include <vector>

#include "storage/io.h"

namespace kavo {

namespace {

constexpr std::string_view kNullField = ".Null";  // the pNew that removes the last field
constexpr std::string_view kDefaultSeparator = "|";

// Splits at `delimiter` into at most `maxPieces` pieces (0 = no limit); the last piece keeps
// the rest of the text with its delimiters. An empty text has no pieces.
std::vector<std::string_view> Split(std::string_view text, std::string_view delimiter,
                                    std::size_t maxPieces) {
  std::vector<std::string_view> pieces;
  if (text.empty()) return pieces;
  while (!delimiter.empty() && (maxPieces == 0 || pieces.size() + 1 < maxPieces)) {
    const std::size_t at = text.find(delimiter);
    if (at == std::string_view::npos) break;
    pieces.push_back(text.substr(0, at));
    text.remove_prefix(at + delimiter.size());
  }
  pieces.push_back(text);
  return pieces;
}

std::string Join(const std::vector<std::string_view>& pieces, std::string_view delimiter) {
  std::string out;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (i > 0) out += delimiter;
    out += pieces[i];
  }
  return out;
}

// 1-based position of the last `sep` that starts at or before position `start`; 0 when none.
std::size_t FindLastFrom(std::string_view text, std::string_view sep, std::ptrdiff_t start) {
  if (start < 1 || sep.size() > text.size()) return 0;
  const std::size_t at = text.rfind(sep, static_cast<std::size_t>(start - 1));
  return at == std::string_view::npos ? 0 : at + 1;
}

// `length` characters from 1-based `start`, cut at the end of the text; a start before the
// beginning or a negative length gives nothing.
std::string Mid(std::string_view text, std::ptrdiff_t start, std::ptrdiff_t length) {
  if (start < 1 || length <= 0) return {};
  const auto from = static_cast<std::size_t>(start - 1);
  if (from >= text.size()) return {};
  return std::string(text.substr(from, static_cast<std::size_t>(length)));
}

}  // namespace

std::string io::VL(std::string_view source, int part, std::string_view delimiter,
                   std::string_view pNew) {
  // A field near the front must not cost a split of a long text: stop after the field and
  // keep one piece for the rest.
  const std::size_t maxPieces = part >= 0 ? static_cast<std::size_t>(part) + 2 : 0;
  std::vector<std::string_view> pieces = Split(source, delimiter, maxPieces);
  const int last = static_cast<int>(pieces.size()) - 1;
  if (part < 0) part = last + part + 1;

  if (pNew.empty()) {
    if (part < 0 || part > last) return {};
    return std::string(pieces[static_cast<std::size_t>(part)]);
  }
  if (part < 0) return std::string(source);
  if (pNew == kNullField) {
    if (part >= last && last > 0) pieces.pop_back();  // only the last field can go
    return Join(pieces, delimiter);
  }
  if (part > last) {
    pieces.emplace_back();
    part = last + 1;
  }
  pieces[static_cast<std::size_t>(part)] = pNew;
  return Join(pieces, delimiter);
}

std::string io::LBB(std::string_view lll, int tip, int remSep, std::string_view sep,
                    bool ignoreEnd) {
  if (lll.empty()) return {};
  if (sep.empty()) sep = kDefaultSeparator;
  const auto length = static_cast<std::ptrdiff_t>(lll.size());
  if (tip < 0) {
    // Unless told otherwise, a separator in the last place is passed over, so that
    // "C:\A\B\" gives "B" as "C:\A\B" does.
    const std::ptrdiff_t searchFrom = ignoreEnd ? length : length - 1;
    const auto p = static_cast<std::ptrdiff_t>(FindLastFrom(lll, sep, searchFrom));
    const std::ptrdiff_t first = p - tip - 1;
    const std::ptrdiff_t lastPos = length - remSep;
    return Mid(lll, first, lastPos - first + 1);
  }
  const auto p = static_cast<std::ptrdiff_t>(FindLastFrom(lll, sep, length - 1));
  return Mid(lll, static_cast<std::ptrdiff_t>(tip) + 1, p - remSep);
}

}  // namespace kavo
