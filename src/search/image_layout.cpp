/*
 * Builds the fixed-width text of info lines, along with the helpers it needs: cutting UTF-8 text
 * at character boundaries and taking a folder's last name from its code or path. AppendInfoLine
 * first appends a blank span of the full line width, then copies each field to its fixed column
 * inside that span; InfoLine calls it on an empty string to get a single line.
 */
#include "search/image_layout.h"

#include <algorithm>

#include "platform/utf8.h"

namespace kavo::image_layout {

std::string PrefixText(std::uint64_t count) {
  std::string text = std::to_string(count);
  // Short counts are padded on the right: 12 becomes "12" followed by two blanks; longer text is
  // kept whole and never cut.
  if (text.size() < record_layout::kPrefixChars) text.resize(record_layout::kPrefixChars, ' ');
  return text;
}

std::string_view FolderOwnName(std::string_view folder) {
  // "Docs\b.zip>" is cut at the code end to "Docs\b.zip", which gives "b.zip"; for "Docs\b.zip\"
  // the trailing separator is dropped first.
  folder = folder.substr(0, folder.find(record_layout::kCodeEnd));
  if (folder.ends_with(record_layout::kFolderSeparator)) folder.remove_suffix(1);
  const std::size_t cut = folder.find_last_of("\\/");
  return cut == std::string_view::npos ? folder : folder.substr(cut + 1);
}

std::string_view CutToBytes(std::string_view text, std::size_t bytes) {
  if (text.size() <= bytes) return text;  // decoding never steps past the end
  std::size_t end = 0;
  // Stops before the first character whose end passes `bytes`: "aé" (3 bytes) cut to 2 gives "a".
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t start = pos;
    utf8::DecodeNext(text, pos);
    if (pos > bytes) return text.substr(0, start);
    end = pos;
  }
  return text.substr(0, end);
}

void AppendInfoLine(std::string& out, std::string_view size, std::string_view dateTime, char kind,
                    std::string_view name) {
  const std::size_t start = out.size();
  out.append(kInfoTextBytes, ' ');
  char* line = out.data() + start;
  const auto put = [line](std::size_t column, std::string_view text, std::size_t room) {
    // Each field is cut to its own room and to the end of the line, so no copy writes past the 45
    // bytes.
    const std::string_view cut = CutToBytes(text, std::min(room, kInfoTextBytes - column));
    std::copy(cut.begin(), cut.end(), line + column);
  };
  // The date goes in first so that a long size written after it covers the start of the date: a
  // 12-digit size fills columns 0 to 11.
  put(kDateColumn, dateTime, kKindColumn - kDateColumn);
  // A size of more than 11 digits (100 GB and up) runs into the date: the size is what
  // searches filter on, so it stays whole.
  put(kSizeColumn, size, kKindColumn - kSizeColumn);
  line[kKindColumn] = kind;
  // Names longer than the 11 bytes of kNameBytes are cut at a whole character, and the rest of the
  // column stays blank.
  put(kNameColumn, name, kNameBytes);
}

std::string InfoLine(std::string_view size, std::string_view dateTime, char kind,
                     std::string_view name) {
  std::string line;
  line.reserve(kInfoTextBytes);
  AppendInfoLine(line, size, dateTime, kind, name);
  return line;
}

}  // namespace kavo::image_layout
