// How the folder listing opens a folder. A hanging open (a sleeping drive, a dead share)
// cannot be made on demand, so tests put a stand-in opener here.
#pragma once

#include <string>
#include <system_error>

namespace kavo::platform::posix {

// Opens `hostPath` as a folder: a descriptor, or -1 with ec set.
using FolderOpener = int (*)(const std::string& hostPath, std::error_code& ec);

// The real opener: open(2) with O_DIRECTORY, so anything but a folder fails at once.
int OpenHostFolder(const std::string& hostPath, std::error_code& ec);

// Makes the listing open folders with `opener` (nullptr: the real one again) and returns the
// one it used before. For tests; not to be called while a listing runs.
FolderOpener SetFolderOpenerForTesting(FolderOpener opener);

}  // namespace kavo::platform::posix
