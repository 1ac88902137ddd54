#include "platform/utf8.h"

#include <cstring>

namespace kavo::utf8 {

namespace {

constexpr char32_t kMaxCodePoint = 0x10FFFF;
constexpr char32_t kReplacement = 0xFFFD;

constexpr bool IsSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// The shape of a sequence, read from its lead byte: how many continuation bytes follow and
// the range the first continuation byte must fall in. Narrowing that range is what rejects
// overlong forms, surrogates and code points above U+10FFFF before they are assembled.
struct Lead {
  int trailing = -1;  // -1: not a lead byte
  char32_t bits = 0;
  unsigned char secondLow = 0x80;
  unsigned char secondHigh = 0xBF;
};

constexpr Lead ReadLead(unsigned char b) {
  if (b < 0x80) return {0, b};
  if (b < 0xC2) return {};  // continuation byte, or C0/C1 (always overlong)
  if (b < 0xE0) return {1, char32_t(b & 0x1F)};
  if (b == 0xE0) return {2, 0, 0xA0, 0xBF};    // below that: overlong
  if (b == 0xED) return {2, 0xD, 0x80, 0x9F};  // above that: surrogates
  if (b < 0xF0) return {2, char32_t(b & 0x0F)};
  if (b == 0xF0) return {3, 0, 0x90, 0xBF};  // below that: overlong
  if (b < 0xF4) return {3, char32_t(b & 0x07)};
  if (b == 0xF4) return {3, 4, 0x80, 0x8F};  // above that: beyond U+10FFFF
  return {};
}

}  // namespace

char32_t DecodeNext(std::string_view text, std::size_t& pos) {
  if (pos >= text.size()) return kInvalid;
  const Lead lead = ReadLead(static_cast<unsigned char>(text[pos]));
  if (lead.trailing < 0) {
    ++pos;
    return kInvalid;
  }
  if (text.size() - pos <= static_cast<std::size_t>(lead.trailing)) {
    ++pos;  // truncated
    return kInvalid;
  }
  char32_t c = lead.bits;
  for (int i = 1; i <= lead.trailing; ++i) {
    const auto b = static_cast<unsigned char>(text[pos + i]);
    const unsigned char low = i == 1 ? lead.secondLow : 0x80;
    const unsigned char high = i == 1 ? lead.secondHigh : 0xBF;
    if (b < low || b > high) {
      ++pos;
      return kInvalid;
    }
    c = (c << 6) | (b & 0x3F);
  }
  pos += lead.trailing + 1;
  return c;
}

void Append(std::string& out, char32_t codePoint) {
  if (codePoint > kMaxCodePoint || IsSurrogate(codePoint)) codePoint = kReplacement;
  if (codePoint < 0x80) {
    out += static_cast<char>(codePoint);
  } else if (codePoint < 0x800) {
    out += static_cast<char>(0xC0 | (codePoint >> 6));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else if (codePoint < 0x10000) {
    out += static_cast<char>(0xE0 | (codePoint >> 12));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (codePoint >> 18));
    out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  }
}

bool IsValid(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    // Record files are mostly ASCII: skip it eight bytes at a time.
    std::uint64_t word = 0;
    if (text.size() - pos >= sizeof word) {
      std::memcpy(&word, text.data() + pos, sizeof word);
      if ((word & 0x8080808080808080ULL) == 0) {
        pos += sizeof word;
        continue;
      }
    }
    if (static_cast<unsigned char>(text[pos]) < 0x80) {
      ++pos;
      continue;
    }
    if (DecodeNext(text, pos) == kInvalid) return false;
  }
  return true;
}

}  // namespace kavo::utf8
