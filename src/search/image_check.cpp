#include "search/image_check.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "platform/file_system.h"
#include "search/image_layout.h"
#include "storage/record_layout.h"
#include "storage/record_lines.h"

namespace kavo::search {

namespace {

namespace il = image_layout;
namespace rl = record_layout;

constexpr std::string_view kDamagedBefore = "The disk image of ";
constexpr std::string_view kDamagedAfter = " is damaged. Refresh it to search it again.";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsBlank(std::string_view text) {
  for (const char c : text) {
    if (c != ' ') return false;
  }
  return true;
}

// A size from the first column, then blanks, then a date or blanks. A size of more than 11
// digits runs into the date column (the writer keeps sizes whole).
bool SizeAndDateFit(std::string_view info) {
  std::size_t digits = 0;
  while (digits < il::kKindColumn && IsDigit(info[digits])) ++digits;
  if (digits == 0) return false;
  if (digits < il::kDateColumn && !IsBlank(info.substr(digits, il::kDateColumn - digits))) {
    return false;
  }
  for (std::size_t i = std::max(digits, il::kDateColumn); i < il::kKindColumn; ++i) {
    const char c = info[i];
    if (!IsDigit(c) && c != '-' && c != ':' && c != ' ') return false;
  }
  return true;
}

// The name column holds the name's first bytes, blank-filled (cut at a whole character).
// Bytes are compared up to the first one outside ASCII: there the cut may fall, and names
// stored in another encoding by older writers differ.
bool NameColumnFits(std::string_view column, std::string_view name) {
  for (std::size_t i = 0; i < column.size(); ++i) {
    const char expected = i < name.size() ? name[i] : ' ';
    if ((expected & 0x80) != 0 || (column[i] & 0x80) != 0) return true;
    if (column[i] != expected) return false;
  }
  return true;
}

}  // namespace

std::uint64_t CountInfoLines(std::string_view recordText) {
  std::uint64_t lines = 0;
  bool header = true;
  record_lines::ForEachLine(recordText, [&](std::string_view line, std::size_t) {
    if (!std::exchange(header, false)) lines += record_lines::PrefixNumber(line);
    return true;
  });
  return lines;
}

bool InfoFileFits(const ImageFiles& image, std::uint64_t infoLines) {
  const std::optional<std::uint64_t> size = platform::FileSize(image.Info());
  return size && *size == rl::kInfoLinesOffset + infoLines * rl::kInfoLineBytes;
}

bool ImageFilesAgree(const ImageFiles& image) {
  std::error_code ec;
  const platform::MappedFile record = platform::MappedFile::Open(image.Record(), ec, true);
  if (ec) return false;
  return InfoFileFits(image, CountInfoLines(record.Text()));
}

bool InfoLineFits(std::string_view info, std::string_view name, InfoRole role) {
  if (info.size() != rl::kInfoTextBytes || !SizeAndDateFit(info)) return false;
  const std::string_view column = info.substr(il::kNameColumn);
  switch (info[il::kKindColumn]) {
    case il::kKindFile:
      return role == InfoRole::kEntry && NameColumnFits(column, name);
    case il::kKindZipEntry:  // the column holds the end of the entry's path: not checked
      return true;
    case il::kKindZip:
      return role == InfoRole::kFolder && NameColumnFits(column, name);
    case il::kKindFolder:
    case il::kKindFolderWithSubfolders:
      return role == InfoRole::kFolder && IsBlank(column);
    default:
      return false;
  }
}

bool FoundAnswerFits(const ImageFiles& image, const FindResult& found) {
  if (!InfoFileFits(image, found.infoLines)) return false;
  return std::all_of(found.matches.begin(), found.matches.end(), [](const ImageMatch& match) {
    return match.file.empty()
               ? InfoLineFits(match.info, il::FolderOwnName(match.path), InfoRole::kFolder)
               : InfoLineFits(match.info, match.file, InfoRole::kEntry);
  });
}

std::string DamagedImageText(std::string_view imageName) {
  const std::size_t cut = imageName.rfind(rl::kFolderSeparator);
  const std::string_view name =
      cut == std::string_view::npos ? imageName : imageName.substr(cut + 1);
  return std::string(kDamagedBefore) + std::string(name) + ":" + std::string(kDamagedAfter);
}

}  // namespace kavo::search
