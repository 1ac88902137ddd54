// Small zip archives for tests: stored (uncompressed) entries, each a local header and its
// data (and a descriptor when its sizes come after the data), then the central directory and
// the end record, laid out as common archivers write them; or with the oddities archives
// from the wild have: a stub in front, junk between entries, data after the end, no central
// directory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kavo::testing_support {

// 2020-01-02 12:34:56 in the MS-DOS packed form: the date every entry gets unless told.
constexpr std::uint16_t kZipDosDate = ((2020 - 1980) << 9) | (1 << 5) | 2;
constexpr std::uint16_t kZipDosTime = (12 << 11) | (34 << 5) | (56 / 2);
constexpr const char* kZipEntryDate = "2020-01-02 12:34:56";

constexpr std::uint16_t kZipSizesAfterData = 1 << 3;  // general purpose flag bit 3
constexpr std::uint16_t kZipUtf8Name = 1 << 11;       // general purpose flag bit 11

struct ZipFileEntry {
  std::string name;  // "/"-separated; a directory entry ends with "/"
  std::string data;
  std::uint16_t flags = 0;
  bool descriptorSignature = true;  // with kZipSizesAfterData only
  std::uint16_t dosDate = kZipDosDate;
  std::uint16_t dosTime = kZipDosTime;
  std::string extra = {};       // the extra field of both headers
  std::string junkBefore = {};  // bytes put right before the local header
};

struct ZipLayout {
  std::string prefix = {};       // before the archive; its offsets do not count it (a stub)
  bool centralDirectory = true;  // false: local headers only, no end record either
  // false: the offsets leave out every entry's junkBefore, as if the junk had been put in
  // after the archive was written.
  bool offsetsCountJunk = true;
  std::string trailer = {};  // after the end record, not counted as its comment
};

struct ZipEntrySpan {
  std::size_t start = 0;      // the local header's signature
  std::size_t headerEnd = 0;  // after the name and extra field
  std::size_t end = 0;        // after the data (and descriptor)
};

struct ZipImage {
  std::string bytes;
  std::vector<ZipEntrySpan> spans;
  std::size_t centralAt = 0;  // where the central directory starts (or would)
};

