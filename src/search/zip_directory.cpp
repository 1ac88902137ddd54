#include "search/zip_directory.h"

#include <optional>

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
    }
    return "damaged archive";
  }
};

// One walk over one archive. Every step either ends the walk or moves on by at least four
// bytes, and nothing is read past the source's size, so any input ends.
class Walk {
 public:
  Walk(ByteSource& source, const ZipDirectoryRequest& request, std::uint64_t& entryCount,
       const Progress* progress)
      : reader_(source),
        lines_(request.archiveCode, request.archiveInfoLine, request.exactCase),
        entryCount_(entryCount),
        progress_(progress) {}

  ZipDirectory Run();

 private:
  bool Step();
  bool ReadEntry();
  std::optional<zf::EntrySizes> CentralSizesOf(std::uint64_t headerAt);
  bool SkipData(std::uint64_t headerAt, std::uint64_t dataAt, const zf::LocalHeader& header,
                bool descriptorFollows);
  bool Fail(std::error_code error, std::uint64_t offset);

  BlockReader reader_;
  zip_lines::ArchiveLines lines_;
  std::uint64_t& entryCount_;
  const Progress* progress_;
  std::optional<zf::CentralSizes> central_;  // read when the first entry needs it
  std::uint64_t pos_ = 0;
  ZipDirectory result_;
};

ZipDirectory Walk::Run() {
  while (true) {
    if (progress_ != nullptr && progress_->Yield()) {
      result_.stopped = true;
      break;
    }
    if (!Step()) break;
  }
  lines_.Finish(result_.lines, result_.infoLines);
  return std::move(result_);
}

// Reads the signature at pos_; false when the walk ends.
bool Walk::Step() {
  std::error_code ec;
  const std::string_view bytes = reader_.Read(pos_, zf::kSignatureBytes, ec);
  if (ec) return Fail(ec, pos_);
  // A few bytes short of a signature at the end are the end, as is the end itself.
  if (bytes.size() < zf::kSignatureBytes) return false;
  switch (zf::ReadLe32(bytes, 0)) {
    case zf::kLocalHeaderSignature:
      return ReadEntry();
    case zf::kCentralHeaderSignature:
    case zf::kEndRecordSignature:
      return false;
    default:
      // Only the end of the file ends the walk, not four zero bytes: when an entry's size is
      // not known the walk steps through its data, which may well hold zeros.
      pos_ += zf::kSignatureBytes;
      return true;
  }
}

bool Walk::ReadEntry() {
  const std::uint64_t headerAt = pos_;
  std::error_code ec;
  const std::string_view fixed = reader_.Read(headerAt, zf::kLocalHeaderBytes, ec);
  if (ec) return Fail(ec, headerAt);
  if (fixed.size() < zf::kLocalHeaderBytes) return Fail(ZipError::kTruncatedHeader, headerAt);
  zf::LocalHeader header = zf::ParseLocalHeader(fixed);

  const std::uint64_t nameAt = headerAt + zf::kLocalHeaderBytes;
  const std::size_t variableBytes = std::size_t{header.nameBytes} + header.extraBytes;
  const std::string_view variable = reader_.Read(nameAt, variableBytes, ec);
  if (ec) return Fail(ec, headerAt);
  if (variable.size() < variableBytes) return Fail(ZipError::kNameBeyondEnd, headerAt);
  zf::ApplyLocalZip64(variable.substr(header.nameBytes), header);
  // Decoded before anything else is read: the view does not survive the next read.
  const std::string name = zip_lines::DecodeEntryName(variable.substr(0, header.nameBytes));

  const bool sizesAfterData = (header.flags & zf::kFlagSizesAfterData) != 0;
  const std::optional<zf::EntrySizes> central =
      sizesAfterData ? CentralSizesOf(headerAt) : std::nullopt;
  if (central) header.sizes = *central;
  lines_.Add(name,
             zip_lines::EntryInfoLine(header.sizes.uncompressed,
                                      zf::DosDateTimeText(header.dosDate, header.dosTime), name));
  ++entryCount_;
  return SkipData(headerAt, nameAt + variableBytes, header, central.has_value());
}

// An entry that records its sizes after its data has zeros in its header. The central
// directory has the real sizes, which lets the walk skip the data in one step instead of
// searching it four bytes at a time for a signature that may never line up; an entry the
// directory does not know is searched that way still.
std::optional<zf::EntrySizes> Walk::CentralSizesOf(std::uint64_t headerAt) {
  if (!central_) central_ = zf::CentralSizes::Read(reader_);
  return central_->Find(headerAt);
}

bool Walk::SkipData(std::uint64_t headerAt, std::uint64_t dataAt, const zf::LocalHeader& header,
                    bool descriptorFollows) {
  const std::uint64_t size = reader_.Size();
  if (dataAt > size || header.sizes.compressed > size - dataAt) {
    return Fail(ZipError::kDataBeyondEnd, headerAt);
  }
  pos_ = dataAt + header.sizes.compressed;
  if (!descriptorFollows) return true;
  std::error_code ec;
  const std::string_view next = reader_.Read(pos_, zf::kSignatureBytes, ec);
  if (ec) return Fail(ec, pos_);
  if (next.size() < zf::kSignatureBytes) return Fail(ZipError::kDataBeyondEnd, headerAt);
  const std::uint32_t signature = zf::ReadLe32(next, 0);
  // Some writers set the flag and still write no descriptor.
  if (signature == zf::kLocalHeaderSignature || signature == zf::kCentralHeaderSignature ||
      signature == zf::kEndRecordSignature) {
    return true;
  }
  std::uint64_t descriptor = header.zip64 ? zf::kZip64DescriptorBytes : zf::kDescriptorBytes;
  if (signature == zf::kDescriptorSignature) descriptor += zf::kSignatureBytes;
  if (descriptor > size - pos_) return Fail(ZipError::kDataBeyondEnd, headerAt);
  pos_ += descriptor;
  return true;
}

bool Walk::Fail(std::error_code error, std::uint64_t offset) {
  result_.error = error;
  result_.errorOffset = offset;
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

ZipDirectory ReadZipDirectory(ByteSource& source, const ZipDirectoryRequest& request,
                              std::uint64_t& entryCount, const Progress* progress) {
  return Walk(source, request, entryCount, progress).Run();
}

ZipDirectory ReadZipDirectory(std::string_view archivePath, const ZipDirectoryRequest& request,
                              std::uint64_t& entryCount, const Progress* progress) {
  std::error_code ec;
  std::optional<FileByteSource> source = FileByteSource::Open(archivePath, ec);
  if (!source) {
    MemoryByteSource nothing({});
    ZipDirectory result = ReadZipDirectory(nothing, request, entryCount, progress);
    result.error = ec;
    result.errorOffset = 0;
    return result;
  }
  return ReadZipDirectory(*source, request, entryCount, progress);
}

}  // namespace kavo
