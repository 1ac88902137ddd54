/*
 * Wraps one host file descriptor in the move-only File. Open and OpenForReadWithin map a logical
 * path to the host and open it, the latter under a time limit. ReadAt, WriteAt, Size and Sync then
 * work on the descriptor, with reads and writes at explicit offsets. Close, run by the destructor
 * and by move assignment, hands the descriptor to CloseFd and leaves -1.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <limits>
#include <utility>

#include "platform/file_system.h"
#include "platform/posix/deadline.h"
#include "platform/posix/host_io.h"

namespace kavo::platform {

namespace {

using posix::LastError;
using posix::RetryOnEintr;

int OpenFlags(OpenMode mode) {
  switch (mode) {
    case OpenMode::kRead:
      return O_RDONLY;
    case OpenMode::kWrite:
      // kWrite opens or creates without truncating; a mode outside the switch falls back to
      // read-only.
      return O_RDWR | O_CREAT;
    case OpenMode::kWriteTruncate:
      return O_RDWR | O_CREAT | O_TRUNC;
  }
  return O_RDONLY;
}

bool OffsetFits(std::uint64_t offset, std::size_t length, std::error_code& ec) {
  constexpr auto kMaxOffset = static_cast<std::uint64_t>(std::numeric_limits<off_t>::max());
  // The range end is checked as length <= max - offset, so the sum itself cannot overflow; with
  // offset equal to off_t's maximum, even a length of 1 fails with file_too_large.
  if (offset <= kMaxOffset && length <= kMaxOffset - offset) return true;
  ec = std::make_error_code(std::errc::file_too_large);
  return false;
}

}  // namespace

File::~File() { Close(); }

// The moved-from File holds -1, so its destructor closes nothing.
File::File(File&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

File& File::operator=(File&& other) noexcept {
  // A self-move would otherwise close the descriptor it is about to keep.
  if (this != &other) {
    Close();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

File File::Open(std::string_view path, OpenMode mode, std::error_code& ec) {
  ec.clear();
  const std::optional<std::string> host = posix::MapToHost(path, ec);
  // A path that does not map gives a closed File, with the mapping error in ec.
  if (!host) return {};
  return File(posix::OpenHostFile(*host, OpenFlags(mode), ec));
}

File File::OpenForReadWithin(std::string_view path, std::chrono::milliseconds limit,
                             std::error_code& ec) {
  ec.clear();
  std::optional<std::string> host = posix::MapToHost(path, ec);
  if (!host) return {};
  return File(posix::OpenFdWithin(
      limit,
      [host = std::move(*host)](std::error_code& openError) {
        return posix::OpenHostFile(host, O_RDONLY, openError);
      },
      ec));
}

std::optional<std::uint64_t> File::Size(std::error_code& ec) const {
  ec.clear();
  struct stat st {};
  if (fstat(fd_, &st) != 0) {
    ec = LastError();
    return std::nullopt;
  }
  return static_cast<std::uint64_t>(st.st_size);
}

std::size_t File::ReadAt(std::uint64_t offset, std::span<char> out, std::error_code& ec) const {
  ec.clear();
  if (!OffsetFits(offset, out.size(), ec)) return 0;
  std::size_t done = 0;
  // pread may return fewer bytes than asked for, so the loop runs until out is full, the end of
  // file (0) or an error; the count read comes back either way, short at the end of file with ec
  // clear.
  while (done < out.size()) {
    const ssize_t got = RetryOnEintr([&] {
      return pread(fd_, out.data() + done, out.size() - done, static_cast<off_t>(offset + done));
    });
    if (got < 0) ec = LastError();
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

bool File::WriteAt(std::uint64_t offset, std::string_view data, std::error_code& ec) {
  ec.clear();
  if (!OffsetFits(offset, data.size(), ec)) return false;
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t put = RetryOnEintr([&] {
      return pwrite(fd_, data.data() + done, data.size() - done, static_cast<off_t>(offset + done));
    });
    // A zero-byte pwrite would otherwise loop forever, so it is reported as io_error.
    if (put <= 0) {
      ec = put < 0 ? LastError() : std::make_error_code(std::errc::io_error);
      return false;
    }
    done += static_cast<std::size_t>(put);
  }
  return true;
}

bool File::Sync(std::error_code& ec) {
  ec.clear();
  if (RetryOnEintr([&] { return fsync(fd_); }) == 0) return true;
  ec = LastError();
  return false;
}

void File::Close() { posix::CloseFd(std::exchange(fd_, -1)); }

}  // namespace kavo::platform
