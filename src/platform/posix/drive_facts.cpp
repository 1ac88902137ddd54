/*
 * Gathers the facts of each drive letter in the drive table on a POSIX host (kind, sizes, serial,
 * file system and volume name) and keeps the list of folders mounted as drive letters. A
 * DriveSource is built from a table entry, its kind and the mount that holds its root, all without
 * touching the disk; FactsOf then calls statvfs under a deadline, and only a successful call fills
 * in sizes, serial and name. Kinds are cached per mount point for one mount-table snapshot behind
 * a mutex. MountFolder and UnmountFolder edit the alias list under a second mutex, then reload the
 * drive table.
 */
#include "platform/drive_facts.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/types.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <map>
#include <memory>
#include <mutex>

#include "platform/drive_table.h"
#include "platform/file_system.h"
#include "platform/paths.h"
#include "platform/posix/deadline.h"
#include "platform/posix/drive_letter.h"
#include "platform/posix/drive_probe.h"
#include "platform/posix/host_io.h"
#include "platform/posix/host_path.h"
#include "platform/posix/mount_info.h"
#include "platform/posix/mounted_drives.h"
#include "platform/posix/program_host_folder.h"

namespace kavo::platform {

namespace {

using posix::MountEntry;

// Subfolders of kDiskLinksRoot searched for the links that give a drive's UUID and its label.
constexpr std::string_view kUuidLinks = "/by-uuid";
constexpr std::string_view kLabelLinks = "/by-label";
constexpr std::array<std::string_view, 2> kCdFs = {"iso9660", "udf"};
constexpr std::array<std::string_view, 2> kRamFs = {"tmpfs", "ramfs"};
// File systems whose names ignore letter case (as the host mounts them by default).
constexpr std::array<std::string_view, 10> kCaseBlindFs = {
    "vfat", "msdos", "exfat", "ntfs", "ntfs3", "iso9660", "udf", "cifs", "smb3", "smbfs"};
constexpr std::string_view kUsbNamePrefix = "usb";  // "usb1", "usb2": a USB bus in sysfs
// A serial is 8 hex digits, which is 32 bits; a 16-digit UUID with no dashes is read as an NTFS
// serial, and its last 8 digits are used.
constexpr std::size_t kSerialHexDigits = 8;
constexpr std::size_t kNtfsSerialHexDigits = 16;
// The shift that brings the upper half of a 64-bit fsid down onto the lower half in FoldFsid.
constexpr int kFsidHalfBits = 32;

// Each kind has one row, so KindCode and KindFromTableCode search the same rows from opposite
// sides.
struct KindName {
  DriveKind kind;
  std::string_view code;       // what KindCode gives
  std::string_view tableCode;  // how the drive table names it
};

// The RAM disk's empty code means KindCode gives "" for it, while the drive table spells it "RAM".
constexpr std::array<KindName, 6> kKindNames = {{
    {DriveKind::kUnknown, "UN", "UN"},
    {DriveKind::kRemovable, "RM", "RM"},
    {DriveKind::kFixed, "HD", "HD"},
    {DriveKind::kNetwork, "ND", "ND"},
    {DriveKind::kCdRom, "CD", "CD"},
    {DriveKind::kRamDisk, "", "RAM"},
}};

template <std::size_t N>
bool Contains(const std::array<std::string_view, N>& list, std::string_view value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

// A function-local static, so the slot exists on first use from any thread; it is atomic so that
// SwapStatVfs can replace the call while other threads load it.
std::atomic<posix::StatVfsCall>& StatVfsSlot() {
  static std::atomic<posix::StatVfsCall> slot{&::statvfs};
  return slot;
}

// ---- Probing sysfs and /dev/disk ----

std::optional<std::string> RealHostPath(const std::string& path) {
  // realpath with a null buffer returns a malloc'd string, which the unique_ptr frees; any
  // failure, such as a missing path, gives nothing.
  std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr), &std::free);
  if (!resolved) return std::nullopt;
  return std::string(resolved.get());
}

// Any stat failure, not only a missing path, counts as absent.
bool HostPathExists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0;
}

