// Attributes and times of host files as the platform reports them, written once for the
// status calls and the folder listing.
#pragma once

#include <sys/stat.h>
#include <time.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace kavo::platform::posix {

FileTime ToFileTime(const timespec& time);

// The attribute bits of `name` in the folder `dirFd` (AT_FDCWD with a whole path works too),
// whose stat or lstat is `st`; `lastName` is the name the hidden bit is read from. A
// symbolic link's own lstat gives no directory, archive or read-only bit.
std::uint32_t AttributesAt(int dirFd, const char* name, std::string_view lastName,
                           const struct stat& st);

// Who the program runs as and whether a folder's file system is read-only: enough to read
// the read-only bit off the mode bits of every entry of a listing, without a system call per
// entry (a walk meets millions). Access control lists are not consulted.
class WriteAccess {
 public:
  // `device` is the folder's (0 when unknown).
  static WriteAccess ForFolder(int dirFd, dev_t device);
  bool MayWrite(const struct stat& st) const;

 private:
  uid_t uid_ = 0;
  gid_t gid_ = 0;
  std::vector<gid_t> groups_;
  bool readOnlyFileSystem_ = false;
};

// AttributesAt for an entry of a listed folder.
std::uint32_t ListedAttributes(const WriteAccess& access, std::string_view lastName,
                               const struct stat& st);

}  // namespace kavo::platform::posix
