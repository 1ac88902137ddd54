#include "search/zip_directory_entries.h"

#include <array>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>

#include "search/zip_directory_format.h"
#include "search/zip_directory_lines.h"

namespace kavo {

namespace {

namespace zf = zip_format;

class ZipErrorCategoryImpl final : public std::error_category {
 public:
  const char* name() const noexcept override { return "kavo.zip"; }
  std::string message(int value) const override {
    switch (static_cast<ZipError>(value)) {
      case ZipError::kTruncatedHeader:
        return "the archive ends inside a file header";
      case ZipError::kNameBeyondEnd:
        return "a file name runs past the end of the archive";
      case ZipError::kDataBeyondEnd:
        return "a file's data runs past the end of the archive";
      case ZipError::kNoEndRecord:
        return "the archive has no end record: it is cut short or not a zip archive";
      case ZipError::kDamagedDirectory:
        return "the archive's central directory is damaged";
      case ZipError::kEntryNotFound:
        return "the archive's central directory names a file that is not in the archive";
    }
    return "damaged archive";
  }
};

// Looks for "PK" signatures forward through a source, one block at a time, so that junk of
// any length is passed over in linear time.
class SignatureScanner {
 public:
  struct Found {
    std::uint64_t at = 0;
    std::uint32_t signature = 0;
  };
  enum class Outcome { kFound, kEnd, kMore };

  explicit SignatureScanner(ByteSource& source) : reader_(source) {}

  // Searches from `from` for one of `signatures`. kMore: nothing in the next stretch, go on
  // from `found.at` (this lets the caller see a stop request between stretches). kEnd: none
  // before the end, or a read failed (ec set).
  Outcome Next(std::uint64_t from, std::span<const std::uint32_t> signatures, Found& found,
               std::error_code& ec) {
    for (int block = 0; block < kBlocksPerCall; ++block) {
      if (reader_.Size() - std::min(reader_.Size(), from) < zf::kSignatureBytes) break;
      const std::string_view bytes = reader_.Read(from, kScanBytes, ec);
      if (ec || bytes.size() < zf::kSignatureBytes) break;
      if (Search(bytes, signatures, found)) {
        found.at += from;
        return Outcome::kFound;
      }
      // The last three bytes may start a signature that ends in the next block.
      from += bytes.size() - (zf::kSignatureBytes - 1);
      found.at = from;
      if (block + 1 == kBlocksPerCall) return Outcome::kMore;
    }
    return Outcome::kEnd;
  }

 private:
  static constexpr std::size_t kScanBytes = 64 * 1024;
  static constexpr int kBlocksPerCall = 16;

  static bool Search(std::string_view bytes, std::span<const std::uint32_t> signatures,
                     Found& found) {
    const std::size_t last = bytes.size() - zf::kSignatureBytes;  // last possible start
    for (std::size_t at = 0; at <= last; ++at) {
      const void* p = std::memchr(bytes.data() + at, 'P', last + 1 - at);
      if (p == nullptr) return false;
      at = static_cast<std::size_t>(static_cast<const char*>(p) - bytes.data());
      if (bytes[at + 1] != 'K') continue;
      const std::uint32_t signature = zf::ReadLe32(bytes, at);
      for (const std::uint32_t wanted : signatures) {
        if (signature != wanted) continue;
        found = {at, signature};
        return true;
      }
    }
    return false;
  }

  BlockReader reader_;
};

constexpr std::array<std::uint32_t, 3> kWalkSignatures = {
    zf::kLocalHeaderSignature, zf::kCentralHeaderSignature, zf::kEndRecordSignature};
constexpr std::array<std::uint32_t, 4> kDataEndSignatures = {
    zf::kDescriptorSignature, zf::kLocalHeaderSignature, zf::kCentralHeaderSignature,
    zf::kEndRecordSignature};

// What the listing needs to know of a local header.
struct LocalFacts {
  zf::LocalHeader header;
  std::uint64_t dataAt = 0;
  std::string name;  // decoded
};

class Lister {
 public:
  Lister(ByteSource& source, const Progress* progress)
      : directory_(source), local_(source), scanner_(source), progress_(progress) {}

  ZipListing Run();

 private:
  // From the central directory: true when it listed the archive, whole or not; false when no
  // central header is where the end record says the directory starts, so that the local
  // headers have to be walked instead.
  bool ListDirectory(const zf::DirectoryPlace& place);
  bool ListCentralEntry(const zf::CentralHeader& header, std::uint64_t headerAt, std::string name,
                        const zf::DirectoryPlace& place);
  std::error_code CheckLocalEntry(std::uint64_t at, std::uint64_t compressed,
                                  std::uint64_t& dataEnd);

