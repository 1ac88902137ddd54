/*
 * Tests TransferItem, which copies or moves a file, link or folder tree between logical drive
 * paths while counting progress. The fixture builds SourceTree under a temp folder mapped as drive
 * T: and snapshots it, and each test compares snapshots of source and target afterwards.
 * posix::Seams() is a global set of hooks that tests replace. A rename that always fails with
 * cross_device_link drives a move down its copy-then-delete path. The afterFileCopied and
 * afterBlockCopied callbacks let a test change the source or request a stop at a chosen point.
 * ScopedSeams puts the hooks back after each test, and no file carrying kPartMark may remain.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <stop_token>
#include <string>
#include <vector>

#include "platform/posix/shell_seams.h"
#include "platform/shell.h"
#include "platform_env.h"
#include "shell_tree.h"

namespace kavo::platform {
namespace {

namespace fs = std::filesystem;
using testing_env::ScopedDrives;
using testing_env::TempFolder;
using testing_tree::FileItem;
using testing_tree::FolderItem;
using testing_tree::LinkItem;
using testing_tree::MakeTree;
using testing_tree::NamesContaining;
using testing_tree::Node;
using testing_tree::ReadFile;
using testing_tree::ScopedOrdinaryUser;
using testing_tree::Snapshot;
using testing_tree::TreeItem;
using testing_tree::WriteFile;

// One mebibyte, 1 << 20 = 1048576 bytes; big.bin is three of these plus 17, so its size is not a
// whole number of mebibytes.
constexpr std::size_t kMiB = std::size_t{1} << 20;
// Marker in the names of files still being written; ExpectNoPartFiles searches for it anywhere
// under the temp folder.
constexpr std::string_view kPartMark = ".kavo-part";

// Every kind a copy must carry: empty, small and multi-block files (a block at the wrong
// offset shows), modes, a nested folder, links (relative, dangling) and a read-only folder.
const std::vector<TreeItem>& SourceTree() {
  // Built once and shared by every test. ro.txt, run.sh and locked carry explicit modes, and the
  // read-only locked folder still holds a file that the copy must manage to place there.
  static const std::vector<TreeItem> tree = {
      FolderItem("src"),
      FileItem("src/empty.txt", 0),
      FileItem("src/small.txt", 10),
      FileItem("src/big.bin", 3 * kMiB + 17),
      FileItem("src/ro.txt", 100, 0444),
      FileItem("src/run.sh", 50, 0750),
      FolderItem("src/nested"),
      FolderItem("src/nested/deeper"),
      FileItem("src/nested/deeper/f.txt", 5000),
      LinkItem("src/nested/link", "../small.txt"),
      LinkItem("src/dangling", "no/such/thing"),
      FolderItem("src/locked", 0555),
      FileItem("src/locked/inside.txt", 7),
  };
  return tree;
}

// Byte total that BytesDone must reach once the whole tree is transferred.
std::uint64_t TreeBytes() {
  std::uint64_t bytes = 0;
  for (const TreeItem& item : SourceTree()) bytes += item.size;
  return bytes;
}

// Restores the shell's seams however a test ends.
class ScopedSeams {
 public:
  // Copies the hook set on construction and assigns it back on destruction, so a hook one test
  // installs cannot leak into the next; copying is deleted so one saved set is restored once.
  ScopedSeams() : saved_(posix::Seams()) {}
  ~ScopedSeams() { posix::Seams() = saved_; }
  ScopedSeams(const ScopedSeams&) = delete;
  ScopedSeams& operator=(const ScopedSeams&) = delete;

 private:
  posix::ShellSeams saved_;
};

// Installed as the move seam's rename: it always fails with cross_device_link and touches nothing,
// so TransferItem takes the path it takes between file systems.
bool RenameAcrossDevices(const std::string&, const std::string&, std::error_code& ec) {
  ec = std::make_error_code(std::errc::cross_device_link);
  return false;
}

// Drive T: is a temp folder holding the source tree in src/.
class TransferItemTest : public testing::Test {
 protected:
  // MakeTree runs once per test, and source_ is its snapshot, the reference that copies are
  // compared with.
  void SetUp() override {
    MakeTree(folder_.Path(), SourceTree());
    source_ = Snapshot(Host("src"));
  }

  std::string Host(const std::string& relative) const { return folder_.Path() + "/" + relative; }

  // Uses lstat, so a link reports its own inode; returns 0 when the path is missing.
  ino_t Inode(const std::string& relative) const {
    struct stat st {};
    return lstat(Host(relative).c_str(), &st) == 0 ? st.st_ino : 0;
  }

  // Scans the whole temp folder, so a part file left in either source or target counts.
  void ExpectNoPartFiles() const {
    EXPECT_EQ(NamesContaining(folder_.Path(), std::string(kPartMark)), std::vector<std::string>{});
  }

  TempFolder folder_;
  ScopedDrives drives_{"T:=" + folder_.Path()};
  ScopedSeams seams_;
  std::map<std::string, Node> source_;
};

TEST_F(TransferItemTest, CopiedTreeMatchesItsSource) {
  // A FIFO is added only in this test, since the copy must skip it while everything else arrives.
  ASSERT_EQ(mkfifo(Host("src/pipe").c_str(), 0600), 0);
  // The tree is handed to an ordinary user and the copy runs as that user inside the block, so
  // read-only modes are not bypassed as they would be for root.
  ScopedOrdinaryUser::HandOver(folder_.Path());
  source_ = Snapshot(Host("src"));  // the FIFO's arrival changed the folder's time
  // Dropping the FIFO from the reference makes equality prove that it was skipped.
  ASSERT_EQ(source_.erase("pipe"), 1u);
  Progress progress;
  std::error_code ec;
  {
    ScopedOrdinaryUser user;  // the read-only folder must still take its children
    ASSERT_TRUE(TransferItem("T:\\src", "T:\\dst", TransferMode::kCopy, progress, ec))
        << ec.message();
  }
  EXPECT_EQ(Snapshot(Host("dst")), source_) << "the FIFO is skipped, all else is alike";
  // Every tree item counts once, and the FIFO adds neither an item nor bytes.
  EXPECT_EQ(progress.ItemsDone(), SourceTree().size());
  EXPECT_EQ(progress.BytesDone(), TreeBytes());
  ExpectNoPartFiles();
}

TEST_F(TransferItemTest, CopiedSingleItems) {
  // Includes links and a path with a backslash into a subfolder; each item goes to its own target
  // so none collide.
  const char* const kItems[] = {"big.bin", "ro.txt", "empty.txt", "dangling", "nested\\link"};
  int n = 0;
  for (const char* item : kItems) {
    SCOPED_TRACE(item);
    const std::string target = "copy" + std::to_string(++n);
    Progress progress;
    std::error_code ec;
    ASSERT_TRUE(TransferItem(std::string("T:\\src\\") + item, "T:\\" + target, TransferMode::kCopy,
                             progress, ec))
        << ec.message();
    // Snapshot keys use '/', so the backslash is replaced to find the source entry; the target's
    // own entry has the empty key.
    std::string relative = item;
    std::replace(relative.begin(), relative.end(), '\\', '/');
    EXPECT_EQ(Snapshot(Host(target)).at(""), source_.at(relative));
    EXPECT_EQ(progress.ItemsDone(), 1u);
  }
  // Copying leaves the source unchanged.
  EXPECT_EQ(Snapshot(Host("src")), source_);
}

TEST_F(TransferItemTest, MoveWithinAFileSystemRenames) {
  // The same inode after the move shows a rename rather than a copy.
  const ino_t before = Inode("src");
  Progress progress;
  std::error_code ec;
  ASSERT_TRUE(TransferItem("T:\\src", "T:\\moved", TransferMode::kMove, progress, ec))
      << ec.message();
  EXPECT_FALSE(fs::exists(Host("src")));
  EXPECT_EQ(Inode("moved"), before);
  EXPECT_EQ(Snapshot(Host("moved")), source_);
}

TEST_F(TransferItemTest, MoveAcrossFileSystemsCopiesThenDeletes) {
  // With rename forced to fail, the move must copy and then delete; a new inode and an absent
  // source show that both happened.
  posix::Seams().moveRename = &RenameAcrossDevices;
  const ino_t before = Inode("src");
  ScopedOrdinaryUser::HandOver(folder_.Path());
  Progress progress;
  std::error_code ec;
  {
    ScopedOrdinaryUser user;  // the read-only source folder must still be emptied
    ASSERT_TRUE(TransferItem("T:\\src", "T:\\moved", TransferMode::kMove, progress, ec))
        << ec.message();
  }
  // symlink_status is used so that even a leftover link named src would count as existing.
  EXPECT_FALSE(fs::exists(fs::symlink_status(Host("src"))));
  EXPECT_NE(Inode("moved"), before) << "renamed, not copied";
  EXPECT_EQ(Snapshot(Host("moved")), source_);
  EXPECT_EQ(progress.BytesDone(), TreeBytes());
  ExpectNoPartFiles();
}

// A source file that grows while it is copied: the copy no longer adds up to the source, so
// the source stays and the copy goes.
TEST_F(TransferItemTest, MoveAcrossFileSystemsKeepsASourceThatChangedMeanwhile) {
  posix::Seams().moveRename = &RenameAcrossDevices;
  // Grown after every file, so also after the last copy of it.
  std::string grown = ReadFile(Host("src/small.txt"));
  // Each call appends another "+" and rewrites small.txt, so whatever was copied of it is shorter
  // than the source by the time the move compares them.
  posix::Seams().afterFileCopied = [&] {
    grown += "+";
    WriteFile(Host("src/small.txt"), grown);
  };
  Progress progress;
  std::error_code ec;
  // The move fails with io_error, removes its copy and keeps the source, with its grown content
  // and its item count.
  EXPECT_FALSE(TransferItem("T:\\src", "T:\\moved", TransferMode::kMove, progress, ec));
  EXPECT_EQ(ec, std::errc::io_error) << ec.message();
  EXPECT_FALSE(fs::exists(fs::symlink_status(Host("moved"))));
  EXPECT_EQ(ReadFile(Host("src/small.txt")), grown);
  EXPECT_EQ(Snapshot(Host("src")).size(), source_.size());
  ExpectNoPartFiles();
}

// The second file system, for real, when the machine has one (/dev/shm is tmpfs on most).
TEST_F(TransferItemTest, MoveToAnotherFileSystemForReal) {
  // mkdtemp fills in the XXXXXX in place, so pattern holds the new folder's name afterwards.
  std::string pattern = "/dev/shm/kavo-transfer-XXXXXX";
  struct stat here {};
  struct stat there {};
  // Skipped unless /dev/shm is on a different device from the temp folder and a folder can be made
  // there.
  if (stat("/dev/shm", &there) != 0 || stat(Host("").c_str(), &here) != 0 ||
      here.st_dev == there.st_dev || mkdtemp(pattern.data()) == nullptr) {
    GTEST_SKIP() << "no second file system at /dev/shm";
  }
  const std::string other = pattern;
  // For this test's span, a second ScopedDrives maps T: again and adds S: on the other file
  // system.
  ScopedDrives drives("T:=" + folder_.Path() + ";S:=" + other);
  Progress progress;
  std::error_code ec;
  const bool moved = TransferItem("T:\\src", "S:\\src", TransferMode::kMove, progress, ec);
  // The arrival is snapshotted and the folder removed before the assertions, so a failed ASSERT
  // leaves nothing in /dev/shm.
  const std::map<std::string, Node> arrived = Snapshot(other + "/src");
  fs::remove_all(other);
  ASSERT_TRUE(moved) << ec.message();
  EXPECT_FALSE(fs::exists(Host("src")));
  EXPECT_EQ(arrived, source_);
}

TEST_F(TransferItemTest, StopBeforeTheStartDoesNothing) {
  for (TransferMode mode : {TransferMode::kCopy, TransferMode::kMove}) {
    SCOPED_TRACE(mode == TransferMode::kCopy ? "copy" : "move");
    std::stop_source stop;
    // The stop is requested before the call, so neither mode may create the target or count an
    // item, and each reports operation_canceled.
    stop.request_stop();
    Progress progress(stop.get_token());
    std::error_code ec;
    EXPECT_FALSE(TransferItem("T:\\src", "T:\\dst", mode, progress, ec));
    EXPECT_EQ(ec, std::errc::operation_canceled) << ec.message();
    EXPECT_FALSE(fs::exists(Host("dst")));
    EXPECT_EQ(progress.ItemsDone(), 0u);
  }
  EXPECT_EQ(Snapshot(Host("src")), source_);
  ExpectNoPartFiles();
}

// A stop inside one large file: noticed after a block, and the part file goes.
TEST_F(TransferItemTest, StopInsideAFileLeavesNoPartFile) {
  std::stop_source stop;
  // Requests a stop after the first block; it is noticed before the file completes, so BytesDone
  // lies above zero and below 3 MiB and no item is counted.
  posix::Seams().afterBlockCopied = [&stop] { stop.request_stop(); };
  Progress progress(stop.get_token());
  std::error_code ec;
  EXPECT_FALSE(TransferItem("T:\\src\\big.bin", "T:\\big.bin", TransferMode::kCopy, progress, ec));
  EXPECT_EQ(ec, std::errc::operation_canceled) << ec.message();
  EXPECT_FALSE(fs::exists(Host("big.bin")));
  EXPECT_GT(progress.BytesDone(), 0u);
  EXPECT_LT(progress.BytesDone(), 3 * kMiB);
  EXPECT_EQ(progress.ItemsDone(), 0u);
  ExpectNoPartFiles();
}

// A stop between files: those copied whole stay whole, nothing else is there; a move
// (across file systems) leaves its source as it was.
TEST_F(TransferItemTest, StopBetweenFilesKeepsWholeFilesAndTheSource) {
  std::vector<TreeItem> many;
  // 200 files of 64 bytes each, so a stop after the fifth leaves most uncopied.
  for (int i = 0; i < 200; ++i) many.push_back(FileItem("many/f" + std::to_string(i), 64));
  MakeTree(folder_.Path(), many);
  const std::map<std::string, Node> manyBefore = Snapshot(Host("many"));
  // Rename fails for the whole loop, so the move pass also copies and, once stopped, must delete
  // nothing from many.
  posix::Seams().moveRename = &RenameAcrossDevices;
  for (TransferMode mode : {TransferMode::kCopy, TransferMode::kMove}) {
    const std::string target = mode == TransferMode::kCopy ? "copied" : "moved";
    SCOPED_TRACE(target);
    std::stop_source stop;
    int files = 0;
    // Counts copied files and stops at the fifth; each mode gets a fresh counter and stop source.
    posix::Seams().afterFileCopied = [&] {
      if (++files == 5) stop.request_stop();
    };
    Progress progress(stop.get_token());
    std::error_code ec;
    EXPECT_FALSE(TransferItem("T:\\many", "T:\\" + target, mode, progress, ec));
    EXPECT_EQ(ec, std::errc::operation_canceled) << ec.message();
    const std::map<std::string, Node> copied = Snapshot(Host(target));
    // The target folder itself has the empty key, and the rest are five whole files equal to their
    // sources.
    EXPECT_EQ(copied.size(), 1u + 5u);  // the folder and five files
    for (const auto& [relative, node] : copied) {
      if (!relative.empty()) {
        EXPECT_EQ(node, manyBefore.at(relative)) << relative;
      }
    }
    // Only the five finished files count as items; the unfinished folder is not counted.
    EXPECT_EQ(progress.ItemsDone(), 5u);
    EXPECT_EQ(Snapshot(Host("many")), manyBefore);
  }
  ExpectNoPartFiles();
}

TEST_F(TransferItemTest, Refusals) {
  WriteFile(Host("existing.txt"), "keep me");
  fs::create_directory(Host("existing"));
  // alias links to src, so a target under alias lies inside the source once the link is followed.
  fs::create_directory_symlink("src", Host("alias"));
  ASSERT_EQ(mkfifo(Host("pipe").c_str(), 0600), 0);
  struct Case {
    const char* description;
    const char* from;
    const char* to;
    std::errc error;
  };
  // Existing targets give file_exists, even for a folder onto itself. Targets inside the source
  // give invalid_argument, even when reached through a link. A missing source, a missing target
  // folder or an unknown drive each gives no_such_file_or_directory.
  const Case kCases[] = {
      {"file onto a file", "T:\\src\\small.txt", "T:\\existing.txt", std::errc::file_exists},
      {"folder onto a folder", "T:\\src", "T:\\existing", std::errc::file_exists},
      {"folder onto a file", "T:\\src", "T:\\existing.txt", std::errc::file_exists},
      {"onto itself", "T:\\src", "T:\\src", std::errc::file_exists},
      {"folder into itself", "T:\\src", "T:\\src\\nested\\src", std::errc::invalid_argument},
      {"into itself through a link", "T:\\src", "T:\\alias\\x", std::errc::invalid_argument},
      {"missing source", "T:\\nothing", "T:\\x", std::errc::no_such_file_or_directory},
      {"missing target folder", "T:\\src", "T:\\no\\x", std::errc::no_such_file_or_directory},
      {"unknown drive", "Q:\\x", "T:\\x", std::errc::no_such_file_or_directory},
  };
  // Every refusal is checked for both copy and move.
  for (TransferMode mode : {TransferMode::kCopy, TransferMode::kMove}) {
    for (const Case& c : kCases) {
      SCOPED_TRACE(std::string(mode == TransferMode::kCopy ? "copy: " : "move: ") + c.description);
      Progress progress;
      std::error_code ec;
      EXPECT_FALSE(TransferItem(c.from, c.to, mode, progress, ec));
      EXPECT_EQ(ec, c.error) << ec.message();
    }
  }
  Progress progress;
  std::error_code ec;
  // Two refusals outside the table, each checked in one mode only.
  EXPECT_FALSE(TransferItem("T:\\", "T:\\x", TransferMode::kMove, progress, ec));
  EXPECT_EQ(ec, std::errc::invalid_argument) << "a drive's root cannot move";
  EXPECT_FALSE(TransferItem("T:\\pipe", "T:\\x", TransferMode::kCopy, progress, ec));
  EXPECT_EQ(ec, std::errc::operation_not_supported) << "a FIFO has nothing to copy";
  // None of the refusals made x, and the source, the existing file and the empty folder are all
  // untouched.
  EXPECT_FALSE(fs::exists(fs::symlink_status(Host("x"))));
  EXPECT_EQ(Snapshot(Host("src")), source_);
  EXPECT_EQ(ReadFile(Host("existing.txt")), "keep me");
  EXPECT_TRUE(fs::is_empty(Host("existing")));
  ExpectNoPartFiles();
}

}  // namespace
}  // namespace kavo::platform
