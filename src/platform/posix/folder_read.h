// The steps of reading a folder that the one-pass listing and the names-first listing share.
#pragma once

#include <dirent.h>
#include <sys/types.h>

#include <chrono>
#include <string_view>
#include <system_error>

#include "platform/enumerate.h"
#include "platform/posix/file_attributes.h"

namespace kavo::platform::posix {

ListResult ResultOf(const std::error_code& ec);

// The folder as a directory stream, or nullptr with ec set.
DIR* OpenFolderStream(std::string_view logicalPath, std::chrono::milliseconds deadline,
                      std::error_code& ec);

bool IsDotOrDotDot(const char* name);

// Fills `entry` for the entry `hostName` of the folder `dirFd`, whose own listing says its
// kind is `type` (a DT_ value); false when it vanished since the folder was read.
bool FillEntry(int dirFd, dev_t folderDevice, const WriteAccess& access, const char* hostName,
               unsigned char type, FolderEntry& entry);

// Makes the names-first listing act as if the file system recorded no kinds (DT_UNKNOWN), as
// some do; returns the previous setting. For tests.
bool SetEntryKindsIgnoredForTesting(bool ignored);

}  // namespace kavo::platform::posix