// Little-endian fields, as zip headers hold them; also for tests that lay out their own.
inline void Put16(std::string& out, std::uint32_t value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

inline void Put32(std::string& out, std::uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

inline std::uint32_t ZipCrc32(const std::string& data) {
  std::uint32_t crc = 0xFFFFFFFF;
  for (const char c : data) {
    crc ^= static_cast<unsigned char>(c);
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
  }
  return ~crc;
}

// An extra field block: id, data size, data.
inline std::string ZipExtraBlock(std::uint16_t id, const std::string& data) {
  std::string block;
  Put16(block, id);
  Put16(block, static_cast<std::uint32_t>(data.size()));
  return block + data;
}

// The Info-ZIP Unicode Path block (0x7075): version 1, the CRC-32 of the main name it stands
// for, the UTF-8 name.
inline std::string ZipUnicodePathBlock(const std::string& mainName, const std::string& utf8Name,
                                       std::uint8_t version = 1) {
  std::string data(1, static_cast<char>(version));
  Put32(data, ZipCrc32(mainName));
  return ZipExtraBlock(0x7075, data + utf8Name);
}

namespace zip_bytes_detail {

// The fields that the local header and the central directory record share, from "version
// needed" to the extra field length. A local header of an entry whose sizes come after its
// data has zeros for the CRC and sizes.
inline void PutCommon(std::string& out, const ZipFileEntry& entry, bool local) {
  const bool after = local && (entry.flags & kZipSizesAfterData) != 0;
  const auto size = static_cast<std::uint32_t>(entry.data.size());
  Put16(out, 20);  // version needed: 2.0
  Put16(out, entry.flags);
  Put16(out, 0);  // stored
  Put16(out, entry.dosTime);
  Put16(out, entry.dosDate);
  Put32(out, after ? 0 : ZipCrc32(entry.data));
  Put32(out, after ? 0 : size);  // compressed
  Put32(out, after ? 0 : size);  // uncompressed
  Put16(out, static_cast<std::uint32_t>(entry.name.size()));
  Put16(out, static_cast<std::uint32_t>(entry.extra.size()));
}

inline void PutDescriptor(std::string& out, const ZipFileEntry& entry) {
  if (entry.descriptorSignature) Put32(out, 0x08074B50);
  Put32(out, ZipCrc32(entry.data));
  Put32(out, static_cast<std::uint32_t>(entry.data.size()));
  Put32(out, static_cast<std::uint32_t>(entry.data.size()));
}

inline void PutCentralHeader(std::string& out, const ZipFileEntry& entry, std::size_t offset) {
  Put32(out, 0x02014B50);
  Put16(out, 20);  // made by
  PutCommon(out, entry, false);
  Put16(out, 0);  // comment
  Put16(out, 0);  // disk
  Put16(out, 0);  // internal attributes
  Put32(out, entry.name.ends_with('/') ? 0x10 : 0);
  Put32(out, static_cast<std::uint32_t>(offset));
  out += entry.name;
  out += entry.extra;
}

inline void PutEndRecord(std::string& out, std::size_t entries, std::size_t centralBytes,
                         std::size_t centralOffset) {
  Put32(out, 0x06054B50);
  Put16(out, 0);  // disk
  Put16(out, 0);  // disk of the directory
  Put16(out, static_cast<std::uint32_t>(entries));
  Put16(out, static_cast<std::uint32_t>(entries));
  Put32(out, static_cast<std::uint32_t>(centralBytes));
  Put32(out, static_cast<std::uint32_t>(centralOffset));
  Put16(out, 0);  // comment
}

}  // namespace zip_bytes_detail

inline ZipImage WriteZip(const std::vector<ZipFileEntry>& entries, const ZipLayout& layout = {}) {
  namespace d = zip_bytes_detail;
  ZipImage zip{layout.prefix, {}, 0};
  std::size_t uncounted = layout.prefix.size();  // bytes the offsets leave out
  std::vector<std::size_t> offsets;
  for (const ZipFileEntry& entry : entries) {
    zip.bytes += entry.junkBefore;
    if (!layout.offsetsCountJunk) uncounted += entry.junkBefore.size();
    ZipEntrySpan span{zip.bytes.size(), 0, 0};
    offsets.push_back(zip.bytes.size() - uncounted);
    Put32(zip.bytes, 0x04034B50);
    d::PutCommon(zip.bytes, entry, true);
    zip.bytes += entry.name + entry.extra;
    span.headerEnd = zip.bytes.size();
    zip.bytes += entry.data;
    if ((entry.flags & kZipSizesAfterData) != 0) d::PutDescriptor(zip.bytes, entry);
    span.end = zip.bytes.size();
    zip.spans.push_back(span);
  }
  zip.centralAt = zip.bytes.size();
  if (!layout.centralDirectory) return zip;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    d::PutCentralHeader(zip.bytes, entries[i], offsets[i]);
  }
  d::PutEndRecord(zip.bytes, entries.size(), zip.bytes.size() - zip.centralAt,
                  zip.centralAt - uncounted);
  zip.bytes += layout.trailer;
  return zip;
}

inline std::string ZipBytes(const std::vector<ZipFileEntry>& entries) {
  return WriteZip(entries).bytes;
}

// An archive with no entries: only its end record.
inline const std::string kEmptyZip = std::string("PK\x05\x06", 4) + std::string(18, '\0');

// Stored entries dated `dosDate`, 00:00:00.
inline std::string DatedZipBytes(std::vector<ZipFileEntry> entries, std::uint16_t dosDate) {
  for (ZipFileEntry& entry : entries) {
    entry.dosDate = dosDate;
    entry.dosTime = 0;
  }
  return ZipBytes(entries);
}

}  // namespace kavo::testing_support
