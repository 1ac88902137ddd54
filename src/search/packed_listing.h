// A folder listing kept for a long time (a watch keeps one per folder of a drive) packed into
// one string: about a third of the memory of the entries themselves, and one allocation.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/enumerate.h"

namespace kavo::search {

std::string PackListing(std::span<const platform::FolderEntry> entries);

// The entries `packed` holds, into `out` (its strings' room is reused). False, with `out`
// emptied, when `packed` is not something PackListing made.
bool UnpackListing(std::string_view packed, std::vector<platform::FolderEntry>& out);

}  // namespace kavo::search
