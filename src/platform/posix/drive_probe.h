// How the POSIX drive facts are found: the kind from the mount and sysfs, the serial and the
// label from the udev links under /dev/disk, the sizes from statvfs. The folders read are
// parameters so that tests can lay out a fake sysfs and /dev/disk.
#pragma once

#include <sys/statvfs.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/drive_facts.h"
#include "platform/posix/mount_info.h"

namespace kavo::platform::posix {

constexpr std::string_view kSysRoot = "/sys";
constexpr std::string_view kDiskLinksRoot = "/dev/disk";  // holds by-uuid/ and by-label/

// iso9660/udf: CD; a network file system: network; tmpfs/ramfs: RAM disk; a block device that
// sysfs calls removable or that hangs off USB: removable; anything else: fixed.
DriveKind DetectKind(const MountEntry& mount, std::string_view sysRoot);

// Whether the block device at `devicePath` ("/dev/sdb1", a link such as
// "/dev/mapper/x" is followed) is removable: its disk's "removable" flag is 1 (a partition
// asks its parent disk) or the disk sits on USB, as sticks and card readers do.
bool IsRemovableDevice(std::string_view devicePath, std::string_view sysRoot);

// The name in `linkFolder` ("/dev/disk/by-uuid") whose link leads to the device of `mount`:
// the same device node, or a node with the mount's major:minor.
std::optional<std::string> DiskLinkName(const std::string& linkFolder, const MountEntry& mount);

// udev writes blanks and other bytes in names as "\x20"; a malformed escape stays as it is.
std::string UnescapeUdevName(std::string_view name);

// A volume serial from a file-system UUID, as Windows shows it for the same file system: the
// first 8 hex digits (dashes skipped), so "ABCD-1234" gives 0xABCD1234; a 16-digit NTFS serial
// gives its low half, the last 8 digits. Nothing when there are fewer than 8 hex digits.
std::optional<std::uint32_t> SerialFromUuid(std::string_view uuid);

// f_fsid folded into 32 bits (its halves xor-ed), for file systems without a UUID.
std::uint32_t FoldFsid(unsigned long fsid);

// statvfs(3) by default. Tests swap in a call that hangs, since a real hung mount cannot be
// made on demand; returns the call it replaces.
using StatVfsCall = int (*)(const char* path, struct statvfs* out);
StatVfsCall SwapStatVfs(StatVfsCall call);

}  // namespace kavo::platform::posix
