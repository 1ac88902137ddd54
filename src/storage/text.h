// Text helpers over UTF-8 std::string: the Windows-1252 fallback for old files and the
// case-insensitive comparisons that keys and paths use.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kavo::text {

std::string Cp1252ToUtf8(std::string_view bytes);

// Files written by older versions are Windows-1252. A line that is valid UTF-8 is returned as
// it is; any other line is converted into `scratch` and a view of it is returned.
std::string_view LineToUtf8(std::string_view line, std::string& scratch);
// The same rule applied to every line ("\n"-separated) of a whole text.
std::string TextToUtf8(std::string_view text);

// Simple case folding (one code point to one code point): ASCII, Latin-1, Latin Extended-A,
// Greek and Cyrillic capitals become small letters; everything else is left as it is.
char32_t FoldCase(char32_t c);
std::string Fold(std::string_view s);  // every code point folded; invalid bytes kept as they are
// The same into a buffer the caller reuses (hot loops fold line after line).
void FoldInto(std::string& out, std::string_view s);

bool EqualsIgnoreCase(std::string_view a, std::string_view b);
bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix);
// Byte position of the first case-insensitive occurrence of `needle` at or after `from`, or
// npos. An empty needle is found at `from`.
std::size_t FindIgnoreCase(std::string_view haystack, std::string_view needle,
                           std::size_t from = 0);

}  // namespace kavo::text
