#include "platform/posix/mount_info.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <mutex>
#include <optional>
#include <set>

#include "platform/posix/host_io.h"
#include "platform/posix/host_path.h"

namespace kavo::platform::posix {

namespace {

constexpr std::string_view kMountInfoPath = "/proc/self/mountinfo";

// Field positions of a mountinfo line: "id parent major:minor root mountpoint options
// [optional fields...] - fstype source superoptions".
constexpr std::size_t kDeviceField = 2;
constexpr std::size_t kRootField = 3;
constexpr std::size_t kMountPointField = 4;
constexpr std::size_t kFirstOptionalField = 6;
constexpr std::string_view kFieldsEnd = "-";

constexpr std::array<std::string_view, 7> kSystemTrees = {"/proc", "/sys", "/dev", "/run",
                                                          "/boot", "/efi", "/snap"};
constexpr std::array<std::string_view, 3> kMediaTrees = {"/media", "/run/media", "/mnt"};
// File systems on block devices that do not name a device node as their source.
constexpr std::array<std::string_view, 1> kPooledDiskFs = {"zfs"};
constexpr std::array<std::string_view, 8> kNetworkFs = {"nfs",   "nfs4", "cifs",       "smb3",
                                                        "smbfs", "ceph", "fuse.sshfs", "davfs"};
// Shares of a host or virtual machine, and user-space disk drivers (ntfs-3g is "fuseblk").
constexpr std::array<std::string_view, 5> kSharedFs = {"9p", "virtiofs", "vboxsf", "drvfs",
                                                       "fuseblk"};

template <std::size_t N>
bool Contains(const std::array<std::string_view, N>& list, std::string_view value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

template <std::size_t N>
bool IsUnderAny(std::string_view path, const std::array<std::string_view, N>& roots) {
  return std::any_of(roots.begin(), roots.end(),
                     [path](std::string_view root) { return IsUnderRoot(path, root); });
}

bool IsOctal(char c) { return c >= '0' && c <= '7'; }

// The kernel writes " ", tab, newline and "\" in paths as "\ooo".
std::string Unescape(std::string_view field) {
  std::string out;
  out.reserve(field.size());
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size() && IsOctal(field[i + 1]) &&
        IsOctal(field[i + 2]) && IsOctal(field[i + 3])) {
      out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                               (field[i + 3] - '0'));
      i += 3;
    } else {
      out += field[i];
    }
  }
  return out;
}

std::vector<std::string_view> SplitFields(std::string_view line) {
  std::vector<std::string_view> fields;
  while (!line.empty()) {
    const std::size_t end = line.find(' ');
    if (end != 0) fields.push_back(line.substr(0, end));
    line.remove_prefix(end == std::string_view::npos ? line.size() : end + 1);
  }
  return fields;
}

std::optional<MountEntry> ParseLine(std::string_view line) {
  const std::vector<std::string_view> fields = SplitFields(line);
  if (fields.size() < kFirstOptionalField) return std::nullopt;
  const auto end = std::find(fields.begin() + kFirstOptionalField, fields.end(), kFieldsEnd);
  if (fields.end() - end < 3) return std::nullopt;  // "-", fstype and source
  MountEntry entry;
  entry.device = std::string(fields[kDeviceField]);
  entry.root = Unescape(fields[kRootField]);
  entry.mountPoint = Unescape(fields[kMountPointField]);
  entry.fsType = Unescape(end[1]);
  entry.source = Unescape(end[2]);
  if (!entry.mountPoint.starts_with('/')) return std::nullopt;
  return entry;
}

bool IsDiskFs(const MountEntry& mount) {
  return mount.source.starts_with("/dev/") || Contains(kPooledDiskFs, mount.fsType);
}

bool IsNetworkFs(const MountEntry& mount) { return IsNetworkFileSystem(mount.fsType); }

bool IsSharedFs(const MountEntry& mount) {
  return Contains(kSharedFs, mount.fsType) || mount.fsType.starts_with("fuse.");
}

bool IsSystemTree(std::string_view mountPoint) {
  if (IsUnderRoot(mountPoint, "/run/media")) return false;
  return IsUnderAny(mountPoint, kSystemTrees);
}

// When a mount point is mounted over, only the last mount there is visible.
std::vector<MountEntry> VisibleMounts(std::vector<MountEntry> mounts) {
  std::set<std::string> seen;
  std::vector<MountEntry> visible;
  for (auto it = mounts.rbegin(); it != mounts.rend(); ++it) {
    if (seen.insert(it->mountPoint).second) visible.push_back(std::move(*it));
  }
  std::reverse(visible.begin(), visible.end());
  return visible;
}

std::set<std::string> DevicesAtHostRoot(const std::vector<MountEntry>& mounts) {
  std::set<std::string> devices;
  for (const MountEntry& mount : mounts) {
    if (mount.mountPoint == "/") devices.insert(mount.device);
  }
  return devices;
}

