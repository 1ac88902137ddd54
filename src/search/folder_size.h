// The "Folder Size" view option's number: how many bytes the files below a folder hold.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "platform/enumerate.h"

namespace kavo::search {

// Calls `onFile` with its folder for every entry below `logicalFolder`, at any depth, that is
// no folder (symbolic links to files included; links are never followed). The walk never
// enters a folder where another file system is mounted. A sub-folder that cannot be read is
// passed over; false when the folder itself cannot be read or when `stop` is requested.
using FileVisitor =
    std::function<void(const std::string& folder, const platform::FolderEntry& entry)>;
bool ForEachFileBelow(std::string_view logicalFolder, const std::stop_token& stop,
                      const FileVisitor& onFile);

// The total size of every file below `logicalFolder`, at any depth. Symbolic links are
// neither counted nor followed, and the walk never enters a folder where another file system
// is mounted (that is a drive of its own). A sub-folder that cannot be read adds nothing;
// nothing at all when the folder itself cannot be read or when `stop` is requested.
std::optional<std::uint64_t> FolderTotalSize(std::string_view logicalFolder, std::stop_token stop);

}  // namespace kavo::search
