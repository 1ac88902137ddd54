/*
 * Tests that build a drive table from mountinfo text and a semicolon-separated list of
 * LETTER:=/host/folder[:KIND] items. Configured items take their letters first. The mounts that
 * get letters then fill the free ones from C: upward, in byte order of their mount points.
 * Configured items that cannot be read are skipped, and KavoDrivesProblems explains each one.
 * Lookups go by letter through Find, or by host path through FindByHostPath, and Set and Remove
 * edit a built table in place.
 */
#include "platform/drive_table.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/posix/mount_info.h"

namespace kavo::platform {
namespace {

// A desktop with a separate /home, a stick, a phone, an NFS share, a loop-mounted ISO, a
// snap, a container runtime and the usual pseudo file systems. The lines are not in
// mount-point order on purpose.
constexpr std::string_view kMountInfo =
    "21 27 0:20 / /proc rw,relatime shared:12 - proc proc rw\n"
    "22 27 0:21 / /sys rw,relatime shared:2 - sysfs sysfs rw\n"
    "23 27 0:6 / /dev rw,relatime shared:8 - devtmpfs udev rw,size=8k\n"
    "26 23 0:24 / /dev/pts rw,relatime shared:9 - devpts devpts rw,mode=600\n"
    "25 23 0:23 / /dev/shm rw shared:10 - tmpfs tmpfs rw\n"
    "27 1 8:2 / / rw,relatime shared:1 - ext4 /dev/sda2 rw\n"
    "28 27 0:25 / /run rw,nosuid shared:5 - tmpfs tmpfs rw,mode=755\n"
    "29 28 0:26 / /run/user/1000 rw shared:300 - tmpfs tmpfs rw,mode=700\n"
    "30 29 0:27 / /run/user/1000/gvfs rw shared:310 - fuse.gvfsd-fuse gvfsd-fuse rw\n"
    "31 22 0:28 / /sys/fs/cgroup rw shared:4 - cgroup2 cgroup2 rw\n"
    "32 27 8:1 / /boot/efi rw shared:30 - vfat /dev/sda1 rw\n"
    "33 27 8:3 / /home rw,relatime shared:31 - ext4 /dev/sda3 rw\n"
    "34 27 0:29 / /tmp rw shared:32 - tmpfs tmpfs rw\n"
    "35 27 8:17 / /media/me/USB\\040STICK rw shared:40 - vfat /dev/sdb1 rw\n"
    "36 28 8:33 / /run/media/me/PHONE rw shared:41 - exfat /dev/sdc1 rw\n"
    "37 27 0:40 / /mnt/nas rw shared:42 - nfs4 nas:/export rw\n"
    "38 27 0:41 / /mnt/sandboxing/tools ro shared:43 - tmpfs tools_unavailable ro,size=4k\n"
    "39 27 7:1 / /mnt/iso ro shared:44 - iso9660 /dev/loop1 ro\n"
    "40 27 7:0 / /snap/core/123 ro shared:45 - squashfs /dev/loop0 ro\n"
    "41 27 0:50 / /var/lib/docker/overlay2/abc/merged rw - overlay overlay rw\n"
    "42 27 8:2 /var/lib/docker/containers/x/hosts /etc/hosts rw - ext4 /dev/sda2 rw\n"
    "43 27 0:51 / /mnt/remote rw shared:46 - fuse.sshfs me@host:/ rw\n"
    "44 27 0:52 / /mnt/ram rw shared:47 - tmpfs tmpfs rw\n"
    "45 27 0:53 / /media/me/tab\\011new\\012line\\134 rw - ext4 /dev/sdd1 rw\n"
    "46 27 259:1 / /srv/data rw shared:48 - xfs /dev/nvme0n1p1 rw\n"
    "47 27 259:1 /sub /media/me/again rw shared:49 - xfs /dev/nvme0n1p1 rw\n"
    "48 27 0:54 / /proc/sys/fs/binfmt_misc rw - binfmt_misc binfmt_misc rw\n"
    "49 27 8:4 / /boot rw shared:33 - ext4 /dev/sda4 rw\n";

// Flattens the table into letter-to-root pairs, so tests compare only roots and ignore kinds and
// alias flags. Because the map is keyed by letter, its order is letter order whatever order
// Entries() gives.
std::map<char, std::string> RootsOf(const DriveTable& table) {
  std::map<char, std::string> roots;
  for (const DriveEntry& entry : table.Entries()) roots[entry.letter] = entry.hostRoot;
  return roots;
}

// The mountinfo octal escapes \040, \011, \012 and \134 come back as a space, a tab, a newline and
// a backslash. After "/" takes C, every later letter follows byte order: "/home" sorts before
// "/media…", "/mnt/…" before "/run/…", and "/run/…" before "/srv/data".
TEST(PlatformDriveTableTest, UserDataMountsTakeLettersInMountPointOrder) {
  const std::map<char, std::string> expected = {
      {'C', "/"},
      {'D', "/home"},
      {'E', "/media/me/USB STICK"},
      // /media/me/again is /srv/data's file system again: /srv/data shows its root.
      {'F', "/media/me/tab\tnew\nline\\"},
      {'G', "/mnt/iso"},
      {'H', "/mnt/nas"},
      {'I', "/mnt/remote"},
      {'J', "/run/media/me/PHONE"},
      {'K', "/srv/data"},
  };
  // An empty second argument means no configured drives, so every letter comes from the mounts.
  EXPECT_EQ(RootsOf(DriveTable::Build(kMountInfo, "")), expected);
}

TEST(PlatformDriveTableTest, EntriesAreSortedAndDetectTheirKind) {
  const DriveTable table = DriveTable::Build(kMountInfo, "");
  // Starting at 'A' and requiring each letter to be strictly greater checks two things: no entry
  // uses A:, and no letter appears twice.
  char previous = 'A';
  for (const DriveEntry& entry : table.Entries()) {
    EXPECT_GT(entry.letter, previous);
    previous = entry.letter;
    // Mount-derived entries carry an empty kind code and are never marked as aliases.
    EXPECT_EQ(entry.kindCode, "");
    EXPECT_FALSE(entry.alias);
  }
}

TEST(PlatformDriveTableTest, KavoDrivesTakeTheirLettersFirst) {
  // Trailing slashes are trimmed ("/srv/test//" becomes "/srv/test"), and a lowercase letter and
  // kind are accepted. Because C: is configured, the host root "/" gets no letter at all, so the
  // mounts start at F: with /home.
  const DriveTable table =
      DriveTable::Build(kMountInfo, "D:=/srv/test//;e:=/tmp/stick/:rm;C:=/kavo-root");
  const std::map<char, std::string> expected = {
      {'C', "/kavo-root"},
      {'D', "/srv/test"},
      {'E', "/tmp/stick"},
      {'F', "/home"},
      {'G', "/media/me/USB STICK"},
      {'H', "/media/me/tab\tnew\nline\\"},
      {'I', "/mnt/iso"},
      {'J', "/mnt/nas"},
      {'K', "/mnt/remote"},
      {'L', "/run/media/me/PHONE"},
      {'M', "/srv/data"},
  };
  EXPECT_EQ(RootsOf(table), expected);
  // Find also accepts a lowercase letter, and the kind is stored uppercase ("rm" becomes "RM").
  ASSERT_NE(table.Find('e'), nullptr);
  EXPECT_EQ(table.Find('e')->kindCode, "RM");
}

// /mnt/nas is named by a configured item, so it stays at X: with kind ND and its mount gets no
// second letter.
TEST(PlatformDriveTableTest, MountNamedInKavoDrivesKeepsThatLetterOnly) {
  const DriveTable table = DriveTable::Build(kMountInfo, "X:=/mnt/nas:ND");
  ASSERT_NE(table.Find('X'), nullptr);
  EXPECT_EQ(table.Find('X')->kindCode, "ND");
  int lettersOfNas = 0;
  // The bool from the comparison adds 0 or 1, so this counts the entries whose root is /mnt/nas.
  for (const DriveEntry& entry : table.Entries()) lettersOfNas += entry.hostRoot == "/mnt/nas";
  EXPECT_EQ(lettersOfNas, 1);
}

TEST(PlatformDriveTableTest, MalformedKavoDrivesItemsAreIgnored) {
  const char* kMalformed[] = {
      "D=/x",         // no colon
      "D:/x",         // no "="
      "1:=/x",        // not a letter
      "DD:=/x",       // two letters
      "D:=relative",  // not absolute
      "D:=",          // no root
      "D:=/x:ZZ",     // unknown kind code
      "D:=/x:",       // empty kind code
  };
  for (const char* item : kMalformed) {
    SCOPED_TRACE(item);
    // Each bad item is followed by an empty item and a good one. The bad item is dropped while
    // parsing still reaches E:. Even with no mountinfo text at all, C: is still "/".
    const std::string value = std::string(item) + ";;E:=/kept;";
    const std::map<char, std::string> expected = {{'C', "/"}, {'E', "/kept"}};
    EXPECT_EQ(RootsOf(DriveTable::Build("", value)), expected);
  }
}

TEST(PlatformDriveTableTest, KavoDrivesProblemsNameTheItemAndWhy) {
  const std::pair<const char*, const char*> kCases[] = {
      {"D=/x", "'D=/x': not of the form LETTER:=/host/folder"},
      {"D:/x", "'D:/x': not of the form LETTER:=/host/folder"},
      {"1:=/x", "'1:=/x': '1' is not a drive letter (A to Z)"},
      {"DD:=/x", "'DD:=/x': not of the form LETTER:=/host/folder"},
      {"D:=relative", "'D:=relative': 'relative' is not an absolute host folder"},
      {"D:=", "'D:=': no host folder after 'D:='"},
      {"D:=/x:ZZ", "'D:=/x:ZZ': 'ZZ' is not a drive kind (UN, RM, HD, ND, CD or RAM)"},
      {"D:=/x:", "'D:=/x:': '' is not a drive kind (UN, RM, HD, ND, CD or RAM)"},
  };
  for (const auto& [item, problem] : kCases) {
    SCOPED_TRACE(item);
    // The blank-only item between the separators produces no problem, so each case expects exactly
    // one message.
    const std::string value = std::string(item) + "; ;E:=/kept;";
    EXPECT_EQ(KavoDrivesProblems(value), std::vector<std::string>{problem});
  }
  EXPECT_TRUE(KavoDrivesProblems("").empty());
  // Empty items, a lowercase letter and a lowercase kind are all accepted without a message.
  EXPECT_TRUE(KavoDrivesProblems("D:=/a;e:=/b:rm;;F:=/c:RAM").empty());
}

TEST(PlatformDriveTableTest, KavoDrivesLaterItemReplacesEarlier) {
  // Both items name D:, and the later one wins for both the root and the kind.
  const DriveTable table = DriveTable::Build("", "D:=/first;D:=/second:CD");
  ASSERT_NE(table.Find('D'), nullptr);
  EXPECT_EQ(table.Find('D')->hostRoot, "/second");
  EXPECT_EQ(table.Find('D')->kindCode, "CD");
}

TEST(PlatformDriveTableTest, BadMountInfoLinesAreSkipped) {
  // A line with no "-" separator, or with nothing after it, is skipped without stopping the parse.
  // The last line is read even though it lacks a newline.
  constexpr std::string_view kBroken =
      "garbage\n"
      "27 1 8:2 / / rw - ext4 /dev/sda2 rw\n"
      "60 27 8:5 / /mnt/no-separator rw ext4 /dev/sda5 rw\n"
      "61 27 8:6 / /mnt/cut rw -\n"
      "62 27 8:7 / /mnt/good rw - ext4 /dev/sda7 rw";  // no final newline
  const std::map<char, std::string> expected = {{'C', "/"}, {'D', "/mnt/good"}};
  EXPECT_EQ(RootsOf(DriveTable::Build(kBroken, "")), expected);
}

TEST(PlatformDriveTableTest, LettersRunOutAtZ) {
  // Root plus 30 mounts, /mnt/d100 to /mnt/d129, each on its own device 9:n so none looks like a
  // bind of another. Only C: to Z: exist, which is 24 letters. "/" takes C:, and D: to Z: take
  // d100 to d122. The last seven mounts get nothing.
  std::string mountInfo = "1 0 8:0 / / rw - ext4 /dev/sda rw\n";
  for (int i = 0; i < 30; ++i) {
    const std::string n = std::to_string(100 + i);
    mountInfo += n + " 1 9:" + n + " / /mnt/d" + n + " rw - ext4 /dev/sdx" + n + " rw\n";
  }
  const DriveTable table = DriveTable::Build(mountInfo, "");
  ASSERT_EQ(table.Entries().size(), 24u);  // C: to Z:
  EXPECT_EQ(table.Entries().back().letter, 'Z');
  EXPECT_EQ(table.Entries().back().hostRoot, "/mnt/d122");
}

// At /mnt/x an ext4 mount covers a tmpfs, and at /mnt/y a tmpfs covers an ext4. The later mount is
// what shows in each case, so only /mnt/x, now ext4, gets a letter.
TEST(PlatformDriveTableTest, OverMountedMountPointShowsTheLastMount) {
  constexpr std::string_view kOver =
      "27 1 8:2 / / rw - ext4 /dev/sda2 rw\n"
      "70 27 0:60 / /mnt/x rw - tmpfs tmpfs rw\n"
      "71 70 8:17 / /mnt/x rw - ext4 /dev/sdb1 rw\n"
      "72 27 8:18 / /mnt/y rw - ext4 /dev/sdb2 rw\n"
      "73 72 0:61 / /mnt/y rw - tmpfs tmpfs rw\n";
  const std::map<char, std::string> expected = {{'C', "/"}, {'D', "/mnt/x"}};
  EXPECT_EQ(RootsOf(DriveTable::Build(kOver, "")), expected);
}

// The longest root that matches wins, but only at a '/' or at the end of the path. So "/database"
// falls back to C:, and "/data/innermost" stays with D:.
TEST(PlatformDriveTableTest, FindByHostPathTakesLongestRootAtNameBoundary) {
  const DriveTable table = DriveTable::Build("", "D:=/data;E:=/data/inner");
  struct Case {
    const char* host;
    char letter;
  };
  const Case kCases[] = {
      {"/", 'C'},         {"/etc/passwd", 'C'}, {"/data", 'D'},         {"/data/x", 'D'},
      {"/database", 'C'}, {"/data/inner", 'E'}, {"/data/inner/y", 'E'}, {"/data/innermost", 'D'},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.host);
    const DriveEntry* entry = table.FindByHostPath(c.host);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->letter, c.letter);
  }
  // When C: is configured as /only, no root covers "/elsewhere", so the lookup returns null.
  EXPECT_EQ(DriveTable::Build("", "C:=/only").FindByHostPath("/elsewhere"), nullptr);
}