// One mount per file system: the first that shows its root, else the first of all.
std::vector<MountEntry> OnePerDevice(std::vector<MountEntry> sorted) {
  std::vector<MountEntry> chosen;
  for (MountEntry& mount : sorted) {
    const auto same = std::find_if(chosen.begin(), chosen.end(), [&](const MountEntry& other) {
      return other.device == mount.device;
    });
    if (same == chosen.end()) {
      chosen.push_back(std::move(mount));
    } else if (same->root != "/" && mount.root == "/") {
      *same = std::move(mount);
    }
  }
  std::stable_sort(chosen.begin(), chosen.end(), [](const MountEntry& a, const MountEntry& b) {
    return a.mountPoint < b.mountPoint;
  });
  return chosen;
}

}  // namespace

std::string ReadThisMachinesMountInfo() { return ThisMachinesMountTable()->text; }

namespace {

// An open mountinfo descriptor polls POLLPRI once per mount or unmount after the last poll.
bool MountsChanged(int fd) {
  pollfd table{fd, POLLPRI, 0};
  return poll(&table, 1, 0) != 0;  // an error counts as a change
}

std::shared_ptr<const MountTable> ReadMountTable(int fd) {
  auto table = std::make_shared<MountTable>();
  std::error_code ec;
  if (fd >= 0 && lseek(fd, 0, SEEK_SET) == 0) {
    table->text = ReadToEnd(fd, ec);
  } else {
    table->text = ReadHostFile(std::string(kMountInfoPath), ec);
  }
  table->mounts = ParseMountInfo(table->text);
  return table;
}

}  // namespace

// Every search asks for the kind of each place's drive, several times over; the table rarely
// changes. The descriptor reads the namespace it was opened in, so it is opened again when the
// process has moved to another.
std::shared_ptr<const MountTable> ThisMachinesMountTable() {
  static std::mutex mutex;
  static int fd = -1;
  static ino_t fdNamespace = 0;
  static std::shared_ptr<const MountTable> last;
  std::lock_guard lock(mutex);
  struct stat ns {};
  const ino_t currentNamespace = stat("/proc/self/ns/mnt", &ns) == 0 ? ns.st_ino : 0;
  if (fd >= 0 && currentNamespace != fdNamespace) {
    close(fd);
    fd = -1;
    last = nullptr;
  }
  if (fd < 0) {
    fd = open(std::string(kMountInfoPath).c_str(), O_RDONLY | O_CLOEXEC);
    fdNamespace = currentNamespace;
  }
  if (last == nullptr || fd < 0 || MountsChanged(fd)) last = ReadMountTable(fd);
  return last;
}

std::vector<MountEntry> ParseMountInfo(std::string_view text) {
  std::vector<MountEntry> mounts;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    if (auto entry = ParseLine(text.substr(0, end))) mounts.push_back(std::move(*entry));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  return mounts;
}

bool IsNetworkFileSystem(std::string_view fsType) { return Contains(kNetworkFs, fsType); }

std::optional<MountEntry> MountHolding(std::vector<MountEntry> mounts, std::string_view hostPath) {
  std::optional<MountEntry> best;
  for (MountEntry& mount : VisibleMounts(std::move(mounts))) {
    if (!IsUnderRoot(hostPath, mount.mountPoint)) continue;
    if (!best || mount.mountPoint.size() > best->mountPoint.size()) best = std::move(mount);
  }
  return best;
}

bool HoldsUserData(const MountEntry& mount) {
  if (mount.mountPoint == "/" || IsSystemTree(mount.mountPoint)) return false;
  if (IsDiskFs(mount) || IsNetworkFs(mount)) return true;
  return IsUnderAny(mount.mountPoint, kMediaTrees) && IsSharedFs(mount);
}

std::vector<MountEntry> SelectDriveMounts(std::vector<MountEntry> mounts,
                                          const std::function<bool(const std::string&)>& isFolder) {
  mounts = VisibleMounts(std::move(mounts));
  const std::set<std::string> rootDevices = DevicesAtHostRoot(mounts);
  std::vector<MountEntry> candidates;
  for (MountEntry& mount : mounts) {
    if (!HoldsUserData(mount) || rootDevices.contains(mount.device)) continue;
    // The root of a file system is always a folder; only a bind mount can be a single file,
    // and asking only then keeps a hung network share from blocking here.
    if (mount.root != "/" && !isFolder(mount.mountPoint)) continue;
    candidates.push_back(std::move(mount));
  }
  std::stable_sort(
      candidates.begin(), candidates.end(),
      [](const MountEntry& a, const MountEntry& b) { return a.mountPoint < b.mountPoint; });
  return OnePerDevice(std::move(candidates));
}

}  // namespace kavo::platform::posix