  // Without a usable central directory.
  void WalkLocalHeaders();
  bool ReadLocalEntry(std::uint64_t headerAt);
  std::error_code ReadLocalHeader(std::uint64_t headerAt, LocalFacts& facts);
  std::optional<zf::EntrySizes> FindDataEnd(std::uint64_t dataAt, std::uint64_t& end);
  bool MatchDescriptor(std::uint64_t dataAt, std::uint64_t at, zf::EntrySizes& sizes,
                       std::uint64_t& end);
  bool MatchUnsignedDescriptor(std::uint64_t dataAt, std::uint64_t at, zf::EntrySizes& sizes);
  bool SkipDescriptor(std::uint64_t headerAt, const zf::LocalHeader& header);

  bool Stopping();
  bool Fail(std::error_code error, std::uint64_t offset);

  BlockReader directory_;  // central headers, and the end records
  BlockReader local_;      // local headers and descriptors: kept apart from the directory's
                           // block so that going back and forth does not read both again
  SignatureScanner scanner_;
  const Progress* progress_;
  std::uint64_t pos_ = 0;
  ZipListing result_;
};

ZipListing Lister::Run() {
  const std::optional<zf::EndRecordFacts> facts = zf::FindDirectory(directory_);
  if (facts && facts->place && ListDirectory(*facts->place)) return std::move(result_);
  WalkLocalHeaders();
  // The walk's own error says where the listing broke off; an archive walked to its end
  // without one still lacks the directory that would show it whole.
  if (!result_.error && !result_.stopped) {
    if (facts) {
      Fail(ZipError::kDamagedDirectory, facts->endRecordAt);
    } else {
      Fail(ZipError::kNoEndRecord, local_.Size());
    }
  }
  return std::move(result_);
}

bool Lister::ListDirectory(const zf::DirectoryPlace& place) {
  std::uint64_t at = place.start;
  std::uint64_t count = 0;
  std::error_code ec;
  while (place.end - at >= zf::kCentralHeaderBytes) {
    if (Stopping()) return true;
    const std::string_view fixed = directory_.Read(at, zf::kCentralHeaderBytes, ec);
    if (ec) {
      Fail(ec, at);
      return true;
    }
    if (fixed.size() < zf::kCentralHeaderBytes) break;
    if (zf::ReadLe32(fixed, 0) != zf::kCentralHeaderSignature) break;
    zf::CentralHeader header = zf::ParseCentralHeader(fixed);
    const std::uint64_t variableAt = at + zf::kCentralHeaderBytes;
    if (header.VariableBytes() > place.end - variableAt) break;
    const std::string_view variable = directory_.Read(variableAt, header.VariableBytes(), ec);
    if (ec) {
      Fail(ec, at);
      return true;
    }
    if (variable.size() < header.VariableBytes()) break;
    const std::string_view extra = variable.substr(header.nameBytes, header.extraBytes);
    zf::ApplyCentralZip64(extra, header);
    std::string name =
        zip_lines::DecodeEntryName(zf::ListedName(variable.substr(0, header.nameBytes), extra));
    ++count;
    if (!ListCentralEntry(header, at, std::move(name), place)) return true;
    at = variableAt + header.VariableBytes();
  }
  if (count == 0 && place.end > place.start) return false;
  const std::uint64_t stated = place.zip64 ? count : count & 0xFFFF;
  if (at != place.end || stated != place.entries) Fail(ZipError::kDamagedDirectory, at);
  return true;
}

// Lists an entry of the directory when its local header is where the directory says, counted
// from the archive's start or, failing that, from the file's start (an archive that had bytes
// put between its entries, or in front of it, without its offsets being changed). False when
// a read failed and the listing ends. An entry found nowhere is reported at the directory
// header that names it, which unlike the place it names lies within the file.
bool Lister::ListCentralEntry(const zf::CentralHeader& header, std::uint64_t headerAt,
                              std::string name, const zf::DirectoryPlace& place) {
  const std::array<std::uint64_t, 2> candidates = {header.localOffset + place.shift,
                                                   header.localOffset};
  const bool overflows = header.localOffset > UINT64_MAX - place.shift;
  std::error_code first;
  std::uint64_t firstAt = headerAt;
  for (std::size_t i = overflows ? 1 : 0; i < (place.shift == 0 ? 1u : 2u); ++i) {
    std::uint64_t dataEnd = 0;
    const std::error_code ec = CheckLocalEntry(candidates[i], header.sizes.compressed, dataEnd);
    if (!ec) {
      result_.entries.push_back({std::move(name), header.sizes.uncompressed, header.dosDate,
                                 header.dosTime, candidates[i], dataEnd});
      return true;
    }
    if (ec.category() != ZipErrorCategory()) return Fail(ec, candidates[i]);
    if (!first && ec != ZipError::kEntryNotFound) {
      first = ec;
      firstAt = candidates[i];
    }
  }
  Fail(first ? first : make_error_code(ZipError::kEntryNotFound), firstAt);
  return true;
}

std::error_code Lister::CheckLocalEntry(std::uint64_t at, std::uint64_t compressed,
                                        std::uint64_t& dataEnd) {
  LocalFacts facts;
  std::error_code ec = ReadLocalHeader(at, facts);
  if (ec) return ec;
  const std::uint64_t size = local_.Size();
  if (compressed > size - facts.dataAt) return ZipError::kDataBeyondEnd;
  dataEnd = facts.dataAt + compressed;
  return {};
}

// Reads the local header at `headerAt`: its fields, its name and where its data starts,
// which is within the file.
std::error_code Lister::ReadLocalHeader(std::uint64_t headerAt, LocalFacts& facts) {
  std::error_code ec;
  const std::string_view fixed = local_.Read(headerAt, zf::kLocalHeaderBytes, ec);
  if (ec) return ec;
  if (fixed.size() < zf::kSignatureBytes || zf::ReadLe32(fixed, 0) != zf::kLocalHeaderSignature) {
    return ZipError::kEntryNotFound;
  }
  if (fixed.size() < zf::kLocalHeaderBytes) return ZipError::kTruncatedHeader;
  facts.header = zf::ParseLocalHeader(fixed);
  const std::uint64_t nameAt = headerAt + zf::kLocalHeaderBytes;
  const std::size_t variableBytes = std::size_t{facts.header.nameBytes} + facts.header.extraBytes;
  const std::string_view variable = local_.Read(nameAt, variableBytes, ec);
  if (ec) return ec;
  if (variable.size() < variableBytes) return ZipError::kNameBeyondEnd;
  const std::string_view extra = variable.substr(facts.header.nameBytes);
  zf::ApplyLocalZip64(extra, facts.header);
  // Decoded before anything else is read: the view does not survive the next read.
  facts.name =
      zip_lines::DecodeEntryName(zf::ListedName(variable.substr(0, facts.header.nameBytes), extra));
  facts.dataAt = nameAt + variableBytes;
  return {};
}

// Steps from header to header; anything else between them (junk, or the data of an entry
// whose size is not known) is searched byte by byte for the next signature.
void Lister::WalkLocalHeaders() {
  while (!Stopping()) {
    SignatureScanner::Found found;
    std::error_code ec;
    const auto outcome = scanner_.Next(pos_, kWalkSignatures, found, ec);
    if (ec) {
      Fail(ec, pos_);
      return;
    }
    if (outcome == SignatureScanner::Outcome::kEnd) return;
    pos_ = found.at;
    if (outcome == SignatureScanner::Outcome::kMore) continue;
    if (found.signature != zf::kLocalHeaderSignature) return;  // the central directory
    if (!ReadLocalEntry(found.at)) return;
  }
}

bool Lister::ReadLocalEntry(std::uint64_t headerAt) {
  LocalFacts facts;
  const std::error_code ec = ReadLocalHeader(headerAt, facts);
  if (ec) return Fail(ec, headerAt);
  zf::LocalHeader& header = facts.header;
  const std::uint64_t size = local_.Size();
  const bool sizesAfterData = (header.flags & zf::kFlagSizesAfterData) != 0;
  std::uint64_t end = 0;
  const bool sizesKnown = !sizesAfterData || header.sizes.compressed != 0;
  if (!sizesKnown) {
    // The sizes are in the descriptor after the data, found by the size it gives matching
    // the distance to it.
    const std::optional<zf::EntrySizes> sizes = FindDataEnd(facts.dataAt, end);
    if (!sizes) return result_.stopped ? false : Fail(ZipError::kDataBeyondEnd, headerAt);
    header.sizes = *sizes;
  } else {
    if (header.sizes.compressed > size - facts.dataAt) {
      return Fail(ZipError::kDataBeyondEnd, headerAt);
    }
    end = facts.dataAt + header.sizes.compressed;
  }
  result_.entries.push_back({std::move(facts.name), header.sizes.uncompressed, header.dosDate,
                             header.dosTime, headerAt, end});
  pos_ = end;
  return sizesAfterData && sizesKnown ? SkipDescriptor(headerAt, header) : true;
}

// The end of the data of an entry whose header does not give its size: just after the first
// descriptor that gives the distance from `dataAt` to itself as the size, with or without its
// signature. Nothing when there is none (or the walk is stopped).
std::optional<zf::EntrySizes> Lister::FindDataEnd(std::uint64_t dataAt, std::uint64_t& end) {
  std::uint64_t from = dataAt;
  while (!Stopping()) {
    SignatureScanner::Found found;
    std::error_code ec;
    const auto outcome = scanner_.Next(from, kDataEndSignatures, found, ec);
    if (ec) Fail(ec, from);
    if (outcome == SignatureScanner::Outcome::kEnd) {
      // The last entry's descriptor, without signature, may end the file.
      end = local_.Size();
      zf::EntrySizes sizes;
      if (!ec && MatchUnsignedDescriptor(dataAt, end, sizes)) return sizes;
      return std::nullopt;
    }
    from = found.at;
    if (outcome == SignatureScanner::Outcome::kMore) continue;
    zf::EntrySizes sizes;
    if (found.signature == zf::kDescriptorSignature) {
      if (MatchDescriptor(dataAt, found.at, sizes, end)) return sizes;
    } else if (MatchUnsignedDescriptor(dataAt, found.at, sizes)) {
      end = found.at;
      return sizes;
    }
    from = found.at + 1;
  }
  return std::nullopt;
}

// A descriptor with its signature at `at`, 4- or 8-byte sizes.
bool Lister::MatchDescriptor(std::uint64_t dataAt, std::uint64_t at, zf::EntrySizes& sizes,
                             std::uint64_t& end) {
  std::error_code ec;
  const std::string_view bytes =
      local_.Read(at, zf::kSignatureBytes + zf::kZip64DescriptorBytes, ec);
  const std::uint64_t distance = at - dataAt;
  if (bytes.size() >= zf::kSignatureBytes + zf::kDescriptorBytes &&
      zf::ReadLe32(bytes, 8) == distance) {
    sizes = {distance, zf::ReadLe32(bytes, 12)};
    end = at + zf::kSignatureBytes + zf::kDescriptorBytes;
    return true;
  }
  if (bytes.size() >= zf::kSignatureBytes + zf::kZip64DescriptorBytes &&
      zf::ReadLe64(bytes, 8) == distance) {
    sizes = {distance, zf::ReadLe64(bytes, 16)};
    end = at + zf::kSignatureBytes + zf::kZip64DescriptorBytes;
    return true;
  }
  return false;
}

// A descriptor without signature right before the signature (or the end of the file) at `at`.
bool Lister::MatchUnsignedDescriptor(std::uint64_t dataAt, std::uint64_t at,
                                     zf::EntrySizes& sizes) {
  std::error_code ec;
  for (const std::size_t bytesBefore : {zf::kDescriptorBytes, zf::kZip64DescriptorBytes}) {
    if (at - dataAt < bytesBefore) return false;
    const std::uint64_t distance = at - bytesBefore - dataAt;
    const std::string_view bytes = local_.Read(at - bytesBefore, bytesBefore, ec);
    if (bytes.size() < bytesBefore) return false;
    const bool wide = bytesBefore == zf::kZip64DescriptorBytes;
    const std::uint64_t compressed = wide ? zf::ReadLe64(bytes, 4) : zf::ReadLe32(bytes, 4);
    if (compressed != distance) continue;
    sizes = {distance, wide ? zf::ReadLe64(bytes, 12) : zf::ReadLe32(bytes, 8)};
    return true;
  }
  return false;
}

// After the data of an entry that gives its sizes in its header too: the descriptor, when
// there is one (some writers set the flag and still write none).
bool Lister::SkipDescriptor(std::uint64_t headerAt, const zf::LocalHeader& header) {
  std::error_code ec;
  const std::string_view next = local_.Read(pos_, zf::kSignatureBytes, ec);
  if (ec) return Fail(ec, pos_);
  if (next.size() < zf::kSignatureBytes) return Fail(ZipError::kDataBeyondEnd, headerAt);
  const std::uint32_t signature = zf::ReadLe32(next, 0);
  if (signature == zf::kLocalHeaderSignature || signature == zf::kCentralHeaderSignature ||
      signature == zf::kEndRecordSignature) {
    return true;
  }
  std::uint64_t descriptor = header.zip64 ? zf::kZip64DescriptorBytes : zf::kDescriptorBytes;
  if (signature == zf::kDescriptorSignature) descriptor += zf::kSignatureBytes;
  if (descriptor > local_.Size() - pos_) return Fail(ZipError::kDataBeyondEnd, headerAt);
  pos_ += descriptor;
  return true;
}

bool Lister::Stopping() {
  if (progress_ != nullptr && progress_->Yield()) result_.stopped = true;
  return result_.stopped;
}

// Keeps the first failure: the one the rest of the listing may follow from.
bool Lister::Fail(std::error_code error, std::uint64_t offset) {
  if (!result_.error) {
    result_.error = error;
    result_.errorOffset = offset;
  }
  return false;
}

}  // namespace

const std::error_category& ZipErrorCategory() {
  static const ZipErrorCategoryImpl category;
  return category;
}

std::error_code make_error_code(ZipError error) {
  return {static_cast<int>(error), ZipErrorCategory()};
}

ZipListing ListZipEntries(ByteSource& source, const Progress* progress) {
  return Lister(source, progress).Run();
}

}  // namespace kavo
