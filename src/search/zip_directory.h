// ReadZipDirectory: the table of contents of a zip archive as disk image lines. It lists the
// archive's entries (zip_directory_entries.h), never decompresses anything, and returns the
// archive's folder lines and one info line per entry for the image builder to write.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/progress.h"
#include "search/zip_directory_entries.h"
#include "search/zip_directory_source.h"

namespace kavo {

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
  // Set when the archive could not be listed whole (damaged, cut short, no archive at all,
  // unreadable); the lines then hold the entries that could be listed. `errorOffset`: the
  // byte where the failing header, record or read started.
  std::error_code error;
  std::uint64_t errorOffset = 0;
  bool stopped = false;  // a stop was requested; the lines hold what was gathered
};

// The lines of an archive whose entries were listed. `entryCount` rises by one for every
// entry.
ZipDirectory ZipDirectoryOf(ZipListing listing, const ZipDirectoryRequest& request,
                            std::uint64_t& entryCount);

// Reads the archive in `source`. `entryCount` rises by one for every entry listed.
ZipDirectory ReadZipDirectory(ByteSource& source, const ZipDirectoryRequest& request,
                              std::uint64_t& entryCount, const Progress* progress = nullptr);

// The same for the archive at the logical path `archivePath`. An archive that cannot be
// opened gives the root line alone, with the open error at offset 0.
ZipDirectory ReadZipDirectory(std::string_view archivePath, const ZipDirectoryRequest& request,
                              std::uint64_t& entryCount, const Progress* progress = nullptr);

}  // namespace kavo
