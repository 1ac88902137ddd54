#include "platform/posix/file_attributes.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>

namespace kavo::platform::posix {

namespace {

// As on Windows, read-only means "this user may not change it"; a read-only file system
// counts too (EROFS).
bool IsWritableAt(int dirFd, const char* name) {
  return faccessat(dirFd, name, W_OK, AT_EACCESS) == 0;
}

}  // namespace

FileTime ToFileTime(const timespec& time) {
  const auto sinceEpoch =
      std::chrono::seconds(time.tv_sec) + std::chrono::nanoseconds(time.tv_nsec);
  return FileTime(std::chrono::duration_cast<FileTime::duration>(sinceEpoch));
}

std::uint32_t AttributesAt(int dirFd, const char* name, std::string_view lastName,
                           const struct stat& st) {
  std::uint32_t attributes = 0;
  if (S_ISDIR(st.st_mode)) attributes |= kAttrDirectory;
  if (S_ISREG(st.st_mode)) attributes |= kAttrArchive;
  if (lastName.starts_with('.')) attributes |= kAttrHidden;
  if (!S_ISLNK(st.st_mode) && !IsWritableAt(dirFd, name)) attributes |= kAttrReadOnly;
  return attributes;
}

}  // namespace kavo::platform::posix
