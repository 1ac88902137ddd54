// What the program knows about a drive beyond its letter: kind, readiness, serial number,
// file system, sizes and volume name. Reading them can block on a sleeping or vanished
// drive, so every read takes a deadline and reports "not ready" instead of hanging.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace kavo::platform {

// The system's drive type + 1, as the rest of the program stores and compares it.
enum class DriveKind : int {
  kUnknown = 1,
  kRemovable = 2,
  kFixed = 3,
  kNetwork = 4,
  kCdRom = 5,
  kRamDisk = 6,
};

// "UN", "RM", "HD", "ND", "CD", and "" for a RAM disk.
std::string_view KindCode(DriveKind kind);

constexpr std::chrono::milliseconds kDriveDeadline{2000};

struct DriveFacts {
  char letter = 'C';
  DriveKind kind = DriveKind::kUnknown;
  bool ready = false;  // false: the facts below are unknown (zero or empty)
  std::uint32_t serial = 0;
  std::string fileSystem;  // as the host names it: "ext4", "vfat", "nfs4", ...
  std::uint64_t totalBytes = 0;
  std::uint64_t freeBytes = 0;  // available to the user
  std::string volumeName;       // the label, else the mount point's last component
  std::string hostRoot;
};

// Facts of one drive of the table; nothing when the letter is not a drive.
std::optional<DriveFacts> ReadDriveFacts(char letter,
                                         std::chrono::milliseconds deadline = kDriveDeadline);
// Every drive of the table, in letter order.
std::vector<DriveFacts> ReadAllDriveFacts(std::chrono::milliseconds deadline = kDriveDeadline);

// Whether names on a file system of this name (DriveFacts::fileSystem) differ by letter case
// alone. The file systems made for Windows, CDs and Windows shares ignore case; every other
// one (ext4, btrfs, xfs, tmpfs, nfs, and a name that is not known) keeps it.
bool IsCaseSensitiveFileSystem(std::string_view fileSystem);

// The kind value of the drive of a logical path matching "?:*"; 0 for any other path
// (also for a letter that is not a drive).
int DriveKindValue(std::string_view logicalPath);

// Mounting a folder as a drive: an alias entry of the drive table, kept in the program
// folder so that it survives a restart. The drive table is reloaded afterwards.
bool MountFolder(char letter, std::string_view logicalFolder, std::error_code& ec);
bool UnmountFolder(char letter, std::error_code& ec);  // only aliases can be unmounted

}  // namespace kavo::platform
