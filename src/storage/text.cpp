#include "storage/text.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/utf8.h"

namespace kavo::text {

namespace {

// Windows-1252 0x80..0x9F. The five bytes the code page leaves undefined keep their C1 code
// point, so an old file still round-trips through the conversion.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80..87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88..8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90..97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98..9F
};

constexpr unsigned char kCp1252HighFirst = 0x80;
constexpr unsigned char kCp1252HighLast = 0x9F;

char32_t Cp1252CodePoint(unsigned char byte) {
  if (byte >= kCp1252HighFirst && byte <= kCp1252HighLast) {
    return kCp1252High[byte - kCp1252HighFirst];
  }
  return byte;  // ASCII and 0xA0..0xFF are Latin-1
}

// Latin Extended-A U+0100..U+017F: mostly even capital / odd small pairs, but the pairs shift
// by one after the irregular U+0130/U+0131 and U+0138/U+0149 slots.
char32_t FoldLatinExtendedA(char32_t c) {
  const bool even = (c % 2) == 0;
  if (c <= 0x012F) return even ? c + 1 : c;
  if (c >= 0x0132 && c <= 0x0137) return even ? c + 1 : c;
  if (c >= 0x0139 && c <= 0x0148) return even ? c : c + 1;
  if (c >= 0x014A && c <= 0x0177) return even ? c + 1 : c;
  if (c == 0x0178) return 0x00FF;  // Y with diaeresis: its small letter is in Latin-1
  if (c >= 0x0179 && c <= 0x017E) return even ? c : c + 1;
  return c;  // U+0130, U+0131, U+0138, U+0149, U+017F have no simple partner here
}

bool IsAscii(std::string_view s) {
  return std::all_of(s.begin(), s.end(),
                     [](char ch) { return static_cast<unsigned char>(ch) < 0x80; });
}

char AsciiLower(char ch) { return (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch + 0x20) : ch; }

// One comparable unit of a text: a folded code point, or a byte that starts no well-formed
// sequence (kept apart so that it never equals a code point).
struct Unit {
  char32_t value;
  bool raw;
  bool operator==(const Unit&) const = default;
};

Unit NextUnit(std::string_view s, std::size_t& pos) {
  const std::size_t start = pos;
  const char32_t c = utf8::DecodeNext(s, pos);
  if (c == utf8::kInvalid) return {static_cast<unsigned char>(s[start]), true};
  return {FoldCase(c), false};
}

// Length in bytes of the match of `needle` at haystack[pos], or npos when it does not match.
std::size_t MatchLength(std::string_view haystack, std::size_t pos, std::string_view needle) {
  const std::size_t start = pos;
  std::size_t n = 0;
  while (n < needle.size()) {
    if (pos >= haystack.size()) return std::string_view::npos;
    if (NextUnit(haystack, pos) != NextUnit(needle, n)) return std::string_view::npos;
  }
  return pos - start;
}

bool AsciiTailMatches(const char* at, std::string_view needle) {
  for (std::size_t i = 1; i < needle.size(); ++i) {
    if (AsciiLower(at[i]) != AsciiLower(needle[i])) return false;
  }
  return true;
}

// No code point outside ASCII folds to ASCII, and an ASCII byte is never inside a multi-byte
// sequence, so an ASCII needle can be matched byte by byte. The two memchr cursors are kept
// across candidates: rescanning for a rare case of the first letter at every candidate would
// make the search quadratic. They scan a growing window at a time, so a case that is rare or
// absent is never looked for far beyond the match: a caller finding match after match (replace
// all) stays linear.
std::size_t FindAsciiIgnoreCase(std::string_view haystack, std::string_view needle,
                                std::size_t from) {
  if (needle.size() > haystack.size() || from > haystack.size() - needle.size()) {
    return std::string_view::npos;
  }
  const char* base = haystack.data();
  const std::size_t end = haystack.size() - needle.size() + 1;  // candidates lie below
  const char lower = AsciiLower(needle[0]);
  const char upper = (lower >= 'a' && lower <= 'z') ? static_cast<char>(lower - 0x20) : lower;
  std::size_t window = 256;
  for (std::size_t at = from; at < end; at += window, window *= 2) {
    const std::size_t stop = end - at > window ? at + window : end;
    auto next = [&](char ch, std::size_t pos) -> std::size_t {
      const void* hit = std::memchr(base + pos, ch, stop - pos);
      return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - base) : stop;
    };
    std::size_t nextLower = next(lower, at);
    std::size_t nextUpper = upper == lower ? nextLower : next(upper, at);
    while (true) {
      const std::size_t pos = std::min(nextLower, nextUpper);
      if (pos >= stop) break;
      if (AsciiTailMatches(base + pos, needle)) return pos;
      if (nextLower == pos) nextLower = pos + 1 < stop ? next(lower, pos + 1) : stop;
      if (upper == lower) {
        nextUpper = nextLower;
      } else if (nextUpper == pos) {
        nextUpper = pos + 1 < stop ? next(upper, pos + 1) : stop;
      }
    }
  }
  return std::string_view::npos;
}

}  // namespace

