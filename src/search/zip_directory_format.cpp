#include "search/zip_directory_format.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <initializer_list>

#include "platform/utf8.h"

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

constexpr std::size_t kCentralTime = 12;
constexpr std::size_t kCentralDate = 14;
constexpr std::size_t kCentralCompressed = 20;
constexpr std::size_t kCentralUncompressed = 24;
constexpr std::size_t kCentralNameBytes = 28;
constexpr std::size_t kCentralExtraBytes = 30;
constexpr std::size_t kCentralCommentBytes = 32;
constexpr std::size_t kCentralLocalOffset = 42;

constexpr std::size_t kEndEntries = 10;
constexpr std::size_t kEndDirectoryBytes = 12;
constexpr std::size_t kEndDirectoryOffset = 16;
constexpr std::size_t kEndCommentBytes = 20;

constexpr std::size_t kZip64EndEntries = 32;
constexpr std::size_t kZip64EndDirectoryBytes = 40;
constexpr std::size_t kZip64EndDirectoryOffset = 48;

constexpr std::size_t kExtraBlockHeaderBytes = 4;  // id, then data size
constexpr std::size_t kZip64FieldBytes = 8;

constexpr std::uint8_t kUnicodePathVersion = 1;
constexpr std::size_t kUnicodePathHeadBytes = 5;  // version, CRC-32 of the main name

constexpr unsigned kDosBaseYear = 1980;

constexpr std::uint32_t kCrcPolynomial = 0xEDB88320;

constexpr std::array<std::uint32_t, 256> MakeCrcTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t i = 0; i < table.size(); ++i) {
    std::uint32_t crc = i;
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ ((crc & 1) != 0 ? kCrcPolynomial : 0);
    table[i] = crc;
  }
  return table;
}

constexpr std::array<std::uint32_t, 256> kCrcTable = MakeCrcTable();

// Calls `visit(id, data)` for each whole block of an extra field, until it returns true; a
// block that claims more bytes than are left ends the field.
template <typename Visit>
void ForEachExtraBlock(std::string_view extra, Visit visit) {
  std::size_t at = 0;
  while (extra.size() - at >= kExtraBlockHeaderBytes) {
    const std::uint16_t id = ReadLe16(extra, at);
    const std::size_t dataBytes = ReadLe16(extra, at + 2);
    at += kExtraBlockHeaderBytes;
    if (dataBytes > extra.size() - at) return;
    if (visit(id, extra.substr(at, dataBytes))) return;
    at += dataBytes;
  }
}

