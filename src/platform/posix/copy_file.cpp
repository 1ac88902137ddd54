// One regular file copied block by block through a temp file beside the target.
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <utility>
#include <vector>

#include "platform/posix/host_io.h"
#include "platform/posix/host_path.h"
#include "platform/posix/shell_host.h"
#include "platform/posix/shell_seams.h"

namespace kavo::platform::posix {

namespace {

constexpr std::size_t kCopyBlockBytes = std::size_t{1} << 20;  // a stop waits one block at most
constexpr std::string_view kPartMark = ".kavo-part-";
constexpr std::string_view kPartRandom = "XXXXXX";  // mkostemp's placeholder
constexpr std::size_t kMaxNameBytes = NAME_MAX;
// Set-id bits stay behind: the copy belongs to whoever copies it.
constexpr mode_t kKeptModeBits = S_IRWXU | S_IRWXG | S_IRWXO | S_ISVTX;

// The unfinished copy: created 0600, removed again unless it was put in place.
class PartFile {
 public:
  PartFile() = default;
  ~PartFile() {
    CloseFd(fd_);
    if (!path_.empty()) unlink(path_.c_str());
  }
  PartFile(const PartFile&) = delete;
  PartFile& operator=(const PartFile&) = delete;

  bool Create(const std::string& target, std::error_code& ec);
  int Fd() const { return fd_; }
  // Mode and times of `source`, then closed: a late write error (NFS) shows up here.
  bool Finish(const struct stat& source, std::error_code& ec);
  bool PutInPlace(const std::string& target, std::error_code& ec);

 private:
  int fd_ = -1;
  std::string path_;
};

bool PartFile::Create(const std::string& target, std::error_code& ec) {
  const std::string_view name = LastName(target);
  const std::size_t room = kMaxNameBytes - 1 - kPartMark.size() - kPartRandom.size();
  std::string path(ParentPath(target));
  if (!path.ends_with('/')) path += '/';
  path += '.';
  path += name.substr(0, room);
  path += kPartMark;
  path += kPartRandom;
  fd_ = mkostemp(path.data(), O_CLOEXEC);
  if (fd_ < 0) {
    ec = LastError();
    return false;
  }
  path_ = std::move(path);
  return true;
}

bool PartFile::Finish(const struct stat& source, std::error_code& ec) {
  const struct timespec times[2] = {source.st_atim, source.st_mtim};
  const bool kept = fchmod(fd_, source.st_mode & kKeptModeBits) == 0 && futimens(fd_, times) == 0;
  if (!kept) ec = LastError();
  const int closed = close(std::exchange(fd_, -1));
  if (kept && closed != 0) ec = LastError();
  return kept && closed == 0;
}

bool PartFile::PutInPlace(const std::string& target, std::error_code& ec) {
  if (!RenameNoReplace(path_, target, ec)) return false;
  path_.clear();
  return true;
}

// One block per Step: copy_file_range while the file systems support it (it can share
// extents and skips user space), else read and write.
class BlockCopier {
 public:
  BlockCopier(int in, int out) : in_(in), out_(out) {}
  // Bytes copied, 0 at the end of the file, -1 with errno set.
  ssize_t Step();

 private:
  ssize_t ReadWrite();
  bool WriteAll(const char* data, std::size_t size);

  int in_;
  int out_;
  bool useRange_ = true;
  bool copiedAny_ = false;
  std::vector<char> buffer_;
};

ssize_t BlockCopier::Step() {
  if (useRange_) {
    const ssize_t copied = RetryOnEintr(
        [&] { return copy_file_range(in_, nullptr, out_, nullptr, kCopyBlockBytes, 0); });
    // Some file systems (procfs, older FUSE) answer 0 at once; the offsets have not moved,
    // so read and write take over where the range copy stopped.
    const bool unsupported =
        copied < 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP);
    if (copied > 0) copiedAny_ = true;
    if (!unsupported && (copied != 0 || copiedAny_)) return copied;
    useRange_ = false;
  }
  return ReadWrite();
}

ssize_t BlockCopier::ReadWrite() {
  buffer_.resize(kCopyBlockBytes);
  const ssize_t got = RetryOnEintr([&] { return read(in_, buffer_.data(), buffer_.size()); });
  if (got <= 0) return got;
  return WriteAll(buffer_.data(), static_cast<std::size_t>(got)) ? got : -1;
}

bool BlockCopier::WriteAll(const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t put = RetryOnEintr([&] { return write(out_, data, size); });
    if (put < 0) return false;
    data += put;
    size -= static_cast<std::size_t>(put);
  }
  return true;
}

bool CopyContents(int in, int out, std::uint64_t sizeHint, Progress& progress,
                  std::error_code& ec) {
  BlockCopier copier(in, out);
  std::uint64_t copied = 0;
  for (;;) {
    const ssize_t step = copier.Step();
    if (step < 0) {
      ec = LastError();
      return false;
    }
    if (step == 0) return true;
    copied += static_cast<std::uint64_t>(step);
    progress.AddDone(0, static_cast<std::uint64_t>(step));
    if (Seams().afterBlockCopied) Seams().afterBlockCopied();
    // After the last block the copy is whole: a stop then keeps it.
    if (copied < sizeHint && progress.Yield()) return Canceled(ec);
  }
}

bool CopyOpenFile(int in, const std::string& to, Progress& progress, std::error_code& ec) {
  struct stat source {};
  if (fstat(in, &source) != 0) {
    ec = LastError();
    return false;
  }
  PartFile part;
  return part.Create(to, ec) &&
         CopyContents(in, part.Fd(), static_cast<std::uint64_t>(source.st_size), progress, ec) &&
         part.Finish(source, ec) && part.PutInPlace(to, ec);
}

}  // namespace

bool CopyHostFile(const std::string& from, const std::string& to, Progress& progress,
                  std::error_code& ec) {
  if (progress.Yield()) return Canceled(ec);
  const int in = OpenRegularForRead(from, ec);
  if (in < 0) return false;
  const bool copied = CopyOpenFile(in, to, progress, ec);
  CloseFd(in);
  if (!copied) return false;
  progress.AddDone(1);
  if (Seams().afterFileCopied) Seams().afterFileCopied();
  return true;
}

}  // namespace kavo::platform::posix
