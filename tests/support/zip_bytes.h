// Small zip archives for tests that need real ones on disk: stored (uncompressed) entries,
// each a local header and its data, then the central directory and the end record, laid out
// as common archivers write them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kavo::testing_support {

struct ZipFileEntry {
  std::string name;  // "/"-separated; a directory entry ends with "/"
  std::string data;
};

// 2020-01-02 12:34:56 in the MS-DOS packed form: the date every entry gets.
constexpr std::uint16_t kZipDosDate = ((2020 - 1980) << 9) | (1 << 5) | 2;
constexpr std::uint16_t kZipDosTime = (12 << 11) | (34 << 5) | (56 / 2);
constexpr const char* kZipEntryDate = "2020-01-02 12:34:56";

// Little-endian fields, as zip headers hold them; also for tests that lay out their own.
inline void Put16(std::string& out, std::uint32_t value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

inline void Put32(std::string& out, std::uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

namespace zip_bytes_detail {

inline std::uint32_t Crc32(const std::string& data) {
  std::uint32_t crc = 0xFFFFFFFF;
  for (const char c : data) {
    crc ^= static_cast<unsigned char>(c);
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
  }
  return ~crc;
}

// The fields that the local header and the central directory record share, from "version
// needed" to the extra field length.
inline void PutCommon(std::string& out, const ZipFileEntry& entry) {
  Put16(out, 20);  // version needed: 2.0
  Put16(out, 0);   // flags
  Put16(out, 0);   // stored
  Put16(out, kZipDosTime);
  Put16(out, kZipDosDate);
  Put32(out, Crc32(entry.data));
  Put32(out, static_cast<std::uint32_t>(entry.data.size()));  // compressed
  Put32(out, static_cast<std::uint32_t>(entry.data.size()));  // uncompressed
  Put16(out, static_cast<std::uint32_t>(entry.name.size()));
  Put16(out, 0);  // extra field
}

}  // namespace zip_bytes_detail

inline std::string ZipBytes(const std::vector<ZipFileEntry>& entries) {
  using zip_bytes_detail::PutCommon;
  std::string out;
  std::vector<std::uint32_t> offsets;
  for (const ZipFileEntry& entry : entries) {
    offsets.push_back(static_cast<std::uint32_t>(out.size()));
    Put32(out, 0x04034B50);
    PutCommon(out, entry);
    out += entry.name;
    out += entry.data;
  }
  const std::uint32_t centralStart = static_cast<std::uint32_t>(out.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    Put32(out, 0x02014B50);
    Put16(out, 20);  // made by
    PutCommon(out, entries[i]);
    Put16(out, 0);  // comment
    Put16(out, 0);  // disk
    Put16(out, 0);  // internal attributes
    Put32(out, entries[i].name.ends_with('/') ? 0x10 : 0);
    Put32(out, offsets[i]);
    out += entries[i].name;
  }
  const std::uint32_t centralSize = static_cast<std::uint32_t>(out.size()) - centralStart;
  Put32(out, 0x06054B50);
  Put16(out, 0);
  Put16(out, 0);
  Put16(out, static_cast<std::uint32_t>(entries.size()));
  Put16(out, static_cast<std::uint32_t>(entries.size()));
  Put32(out, centralSize);
  Put32(out, centralStart);
  Put16(out, 0);  // comment
  return out;
}

// An archive with no entries: only its end record.
inline const std::string kEmptyZip = std::string("PK\x05\x06", 4) + std::string(18, '\0');

// Stored entries as local headers only (CRC-32 left 0, time 00:00:00, date `dosDate`),
// then the end record: for readers that walk the local headers.
inline std::string LocalHeadersZip(const std::vector<ZipFileEntry>& entries,
                                   std::uint16_t dosDate) {
  std::string out;
  for (const ZipFileEntry& entry : entries) {
    Put32(out, 0x04034B50);
    for (const std::uint32_t field : {20u, 0u, 0u, 0u, std::uint32_t{dosDate}}) {
      Put16(out, field);  // version, flags, method (stored), time, date
    }
    Put32(out, 0);  // CRC-32
    Put32(out, static_cast<std::uint32_t>(entry.data.size()));
    Put32(out, static_cast<std::uint32_t>(entry.data.size()));
    Put16(out, static_cast<std::uint32_t>(entry.name.size()));
    Put16(out, 0);  // extra field
    out += entry.name + entry.data;
  }
  return out + kEmptyZip;
}

}  // namespace kavo::testing_support
