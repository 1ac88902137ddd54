// Small pure helpers over the lines of a record file, shared by the store's readers and
// writers. Views returned here point into the text they were given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kavo::record_lines {

// Calls onLine(line, offset) for every line of `text` ("\n"-separated, a trailing "\r"
// removed); offset is the line's first byte. onLine returns false to stop.
template <typename OnLine>
void ForEachLine(std::string_view text, OnLine&& onLine) {
  std::size_t offset = 0;
  while (offset < text.size()) {
    const std::size_t end = text.find('\n', offset);
    const std::size_t stop = end == std::string_view::npos ? text.size() : end;
    std::string_view line = text.substr(offset, stop - offset);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (!onLine(line, offset)) return;
    offset = stop + 1;
  }
}

// `text` split at every `separator`: n separators give n + 1 pieces (views into `text`).
std::vector<std::string_view> Split(std::string_view text, char separator);

// The leading decimal number of a line's 4-character prefix; 0 when there is none.
std::uint64_t PrefixNumber(std::string_view line);

// Whether `text` starts with `prefix`: exactly, or (`exactCase` false) ignoring letter case.
bool StartsWith(std::string_view text, std::string_view prefix, bool exactCase);

// Whether the line's text from its 5th character starts with `code`. Folder codes of a
// case-sensitive record set compare exactly (`exactCase`), all others ignoring case.
bool LineHasCode(std::string_view line, std::string_view code, bool exactCase);

// The text of a line from its 5th character (the code, then the folder value and entries).
std::string_view AfterPrefix(std::string_view line);

// The record-file line in UTF-8 (older files are Windows-1252).
std::string_view Decoded(std::string_view line, std::string& scratch);

}  // namespace kavo::record_lines
