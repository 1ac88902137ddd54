// UTF-8 primitives shared by the path mapping and the text helpers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kavo::utf8 {

constexpr char32_t kInvalid = 0xFFFFFFFF;

// Decodes the code point at text[pos] and advances pos past it. A byte that does not start a
// well-formed sequence (overlong, surrogate, truncated, above U+10FFFF) yields kInvalid and
// advances pos by one byte only.
char32_t DecodeNext(std::string_view text, std::size_t& pos);

// Appends the UTF-8 form of `codePoint`; a surrogate or a value above U+10FFFF (kInvalid
// too) is written as U+FFFD.
void Append(std::string& out, char32_t codePoint);

bool IsValid(std::string_view text);

}  // namespace kavo::utf8
