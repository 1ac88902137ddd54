#include <sys/mman.h>
#include <sys/stat.h>

#include <utility>

#include "platform/file_system.h"
#include "platform/posix/host_io.h"

namespace kavo::platform {

namespace {
constexpr off_t kReadInsteadOfMap = 1 << 20;
}  // namespace

MappedFile::~MappedFile() { Release(); }

MappedFile::MappedFile(MappedFile&& other) noexcept { *this = std::move(other); }

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
  if (this != &other) {
    Release();
    const bool copied = other.data_ != nullptr && other.data_ == other.copy_.data();
    copy_ = std::move(other.copy_);
    data_ = copied ? copy_.data() : std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    mapped_ = std::exchange(other.mapped_, false);
    other.Release();
  }
  return *this;
}

// Only regular files are mapped: a FIFO or a device has no size to map and could block.
// The mapping outlives the descriptor, and a rename over the file leaves it untouched; a file
// shortened in place by someone else, though, raises SIGBUS on access beyond its new end.
MappedFile MappedFile::Open(std::string_view path, std::error_code& ec, bool whole) {
  ec.clear();
  MappedFile file;
  const std::optional<std::string> host = posix::MapToHost(path, ec);
  if (!host) return file;
  const int fd = posix::OpenRegularForRead(*host, ec);
  if (fd < 0) return file;
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    ec = posix::LastError();
  } else if (st.st_size > 0 && st.st_size <= kReadInsteadOfMap) {
    file.copy_ = posix::ReadToEnd(fd, ec);
    file.data_ = file.copy_.data();
    file.size_ = file.copy_.size();
  } else if (st.st_size > 0) {
    const auto size = static_cast<std::size_t>(st.st_size);
    void* data = mmap(nullptr, size, PROT_READ, MAP_PRIVATE | (whole ? MAP_POPULATE : 0), fd, 0);
    if (data == MAP_FAILED) {
      ec = posix::LastError();
    } else {
      file.data_ = static_cast<const char*>(data);
      file.size_ = size;
      file.mapped_ = true;
    }
  }
  posix::CloseFd(fd);
  return file;
}

void MappedFile::Release() {
  if (mapped_) munmap(const_cast<char*>(data_), size_);
  copy_.clear();
  data_ = nullptr;
  size_ = 0;
  mapped_ = false;
}

}  // namespace kavo::platform