TEST(PlatformDriveTableTest, SetReplacesOrInsertsInLetterOrderAndRemoveDeletes) {
  // The built table already holds C: "/". The first Set adds M:, the second adds E: between C: and
  // M:, and the third replaces M: because letters compare without case. The result is C:, E:, M:,
  // in that order.
  DriveTable table = DriveTable::Build("", "");
  table.Set({'m', "/m", "", true});
  table.Set({'E', "/e", "", false});
  table.Set({'M', "/m2", "HD", true});
  ASSERT_EQ(table.Entries().size(), 3u);
  EXPECT_EQ(table.Entries()[1].letter, 'E');
  EXPECT_EQ(table.Entries()[2].hostRoot, "/m2");
  // Remove ignores case, returns true when it deletes an entry, and returns false when the letter
  // is already gone.
  EXPECT_TRUE(table.Remove('e'));
  EXPECT_FALSE(table.Remove('E'));
  EXPECT_EQ(table.Find('E'), nullptr);
  EXPECT_EQ(table.Entries().size(), 2u);
}

// Bind mounts of single files (a container's /etc/resolv.conf) only show as such on disk;
// the folder check drops them without costing their file system its letter.
TEST(PlatformDriveTableTest, BindMountOfAFileDoesNotTakeItsFileSystemsLetter) {
  constexpr std::string_view kBinds =
      "27 1 254:0 / / rw - ext4 /dev/vda rw\n"
      "80 27 8:16 /containers/x/resolv.conf /etc/resolv.conf rw - ext4 /dev/sdb rw\n"
      "81 27 8:16 /volumes/data /data rw - ext4 /dev/sdb rw\n";
  // Only /etc/resolv.conf counts as a non-folder. /data is a bind of the same device 8:16 and
  // still gets D:.
  const auto isFolder = [](const std::string& path) { return path != "/etc/resolv.conf"; };
  const DriveTable table = posix::BuildDriveTable(kBinds, "", isFolder);
  const std::map<char, std::string> expected = {{'C', "/"}, {'D', "/data"}};
  EXPECT_EQ(RootsOf(table), expected);
}

TEST(PlatformDriveTableTest, FolderCheckIsNotAskedAboutFileSystemRoots) {
  int asked = 0;
  // The counter is captured by reference, so the test can read how many times the builder called
  // the folder check.
  const auto isFolder = [&](const std::string&) {
    ++asked;
    return true;
  };
  posix::BuildDriveTable(kMountInfo, "", isFolder);
  EXPECT_EQ(asked, 1);  // only /media/me/again, a bind of /srv/data's file system
}

TEST(PlatformDriveTableTest, LiveTableHasTheHostRootAndOnlyFolders) {
  // The live table depends on the host, so only rules that hold on any machine are checked: C:
  // exists, every root is absolute, and no root lies under /proc or /sys.
  const DriveTable& table = Drives();
  ASSERT_NE(table.Find('C'), nullptr);
  for (const DriveEntry& entry : table.Entries()) {
    SCOPED_TRACE(entry.hostRoot);
    EXPECT_TRUE(entry.hostRoot.starts_with('/'));
    EXPECT_FALSE(entry.hostRoot.starts_with("/proc"));
    EXPECT_FALSE(entry.hostRoot.starts_with("/sys"));
  }
}

}  // namespace
}  // namespace kavo::platform
