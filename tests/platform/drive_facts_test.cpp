#include "platform/drive_facts.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/drive_table.h"
#include "platform/paths.h"
#include "platform/posix/drive_probe.h"
#include "platform/posix/host_path.h"
#include "platform/posix/mount_info.h"
#include "platform/posix/mounted_drives.h"
#include "platform_env.h"

namespace kavo::platform {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using posix::MountEntry;
using testing_env::ScopedEnv;
using testing_env::TempFolder;

void WriteHost(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadHost(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A letter no drive of the live table has, searched from Z down, skipping `taken`.
char FreeLetter(std::string_view taken = "") {
  for (char letter = 'Z'; letter > 'C'; --letter) {
    if (Drives().Find(letter) == nullptr && taken.find(letter) == std::string_view::npos) {
      return letter;
    }
  }
  return '\0';
}

TEST(DriveKindTest, KindCodesAndValues) {
  struct Case {
    DriveKind kind;
    const char* code;
    int value;  // the system's drive type + 1
  };
  const Case kCases[] = {
      {DriveKind::kUnknown, "UN", 1}, {DriveKind::kRemovable, "RM", 2},
      {DriveKind::kFixed, "HD", 3},   {DriveKind::kNetwork, "ND", 4},
      {DriveKind::kCdRom, "CD", 5},   {DriveKind::kRamDisk, "", 6},  // a RAM disk has no code
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(KindCode(c.kind), c.code);
    EXPECT_EQ(static_cast<int>(c.kind), c.value);
  }
}

// A fake sysfs and /dev: a USB stick that does not call itself removable (many USB disks do
// not), an NVMe disk, an SD card in a built-in reader, a whole-disk SATA drive with the
// removable flag, and a device-mapper link to the stick's partition.
class DriveProbeTest : public testing::Test {
 protected:
  DriveProbeTest() {
    Device("devices/pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host6/block/sdb", "0", "sdb1");
    Device("devices/pci0000:00/0000:00:1d.0/nvme/nvme0/nvme0n1", "0", "nvme0n1p1");
    Device("devices/platform/soc/mmc0/mmc0:0001/block/mmcblk0", "1", "mmcblk0p1");
    Device("devices/pci0000:00/0000:00:1f.2/ata1/host0/block/sdc", "1", "");
    fs::create_directories(Dev("mapper"));
    fs::create_symlink("../sdb1", Dev("mapper/stick"));
    Link("by-uuid/ABCD-1234", "sdb1");
    Link("by-uuid/1b2c3d4e-5f60-4a1b-9c2d-3e4f5a6b7c8d", "nvme0n1p1");
    Link("by-label/USB\\x20STICK", "sdb1");
  }

  std::string Sys() const { return root_.Path() + "/sys"; }
  std::string Dev(const std::string& name) const { return root_.Path() + "/dev/" + name; }

  // The disk at `diskPath` under sysfs with its removable flag, and its partition if any.
  void Device(const std::string& diskPath, const std::string& removable,
              const std::string& partition) {
    const std::string disk = Sys() + "/" + diskPath;
    WriteHost(disk + "/removable", removable + "\n");
    std::string node = disk;
    if (!partition.empty()) {
      node = disk + "/" + partition;
      WriteHost(node + "/partition", "1\n");
    }
    const std::string name(posix::LastName(node));
    fs::create_directories(Sys() + "/class/block");
    fs::create_symlink(node, Sys() + "/class/block/" + name);
    WriteHost(Dev(name), "");
  }

  void Link(const std::string& name, const std::string& device) {
    fs::create_directories(fs::path(Dev("disk/" + name)).parent_path());
    fs::create_symlink("../../" + device, Dev("disk/" + name));
  }

  TempFolder root_;
};

TEST_F(DriveProbeTest, KindFromFileSystemAndDevice) {
  struct Case {
    const char* fsType;
    std::string source;
    DriveKind kind;
  };
  const Case kCases[] = {
      {"iso9660", "/dev/sr0", DriveKind::kCdRom},
      {"udf", Dev("sdb1"), DriveKind::kCdRom},  // a DVD image on a stick is still a disc
      {"nfs", "nas:/export", DriveKind::kNetwork},
      {"nfs4", "nas:/export", DriveKind::kNetwork},
      {"cifs", "//nas/share", DriveKind::kNetwork},
      {"smb3", "//nas/share", DriveKind::kNetwork},
      {"fuse.sshfs", "me@host:/", DriveKind::kNetwork},
      {"ceph", "10.0.0.1:/", DriveKind::kNetwork},
      {"davfs", "https://dav.example/", DriveKind::kNetwork},
      {"tmpfs", "tmpfs", DriveKind::kRamDisk},
      {"ramfs", "ramfs", DriveKind::kRamDisk},
      {"ext4", Dev("sdb1"), DriveKind::kRemovable},  // on USB, flag 0
      {"fuseblk", Dev("sdb1"), DriveKind::kRemovable},
      {"vfat", Dev("mapper/stick"), DriveKind::kRemovable},  // the link is followed
      {"vfat", Dev("mmcblk0p1"), DriveKind::kRemovable},     // the parent disk's flag
      {"ext4", Dev("sdc"), DriveKind::kRemovable},           // a whole disk's own flag
      {"xfs", Dev("nvme0n1p1"), DriveKind::kFixed},
      {"ext4", Dev("vanished"), DriveKind::kFixed},  // no sysfs entry: nothing says removable
      {"overlay", "overlay", DriveKind::kFixed},
      {"fuse.gvfsd-fuse", "gvfsd-fuse", DriveKind::kFixed},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.fsType) + " on " + c.source);
    MountEntry mount;
    mount.fsType = c.fsType;
    mount.source = c.source;
    EXPECT_EQ(posix::DetectKind(mount, Sys()), c.kind);
  }
}

TEST_F(DriveProbeTest, DiskLinksLeadToTheMountsDevice) {
  struct Case {
    const char* folder;
    std::string source;
    std::optional<std::string> name;
  };
  const Case kCases[] = {
      {"by-uuid", Dev("sdb1"), "ABCD-1234"},
      {"by-uuid", Dev("mapper/stick"), "ABCD-1234"},
      {"by-uuid", Dev("nvme0n1p1"), "1b2c3d4e-5f60-4a1b-9c2d-3e4f5a6b7c8d"},
      {"by-uuid", Dev("sdc"), std::nullopt},  // no file-system UUID
      {"by-label", Dev("sdb1"), "USB\\x20STICK"},
      {"by-label", Dev("nvme0n1p1"), std::nullopt},
      {"by-id", Dev("sdb1"), std::nullopt},  // no such folder
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.folder) + " of " + c.source);
    MountEntry mount;
    mount.device = "8:17";
    mount.source = c.source;
    EXPECT_EQ(posix::DiskLinkName(Dev("disk/") + c.folder, mount), c.name);
  }
}

