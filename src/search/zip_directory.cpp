/*
 * Builds an archive's image lines from its zip listing. ZipDirectoryOf adds each entry's name and
 * info line (size, DOS date and time, name) to one ArchiveLines, then finishes it and copies the
 * listing's error, error offset and stop flag. Both ReadZipDirectory overloads list their source
 * first; the path overload opens the file.
 */
#include "search/zip_directory.h"

#include <optional>

#include "search/zip_directory_format.h"
#include "search/zip_directory_lines.h"

namespace kavo {

ZipDirectory ZipDirectoryOf(ZipListing listing, const ZipDirectoryRequest& request,
                            std::uint64_t& entryCount) {
  zip_lines::ArchiveLines lines(request.archiveCode, request.archiveInfoLine, request.exactCase);
  for (ZipEntry& entry : listing.entries) {
    std::string info = zip_lines::EntryInfoLine(
        entry.uncompressedSize, zip_format::DosDateTimeText(entry.dosDate, entry.dosTime),
        entry.name);
    lines.Add(entry.name, std::move(info));
    // Added to, never reset, so a caller can count across several archives.
    ++entryCount;
  }
  ZipDirectory result;
  // Finish runs once, after every entry was added.
  lines.Finish(result.lines, result.infoLines);
  result.error = listing.error;
  result.errorOffset = listing.errorOffset;
  result.stopped = listing.stopped;
  return result;
}

ZipDirectory ReadZipDirectory(ByteSource& source, const ZipDirectoryRequest& request,
                              std::uint64_t& entryCount, const Progress* progress) {
  return ZipDirectoryOf(ListZipEntries(source, progress), request, entryCount);
}

ZipDirectory ReadZipDirectory(std::string_view archivePath, const ZipDirectoryRequest& request,
                              std::uint64_t& entryCount, const Progress* progress) {
  std::error_code ec;
  std::optional<FileByteSource> source = FileByteSource::Open(archivePath, ec);
  if (!source) {
    ZipDirectory result;
    // No entries are added, so entryCount stays unchanged and errorOffset stays 0.
    zip_lines::ArchiveLines(request.archiveCode, request.archiveInfoLine, request.exactCase)
        .Finish(result.lines, result.infoLines);
    result.error = ec;
    return result;
  }
  return ReadZipDirectory(*source, request, entryCount, progress);
}

}  // namespace kavo