// sysfs values end with a newline, which is stripped; a read error leaves empty text, which never
// equals "1".
std::string ReadSysfsValue(const std::string& path) {
  std::error_code ec;
  std::string text = posix::ReadHostFile(path, ec);
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

// A name of the device's sysfs path below the sysfs root that starts with "usb".
bool SitsOnUsb(std::string_view devicePath, std::string_view sysRoot) {
  // Stripping the sysfs root first means only names below it are tested. Example:
  // "/sys/devices/pci0000:00/.../usb1/1-1/..." matches on "usb1".
  if (posix::IsUnderRoot(devicePath, sysRoot)) devicePath.remove_prefix(sysRoot.size());
  for (std::string_view name : posix::SplitNormalised(devicePath, "/")) {
    if (name.starts_with(kUsbNamePrefix)) return true;
  }
  return false;
}

// Example: "8:17" gives makedev(8, 17); a missing colon, digits that do not parse or text after
// the minor give nothing.
std::optional<dev_t> DeviceNumber(std::string_view majorMinor) {
  const std::size_t colon = majorMinor.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  unsigned int major = 0;
  unsigned int minor = 0;
  const char* end = majorMinor.data() + majorMinor.size();
  const auto majorResult = std::from_chars(majorMinor.data(), majorMinor.data() + colon, major);
  const auto minorResult = std::from_chars(majorMinor.data() + colon + 1, end, minor);
  if (majorResult.ec != std::errc() || minorResult.ec != std::errc() || minorResult.ptr != end) {
    return std::nullopt;
  }
  return makedev(major, minor);
}

// The mount's source names a device node (or a link to one), as block file systems do.
bool HasDeviceSource(const MountEntry& mount) { return mount.source.starts_with('/'); }

// Two ways to match: the link is a block node whose device number equals the mount's major:minor,
// or else the link and the mount source resolve to the same real path, which also covers a device
// field that does not parse.
bool LeadsToDevice(const std::string& link, const MountEntry& mount) {
  struct stat st {};
  const std::optional<dev_t> number = DeviceNumber(mount.device);
  if (number && stat(link.c_str(), &st) == 0 && S_ISBLK(st.st_mode) && st.st_rdev == *number) {
    return true;
  }
  const std::optional<std::string> target = RealHostPath(link);
  return target && target == RealHostPath(mount.source);
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// ---- The facts of one drive ----

// What is known of a drive without touching it.
struct DriveSource {
  DriveEntry entry;
  DriveKind kind = DriveKind::kUnknown;
  std::optional<MountEntry> mount;  // the mount that holds the drive's root
};

using Mounts = std::shared_ptr<const posix::MountTable>;

// Each call returns the current snapshot; DetectKindOnce compares the shared pointer to tell that
// the table changed.
Mounts ReadMounts() { return posix::ThisMachinesMountTable(); }

// The sysfs walk of a removable check is the dear part of a drive's kind, and every search asks
// for the kinds of its places several times: kinds are kept per mount point until the mount
// table changes.
DriveKind DetectKindOnce(const MountEntry& mount, const Mounts& table) {
  static std::mutex mutex;
  static Mounts kindsOf;  // held, so that a new table cannot reuse its address
  static std::map<std::string, DriveKind> kinds;
  std::lock_guard lock(mutex);
  // A different table drops every cached kind, so a new mount at an old mount point is probed
  // again.
  if (kindsOf != table) {
    kindsOf = table;
    kinds.clear();
  }
  // The probe runs only for a newly added key and while the lock is held, so parallel calls for
  // one mount point probe it once.
  const auto [it, added] = kinds.try_emplace(mount.mountPoint);
  if (added) it->second = posix::DetectKind(mount, posix::kSysRoot);
  return it->second;
}

// An unrecognised table code gives nothing, which KindOf turns into kUnknown.
std::optional<DriveKind> KindFromTableCode(std::string_view code) {
  for (const KindName& name : kKindNames) {
    if (name.tableCode == code) return name.kind;
  }
  return std::nullopt;
}

// The drive (not an alias) whose root holds the alias's folder; the longest root wins.
const DriveEntry* HolderOfAlias(const DriveTable& table, const DriveEntry& alias) {
  // Example: alias root "/data/photos" with drives at "/" and "/data": both hold it, and "/data"
  // wins as the longer root.
  const DriveEntry* best = nullptr;
  for (const DriveEntry& entry : table.Entries()) {
    if (entry.alias || !posix::IsUnderRoot(alias.hostRoot, entry.hostRoot)) continue;
    if (best == nullptr || entry.hostRoot.size() > best->hostRoot.size()) best = &entry;
  }
  return best;
}

// A kind written in the drive table beats detection. An alias takes its holder's kind, and the
// holder is never an alias, so this recurses at most one level; an alias with no holder, like any
// other drive, is probed through the mount holding its root, and no mount means kUnknown.
DriveKind KindOf(const DriveEntry& entry, const DriveTable& table, const Mounts& mounts) {
  if (!entry.kindCode.empty()) {
    return KindFromTableCode(entry.kindCode).value_or(DriveKind::kUnknown);
  }
  if (entry.alias) {
    if (const DriveEntry* holder = HolderOfAlias(table, entry))
      return KindOf(*holder, table, mounts);
  }
  const std::optional<MountEntry> mount = posix::MountHolding(mounts->mounts, entry.hostRoot);
  return mount ? DetectKindOnce(*mount, mounts) : DriveKind::kUnknown;
}

// The mount is the one holding this entry's own root, so an alias keeps its own mount and not its
// holder's.
DriveSource SourceOf(const DriveEntry& entry, const DriveTable& table, const Mounts& mounts) {
  return {entry, KindOf(entry, table, mounts), posix::MountHolding(mounts->mounts, entry.hostRoot)};
}

// Only mounts whose source is a path are searched, so network and RAM file systems give nothing;
// the link name found is udev-escaped and is unescaped before use.
std::optional<std::string> DiskLinkOf(const DriveSource& source, std::string_view links) {
  if (!source.mount || !HasDeviceSource(*source.mount)) return std::nullopt;
  const std::string folder = std::string(posix::kDiskLinksRoot) + std::string(links);
  const std::optional<std::string> name = posix::DiskLinkName(folder, *source.mount);
  if (!name) return std::nullopt;
  return posix::UnescapeUdevName(*name);
}

// The UUID serial is preferred; the folded fsid is the fallback, so every drive whose statvfs
// succeeds gets some serial.
std::uint32_t SerialOf(const DriveSource& source, const struct statvfs& vfs) {
  if (const std::optional<std::string> uuid = DiskLinkOf(source, kUuidLinks)) {
    if (const std::optional<std::uint32_t> serial = posix::SerialFromUuid(*uuid)) return *serial;
  }
  return posix::FoldFsid(vfs.f_fsid);
}

// A drive that is a whole file system shows its label, else its mount point's name ("" for
// the host root, as an unlabelled system volume). A folder made a drive (an alias, or a
// KAVO_DRIVES folder inside a file system) shows the folder's name.
std::string VolumeNameOf(const DriveSource& source) {
  // Example: root "/media/usb" mounted at "/media/usb" is a whole file system and may show its
  // label; an alias, or a folder below its mount point, skips the label lookup.
  const bool wholeFileSystem =
      !source.entry.alias && source.mount && source.mount->mountPoint == source.entry.hostRoot;
  if (wholeFileSystem) {
    if (const std::optional<std::string> label = DiskLinkOf(source, kLabelLinks)) {
      return HostNameToLogical(*label);
    }
  }
  return HostNameToLogical(posix::LastName(source.entry.hostRoot));
}

using VfsResult = std::optional<struct statvfs>;

// statvfs can block on a hung mount, so it runs under RunWithDeadline; hostRoot and the call
// pointer are captured by value, so the lambda does not refer to the caller's string or to the
// slot. No result, or a call that still fails after EINTR retries, gives nothing.
VfsResult StatVfsWithin(const std::string& hostRoot, std::chrono::milliseconds deadline) {
  std::error_code ec;
  const std::optional<VfsResult> result = posix::RunWithDeadline<VfsResult>(
      deadline,
      [hostRoot, call = StatVfsSlot().load()]() -> VfsResult {
        struct statvfs vfs {};
        if (posix::RetryOnEintr([&] { return call(hostRoot.c_str(), &vfs); }) != 0) {
          return std::nullopt;
        }
        return vfs;
      },
      [](VfsResult&) {}, ec);
  return result ? *result : std::nullopt;
}

// Letter, kind and root are filled even when statvfs fails, so a drive that is not ready still
// shows, with ready left false.
DriveFacts FactsOf(const DriveSource& source, std::chrono::milliseconds deadline) {
  DriveFacts facts;
  facts.letter = source.entry.letter;
  facts.kind = source.kind;
  facts.hostRoot = source.entry.hostRoot;
  const VfsResult vfs = StatVfsWithin(source.entry.hostRoot, deadline);
  if (!vfs) return facts;
  facts.ready = true;
  // Widened before multiplying so a large volume cannot overflow the field types; f_frsize is the
  // unit of both f_blocks and f_bavail. Example: 1000 blocks of 4096 gives 4096000 bytes.
  // freeBytes counts only blocks open to unprivileged users.
  facts.totalBytes = static_cast<std::uint64_t>(vfs->f_blocks) * vfs->f_frsize;
  facts.freeBytes = static_cast<std::uint64_t>(vfs->f_bavail) * vfs->f_frsize;
  if (source.mount) facts.fileSystem = source.mount->fsType;
  facts.serial = SerialOf(source, *vfs);
  facts.volumeName = VolumeNameOf(source);
  return facts;
}

// ---- Folders mounted as drives ----

// One writer at a time: each change reads the list, edits it and writes it back.
std::mutex& MountedDrivesMutex() {
  static std::mutex mutex;
  return mutex;
}

// The folder must map to a host path that exists and is a directory; ec tells which check failed.
std::optional<std::string> AliasFolderHost(std::string_view logicalFolder, std::error_code& ec) {
  const std::optional<std::string> host = posix::MapToHost(logicalFolder, ec);
  if (!host) return std::nullopt;
  struct stat st {};
  if (stat(host->c_str(), &st) != 0) {
    ec = posix::LastError();
    return std::nullopt;
  }
  if (!S_ISDIR(st.st_mode)) {
    ec = std::make_error_code(std::errc::not_a_directory);
    return std::nullopt;
  }
  if (host->find_first_of("\r\n") != std::string::npos) {  // the list keeps one per line
    ec = std::make_error_code(std::errc::invalid_argument);
    return std::nullopt;
  }
  return posix::NormaliseHostPath(*host);
}

std::optional<std::vector<DriveEntry>> ReadAliases(std::error_code& ec) {
  const std::string text = posix::ReadHostFile(posix::MountedDrivesHostPath(), ec);
  if (ec == std::errc::no_such_file_or_directory) {
    ec.clear();  // nothing mounted yet
    return std::vector<DriveEntry>{};
  }
  if (ec) return std::nullopt;  // rewriting a list we cannot read would lose its entries
  return posix::ParseMountedDrives(text);
}

// Written through the logical path so that the replace is the program's atomic one.
bool WriteAliases(const std::vector<DriveEntry>& aliases, std::error_code& ec) {
  if (!posix::MakeHostFolders(posix::ProgramHostFolder(), ec)) return false;
  const std::string logical = ToLogicalPath(posix::MountedDrivesHostPath());
  // An empty logical path means the list's host path has no logical form, which is reported as no
  // such file.
  if (logical.empty()) {
    ec = std::make_error_code(std::errc::no_such_file_or_directory);
    return false;
  }
  return ReplaceFile(logical, posix::FormatMountedDrives(aliases), ec);
}

// Reads the list, drops `letter`, adds `added` when given, writes it back in letter order.
bool ChangeAliases(char letter, const std::optional<DriveEntry>& added, std::error_code& ec) {
  // Holding the lock across read, edit and write stops two changes from both reading the old list,
  // where the later write would drop the earlier one's entry.
  std::lock_guard lock(MountedDrivesMutex());
  std::optional<std::vector<DriveEntry>> aliases = ReadAliases(ec);
  if (!aliases) return false;
  // Dropping the letter first makes adding a replace: mounting a letter an alias already uses
  // swaps its folder, and unmounting simply adds nothing back.
  std::erase_if(*aliases, [letter](const DriveEntry& alias) { return alias.letter == letter; });
  if (added) aliases->push_back(*added);
  // A stable sort keeps the file in letter order and leaves any entries that share a letter in
  // their read order.
  std::stable_sort(aliases->begin(), aliases->end(),
                   [](const DriveEntry& a, const DriveEntry& b) { return a.letter < b.letter; });
  return WriteAliases(*aliases, ec);
}

bool Refuse(std::errc error, std::error_code& ec) {
  ec = std::make_error_code(error);
  return false;
}

}  // namespace

// ---- posix probes ----

DriveKind posix::DetectKind(const MountEntry& mount, std::string_view sysRoot) {
  // The checks run in this order, so an iso9660 or udf file system on a USB stick still reads as
  // CD, and only mounts whose source is a path reach the sysfs walk.
  if (Contains(kCdFs, mount.fsType)) return DriveKind::kCdRom;
  if (IsNetworkFileSystem(mount.fsType)) return DriveKind::kNetwork;
  if (Contains(kRamFs, mount.fsType)) return DriveKind::kRamDisk;
  if (HasDeviceSource(mount) && IsRemovableDevice(mount.source, sysRoot)) {
    return DriveKind::kRemovable;
  }
  return DriveKind::kFixed;
}

// Example: "/dev/sdb1" resolves to itself, and "/sys/class/block/sdb1" resolves to
// ".../block/sdb/sdb1", which has a "partition" file, so its parent ".../sdb" is the disk whose
// flag and path are checked. An unresolvable sysfs root is used as given.
bool posix::IsRemovableDevice(std::string_view devicePath, std::string_view sysRoot) {
  const std::optional<std::string> node = RealHostPath(std::string(devicePath));
  if (!node) return false;
  const std::string root = RealHostPath(std::string(sysRoot)).value_or(std::string(sysRoot));
  const std::optional<std::string> device =
      RealHostPath(root + "/class/block/" + std::string(LastName(*node)));
  if (!device) return false;
  const bool partition = HostPathExists(*device + "/partition");
  const std::string disk = partition ? std::string(ParentPath(*device)) : *device;
  return ReadSysfsValue(disk + "/removable") == "1" || SitsOnUsb(disk, root);
}

// A missing or unreadable folder sets ec and ends the iteration at once, giving nothing.
std::optional<std::string> posix::DiskLinkName(const std::string& linkFolder,
                                               const MountEntry& mount) {
  std::error_code ec;
  std::vector<std::string> names;
  for (const auto& item : std::filesystem::directory_iterator(linkFolder, ec)) {
    names.push_back(item.path().filename().string());
  }
  std::sort(names.begin(), names.end());  // the same answer every time when two match
  for (const std::string& name : names) {
    if (LeadsToDevice(linkFolder + "/" + name, mount)) return name;
  }
  return std::nullopt;
}

std::string posix::UnescapeUdevName(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (std::size_t i = 0; i < name.size(); ++i) {
    // Example: "My\x20Disk" gives "My Disk"; a short "\x2" at the end, or a non-hex digit, is
    // copied as it stands.
    if (name.substr(i, 2) == "\\x" && i + 3 < name.size() && HexValue(name[i + 2]) >= 0 &&
        HexValue(name[i + 3]) >= 0) {
      out += static_cast<char>(HexValue(name[i + 2]) * 16 + HexValue(name[i + 3]));
      i += 3;
    } else {
      out += name[i];
    }
  }
  return out;
}

std::optional<std::uint32_t> posix::SerialFromUuid(std::string_view uuid) {
  std::string digits;
  for (char c : uuid) {
    if (HexValue(c) >= 0) {
      digits += c;
    } else if (c != '-') {
      return std::nullopt;  // not a hex UUID
    }
  }
  if (digits.size() < kSerialHexDigits) return std::nullopt;
  // NTFS is told by form alone: exactly 16 hex digits and no dashes, e.g. "0123456789ABCDEF" gives
  // 0x89ABCDEF; a dashed UUID keeps its first 8 digits.
  const bool ntfs = digits.size() == kNtfsSerialHexDigits && digits.size() == uuid.size();
  const std::size_t first = ntfs ? kNtfsSerialHexDigits - kSerialHexDigits : 0;
  std::uint32_t serial = 0;
  for (std::size_t i = first; i < first + kSerialHexDigits; ++i) {
    // Eight hex digits fill exactly 32 bits, so the value cannot overflow.
    serial = serial * 16 + static_cast<std::uint32_t>(HexValue(digits[i]));
  }
  return serial;
}

std::uint32_t posix::FoldFsid(unsigned long fsid) {
  const auto wide = static_cast<std::uint64_t>(fsid);
  // Example: fsid 0x0000000100000002 gives 0x00000003; where unsigned long is 32 bits the shifted
  // half is zero and the fsid passes through unchanged.
  return static_cast<std::uint32_t>(wide ^ (wide >> kFsidHalfBits));
}

posix::StatVfsCall posix::SwapStatVfs(StatVfsCall call) { return StatVfsSlot().exchange(call); }

// ---- The interface ----

std::string_view KindCode(DriveKind kind) {
  // kRamDisk's row gives ""; a kind with no row reads as "UN".
  for (const KindName& name : kKindNames) {
    if (name.kind == kind) return name.code;
  }
  return "UN";
}

// The mount table is read fresh on each call; an unknown letter gives nothing, while a known but
// unreachable drive gives facts with ready false.
std::optional<DriveFacts> ReadDriveFacts(char letter, std::chrono::milliseconds deadline) {
  const DriveTable& table = Drives();
  const DriveEntry* entry = table.Find(letter);
  if (entry == nullptr) return std::nullopt;
  return FactsOf(SourceOf(*entry, table, ReadMounts()), deadline);
}

// Each drive waits on its own thread, so that several sleeping drives cost one deadline,
// not one each.
std::vector<DriveFacts> ReadAllDriveFacts(std::chrono::milliseconds deadline) {
  const DriveTable& table = Drives();
  // One snapshot serves every drive, so all kinds come from the same table and the kind cache is
  // not cleared in between.
  const Mounts mounts = ReadMounts();
  std::vector<DriveSource> sources;
  for (const DriveEntry& entry : table.Entries()) sources.push_back(SourceOf(entry, table, mounts));
  std::vector<DriveFacts> facts(sources.size());
  // Every source is built before any thread starts and sources is not resized afterwards, so the
  // reference each thread holds stays valid until get().
  std::vector<std::pair<std::size_t, std::future<DriveFacts>>> running;
  for (std::size_t i = 0; i < sources.size(); ++i) {
    try {
      running.emplace_back(
          i, std::async(std::launch::async, FactsOf, std::cref(sources[i]), deadline));
    } catch (const std::system_error&) {  // no thread to be had: wait for this one here
      facts[i] = FactsOf(sources[i], deadline);
    }
  }
  // Results go back by index, so facts keep the drive table's order whichever thread finishes
  // first.
  for (auto& [index, result] : running) facts[index] = result.get();
  return facts;
}

// A file system name not in the list counts as case-sensitive.
bool IsCaseSensitiveFileSystem(std::string_view fileSystem) {
  return !Contains(kCaseBlindFs, fileSystem);
}

// Only "X:" forms with an ASCII letter are looked up; anything else, or a letter not in the table,
// gives 0, and a known drive gives its kind's enum value.
int DriveKindValue(std::string_view logicalPath) {
  if (logicalPath.size() < 2 || logicalPath[1] != ':' || !posix::IsDriveLetter(logicalPath[0])) {
    return 0;
  }
  const DriveTable& table = Drives();
  const DriveEntry* entry = table.Find(logicalPath[0]);
  if (entry == nullptr) return 0;
  return static_cast<int>(KindOf(*entry, table, ReadMounts()));
}

// A letter held by a real drive is refused, while one held by an alias is replaced; the folder is
// checked before the list changes, and the drive table is reloaded only after the write succeeds.
bool MountFolder(char letter, std::string_view logicalFolder, std::error_code& ec) {
  ec.clear();
  if (!posix::IsDriveLetter(letter)) return Refuse(std::errc::invalid_argument, ec);
  letter = posix::ToUpperAscii(letter);
  const DriveEntry* existing = Drives().Find(letter);
  if (existing != nullptr && !existing->alias) return Refuse(std::errc::file_exists, ec);
  const std::optional<std::string> host = AliasFolderHost(logicalFolder, ec);
  if (!host) return false;
  if (!ChangeAliases(letter, DriveEntry{letter, *host, "", true}, ec)) return false;
  ReloadDrives();
  return true;
}

// Only an alias can be unmounted; a real drive or a free letter gets invalid_argument.
bool UnmountFolder(char letter, std::error_code& ec) {
  ec.clear();
  if (!posix::IsDriveLetter(letter)) return Refuse(std::errc::invalid_argument, ec);
  letter = posix::ToUpperAscii(letter);
  const DriveEntry* existing = Drives().Find(letter);
  if (existing == nullptr || !existing->alias) return Refuse(std::errc::invalid_argument, ec);
  if (!ChangeAliases(letter, std::nullopt, ec)) return false;
  ReloadDrives();
  return true;
}

}  // namespace kavo::platform
