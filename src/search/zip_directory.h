// ReadZipDirectory: the table of contents of a zip archive as disk image lines. It walks the
// local headers from the start of the file, never decompresses anything, and returns the
// archive's folder lines and one info line per entry for the image builder to write.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <vector>

#include "platform/progress.h"
#include "search/zip_directory_source.h"

namespace kavo {

// Why a walk ended before the archive's end. Read failures keep their own error code.
enum class ZipError {
  kTruncatedHeader = 1,  // the archive ends inside a local header's fixed fields
  kNameBeyondEnd,        // an entry's name or extra field runs past the end
  kDataBeyondEnd,        // an entry's data (or its descriptor) runs past the end
};
const std::error_category& ZipErrorCategory();
std::error_code make_error_code(ZipError error);

struct ZipDirectoryRequest {
  std::string_view archiveCode;      // the archive file's folder code without its final ">"
  std::string_view archiveInfoLine;  // the archive file's own info line (45 bytes)
  bool exactCase = false;  // the image keeps letter case: "A/" and "a/" are two directories
};

struct ZipDirectory {
  // CR LF, then the lines joined with CR LF: the root line first, then one line per
  // directory in the order the directories first appear, continuation lines after the line
  // they continue.
  std::string lines;
  // 45 bytes each, grouped by line in line order; the root line's own (the archive's) info
  // line is not among them.
  std::vector<std::string> infoLines;
  // Set when the archive was damaged or unreadable; the lines then hold what was gathered
  // before `errorOffset` (the byte where the failing header or read started).
  std::error_code error;
  std::uint64_t errorOffset = 0;
  bool stopped = false;  // a stop was requested; the lines hold what was gathered
};

// Reads the archive in `source`. `entryCount` rises by one for every local header read.
ZipDirectory ReadZipDirectory(ByteSource& source, const ZipDirectoryRequest& request,
                              std::uint64_t& entryCount, const Progress* progress = nullptr);

// The same for the archive at the logical path `archivePath`. An archive that cannot be
// opened gives the root line alone, with the open error at offset 0.
ZipDirectory ReadZipDirectory(std::string_view archivePath, const ZipDirectoryRequest& request,
                              std::uint64_t& entryCount, const Progress* progress = nullptr);

}  // namespace kavo

template <>
struct std::is_error_code_enum<kavo::ZipError> : std::true_type {};
