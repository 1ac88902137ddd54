// Renaming a category of My Backups or My Picks: its record folder, its entry in the list
// above, and for My Backups the folder of the copies, so the versions stay with their files.
#pragma once

#include <string>
#include <string_view>

#include "storage/ezio.h"

namespace kavo::accessories {

// `zio` has the settings set selected. `folder` is the category's record key
// ("accessories\My Backups\Work"); `newName` is one name, no "\". Returns why nothing was
// renamed, or an empty text.
std::string RenameCategory(EzIO& zio, std::string_view folder, std::string_view newName);

}  // namespace kavo::accessories