TEST(DriveProbeNamesTest, UdevEscapesAreUndone) {
  const std::map<std::string, std::string> kCases = {
      {"USB\\x20STICK", "USB STICK"},
      {"a\\x5cb", "a\\b"},
      {"\\x2F\\x2f", "//"},
      {"plain", "plain"},
      {"cut\\x2", "cut\\x2"},  // too short: kept
      {"bad\\xzz", "bad\\xzz"},
      {"\\\\x41", "\\A"},  // first "\" stays
      {"", ""},
  };
  for (const auto& [escaped, plain] : kCases) {
    EXPECT_EQ(posix::UnescapeUdevName(escaped), plain) << escaped;
  }
}

TEST(DriveProbeNamesTest, SerialFromUuidAsWindowsShowsIt) {
  struct Case {
    const char* uuid;
    std::optional<std::uint32_t> serial;
  };
  const Case kCases[] = {
      {"1b2c3d4e-5f60-4a1b-9c2d-3e4f5a6b7c8d", 0x1b2c3d4eu},  // ext4, btrfs, xfs
      {"ABCD-1234", 0xABCD1234u},                             // FAT and exFAT: the serial
      {"0123456789ABCDEF", 0x89ABCDEFu},                      // NTFS: the low half
      {"2023-01-01-12-00-00-00", 0x20230101u},                // iso9660: a date
      {"ffffffff", 0xFFFFFFFFu},
      {"1234-567", std::nullopt},  // too few digits
      {"not-a-uuid", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(posix::SerialFromUuid(c.uuid), c.serial) << c.uuid;
  }
}

TEST(DriveProbeNamesTest, FsidFoldsItsHalves) {
  EXPECT_EQ(posix::FoldFsid(0x1122334455667788ul), 0x11223344u ^ 0x55667788u);
  EXPECT_EQ(posix::FoldFsid(0x0000000055667788ul), 0x55667788u);
  EXPECT_EQ(posix::FoldFsid(0xAAAAAAAAAAAAAAAAul), 0u);
}

// A statvfs that never answers for one root until the test ends. Kept alive for the whole
// run: an abandoned call may still be waiting in it when its test is over.
struct StatVfsGate {
  std::mutex mutex;
  std::condition_variable opened;
  bool open = true;
  std::string hungRoot;
};

StatVfsGate& Gate() {
  static StatVfsGate* gate = new StatVfsGate;
  return *gate;
}

int HangingStatVfs(const char* path, struct statvfs* out) {
  StatVfsGate& gate = Gate();
  {
    std::unique_lock lock(gate.mutex);
    if (path == gate.hungRoot) {
      gate.opened.wait(lock, [&] { return gate.open; });
      errno = EIO;
      return -1;
    }
  }
  return ::statvfs(path, out);
}

class HangingRoot {
 public:
  explicit HangingRoot(const std::string& root) {
    {
      std::lock_guard lock(Gate().mutex);
      Gate().hungRoot = root;
      Gate().open = false;
    }
    previous_ = posix::SwapStatVfs(&HangingStatVfs);
  }
  ~HangingRoot() {
    posix::SwapStatVfs(previous_);
    std::lock_guard lock(Gate().mutex);
    Gate().open = true;
    Gate().opened.notify_all();
  }

 private:
  posix::StatVfsCall previous_ = nullptr;
};

// Drives made of temp folders through KAVO_DRIVES, one per kind code, with the program folder
// in a temp folder too, so that no folder mounted by the person shows up.
class LiveDriveFactsTest : public testing::Test {
 protected:
  LiveDriveFactsTest() {
    for (const char letter : kKindLetters) fs::create_directories(Root(letter));
    ReloadDrives();
  }
  ~LiveDriveFactsTest() override {
    drives_.Restore();
    programHome_.Restore();
    ReloadDrives();
  }

  static constexpr std::string_view kKindLetters = "KLMNOP";

  // Each drive of a given kind has a folder of its own, so that a folder inside it belongs
  // to that drive alone.
  std::string Root(char letter) const { return a_.Path() + "/" + letter; }

  std::string KavoDrives() const {
    return "K:=" + Root('K') + ":UN;L:=" + Root('L') + ":rm;M:=" + Root('M') +
           ":HD;N:=" + Root('N') + ":ND;O:=" + Root('O') + ":CD;P:=" + Root('P') +
           ":RAM;T:=" + b_.Path() + ";W:=" + b_.Path() + "/missing";
  }

  TempFolder home_;
  TempFolder a_;
  TempFolder b_;
  ScopedEnv programHome_{"KAVO_HOME", home_.Path()};
  ScopedEnv drives_{"KAVO_DRIVES", KavoDrives()};
};

TEST_F(LiveDriveFactsTest, DriveKindValueOfPaths) {
  const char free = FreeLetter();
  ASSERT_NE(free, '\0');
  const std::map<std::string, int> kExact = {
      {"k:\\a", 1},
      {"L:", 2},
      {"m:/x", 3},
      {"N:\\", 4},
      {"O:\\disc\\track", 5},
      {"P:\\y", 6},
      {"x", 0},
      {"", 0},
      {"\\\\server\\share", 0},
      {"\\\\?\\C:\\x", 0},
      {":\\", 0},
      {"1:\\", 0},
      {"KK:\\", 0},
      {std::string(1, free) + ":\\", 0},  // a letter that is not a drive
  };
  for (const auto& [path, value] : kExact) EXPECT_EQ(DriveKindValue(path), value) << path;
  // The host root's kind depends on the machine; it is a real file system, never "unknown".
  EXPECT_GE(DriveKindValue("C:\\x"), 2);
  EXPECT_LE(DriveKindValue("C:\\x"), 6);
  EXPECT_GE(DriveKindValue("T:\\"), 2) << "a folder of a mounted file system has its kind";
  EXPECT_LE(DriveKindValue("T:\\"), 6);
}

TEST_F(LiveDriveFactsTest, KindCodesOfKavoDrivesComeThrough) {
  const std::map<char, DriveKind> kKinds = {
      {'K', DriveKind::kUnknown}, {'L', DriveKind::kRemovable}, {'M', DriveKind::kFixed},
      {'N', DriveKind::kNetwork}, {'O', DriveKind::kCdRom},     {'P', DriveKind::kRamDisk},
  };
  for (const auto& [letter, kind] : kKinds) {
    SCOPED_TRACE(letter);
    const std::optional<DriveFacts> facts = ReadDriveFacts(static_cast<char>(letter + 32));
    ASSERT_TRUE(facts.has_value());
    EXPECT_EQ(facts->letter, letter);
    EXPECT_EQ(facts->kind, kind);
    EXPECT_EQ(facts->hostRoot, Root(letter));
  }
}

TEST_F(LiveDriveFactsTest, FolderDriveIsReadyWithSizesAndItsName) {
  const std::optional<DriveFacts> facts = ReadDriveFacts('T');
  ASSERT_TRUE(facts.has_value());
  EXPECT_TRUE(facts->ready);
  EXPECT_GT(facts->totalBytes, 0u);
  EXPECT_LE(facts->freeBytes, facts->totalBytes);
  EXPECT_FALSE(facts->fileSystem.empty());
  EXPECT_EQ(facts->volumeName, posix::LastName(b_.Path()));
  EXPECT_EQ(facts->hostRoot, b_.Path());
  EXPECT_FALSE(ReadDriveFacts(FreeLetter()).has_value());
}

TEST_F(LiveDriveFactsTest, MissingRootIsNotReadyAndKnowsNothing) {
  const std::optional<DriveFacts> facts = ReadDriveFacts('W');
  ASSERT_TRUE(facts.has_value());
  EXPECT_FALSE(facts->ready);
  EXPECT_EQ(facts->totalBytes, 0u);
  EXPECT_EQ(facts->freeBytes, 0u);
  EXPECT_EQ(facts->serial, 0u);
  EXPECT_EQ(facts->fileSystem, "");
  EXPECT_EQ(facts->volumeName, "");
  EXPECT_EQ(facts->hostRoot, b_.Path() + "/missing");
}

TEST_F(LiveDriveFactsTest, SerialIsStableAndBelongsToTheFileSystem) {
  const std::optional<DriveFacts> first = ReadDriveFacts('T');
  const std::optional<DriveFacts> second = ReadDriveFacts('T');
  const std::optional<DriveFacts> sameFs = ReadDriveFacts('M');  // another temp folder
  ASSERT_TRUE(first && second && sameFs);
  ASSERT_TRUE(first->ready && sameFs->ready);
  EXPECT_EQ(first->serial, second->serial);
  EXPECT_EQ(first->serial, sameFs->serial) << "two folders of one file system";
  EXPECT_EQ(first->fileSystem, sameFs->fileSystem);
}

TEST_F(LiveDriveFactsTest, HungRootGivesUpAtTheDeadline) {
  HangingRoot hang(b_.Path());
  const std::optional<DriveFacts> facts = ReadDriveFacts('T', 10ms);
  ASSERT_TRUE(facts.has_value());
  EXPECT_FALSE(facts->ready);
  EXPECT_EQ(facts->totalBytes, 0u);
  EXPECT_EQ(facts->fileSystem, "");
  EXPECT_EQ(facts->kind, static_cast<DriveKind>(DriveKindValue("T:")))
      << "the kind is known without the drive";
}

TEST_F(LiveDriveFactsTest, AllDrivesInLetterOrderAndOneHungDriveKeepsToItself) {
  HangingRoot hang(b_.Path());
  const std::vector<DriveFacts> all = ReadAllDriveFacts(1s);
  const std::vector<DriveEntry>& entries = Drives().Entries();
  ASSERT_EQ(all.size(), entries.size());
  for (std::size_t i = 0; i < all.size(); ++i) {
    SCOPED_TRACE(entries[i].letter);
    EXPECT_EQ(all[i].letter, entries[i].letter);
    EXPECT_EQ(all[i].hostRoot, entries[i].hostRoot);
    if (entries[i].letter == 'M' || entries[i].letter == 'C') {
      EXPECT_TRUE(all[i].ready);
    }
    if (entries[i].letter == 'T') {
      EXPECT_FALSE(all[i].ready);
    }
  }
}

// The alias list as the table builder reads it, and the precedence of its letters.
TEST(MountedDrivesListTest, FormatAndParseRoundTrip) {
  const std::vector<DriveEntry> aliases = {{'D', "/srv/a b", "", true},
                                           {'G', "/odd:name;x", "", true}};
  const std::string text = posix::FormatMountedDrives(aliases);
  EXPECT_EQ(text, "D:=/srv/a b\r\nG:=/odd:name;x\r\n");
  const std::vector<DriveEntry> parsed = posix::ParseMountedDrives(text);
  ASSERT_EQ(parsed.size(), 2u);
  for (std::size_t i = 0; i < parsed.size(); ++i) {
    EXPECT_EQ(parsed[i].letter, aliases[i].letter);
    EXPECT_EQ(parsed[i].hostRoot, aliases[i].hostRoot);
    EXPECT_TRUE(parsed[i].alias);
    EXPECT_EQ(parsed[i].kindCode, "");
  }
}

TEST(MountedDrivesListTest, KavoDrivesThenAliasesThenMounts) {
  constexpr std::string_view kMountInfo =
      "27 1 8:2 / / rw - ext4 /dev/sda2 rw\n"
      "33 27 8:3 / /home rw - ext4 /dev/sda3 rw\n"
      "37 27 0:40 / /mnt/nas rw - nfs4 nas:/export rw\n";
  constexpr std::string_view kAliases =
      "D:=/srv/projects\r\n"
      "E:=/mnt/nas\n"    // KAVO_DRIVES takes E:
      "C:=/elsewhere\n"  // C: is always the host root
      "not a line\n"
      "F:=relative\n"
      "g:=/odd:name;x//\n"  // the whole rest is the folder, normalised
      "I:=/home\n";         // an alias of a mount point does not cost the mount its letter
  const DriveTable table = posix::BuildDriveTable(kMountInfo, "E:=/kavo-e", kAliases,
                                                  [](const std::string&) { return true; });
  struct Expected {
    std::string root;
    bool alias;
  };
  const std::map<char, Expected> expected = {
      {'C', {"/", false}},     {'D', {"/srv/projects", true}}, {'E', {"/kavo-e", false}},
      {'F', {"/home", false}}, {'G', {"/odd:name;x", true}},   {'H', {"/mnt/nas", false}},
      {'I', {"/home", true}},
  };
  ASSERT_EQ(table.Entries().size(), expected.size());
  for (const DriveEntry& entry : table.Entries()) {
    SCOPED_TRACE(entry.letter);
    ASSERT_TRUE(expected.contains(entry.letter));
    EXPECT_EQ(entry.hostRoot, expected.at(entry.letter).root);
    EXPECT_EQ(entry.alias, expected.at(entry.letter).alias);
  }
}

// Mounting folders of the live table; the list lives in a temp program folder.
class MountFolderTest : public LiveDriveFactsTest {
 protected:
  MountFolderTest() {
    fs::create_directories(Root('O') + "/inside/deeper");
    WriteHost(b_.Path() + "/file.txt", "x");
  }

  std::string ListFile() const {
    return home_.Path() + "/" + std::string(posix::kMountedDrivesFileName);
  }
  static std::string Logical(const std::string& host) { return ToLogicalPath(host); }
};

TEST_F(MountFolderTest, MountedFolderIsADriveUntilUnmounted) {
  const char letter = FreeLetter();
  ASSERT_NE(letter, '\0');
  const std::string folder = b_.Path();
  std::error_code ec;
  ASSERT_TRUE(MountFolder(static_cast<char>(letter + 32), Logical(folder), ec)) << ec.message();
  const std::string drive = std::string(1, letter) + ":";

  ASSERT_NE(Drives().Find(letter), nullptr);
  EXPECT_TRUE(Drives().Find(letter)->alias);
  EXPECT_EQ(ToHostPath(drive + "\\a\\b.txt"), folder + "/a/b.txt");
  EXPECT_EQ(ReadHost(ListFile()), drive + "=" + folder + "\r\n");

  ReloadDrives();  // as at the next start
  ASSERT_NE(Drives().Find(letter), nullptr);
  EXPECT_EQ(Drives().Find(letter)->hostRoot, folder);
  const std::optional<DriveFacts> facts = ReadDriveFacts(letter);
  ASSERT_TRUE(facts.has_value());
  EXPECT_EQ(facts->volumeName, posix::LastName(folder));
  EXPECT_EQ(facts->kind, ReadDriveFacts('T')->kind) << "the kind of the drive holding the folder";

  ASSERT_TRUE(UnmountFolder(letter, ec)) << ec.message();
  EXPECT_EQ(Drives().Find(letter), nullptr);
  EXPECT_EQ(ToHostPath(drive + "\\a"), std::nullopt);
  EXPECT_EQ(ReadHost(ListFile()), "");
}

TEST_F(MountFolderTest, AliasTakesTheKindOfTheDriveHoldingItsFolder) {
  const char letter = FreeLetter();
  std::error_code ec;
  // O: is a temp folder given as a CD; a folder inside it mounted as a drive is a CD too.
  ASSERT_TRUE(MountFolder(letter, "O:\\inside\\deeper", ec)) << ec.message();
  EXPECT_EQ(DriveKindValue(std::string(1, letter) + ":\\"), 5);
  EXPECT_EQ(Drives().Find(letter)->hostRoot, Root('O') + "/inside/deeper");
}

TEST_F(MountFolderTest, RemountingAnAliasReplacesIt) {
  const char letter = FreeLetter();
  const char other = FreeLetter(std::string(1, letter));
  std::error_code ec;
  ASSERT_TRUE(MountFolder(letter, Logical(a_.Path()), ec)) << ec.message();
  ASSERT_TRUE(MountFolder(other, Logical(b_.Path()), ec)) << ec.message();
  ASSERT_TRUE(MountFolder(letter, Logical(Root('O') + "/inside"), ec)) << ec.message();
  EXPECT_EQ(Drives().Find(letter)->hostRoot, Root('O') + "/inside");
  // In letter order, one line per letter.
  EXPECT_EQ(ReadHost(ListFile()), std::string(1, other) + ":=" + b_.Path() + "\r\n" +
                                      std::string(1, letter) + ":=" + Root('O') + "/inside\r\n");
}

TEST_F(MountFolderTest, RefusalsChangeNothing) {
  const char free = FreeLetter();
  const char noDrive = FreeLetter(std::string(1, free));
  const std::string folder = Logical(b_.Path());
  struct Case {
    const char* what;
    char letter;
    std::string folder;
    std::errc error;
  };
  const Case kCases[] = {
      {"the host root", 'C', folder, std::errc::file_exists},
      {"a KAVO_DRIVES drive", 'k', folder, std::errc::file_exists},
      {"not a letter", '1', folder, std::errc::invalid_argument},
      {"a blank", ' ', folder, std::errc::invalid_argument},
      {"a missing folder", free, folder + "\\missing", std::errc::no_such_file_or_directory},
      {"a file", free, folder + "\\file.txt", std::errc::not_a_directory},
      {"a path on no drive", free, std::string(1, noDrive) + ":\\x",
       std::errc::no_such_file_or_directory},
      {"a UNC path", free, "\\\\server\\share", std::errc::no_such_file_or_directory},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    std::error_code ec;
    EXPECT_FALSE(MountFolder(c.letter, c.folder, ec));
    EXPECT_EQ(ec, std::make_error_code(c.error)) << ec.message();
  }
  const char kNotAliases[] = {'C', 'K', 'T', free, '#'};
  for (const char letter : kNotAliases) {
    SCOPED_TRACE(letter);
    std::error_code ec;
    EXPECT_FALSE(UnmountFolder(letter, ec));
    EXPECT_EQ(ec, std::errc::invalid_argument);
  }
  EXPECT_FALSE(fs::exists(ListFile()));
  EXPECT_EQ(Drives().Find(free), nullptr);
  EXPECT_EQ(Drives().Find('K')->hostRoot, Root('K'));
}

TEST_F(MountFolderTest, ListWrittenByAnEarlierRunIsRead) {
  const char letter = FreeLetter();
  WriteHost(ListFile(), std::string(1, letter) + ":=" + a_.Path() + "/inside\r\n");
  ReloadDrives();
  const DriveEntry* entry = Drives().Find(letter);
  ASSERT_NE(entry, nullptr);
  EXPECT_TRUE(entry->alias);
  EXPECT_EQ(entry->hostRoot, a_.Path() + "/inside");
  std::error_code ec;
  EXPECT_TRUE(UnmountFolder(letter, ec)) << ec.message();
  EXPECT_EQ(Drives().Find(letter), nullptr);
}

// Images keep letter case unless the drive's file system ignores it; a name not known is a
// Linux file system, which keeps it.
TEST(DriveFactsTest, FileSystemsThatIgnoreLetterCase) {
  for (const char* blind :
       {"vfat", "msdos", "exfat", "ntfs", "ntfs3", "iso9660", "udf", "cifs", "smb3"}) {
    EXPECT_FALSE(IsCaseSensitiveFileSystem(blind)) << blind;
  }
  for (const char* keeps : {"ext4", "btrfs", "xfs", "tmpfs", "nfs4", "fuse.sshfs", ""}) {
    EXPECT_TRUE(IsCaseSensitiveFileSystem(keeps)) << keeps;
  }
}

}  // namespace
}  // namespace kavo::platform

