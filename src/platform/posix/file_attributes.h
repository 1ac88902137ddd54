// Attributes and times of host files as the platform reports them, written once for the
// status calls and the folder listing.
#pragma once

#include <sys/stat.h>
#include <time.h>

#include <cstdint>
#include <string_view>

#include "platform/file_system.h"

namespace kavo::platform::posix {

FileTime ToFileTime(const timespec& time);

// The attribute bits of `name` in the folder `dirFd` (AT_FDCWD with a whole path works too),
// whose stat or lstat is `st`; `lastName` is the name the hidden bit is read from. A
// symbolic link's own lstat gives no directory, archive or read-only bit.
std::uint32_t AttributesAt(int dirFd, const char* name, std::string_view lastName,
                           const struct stat& st);

}  // namespace kavo::platform::posix
