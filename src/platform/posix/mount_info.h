// The mount table (/proc/self/mountinfo) and the rule that picks the mounts that become drives.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/drive_table.h"

namespace kavo::platform::posix {

struct MountEntry {
  std::string device;      // "major:minor"; one file system, however often it is mounted
  std::string root;        // the folder of that file system shown here ("/" unless a bind)
  std::string mountPoint;  // unescaped
  std::string fsType;
  std::string source;  // "/dev/sda1", "server:/export", "tmpfs", ...
};

// The text of /proc/self/mountinfo ("" when it cannot be read).
std::string ReadThisMachinesMountInfo();

// The lines of `text` in their order; a line with too few fields is skipped.
std::vector<MountEntry> ParseMountInfo(std::string_view text);

struct MountTable {
  std::string text;
  std::vector<MountEntry> mounts;  // parsed from `text`
};

// The mount table as read last. It is read again only once the kernel reports a mount or an
// unmount since then, so the same object comes back until the table changes.
std::shared_ptr<const MountTable> ThisMachinesMountTable();

// Whether a mount holds user data on its own merits: the host root never does (it is C:),
// system trees (/proc, /sys, /dev, /run, /boot, /efi, /snap) never do; under /media,
// /run/media and /mnt real and shared file systems do; elsewhere block devices and network
// file systems do. RAM disks there become drives only through KAVO_DRIVES.
bool HoldsUserData(const MountEntry& mount);

// The mounts that get drive letters, in the order they get them: the visible mounts that hold
// user data, sorted by mount point, one per file system (the first mount of its root
// preferred, else its first mount); a file system also mounted at "/" has its letter already.
// `isFolder` is asked only about bind mounts, the only mounts that can be single files.
std::vector<MountEntry> SelectDriveMounts(std::vector<MountEntry> mounts,
                                          const std::function<bool(const std::string&)>& isFolder);

// DriveTable::Build with the folder check above; Build itself assumes every mount is a folder
// so that it never touches the disk.
DriveTable BuildDriveTable(std::string_view mountInfo, std::string_view kavoDrives,
                           const std::function<bool(const std::string&)>& isFolder);
// The same with the folders mounted as drives (the text of the list kept in the program
// folder, see mounted_drives.h): KAVO_DRIVES takes its letters first, then the aliases, then
// the mounts get the letters still free.
DriveTable BuildDriveTable(std::string_view mountInfo, std::string_view kavoDrives,
                           std::string_view mountedDrives,
                           const std::function<bool(const std::string&)>& isFolder);

// nfs, nfs4, cifs, smb3, smbfs, ceph, fuse.sshfs, davfs.
bool IsNetworkFileSystem(std::string_view fsType);

// The visible mount whose mount point holds `hostPath` (the longest such mount point; of
// mounts at the same point the last). Lexical: symbolic links in `hostPath` are not followed.
std::optional<MountEntry> MountHolding(std::vector<MountEntry> mounts, std::string_view hostPath);

}  // namespace kavo::platform::posix