namespace kavo::platform {
namespace {

// The table is read again only after a mount or an unmount: the same object comes back until
// then, and a mount made in a namespace of our own is seen at once.
TEST(MountTableTest, KeptUntilAMountChangesIt) {
  const auto first = posix::ThisMachinesMountTable();
  std::ifstream file("/proc/self/mountinfo");
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_EQ(first->text, text);
  EXPECT_EQ(first->mounts.size(), posix::ParseMountInfo(text).size());
  EXPECT_EQ(posix::ThisMachinesMountTable(), first);

  // A child with its own mount namespace: the parent's table must not move.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const auto before = posix::ThisMachinesMountTable();
    char folder[] = "/tmp/kavo-mount-XXXXXX";
    if (unshare(CLONE_NEWNS) != 0 ||
        mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mkdtemp(folder) == nullptr || mount("kavo-test", folder, "tmpfs", 0, nullptr) != 0) {
      rmdir(folder);
      _exit(2);  // not allowed here
    }
    // The namespace changed: the table is read in the new one.
    const auto after = posix::ThisMachinesMountTable();
    bool seen = after != before && after->text.find(folder) != std::string::npos &&
                posix::ThisMachinesMountTable() == after;
    // Unmounting, in the same namespace: the kernel's change mark makes it read again.
    umount(folder);
    const auto unmounted = posix::ThisMachinesMountTable();
    seen = seen && unmounted != after && unmounted->text.find(folder) == std::string::npos;
    rmdir(folder);
    _exit(seen ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "no mount namespace for this test";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "a new mount was not seen";
  EXPECT_EQ(posix::ThisMachinesMountTable(), first);
}

}  // namespace
}  // namespace kavo::platform