std::string Cp1252ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 2);
  for (const char ch : bytes) {
    const auto byte = static_cast<unsigned char>(ch);
    if (byte < 0x80) {
      out.push_back(ch);
    } else {
      utf8::Append(out, Cp1252CodePoint(byte));
    }
  }
  return out;
}

std::string_view LineToUtf8(std::string_view line, std::string& scratch) {
  if (utf8::IsValid(line)) return line;
  scratch = Cp1252ToUtf8(line);
  return scratch;
}

std::string TextToUtf8(std::string_view text) {
  if (utf8::IsValid(text)) return std::string(text);
  std::string out;
  out.reserve(text.size() + text.size() / 2);
  std::string scratch;
  while (!text.empty()) {
    const std::size_t lf = text.find('\n');
    const std::size_t lineBytes = lf == std::string_view::npos ? text.size() : lf + 1;
    out += LineToUtf8(text.substr(0, lineBytes), scratch);  // CR and LF are the same bytes
    text.remove_prefix(lineBytes);
  }
  return out;
}

char32_t FoldCase(char32_t c) {
  if (c >= 'A' && c <= 'Z') return c + 0x20;
  if (c < 0x00C0) return c;
  if (c <= 0x00DE) return c == 0x00D7 ? c : c + 0x20;  // U+00D7 is the multiplication sign
  if (c >= 0x0100 && c <= 0x017F) return FoldLatinExtendedA(c);
  if (c >= 0x0391 && c <= 0x03A9) return c == 0x03A2 ? c : c + 0x20;  // U+03A2 is unassigned
  if (c >= 0x0400 && c <= 0x040F) return c + 0x50;
  if (c >= 0x0410 && c <= 0x042F) return c + 0x20;
  return c;
}

void FoldInto(std::string& out, std::string_view s) {
  out.clear();
  out.reserve(s.size());
  std::size_t pos = 0;
  while (pos < s.size()) {
    const auto byte = static_cast<unsigned char>(s[pos]);
    if (byte < 0x80) {
      out.push_back(AsciiLower(s[pos++]));
      continue;
    }
    const std::size_t start = pos;
    const char32_t c = utf8::DecodeNext(s, pos);
    if (c == utf8::kInvalid) {
      out.push_back(s[start]);
    } else {
      utf8::Append(out, FoldCase(c));
    }
  }
}

std::string Fold(std::string_view s) {
  std::string out;
  FoldInto(out, s);
  return out;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a.size() && j < b.size()) {
    if (NextUnit(a, i) != NextUnit(b, j)) return false;
  }
  return i == a.size() && j == b.size();
}

bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix) {
  return MatchLength(text, 0, prefix) != std::string_view::npos;
}

std::size_t FindIgnoreCase(std::string_view haystack, std::string_view needle, std::size_t from) {
  if (needle.empty()) return from <= haystack.size() ? from : std::string_view::npos;
  if (IsAscii(needle)) return FindAsciiIgnoreCase(haystack, needle, from);
  std::size_t pos = from;
  while (pos < haystack.size()) {
    if (MatchLength(haystack, pos, needle) != std::string_view::npos) return pos;
    NextUnit(haystack, pos);  // candidates start where a code point or a stray byte starts
  }
  return std::string_view::npos;
}

}  // namespace kavo::text
