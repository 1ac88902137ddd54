#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <memory>
#include <utility>

#include "platform/file_system.h"
#include "platform/file_replace.h"
#include "platform/file_steps.h"
#include "platform/posix/host_io.h"
#include "platform/posix/host_path.h"

namespace kavo::platform {

namespace {

using posix::LastError;
using posix::RetryOnEintr;

constexpr std::string_view kTempMark = ".kavo-";
constexpr std::size_t kTempRandomChars = 6;
constexpr int kTempAttempts = 100;
constexpr std::size_t kMaxNameBytes = NAME_MAX;
constexpr mode_t kNewFileMode = 0666;  // the umask narrows it, as for any new file
constexpr mode_t kPermissionBits = 07777;

// O_EXCL decides uniqueness; the suffix only has to make a clash unlikely.
std::string RandomSuffix() {
  static std::atomic<std::uint64_t> counter{0};
  constexpr std::string_view kAlphabet = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::uint64_t seed = (counter.fetch_add(1) + 1) * 0x9E3779B97F4A7C15ULL;
  seed ^= static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  seed ^= static_cast<std::uint64_t>(getpid()) << 32;
  std::string suffix;
  for (std::size_t i = 0; i < kTempRandomChars; ++i, seed /= kAlphabet.size()) {
    suffix += kAlphabet[seed % kAlphabet.size()];
  }
  return suffix;
}

// ".<name>.kavo-XXXXXX" beside the file: hidden, and on the same file system so that the
// rename is atomic.
std::string TempPathFor(std::string_view folder, std::string_view name) {
  const std::size_t room = kMaxNameBytes - 1 - kTempMark.size() - kTempRandomChars;
  std::string path(folder);
  if (!path.ends_with('/')) path += '/';
  path += '.';
  path += name.substr(0, room);
  path += kTempMark;
  path += RandomSuffix();
  return path;
}

// The temp file that becomes `target`; removed again unless committed.
class TempFile {
 public:
  TempFile() = default;
  ~TempFile() {
    posix::CloseFd(fd_);
    if (!path_.empty()) unlink(path_.c_str());
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  bool Create(const std::string& target, std::error_code& ec);
  bool WriteAll(std::string_view data, std::error_code& ec);
  bool TakeOwnerAndMode(const std::string& target, std::error_code& ec);
  bool CommitOver(const std::string& target, std::error_code& ec);

 private:
  int fd_ = -1;
  std::string path_;
};

bool TempFile::Create(const std::string& target, std::error_code& ec) {
  for (int attempt = 0; attempt < kTempAttempts; ++attempt) {
    std::string path = TempPathFor(posix::ParentPath(target), posix::LastName(target));
    fd_ = RetryOnEintr(
        [&] { return open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, kNewFileMode); });
    if (fd_ >= 0) {
      path_ = std::move(path);
      return true;
    }
    if (errno != EEXIST) break;
  }
  ec = LastError();
  return false;
}

bool TempFile::WriteAll(std::string_view data, std::error_code& ec) {
  while (!data.empty()) {
    const ssize_t put = RetryOnEintr([&] { return write(fd_, data.data(), data.size()); });
    if (put <= 0) {
      ec = put < 0 ? LastError() : std::make_error_code(std::errc::io_error);
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(put));
  }
  return true;
}

// The replacement keeps the old file's permissions, and its owner where we may set it
// (root rewriting a user's file must not leave it owned by root).
bool TempFile::TakeOwnerAndMode(const std::string& target, std::error_code& ec) {
  struct stat st {};
  if (stat(target.c_str(), &st) != 0) {
    if (errno == ENOENT) return true;  // a new file: the umask has decided its mode
    ec = LastError();
    return false;
  }
  [[maybe_unused]] const int ignored = fchown(fd_, st.st_uid, st.st_gid);
  if (fchmod(fd_, st.st_mode & kPermissionBits) == 0) return true;
  ec = LastError();
  return false;
}

bool TempFile::CommitOver(const std::string& target, std::error_code& ec) {
  if (RetryOnEintr([&] { return fsync(fd_); }) != 0) {
    ec = LastError();
    return false;
  }
  const int closed = close(std::exchange(fd_, -1));  // NFS reports late write errors here
  if (closed != 0 || rename(path_.c_str(), target.c_str()) != 0) {
    ec = LastError();
    return false;
  }
  path_.clear();
  return true;
}

// A link is replaced through: the file it points at gets the new contents.
std::string ResolveTarget(const std::string& host) {
  struct stat st {};
  if (lstat(host.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return host;
  std::unique_ptr<char, decltype(&std::free)> resolved(realpath(host.c_str(), nullptr), &std::free);
  return resolved ? std::string(resolved.get()) : host;
}

// A rename needs only the folder's permission; a file the user may not write stays as it is,
// as the read-only attribute promises.
bool MayReplace(const std::string& target, std::error_code& ec) {
  if (faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) == 0 || errno == ENOENT) return true;
  ec = LastError();
  return false;
}

// Makes the rename itself durable. Best effort: by now the file has been replaced.
void SyncFolder(std::string_view folder) {
  const int fd = open(std::string(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  RetryOnEintr([&] { return fsync(fd); });
  posix::CloseFd(fd);
}

}  // namespace

bool ReplaceFileWith(std::string_view path, std::span<const std::string_view> parts,
                     std::error_code& ec) {
  ec.clear();
  const std::optional<std::string> host = posix::MapToHost(path, ec);
  if (!host) return false;
  const std::string target = ResolveTarget(*host);
  if (posix::LastName(target).empty()) {
    ec = std::make_error_code(std::errc::is_a_directory);
    return false;
  }
  if (!MayReplace(target, ec)) return false;
  BeforeFileStep();
  TempFile temp;
  if (!temp.Create(target, ec)) return false;
  // Small parts (an index's many posting lists) are gathered so each write is large.
  constexpr std::size_t kGatherBytes = 1 << 20;
  std::string gathered;
  for (const std::string_view part : parts) {
    if (gathered.size() + part.size() > kGatherBytes) {
      if (!temp.WriteAll(gathered, ec)) return false;
      gathered.clear();
    }
    if (part.size() >= kGatherBytes) {
      if (!temp.WriteAll(part, ec)) return false;
    } else {
      gathered.append(part);
    }
  }
  if (!temp.WriteAll(gathered, ec)) return false;
  if (!temp.TakeOwnerAndMode(target, ec)) return false;
  BeforeFileStep();  // written, not yet renamed over the old file
  if (!temp.CommitOver(target, ec)) return false;
  SyncFolder(posix::ParentPath(target));
  return true;
}

bool ReplaceFile(std::string_view path, std::string_view data, std::error_code& ec) {
  return ReplaceFileWith(path, {data}, ec);
}

}  // namespace kavo::platform
