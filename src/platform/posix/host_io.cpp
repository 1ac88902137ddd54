#include "platform/posix/host_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "platform/paths.h"
#include "platform/posix/host_path.h"

namespace kavo::platform::posix {

namespace {

constexpr mode_t kNewFileMode = 0666;  // narrowed by the umask, as every program's files are
constexpr mode_t kNewFolderMode = 0777;
constexpr std::size_t kProbeBlock = 16 * 1024;

bool RefuseNonRegular(int fd, bool onlyRegular, std::error_code& ec) {
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    ec = LastError();
  } else if (S_ISDIR(st.st_mode)) {
    ec = std::make_error_code(std::errc::is_a_directory);
  } else if (onlyRegular && !S_ISREG(st.st_mode)) {
    ec = std::make_error_code(std::errc::invalid_argument);
  } else {
    return false;
  }
  return true;
}

bool Exists(const std::string& hostPath) {
  struct stat st {};
  return lstat(hostPath.c_str(), &st) == 0;
}

bool IsSameFile(const std::string& a, const std::string& b) {
  struct stat stA {};
  struct stat stB {};
  return lstat(a.c_str(), &stA) == 0 && lstat(b.c_str(), &stB) == 0 && stA.st_dev == stB.st_dev &&
         stA.st_ino == stB.st_ino;
}

bool ClearNonBlocking(int fd, std::error_code& ec) {
  const int flags = fcntl(fd, F_GETFL);
  if (flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0) return true;
  ec = LastError();
  return false;
}

}  // namespace

std::optional<std::string> MapToHost(std::string_view logical, std::error_code& ec) {
  std::optional<std::string> host = ToHostPath(logical);
  if (!host) ec = std::make_error_code(std::errc::no_such_file_or_directory);
  return host;
}

int OpenHostFile(const std::string& hostPath, int flags, std::error_code& ec) {
  const int fd =
      RetryOnEintr([&] { return open(hostPath.c_str(), flags | O_CLOEXEC, kNewFileMode); });
  if (fd < 0) {
    ec = LastError();
    return -1;
  }
  if (RefuseNonRegular(fd, false, ec)) {
    CloseFd(fd);
    return -1;
  }
  return fd;
}

int OpenRegularForRead(const std::string& hostPath, std::error_code& ec) {
  // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
  const int fd =
      RetryOnEintr([&] { return open(hostPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); });
  if (fd < 0) {
    ec = LastError();
    return -1;
  }
  if (RefuseNonRegular(fd, true, ec) || !ClearNonBlocking(fd, ec)) {
    CloseFd(fd);
    return -1;
  }
  return fd;
}

// The size fstat gives is read straight into the string; what lies past it (a file still
// growing, or /proc's files, which report 0) comes through a small block, so a short file
// costs no large zero-filled buffer.
std::string ReadToEnd(int fd, std::error_code& ec) {
  struct stat st {};
  std::string text;
  if (fstat(fd, &st) == 0 && st.st_size > 0) text.resize(static_cast<std::size_t>(st.st_size));
  std::size_t used = 0;
  while (used < text.size()) {
    const ssize_t got =
        RetryOnEintr([&] { return read(fd, text.data() + used, text.size() - used); });
    if (got <= 0) {
      if (got < 0) ec = LastError();
      text.resize(ec ? 0 : used);
      return text;
    }
    used += static_cast<std::size_t>(got);
  }
  char block[kProbeBlock];
  for (;;) {
    const ssize_t got = RetryOnEintr([&] { return read(fd, block, sizeof block); });
    if (got <= 0) {
      if (got < 0) ec = LastError();
      break;
    }
    text.append(block, static_cast<std::size_t>(got));
  }
  if (ec) text.clear();
  return text;
}

std::string ReadHostFile(const std::string& hostPath, std::error_code& ec) {
  const int fd = OpenRegularForRead(hostPath, ec);
  if (fd < 0) return {};
  std::string text = ReadToEnd(fd, ec);
  CloseFd(fd);
  return text;
}

// Not retried on EINTR: Linux has released the descriptor either way, and a retry could close
// one another thread has just been given.
void CloseFd(int fd) {
  if (fd >= 0) close(fd);
}

bool MakeHostFolders(const std::string& hostPath, std::error_code& ec) {
  const std::string normalised = NormaliseHostPath(hostPath);
  if (IsHostFolder(normalised)) return true;
  std::string path;
  for (std::string_view name : SplitNormalised(normalised, "/")) {
    path += '/';
    path += name;
    if (mkdir(path.c_str(), kNewFolderMode) == 0) continue;
    const std::error_code failure = LastError();
    // An existing folder can still answer EACCES or EROFS rather than EEXIST.
    if (IsHostFolder(path)) continue;
    ec = failure == std::errc::file_exists ? std::make_error_code(std::errc::not_a_directory)
                                           : failure;
    return false;
  }
  return true;
}

bool IsHostFolder(const std::string& hostPath) {
  struct stat st {};
  return stat(hostPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool RenameNoReplace(const std::string& from, const std::string& to, std::error_code& ec) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  const std::error_code failure = LastError();
  // Some file systems (older NFS, FUSE) cannot refuse by themselves: check, then rename.
  const bool unsupported =
      failure == std::errc::invalid_argument || failure == std::errc::function_not_supported;
  if (failure != std::errc::file_exists && !unsupported) {
    ec = failure;
    return false;
  }
  if (Exists(to) && !IsSameFile(from, to)) {
    ec = std::make_error_code(std::errc::file_exists);
    return false;
  }
  if (rename(from.c_str(), to.c_str()) == 0) return true;
  ec = LastError();
  return false;
}

}  // namespace kavo::platform::posix
