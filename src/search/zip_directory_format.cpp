#include "search/zip_directory_format.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <initializer_list>

namespace kavo::zip_format {

namespace {

// Field offsets, counted from the signature.
constexpr std::size_t kLocalFlags = 6;
constexpr std::size_t kLocalTime = 10;
constexpr std::size_t kLocalDate = 12;
constexpr std::size_t kLocalCompressed = 18;
constexpr std::size_t kLocalUncompressed = 22;
constexpr std::size_t kLocalNameBytes = 26;
constexpr std::size_t kLocalExtraBytes = 28;

constexpr std::size_t kCentralCompressed = 20;
constexpr std::size_t kCentralUncompressed = 24;
constexpr std::size_t kCentralNameBytes = 28;
constexpr std::size_t kCentralExtraBytes = 30;
constexpr std::size_t kCentralCommentBytes = 32;
constexpr std::size_t kCentralLocalOffset = 42;

constexpr std::size_t kEndDirectoryBytes = 12;
constexpr std::size_t kEndDirectoryOffset = 16;
constexpr std::size_t kEndCommentBytes = 20;

constexpr std::size_t kExtraBlockHeaderBytes = 4;  // id, then data size
constexpr std::size_t kZip64FieldBytes = 8;

constexpr unsigned kDosBaseYear = 1980;

// Replaces each field that holds the marker, in the order given, by the next 8-byte value of
// the zip64 extra block; a field the block is too short for keeps the marker. True when the
// extra field has a zip64 block.
bool ApplyZip64Extra(std::string_view extra, std::initializer_list<std::uint64_t*> fields) {
  std::size_t at = 0;
  while (extra.size() - at >= kExtraBlockHeaderBytes) {
    const std::uint16_t id = ReadLe16(extra, at);
    const std::size_t dataBytes =
        std::min<std::size_t>(ReadLe16(extra, at + 2), extra.size() - at - kExtraBlockHeaderBytes);
    const std::string_view data = extra.substr(at + kExtraBlockHeaderBytes, dataBytes);
    if (id == kZip64ExtraId) {
      std::size_t next = 0;
      for (std::uint64_t* field : fields) {
        if (*field != kZip64Marker) continue;
        if (data.size() - next < kZip64FieldBytes) break;
        *field = ReadLe64(data, next);
        next += kZip64FieldBytes;
      }
      return true;
    }
    at += kExtraBlockHeaderBytes + dataBytes;
  }
  return false;
}

// Where the end record starts, searching back from the end over the longest possible
// comment; nothing when there is none.
std::optional<std::uint64_t> FindEndRecord(BlockReader& reader) {
  const std::uint64_t size = reader.Size();
  if (size < kEndRecordBytes) return std::nullopt;
  const std::uint64_t from = size - std::min<std::uint64_t>(size, kEndRecordSearchBytes);
  std::error_code ec;
  const std::string_view tail = reader.Read(from, static_cast<std::size_t>(size - from), ec);
  if (ec || tail.size() < kEndRecordBytes) return std::nullopt;
  for (std::size_t at = tail.size() - kEndRecordBytes + 1; at-- > 0;) {
    if (ReadLe32(tail, at) != kEndRecordSignature) continue;
    // A signature inside the comment of the real record would claim a comment running
    // past the end.
    if (at + kEndRecordBytes + ReadLe16(tail, at + kEndCommentBytes) > tail.size()) continue;
    return from + at;
  }
  return std::nullopt;
}

bool IsLeapYear(unsigned year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

unsigned DaysInMonth(unsigned year, unsigned month) {
  constexpr std::array<unsigned, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

}  // namespace

std::uint16_t ReadLe16(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                    static_cast<unsigned char>(bytes[at + 1]) << 8);
}

std::uint32_t ReadLe32(std::string_view bytes, std::size_t at) {
  return ReadLe16(bytes, at) | static_cast<std::uint32_t>(ReadLe16(bytes, at + 2)) << 16;
}

std::uint64_t ReadLe64(std::string_view bytes, std::size_t at) {
  return ReadLe32(bytes, at) | static_cast<std::uint64_t>(ReadLe32(bytes, at + 4)) << 32;
}

LocalHeader ParseLocalHeader(std::string_view bytes) {
  LocalHeader header;
  header.flags = ReadLe16(bytes, kLocalFlags);
  header.dosTime = ReadLe16(bytes, kLocalTime);
  header.dosDate = ReadLe16(bytes, kLocalDate);
  header.sizes.compressed = ReadLe32(bytes, kLocalCompressed);
  header.sizes.uncompressed = ReadLe32(bytes, kLocalUncompressed);
  header.nameBytes = ReadLe16(bytes, kLocalNameBytes);
  header.extraBytes = ReadLe16(bytes, kLocalExtraBytes);
  return header;
}

void ApplyLocalZip64(std::string_view extra, LocalHeader& header) {
  if (header.sizes.compressed != kZip64Marker && header.sizes.uncompressed != kZip64Marker) {
    return;
  }
  header.zip64 = ApplyZip64Extra(extra, {&header.sizes.uncompressed, &header.sizes.compressed});
}

CentralSizes CentralSizes::Read(BlockReader& reader) {
  CentralSizes central;
  const std::optional<std::uint64_t> endAt = FindEndRecord(reader);
  if (!endAt) return central;
  std::error_code ec;
  const std::string_view end = reader.Read(*endAt, kEndRecordBytes, ec);
  if (ec || end.size() < kEndRecordBytes) return central;
  const std::uint32_t directoryBytes = ReadLe32(end, kEndDirectoryBytes);
  const std::uint32_t directoryOffset = ReadLe32(end, kEndDirectoryOffset);
  // A zip64 directory is described elsewhere; such archives fall back to the plain walk.
  if (directoryBytes == kZip64Marker || directoryOffset == kZip64Marker) return central;
  if (directoryBytes > *endAt) return central;
  const std::uint64_t start = *endAt - directoryBytes;
  if (directoryOffset > start) return central;
  // Offsets are stored as if the archive began the file; data put in front of it (a
  // self-extractor) shifts every one of them by the same amount.
  // A damaged directory still vouches for the entries read before the damage.
  central.ReadEntries(reader, start, *endAt, start - directoryOffset);
  std::sort(central.byOffset_.begin(), central.byOffset_.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  return central;
}

void CentralSizes::ReadEntries(BlockReader& reader, std::uint64_t from, std::uint64_t end,
                               std::uint64_t shift) {
  std::error_code ec;
  while (end - from >= kCentralHeaderBytes) {
    const std::string_view fixed = reader.Read(from, kCentralHeaderBytes, ec);
    if (ec || fixed.size() < kCentralHeaderBytes) return;
    if (ReadLe32(fixed, 0) != kCentralHeaderSignature) return;
    EntrySizes sizes{ReadLe32(fixed, kCentralCompressed), ReadLe32(fixed, kCentralUncompressed)};
    std::uint64_t offset = ReadLe32(fixed, kCentralLocalOffset);
    const std::size_t nameBytes = ReadLe16(fixed, kCentralNameBytes);
    const std::size_t extraBytes = ReadLe16(fixed, kCentralExtraBytes);
    const std::size_t commentBytes = ReadLe16(fixed, kCentralCommentBytes);
    const std::uint64_t extraAt = from + kCentralHeaderBytes + nameBytes;
    const std::string_view extra = reader.Read(extraAt, extraBytes, ec);
    if (ec || extra.size() < extraBytes) return;
    ApplyZip64Extra(extra, {&sizes.uncompressed, &sizes.compressed, &offset});
    if (offset <= UINT64_MAX - shift) byOffset_.emplace_back(offset + shift, sizes);
    from = extraAt + extraBytes + commentBytes;
    if (from > end) return;
  }
}

std::optional<EntrySizes> CentralSizes::Find(std::uint64_t localOffset) const {
  const auto it = std::lower_bound(
      byOffset_.begin(), byOffset_.end(), localOffset,
      [](const auto& entry, std::uint64_t offset) { return entry.first < offset; });
  if (it == byOffset_.end() || it->first != localOffset) return std::nullopt;
  return it->second;
}

std::string DosDateTimeText(std::uint16_t dosDate, std::uint16_t dosTime) {
  const unsigned year = kDosBaseYear + (dosDate >> 9);
  const unsigned month = (dosDate >> 5) & 0x0F;
  const unsigned day = dosDate & 0x1F;
  const unsigned hour = dosTime >> 11;
  const unsigned minute = (dosTime >> 5) & 0x3F;
  const unsigned second = (dosTime & 0x1F) * 2;
  if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) return {};
  if (hour > 23 || minute > 59 || second > 59) return {};
  std::array<char, 32> text{};
  std::snprintf(text.data(), text.size(), "%04u-%02u-%02u %02u:%02u:%02u", year, month, day, hour,
                minute, second);
  return text.data();
}

}  // namespace kavo::zip_format
