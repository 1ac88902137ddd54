/*
 * Holds an advisory exclusive lock on a lock file. The constructor opens or creates the file,
 * TryTake tries flock without waiting, and the destructor releases the lock by closing the
 * descriptor. When the file could not be opened, TryTake reports the lock as taken.
 */
#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/paths.h"

namespace kavo::platform {

namespace {
constexpr mode_t kLockFileMode = 0600;
}  // namespace

FileLock::FileLock(std::string_view logicalPath) {
  const std::optional<std::string> host = ToHostPath(logicalPath);
  if (!host) return;
  do {
    handle_ = open(host->c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, kLockFileMode);
  } while (handle_ < 0 && errno == EINTR);
}

FileLock::~FileLock() {
  if (handle_ >= 0) close(handle_);  // closing the only descriptor releases the lock
}

bool FileLock::TryTake() {
  if (handle_ < 0) return true;
  int got = 0;
  do {
    got = flock(handle_, LOCK_EX | LOCK_NB);
  } while (got != 0 && errno == EINTR);
  return got == 0 || errno != EWOULDBLOCK;
}

}  // namespace kavo::platform
