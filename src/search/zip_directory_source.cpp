/*
 * Implements the byte sources and a one-block read cache. The memory and file sources clamp each
 * read to their size, the file's size being the one taken at open, and return 0 at or past the end
 * instead of failing. BlockReader keeps one buffer of at least 64 KiB. A read that lies inside it
 * is served from memory, and any other read refills the buffer starting at the requested offset.
 */
#include "search/zip_directory_source.h"

#include <algorithm>
#include <cstring>

namespace kavo {

std::size_t MemoryByteSource::ReadAt(std::uint64_t offset, std::span<char> out,
                                     std::error_code& ec) {
  ec.clear();
  if (offset >= bytes_.size()) return 0;
  // Example: 10 bytes, offset 8, a 4-byte span: 2 bytes are copied.
  const std::size_t count = std::min<std::uint64_t>(out.size(), bytes_.size() - offset);
  std::memcpy(out.data(), bytes_.data() + offset, count);
  return count;
}

std::optional<FileByteSource> FileByteSource::Open(std::string_view path, std::error_code& ec) {
  platform::File file = platform::File::Open(path, platform::OpenMode::kRead, ec);
  if (ec) return std::nullopt;
  const std::optional<std::uint64_t> size = file.Size(ec);
  if (!size) return std::nullopt;
  return FileByteSource(std::move(file), *size);
}

std::size_t FileByteSource::ReadAt(std::uint64_t offset, std::span<char> out, std::error_code& ec) {
  ec.clear();
  if (offset >= size_) return 0;
  const std::size_t count = std::min<std::uint64_t>(out.size(), size_ - offset);
  return file_.ReadAt(offset, out.first(count), ec);
}

std::string_view BlockReader::Read(std::uint64_t offset, std::size_t count, std::error_code& ec) {
  ec.clear();
  const std::uint64_t size = source_.Size();
  if (offset >= size) return {};
  count = static_cast<std::size_t>(std::min<std::uint64_t>(count, size - offset));
  // Example: start_ 0, filled_ 65536: a read of 20 bytes at offset 100 comes from the buffer.
  const bool buffered = offset >= start_ && offset - start_ + count <= filled_;
  if (!buffered) {
    // At least a block but never past the end, so a request larger than a block is still read
    // whole.
    const std::size_t want = static_cast<std::size_t>(
        std::min<std::uint64_t>(std::max(count, kBlockBytes), size - offset));
    buffer_.resize(want);
    start_ = offset;
    filled_ = 0;
    // ReadAt may return fewer bytes than asked, so it is called again until the buffer is full, an
    // error is set or 0 comes back.
    while (filled_ < want) {
      const std::size_t got =
          source_.ReadAt(offset + filled_, std::span<char>(buffer_).subspan(filled_), ec);
      if (ec || got == 0) break;
      filled_ += got;
    }
    // After a short fill the view stops at the bytes really read; because filled_ stays short, the
    // next read there refills.
    count = std::min(count, filled_);
  }
  return std::string_view(buffer_).substr(static_cast<std::size_t>(offset - start_), count);
}

}  // namespace kavo
