// Where the zip directory reader gets its bytes: a small seam so that the reader runs over an
// open file in the image build and over memory in tests and fuzzers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/file_system.h"

namespace kavo {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Reads up to out.size() bytes at `offset`; fewer only at the end of the source (or on a
  // failure, with ec set).
  virtual std::size_t ReadAt(std::uint64_t offset, std::span<char> out, std::error_code& ec) = 0;
  virtual std::uint64_t Size() const = 0;
};

// Bytes held by the caller; the view must outlive the source.
class MemoryByteSource final : public ByteSource {
 public:
  explicit MemoryByteSource(std::string_view bytes) : bytes_(bytes) {}
  std::size_t ReadAt(std::uint64_t offset, std::span<char> out, std::error_code& ec) override;
  std::uint64_t Size() const override { return bytes_.size(); }

 private:
  std::string_view bytes_;
};

// A file opened for reading; its size is taken once, when it is opened, so that a file
// growing under the reader cannot keep a walk going.
class FileByteSource final : public ByteSource {
 public:
  FileByteSource(platform::File file, std::uint64_t size) : file_(std::move(file)), size_(size) {}
  // Opens the logical path `path`; nothing with ec set when it cannot be opened or sized.
  static std::optional<FileByteSource> Open(std::string_view path, std::error_code& ec);
  std::size_t ReadAt(std::uint64_t offset, std::span<char> out, std::error_code& ec) override;
  std::uint64_t Size() const override { return size_; }

 private:
  platform::File file_;
  std::uint64_t size_ = 0;
};

// Reads a source in blocks, so that walking many small headers costs few reads. Views
// returned by Read stay valid until the next Read.
class BlockReader {
 public:
  explicit BlockReader(ByteSource& source) : source_(source) {}
  std::uint64_t Size() const { return source_.Size(); }
  // Up to `count` bytes at `offset`: fewer only at the end of the source, or when a read
  // failed (ec set).
  std::string_view Read(std::uint64_t offset, std::size_t count, std::error_code& ec);

 private:
  static constexpr std::size_t kBlockBytes = 64 * 1024;

  ByteSource& source_;
  std::string buffer_;
  std::uint64_t start_ = 0;
  std::size_t filled_ = 0;
};

}  // namespace kavo
