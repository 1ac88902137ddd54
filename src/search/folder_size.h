// The "Folder Size" view option's number: how many bytes the files below a folder hold.
#pragma once

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string_view>

namespace kavo::search {

// The total size of every file below `logicalFolder`, at any depth. Symbolic links are
// neither counted nor followed, and the walk never enters a folder where another file system
// is mounted (that is a drive of its own). A sub-folder that cannot be read adds nothing;
// nothing at all when the folder itself cannot be read or when `stop` is requested.
std::optional<std::uint64_t> FolderTotalSize(std::string_view logicalFolder, std::stop_token stop);

}  // namespace kavo::search
