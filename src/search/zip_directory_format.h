// The parts of the zip format the directory reader needs: local headers, the zip64 extra
// field, the end record and the central directory (read only to learn the sizes of entries
// that record them after their data), and MS-DOS packed date-times.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "search/zip_directory_source.h"

namespace kavo::zip_format {

constexpr std::uint32_t kLocalHeaderSignature = 0x04034B50;
constexpr std::uint32_t kCentralHeaderSignature = 0x02014B50;
constexpr std::uint32_t kEndRecordSignature = 0x06054B50;
constexpr std::uint32_t kDescriptorSignature = 0x08074B50;
constexpr std::size_t kSignatureBytes = 4;

// Byte sizes of the fixed parts, signature included.
constexpr std::size_t kLocalHeaderBytes = 30;
constexpr std::size_t kCentralHeaderBytes = 46;
constexpr std::size_t kEndRecordBytes = 22;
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

std::uint16_t ReadLe16(std::string_view bytes, std::size_t at);
std::uint32_t ReadLe32(std::string_view bytes, std::size_t at);
std::uint64_t ReadLe64(std::string_view bytes, std::size_t at);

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

// The sizes the central directory gives for each local header offset. Empty when the
// archive has no usable central directory (none found, damaged, or a zip64 directory).
class CentralSizes {
 public:
  static CentralSizes Read(BlockReader& reader);
  std::optional<EntrySizes> Find(std::uint64_t localOffset) const;
  bool Empty() const { return byOffset_.empty(); }

 private:
  void ReadEntries(BlockReader& reader, std::uint64_t from, std::uint64_t end, std::uint64_t shift);
  std::vector<std::pair<std::uint64_t, EntrySizes>> byOffset_;  // sorted by offset
};

// "YYYY-MM-DD HH:MM:SS" of an MS-DOS packed date and time, as stored (no time-zone change);
// empty when they name no real moment (month or day 0, 31 February, hour 24...).
std::string DosDateTimeText(std::uint16_t dosDate, std::uint16_t dosTime);

}  // namespace kavo::zip_format