// Replaces each field that holds the marker, in the order given, by the next 8-byte value of
// the zip64 extra block; a field the block is too short for keeps the marker. True when the
// extra field has a zip64 block.
bool ApplyZip64Extra(std::string_view extra, std::initializer_list<std::uint64_t*> fields) {
  bool found = false;
  ForEachExtraBlock(extra, [&](std::uint16_t id, std::string_view data) {
    if (id != kZip64ExtraId) return false;
    std::size_t next = 0;
    for (std::uint64_t* field : fields) {
      if (*field != kZip64Marker) continue;
      if (data.size() - next < kZip64FieldBytes) break;
      *field = ReadLe64(data, next);
      next += kZip64FieldBytes;
    }
    found = true;
    return true;
  });
  return found;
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

// The zip64 end record, which writers put right before its locator, right before the end
// record. Its place in the file, and the directory it describes as stored.
struct Zip64End {
  std::uint64_t at = 0;
  std::uint64_t entries = 0;
  std::uint64_t directoryBytes = 0;
  std::uint64_t directoryOffset = 0;
};

std::optional<Zip64End> FindZip64End(BlockReader& reader, std::uint64_t endRecordAt) {
  if (endRecordAt < kZip64LocatorBytes + kZip64EndRecordBytes) return std::nullopt;
  const std::uint64_t locatorAt = endRecordAt - kZip64LocatorBytes;
  std::error_code ec;
  const std::string_view locator = reader.Read(locatorAt, kSignatureBytes, ec);
  if (ec || locator.size() < kSignatureBytes) return std::nullopt;
  if (ReadLe32(locator, 0) != kZip64LocatorSignature) return std::nullopt;
  const std::uint64_t recordAt = locatorAt - kZip64EndRecordBytes;
  const std::string_view record = reader.Read(recordAt, kZip64EndRecordBytes, ec);
  if (ec || record.size() < kZip64EndRecordBytes) return std::nullopt;
  if (ReadLe32(record, 0) != kZip64EndRecordSignature) return std::nullopt;
  return Zip64End{recordAt, ReadLe64(record, kZip64EndEntries),
                  ReadLe64(record, kZip64EndDirectoryBytes),
                  ReadLe64(record, kZip64EndDirectoryOffset)};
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

std::uint32_t Crc32(std::string_view bytes) {
  std::uint32_t crc = 0xFFFFFFFF;
  for (const char byte : bytes) {
    crc = kCrcTable[(crc ^ static_cast<unsigned char>(byte)) & 0xFF] ^ (crc >> 8);
  }
  return ~crc;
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

CentralHeader ParseCentralHeader(std::string_view bytes) {
  CentralHeader header;
  header.dosTime = ReadLe16(bytes, kCentralTime);
  header.dosDate = ReadLe16(bytes, kCentralDate);
  header.sizes.compressed = ReadLe32(bytes, kCentralCompressed);
  header.sizes.uncompressed = ReadLe32(bytes, kCentralUncompressed);
  header.localOffset = ReadLe32(bytes, kCentralLocalOffset);
  header.nameBytes = ReadLe16(bytes, kCentralNameBytes);
  header.extraBytes = ReadLe16(bytes, kCentralExtraBytes);
  header.commentBytes = ReadLe16(bytes, kCentralCommentBytes);
  return header;
}

void ApplyCentralZip64(std::string_view extra, CentralHeader& header) {
  ApplyZip64Extra(extra,
                  {&header.sizes.uncompressed, &header.sizes.compressed, &header.localOffset});
}

std::string_view ListedName(std::string_view rawName, std::string_view extra) {
  std::string_view name = rawName;
  ForEachExtraBlock(extra, [&](std::uint16_t id, std::string_view data) {
    if (id != kUnicodePathExtraId || data.size() < kUnicodePathHeadBytes) return false;
    const std::string_view unicode = data.substr(kUnicodePathHeadBytes);
    // The field names the main name it was made from: a main name changed since by a tool
    // that knew nothing of the field no longer matches, and then the main name stands.
    if (static_cast<std::uint8_t>(data[0]) != kUnicodePathVersion ||
        ReadLe32(data, 1) != Crc32(rawName) || unicode.empty() || !utf8::IsValid(unicode)) {
      return false;
    }
    name = unicode;
    return true;
  });
  return name;
}

std::optional<EndRecordFacts> FindDirectory(BlockReader& reader) {
  const std::optional<std::uint64_t> endAt = FindEndRecord(reader);
  if (!endAt) return std::nullopt;
  EndRecordFacts facts{*endAt, std::nullopt};
  std::error_code ec;
  const std::string_view end = reader.Read(*endAt, kEndRecordBytes, ec);
  if (ec || end.size() < kEndRecordBytes) return facts;
  DirectoryPlace place;
  place.entries = ReadLe16(end, kEndEntries);
  std::uint64_t directoryBytes = ReadLe32(end, kEndDirectoryBytes);
  std::uint64_t directoryOffset = ReadLe32(end, kEndDirectoryOffset);
  place.end = *endAt;
  if (const std::optional<Zip64End> zip64 = FindZip64End(reader, *endAt)) {
    place.entries = zip64->entries;
    directoryBytes = zip64->directoryBytes;
    directoryOffset = zip64->directoryOffset;
    place.end = zip64->at;
    place.zip64 = true;
  }
  if (directoryBytes > place.end) return facts;
  place.start = place.end - directoryBytes;
  if (directoryOffset > place.start) return facts;
  // Offsets are stored as if the archive began the file; data put in front of it (a
  // self-extractor's stub) shifts every one of them by the same amount, which the
  // directory's real place against its stored one shows.
  place.shift = place.start - directoryOffset;
  facts.place = place;
  return facts;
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
