// Folders mounted as drives, kept in the program folder so that they survive a restart. The
// file holds one line per alias, "E:=/host/folder", a KAVO_DRIVES item without a kind code:
// an alias takes the kind of the drive that holds its folder, so the whole rest of the line
// is the folder and ":" or ";" may appear in it. Lines end with CR LF; LF alone is read too.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/drive_table.h"

namespace kavo::platform::posix {

constexpr std::string_view kMountedDrivesFileName = "Mounted drives.txt";

// The file's host path in the program folder (found without the drive table).
std::string MountedDrivesHostPath();

// The alias entries of the file's text, in line order; malformed lines, a line for C: (always
// the host root) and a folder that is not absolute are skipped.
std::vector<DriveEntry> ParseMountedDrives(std::string_view text);
// The file's text for `aliases` (their letters and host roots).
std::string FormatMountedDrives(const std::vector<DriveEntry>& aliases);

}  // namespace kavo::platform::posix
