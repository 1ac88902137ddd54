/*
 * Tests the file layer as a program sees it, going only through logical paths on drive T:. The
 * fixture creates a host temp folder and then a drive table that maps T: onto it. Each test
 * prepares or checks its files with host-side helpers that bypass the mapping, so what the code
 * under test does can be compared with what actually landed on the host. Tests that depend on
 * permission bits skip when running as root.
 */
#include "platform/file_system.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform_env.h"

namespace kavo::platform {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A temp folder that is drive T:, so every call goes through the logical-path mapping.
class PlatformFileSystemTest : public testing::Test {
 protected:
  // Joins with '/' so `relative` may name subfolders such as "locked/keep.txt"; an empty
  // `relative` gives the folder itself with a trailing '/'.
  std::string Host(const std::string& relative) const { return folder_.Path() + "/" + relative; }

  void WriteHost(const std::string& relative, const std::string& bytes) const {
    // The ofstream is a temporary, so it is flushed and closed at the end of this statement,
    // before the call under test runs.
    std::ofstream(Host(relative), std::ios::binary) << bytes;
  }

  std::string ReadHost(const std::string& relative) const {
    // Binary mode and rdbuf copy every byte, including NULs and "\r\n", without translation.
    std::ifstream in(Host(relative), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // Names in `relativeFolder` other than `keep`: what a replace must not leave behind.
  int CountOtherEntries(const std::string& keep, const std::string& relativeFolder = "") const {
    int count = 0;
    for (const auto& entry : fs::directory_iterator(Host(relativeFolder))) {
      // The comparison adds 1 for each name that differs from `keep`; an empty folder counts 0.
      count += entry.path().filename() != keep;
    }
    return count;
  }

  // Root ignores permission bits, so tests that rely on chmod to cause a refusal cannot run as
  // root.
  static bool IsRoot() { return geteuid() == 0; }

  // Declared before drives_, so it is built first and its path exists when the drive mapping
  // string is made.
  testing_env::TempFolder folder_;
  // Members are destroyed in reverse order, so the old drive table is restored before the folder
  // is removed.
  testing_env::ScopedDrives drives_{"T:=" + folder_.Path()};
};

TEST_F(PlatformFileSystemTest, WriteCreatesAndNeverShortens) {
  std::error_code ec;
  {
    // Each block closes its File before the next open, so the second open sees the ten bytes
    // already on disk.
    File file = File::Open("T:\\a.bin", OpenMode::kWrite, ec);
    ASSERT_FALSE(ec) << ec.message();
    ASSERT_TRUE(file.WriteAt(0, "0123456789", ec));
  }
  {
    File file = File::Open("T:\\a.bin", OpenMode::kWrite, ec);
    ASSERT_TRUE(file.WriteAt(2, "ab", ec));
    // kWrite does not truncate: writing "ab" at offset 2 leaves the size at 10, giving
    // "01ab456789".
    EXPECT_EQ(file.Size(ec), 10u);
  }
  EXPECT_EQ(ReadHost("a.bin"), "01ab456789");
}

TEST_F(PlatformFileSystemTest, WriteTruncateEmptiesAndWritePastEndFillsWithZeros) {
  WriteHost("t.bin", "old contents");
  std::error_code ec;
  // A lowercase drive letter and a forward slash are accepted as well.
  File file = File::Open("t:/t.bin", OpenMode::kWriteTruncate, ec);
  ASSERT_FALSE(ec) << ec.message();
  EXPECT_EQ(file.Size(ec), 0u);
  ASSERT_TRUE(file.WriteAt(3, "xy", ec));
  EXPECT_TRUE(file.Sync(ec));
  // The explicit length 5 keeps the three leading NULs that the write at offset 3 left as filler.
  EXPECT_EQ(ReadHost("t.bin"), std::string("\0\0\0xy", 5));
}

TEST_F(PlatformFileSystemTest, ReadAtReadsFullOrUpToTheEnd) {
  WriteHost("r.bin", std::string("abc\0def", 7));
  std::error_code ec;
  const File file = File::Open("T:\\r.bin", OpenMode::kRead, ec);
  ASSERT_TRUE(file.IsOpen()) << ec.message();
  std::array<char, 4> buffer{};
  // The file is "abc\0def" (7 bytes): offset 2 fills all 4 bytes, giving "c\0de"; from offset 5
  // only "ef" remains, so 2 is returned.
  EXPECT_EQ(file.ReadAt(2, buffer, ec), 4u);
  EXPECT_EQ(std::string(buffer.data(), 4), std::string("c\0de", 4));
  EXPECT_EQ(file.ReadAt(5, buffer, ec), 2u);
  EXPECT_EQ(std::string(buffer.data(), 2), "ef");
  // Reading past the end returns 0 and does not set an error.
  EXPECT_EQ(file.ReadAt(100, buffer, ec), 0u);
  EXPECT_FALSE(ec);
}

TEST_F(PlatformFileSystemTest, OpenFailures) {
  fs::create_directory(Host("dir"));
  struct Case {
    const char* path;
    OpenMode mode;
    std::errc error;
  };
  // Every failure, including an unknown drive or a path with no drive, shows up as an error code,
  // and the File stays closed.
  const Case kCases[] = {
      {"T:\\missing.txt", OpenMode::kRead, std::errc::no_such_file_or_directory},
      {"T:\\no\\such\\folder.txt", OpenMode::kWrite, std::errc::no_such_file_or_directory},
      {"Y:\\unknown-drive.txt", OpenMode::kRead, std::errc::no_such_file_or_directory},
      {"relative.txt", OpenMode::kWrite, std::errc::no_such_file_or_directory},
      {"T:\\dir", OpenMode::kRead, std::errc::is_a_directory},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.path);
    std::error_code ec;
    const File file = File::Open(c.path, c.mode, ec);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(ec, c.error) << ec.message();
  }
}

TEST_F(PlatformFileSystemTest, MovedFileKeepsItsDescriptor) {
  WriteHost("m.txt", "moved");
  std::error_code ec;
  File first = File::Open("T:\\m.txt", OpenMode::kRead, ec);
  // The descriptor moves with the object; the source ends up closed and reports not open.
  File second = std::move(first);
  EXPECT_FALSE(first.IsOpen());
  ASSERT_TRUE(second.IsOpen());
  std::array<char, 5> buffer{};
  EXPECT_EQ(second.ReadAt(0, buffer, ec), 5u);
  second.Close();
  EXPECT_FALSE(second.IsOpen());
}

TEST_F(PlatformFileSystemTest, EscapedNamesReachTheHostName) {
  std::error_code ec;
  ASSERT_TRUE(
      ReplaceFile("T:\\a\xEF\x81\xBC"
                  "b\xEF\x80\xBF",
                  "bar", ec))
      << ec.message();
  // The escaped characters in the logical name come out as '|' and '?' in the host name.
  EXPECT_EQ(ReadHost("a|b?"), "bar");
}

TEST_F(PlatformFileSystemTest, ReadWholeFile) {
  // The length-3 constructor keeps the NUL; the trailing "\0\r\n" checks that the content comes
  // back byte for byte.
  const std::string bytes = std::string(200000, 'x') + std::string("\0\r\n", 3);
  WriteHost("whole.bin", bytes);
  std::error_code ec;
  EXPECT_EQ(ReadWholeFile("T:\\whole.bin", ec), bytes);
  EXPECT_FALSE(ec);
  // A failure returns an empty string and sets the error code.
  EXPECT_EQ(ReadWholeFile("T:\\missing", ec), "");
  EXPECT_EQ(ec, std::errc::no_such_file_or_directory);
}

TEST_F(PlatformFileSystemTest, ReadWholeFileRefusesAFifoWithoutWaiting) {
  // The FIFO has no writer, so a blocking read would wait forever; the test expects
  // invalid_argument to come back at once instead.
  ASSERT_EQ(mkfifo(Host("pipe").c_str(), 0600), 0);
  std::error_code ec;
  EXPECT_EQ(ReadWholeFile("T:\\pipe", ec), "");
  EXPECT_EQ(ec, std::errc::invalid_argument);
}

TEST_F(PlatformFileSystemTest, ReplaceFileCreatesAndReplaces) {
  std::error_code ec;
  ASSERT_TRUE(ReplaceFile("T:\\settings.txt", "first", ec)) << ec.message();
  EXPECT_EQ(ReadHost("settings.txt"), "first");
  ASSERT_TRUE(ReplaceFile("T:\\settings.txt", "second, longer", ec)) << ec.message();
  // Writing the shorter "3rd" after a longer text shows that the old content is not left behind
  // past the new end.
  ASSERT_TRUE(ReplaceFile("T:\\settings.txt", "3rd", ec)) << ec.message();
  EXPECT_EQ(ReadHost("settings.txt"), "3rd");
  EXPECT_EQ(CountOtherEntries("settings.txt"), 0) << "a temp file was left behind";
}

TEST_F(PlatformFileSystemTest, ReplaceFileKeepsThePermissions) {
  WriteHost("mode.txt", "old");
  ASSERT_EQ(chmod(Host("mode.txt").c_str(), 0640), 0);
  std::error_code ec;
  ASSERT_TRUE(ReplaceFile("T:\\mode.txt", "new", ec)) << ec.message();
  struct stat st {};
  ASSERT_EQ(stat(Host("mode.txt").c_str(), &st), 0);
  // Masking with 07777 drops the file-type bits and keeps only the permission bits.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(PlatformFileSystemTest, ReplaceFileNewFileFollowsTheUmask) {
  const mode_t old = umask(027);
  std::error_code ec;
  const bool replaced = ReplaceFile("T:\\fresh.txt", "x", ec);
  // The old umask is restored before any assertion, so a failure cannot leave the changed mask in
  // place for later tests.
  umask(old);
  ASSERT_TRUE(replaced) << ec.message();
  struct stat st {};
  ASSERT_EQ(stat(Host("fresh.txt").c_str(), &st), 0);
  // With umask 027 applied, no group-write and no "other" bits survive on the new file.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(PlatformFileSystemTest, ReplaceFileWritesThroughASymbolicLink) {
  WriteHost("real.txt", "old");
  ASSERT_EQ(symlink("real.txt", Host("link.txt").c_str()), 0);
  std::error_code ec;
  ASSERT_TRUE(ReplaceFile("T:\\link.txt", "new", ec)) << ec.message();
  // The link stays a link and the content lands in its target.
  EXPECT_TRUE(fs::is_symlink(Host("link.txt")));
  EXPECT_EQ(ReadHost("real.txt"), "new");
}

TEST_F(PlatformFileSystemTest, FailedReplaceKeepsTheOldFile) {
  if (IsRoot()) GTEST_SKIP() << "permission bits do not stop root";
  fs::create_directory(Host("locked"));
  WriteHost("locked/keep.txt", "precious");
  // A folder without write permission lets no temp file be created next to the target.
  ASSERT_EQ(chmod(Host("locked").c_str(), 0555), 0);
  std::error_code ec;
  EXPECT_FALSE(ReplaceFile("T:\\locked\\keep.txt", "lost?", ec));
  EXPECT_EQ(ec, std::errc::permission_denied);
  // Write permission is given back before the checks, so the folder can be read and later removed
  // along with TempFolder.
  chmod(Host("locked").c_str(), 0755);
  EXPECT_EQ(ReadHost("locked/keep.txt"), "precious");
  EXPECT_EQ(CountOtherEntries("keep.txt", "locked"), 0);
}

TEST_F(PlatformFileSystemTest, ReplaceFileLeavesAReadOnlyFileAlone) {
  if (IsRoot()) GTEST_SKIP() << "permission bits do not stop root";
  WriteHost("ro.txt", "keep me");
  ASSERT_EQ(chmod(Host("ro.txt").c_str(), 0444), 0);
  std::error_code ec;
  // On POSIX, renaming over a read-only file in a writable folder would succeed, so this refusal
  // comes from ReplaceFile itself.
  EXPECT_FALSE(ReplaceFile("T:\\ro.txt", "changed", ec));
  EXPECT_EQ(ec, std::errc::permission_denied);
  EXPECT_EQ(ReadHost("ro.txt"), "keep me");
  EXPECT_EQ(CountOtherEntries("ro.txt"), 0) << "a temp file was left behind";
}

TEST_F(PlatformFileSystemTest, FailedReplaceRemovesItsTempFile) {
  // Renaming a file over a folder fails after the temp file was written: the rollback path.
  fs::create_directories(Host("target/inside"));
  std::error_code ec;
  EXPECT_FALSE(ReplaceFile("T:\\target", "data", ec));
  EXPECT_TRUE(ec);
  // The folder and its content survive the failed replace.
  EXPECT_TRUE(fs::is_directory(Host("target/inside")));
  EXPECT_EQ(CountOtherEntries("target"), 0) << "a temp file was left behind";
}

TEST_F(PlatformFileSystemTest, ModifiedTimeChangesAfterAWrite) {
  WriteHost("time.txt", "a");
  // Set an old time first, so that the change does not depend on the clock's resolution.
  const timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
  // Sets both access and modification time to 1000000000 seconds; flags 0 follows symlinks.
  ASSERT_EQ(utimensat(AT_FDCWD, Host("time.txt").c_str(), old, 0), 0);
  const std::optional<FileTime> before = ModifiedTime("T:\\time.txt");
  ASSERT_TRUE(before);
  // The expected value assumes FileTime counts from the same starting point as the host's
  // timestamps.
  EXPECT_EQ(*before, FileTime(std::chrono::seconds(1000000000)));
  std::error_code ec;
  File file = File::Open("T:\\time.txt", OpenMode::kWrite, ec);
  ASSERT_TRUE(file.WriteAt(0, "b", ec));
  file.Close();
  const std::optional<FileTime> after = ModifiedTime("T:\\time.txt");
  ASSERT_TRUE(after);
  EXPECT_GT(*after, *before);
}

TEST_F(PlatformFileSystemTest, StatusSizesAndExistence) {
  WriteHost("five.txt", "12345");
  fs::create_directory(Host("folder"));
  std::error_code ec;
  const std::optional<FileStatus> file = Status("T:\\five.txt", ec);
  ASSERT_TRUE(file) << ec.message();
  EXPECT_EQ(file->size, 5u);
  EXPECT_FALSE(file->IsDirectory());
  EXPECT_EQ(FileSize("T:\\five.txt"), 5u);
  // A folder has size 0 rather than no size at all.
  EXPECT_EQ(FileSize("T:\\folder"), 0u);
  EXPECT_TRUE(Exists("T:\\folder"));
  EXPECT_TRUE(Exists("T:\\"));
  EXPECT_FALSE(Exists("T:\\nothing"));
  EXPECT_FALSE(Exists("Y:\\unknown-drive"));
  // Status returns nothing and sets the error code for a missing path; FileSize and ModifiedTime
  // return only nothing.
  EXPECT_FALSE(Status("T:\\nothing", ec));
  EXPECT_EQ(ec, std::errc::no_such_file_or_directory);
  EXPECT_FALSE(FileSize("T:\\nothing"));
  EXPECT_FALSE(ModifiedTime("T:\\nothing"));
}

TEST_F(PlatformFileSystemTest, DanglingLinkStillHasAStatus) {
  ASSERT_EQ(symlink("nowhere", Host("dangling").c_str()), 0);
  // Exists and Attributes look at the link itself, not at its missing target.
  EXPECT_TRUE(Exists("T:\\dangling"));
  EXPECT_EQ(Attributes("T:\\dangling"), 0u);
}

TEST_F(PlatformFileSystemTest, Attributes) {
  fs::create_directory(Host("folder"));
  fs::create_directory(Host(".hidden-folder"));
  WriteHost("plain.txt", "x");
  WriteHost(".profile", "x");
  ASSERT_EQ(mkfifo(Host("pipe").c_str(), 0600), 0);
  struct Case {
    const char* path;
    std::uint32_t attributes;
  };
  // Directories get kAttrDirectory and regular files kAttrArchive; a leading '.' adds kAttrHidden;
  // a FIFO gets none of these.
  const Case kCases[] = {
      {"T:\\folder", kAttrDirectory},
      {"T:\\.hidden-folder", kAttrDirectory | kAttrHidden},
      {"T:\\plain.txt", kAttrArchive},
      {"T:\\.profile", kAttrArchive | kAttrHidden},
      {"T:\\pipe", 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(Attributes(c.path), c.attributes);
  }
  // A missing path gives nullopt, unlike the 0 of an existing special file.
  EXPECT_EQ(Attributes("T:\\missing"), std::nullopt);
}

TEST_F(PlatformFileSystemTest, NonWritableIsReadOnly) {
  if (IsRoot()) GTEST_SKIP() << "permission bits do not stop root";
  WriteHost("ro.txt", "x");
  fs::create_directory(Host("ro-folder"));
  ASSERT_EQ(chmod(Host("ro.txt").c_str(), 0444), 0);
  ASSERT_EQ(chmod(Host("ro-folder").c_str(), 0555), 0);
  // A missing write permission appears as kAttrReadOnly on both files and folders.
  EXPECT_EQ(Attributes("T:\\ro.txt"), kAttrArchive | kAttrReadOnly);
  EXPECT_EQ(Attributes("T:\\ro-folder"), kAttrDirectory | kAttrReadOnly);
  // Restored so the folder can be cleaned up.
  chmod(Host("ro-folder").c_str(), 0755);
}

TEST_F(PlatformFileSystemTest, OpenForReadWithinGivesUpOnAnOpenThatHangs) {
  // Opening a FIFO for reading waits for a writer: a stand-in for a sleeping drive.
  ASSERT_EQ(mkfifo(Host("slow").c_str(), 0600), 0);
  std::error_code ec;
  // Waits only 100 ms and then returns closed with timed_out.
  const File file = File::OpenForReadWithin("T:\\slow", 100ms, ec);
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(ec, std::errc::timed_out);
  // Let the abandoned open finish, so that its thread closes its descriptor and ends.
  const int writer = open(Host("slow").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  EXPECT_GE(writer, 0);
  if (writer >= 0) close(writer);
}

TEST_F(PlatformFileSystemTest, OpenForReadWithinOpensAFile) {
  WriteHost("quick.txt", "quick");
  std::error_code ec;
  // The generous limit keeps timing out of the picture for an ordinary file.
  const File file = File::OpenForReadWithin("T:\\quick.txt", 10s, ec);
  ASSERT_TRUE(file.IsOpen()) << ec.message();
  std::array<char, 5> buffer{};
  EXPECT_EQ(file.ReadAt(0, buffer, ec), 5u);
  EXPECT_EQ(std::string(buffer.data(), 5), "quick");
}

TEST_F(PlatformFileSystemTest, OpenForReadWithinReportsTheOpenError) {
  std::error_code ec;
  // An open that fails quickly reports its own error, not timed_out.
  EXPECT_FALSE(File::OpenForReadWithin("T:\\missing", 10s, ec).IsOpen());
  EXPECT_EQ(ec, std::errc::no_such_file_or_directory);
  EXPECT_FALSE(File::OpenForReadWithin("Y:\\unknown-drive", 10s, ec).IsOpen());
  EXPECT_EQ(ec, std::errc::no_such_file_or_directory);
}

TEST_F(PlatformFileSystemTest, MappedFileShowsTheWholeFile) {
  WriteHost("map.txt", "mapped text");
  WriteHost("empty.txt", "");
  std::error_code ec;
  MappedFile mapped = MappedFile::Open("T:\\map.txt", ec);
  ASSERT_FALSE(ec) << ec.message();
  EXPECT_EQ(mapped.Text(), "mapped text");
  // An atomic replace leaves the live view alone.
  ASSERT_TRUE(ReplaceFile("T:\\map.txt", "other", ec));
  EXPECT_EQ(mapped.Text(), "mapped text");
  MappedFile moved = std::move(mapped);
  EXPECT_EQ(moved.Text(), "mapped text");
  // The moved-from object shows an empty view.
  EXPECT_TRUE(mapped.Text().empty());
  const MappedFile empty = MappedFile::Open("T:\\empty.txt", ec);
  EXPECT_FALSE(ec);
  // An empty file opens without error and gives an empty view.
  EXPECT_TRUE(empty.Text().empty());
}

TEST_F(PlatformFileSystemTest, MappedFileFailsCleanly) {
  ASSERT_EQ(mkfifo(Host("pipe").c_str(), 0600), 0);
  fs::create_directory(Host("folder"));
  struct Case {
    const char* path;
    std::errc error;
  };
  const Case kCases[] = {
      {"T:\\pipe", std::errc::invalid_argument},
      {"T:\\folder", std::errc::is_a_directory},
      {"T:\\missing", std::errc::no_such_file_or_directory},
      {"Y:\\unknown-drive", std::errc::no_such_file_or_directory},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.path);
    std::error_code ec;
    // A failed open gives an object whose Text() is empty, along with the error code.
    EXPECT_TRUE(MappedFile::Open(c.path, ec).Text().empty());
    EXPECT_EQ(ec, c.error) << ec.message();
  }
}

TEST_F(PlatformFileSystemTest, RenameRefusesToReplace) {
  WriteHost("from.txt", "from");
  WriteHost("taken.txt", "taken");
  std::error_code ec;
  // RenameFile never overwrites: an existing target gives file_exists and keeps its content.
  EXPECT_FALSE(RenameFile("T:\\from.txt", "T:\\taken.txt", ec));
  EXPECT_EQ(ec, std::errc::file_exists);
  EXPECT_EQ(ReadHost("taken.txt"), "taken");
  ASSERT_TRUE(RenameFile("T:\\from.txt", "T:\\to.txt", ec)) << ec.message();
  EXPECT_EQ(ReadHost("to.txt"), "from");
  EXPECT_FALSE(fs::exists(Host("from.txt")));
  // The source is gone after the successful rename, so a second rename fails.
  EXPECT_FALSE(RenameFile("T:\\from.txt", "T:\\again.txt", ec));
  EXPECT_EQ(ec, std::errc::no_such_file_or_directory);
}

TEST_F(PlatformFileSystemTest, RemoveFile) {
  WriteHost("gone.txt", "x");
  std::error_code ec;
  ASSERT_TRUE(RemoveFile("T:\\gone.txt", ec)) << ec.message();
  EXPECT_FALSE(fs::exists(Host("gone.txt")));
  // Removing a file that is already gone fails with no_such_file_or_directory.
  EXPECT_FALSE(RemoveFile("T:\\gone.txt", ec));
  EXPECT_EQ(ec, std::errc::no_such_file_or_directory);
}

TEST_F(PlatformFileSystemTest, CreateFolderMakesParents) {
  WriteHost("file", "x");
  std::error_code ec;
  // Missing parents are created along the way.
  ASSERT_TRUE(CreateFolder("T:\\a\\b\\c", ec)) << ec.message();
  EXPECT_TRUE(fs::is_directory(Host("a/b/c")));
  EXPECT_TRUE(CreateFolder("T:\\a\\b", ec)) << "an existing folder is fine";
  // Whether the file is the target itself or sits on the path, the result is not_a_directory.
  EXPECT_FALSE(CreateFolder("T:\\file", ec));
  EXPECT_EQ(ec, std::errc::not_a_directory);
  EXPECT_FALSE(CreateFolder("T:\\file\\below", ec));
  EXPECT_EQ(ec, std::errc::not_a_directory);
}

}  // namespace
}  // namespace kavo::platform
