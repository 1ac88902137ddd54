// The parts of the zip format the directory reader needs: local headers, central directory
// headers, the end record (zip64 too), the extra fields that change a name or a size, data
// descriptors, and MS-DOS packed date-times.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "search/zip_directory_source.h"

namespace kavo::zip_format {

constexpr std::uint32_t kLocalHeaderSignature = 0x04034B50;
constexpr std::uint32_t kCentralHeaderSignature = 0x02014B50;
constexpr std::uint32_t kEndRecordSignature = 0x06054B50;
constexpr std::uint32_t kDescriptorSignature = 0x08074B50;
constexpr std::uint32_t kZip64EndRecordSignature = 0x06064B50;
constexpr std::uint32_t kZip64LocatorSignature = 0x07064B50;
constexpr std::size_t kSignatureBytes = 4;

// Byte sizes of the fixed parts, signature included.
constexpr std::size_t kLocalHeaderBytes = 30;
constexpr std::size_t kCentralHeaderBytes = 46;
constexpr std::size_t kEndRecordBytes = 22;
constexpr std::size_t kZip64EndRecordBytes = 56;
constexpr std::size_t kZip64LocatorBytes = 20;
constexpr std::size_t kMaxCommentBytes = 0xFFFF;
constexpr std::size_t kEndRecordSearchBytes = kEndRecordBytes + kMaxCommentBytes;
static_assert(kEndRecordSearchBytes == 65557);

// A data descriptor: CRC-32 and both sizes, 4 bytes each, or 8 for the sizes of a zip64 entry;
// the leading signature is optional.
constexpr std::size_t kDescriptorBytes = 12;
constexpr std::size_t kZip64DescriptorBytes = 20;

constexpr std::uint16_t kFlagSizesAfterData = 1u << 3;
constexpr std::uint32_t kZip64Marker = 0xFFFFFFFF;  // the real value is in the zip64 extra
constexpr std::uint16_t kZip64ExtraId = 0x0001;
constexpr std::uint16_t kUnicodePathExtraId = 0x7075;

std::uint16_t ReadLe16(std::string_view bytes, std::size_t at);
std::uint32_t ReadLe32(std::string_view bytes, std::size_t at);
std::uint64_t ReadLe64(std::string_view bytes, std::size_t at);

// The CRC-32 of zip (and of the Unicode Path field's check of the name it replaces).
std::uint32_t Crc32(std::string_view bytes);

struct EntrySizes {
  std::uint64_t compressed = 0;
  std::uint64_t uncompressed = 0;
};

struct LocalHeader {
  std::uint16_t flags = 0;
  std::uint16_t dosTime = 0;
  std::uint16_t dosDate = 0;
  EntrySizes sizes;
  std::uint16_t nameBytes = 0;
  std::uint16_t extraBytes = 0;
  bool zip64 = false;  // the extra field held zip64 sizes (its descriptor has 8-byte sizes)
};

// `bytes`: the kLocalHeaderBytes of a local header, signature included.
LocalHeader ParseLocalHeader(std::string_view bytes);
// Takes the zip64 sizes from the extra field of a local header whose sizes hold the marker.
void ApplyLocalZip64(std::string_view extra, LocalHeader& header);

struct CentralHeader {
  std::uint16_t dosTime = 0;
  std::uint16_t dosDate = 0;
  EntrySizes sizes;
  std::uint64_t localOffset = 0;  // as stored: counted from the archive's start
  std::uint16_t nameBytes = 0;
  std::uint16_t extraBytes = 0;
  std::uint16_t commentBytes = 0;
  std::size_t VariableBytes() const { return std::size_t{nameBytes} + extraBytes + commentBytes; }
};

// `bytes`: the kCentralHeaderBytes of a central directory header, signature included.
CentralHeader ParseCentralHeader(std::string_view bytes);
// Takes the zip64 sizes and offset from a central header's extra field.
void ApplyCentralZip64(std::string_view extra, CentralHeader& header);

// The name an entry is listed by: the UTF-8 name of a Unicode Path extra field that vouches
// for `rawName` (version 1, the CRC-32 of `rawName`, a non-empty valid UTF-8 name), else
// `rawName` itself. Any other extra field, and any block that runs past the field's end, is
// passed over.
std::string_view ListedName(std::string_view rawName, std::string_view extra);

// Where the central directory is, from the end record (and the zip64 end record when there
// is one). `shift` is how far the archive starts into the file: the bytes of a stub put in
// front of it, which every stored offset leaves out.
struct DirectoryPlace {
  std::uint64_t start = 0;  // first central header, in the file
  std::uint64_t end = 0;    // just after the last one
  std::uint64_t entries = 0;
  bool zip64 = false;  // `entries` counts in full, not modulo 2^16
  std::uint64_t shift = 0;
};

// What the end record says. Nothing when no end record is found; `place` empty when one is
// found but the directory it describes cannot lie where it says.
struct EndRecordFacts {
  std::uint64_t endRecordAt = 0;
  std::optional<DirectoryPlace> place;
};
std::optional<EndRecordFacts> FindDirectory(BlockReader& reader);

// "YYYY-MM-DD HH:MM:SS" of an MS-DOS packed date and time, as stored (no time-zone change);
// empty when they name no real moment (month or day 0, 31 February, hour 24...).
std::string DosDateTimeText(std::uint16_t dosDate, std::uint16_t dosTime);

}  // namespace kavo::zip_format
