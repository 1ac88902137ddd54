// Lists the entries of a zip archive without decompressing anything: from its central
// directory when it has a usable one (as other readers list it, whatever lies before or
// between the entries), else by walking its local headers from the start of the file.
#pragma once

#include <cstdint>
#include <string>
#include <system_error>
#include <type_traits>
#include <vector>

#include "platform/progress.h"
#include "search/zip_directory_source.h"

namespace kavo {

// Why an archive could not be listed whole. Read failures keep their own error code.
enum class ZipError {
  kTruncatedHeader = 1,  // the archive ends inside a local header's fixed fields
  kNameBeyondEnd,        // an entry's name or extra field runs past the end
  kDataBeyondEnd,        // an entry's data (or its descriptor) runs past the end
  kNoEndRecord,          // no end record: the archive is cut short, or is no archive
  kDamagedDirectory,     // the central directory is not where its end record says, or breaks off
  kEntryNotFound,        // the central directory names an entry that is not where it says
};
const std::error_category& ZipErrorCategory();
std::error_code make_error_code(ZipError error);

struct ZipEntry {
  std::string name;  // decoded as the image shows it (zip_lines::DecodeEntryName)
  std::uint64_t uncompressedSize = 0;
  std::uint16_t dosDate = 0;
  std::uint16_t dosTime = 0;
  std::uint64_t headerAt = 0;  // the entry's local header
  std::uint64_t dataEnd = 0;   // just after its data: past the header, within the file
};

struct ZipListing {
  // In the central directory's order, or in file order when the local headers were walked.
  std::vector<ZipEntry> entries;
  // Set when the archive could not be listed whole; `entries` then holds what could be.
  // `errorOffset`: the byte where the failing header, record or read started.
  std::error_code error;
  std::uint64_t errorOffset = 0;
  bool stopped = false;  // a stop was requested; `entries` holds what was gathered
};

ZipListing ListZipEntries(ByteSource& source, const Progress* progress = nullptr);

}  // namespace kavo

template <>
struct std::is_error_code_enum<kavo::ZipError> : std::true_type {};
