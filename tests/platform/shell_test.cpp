/*
 * Tests permanent deletion and desktop opening on logical drive paths that ScopedDrives maps to
 * temp folders. Deletion must remove whole trees, including read-only and closed parts, without
 * following links, and must refuse roots, missing items and mounted file systems. It must also
 * never alter the folder that holds the item. Opening swaps posix::Seams().opener for a shell
 * script that records its process id, argument count and arguments. The tests then check that the
 * argument arrives verbatim, that the opener is reaped, that it starts with default signals in its
 * own session, and which error each failure gives.
 */
#include "platform/shell.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/paths.h"
#include "platform/posix/shell_seams.h"
#include "platform_env.h"
#include "shell_tree.h"

namespace kavo::platform {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing_env::ScopedDrives;
using testing_env::TempFolder;
using testing_tree::FileItem;
using testing_tree::FolderItem;
using testing_tree::LinkItem;
using testing_tree::MakeTree;
using testing_tree::ReadFile;
using testing_tree::ScopedOrdinaryUser;
using testing_tree::WriteFile;

// Drive T: is a temp folder's data/; C: is its c/, so that a failed refusal of "C:\" costs
// a temp folder and not this machine.
class DeletePermanentlyTest : public testing::Test {
 protected:
  void SetUp() override {
    // Host("") is data/, the folder behind T:; c/keep is what a wrongly accepted "C:\" would
    // destroy.
    fs::create_directories(Host(""));
    fs::create_directories(folder_.Path() + "/c/keep");
  }
  std::string Host(const std::string& relative) const {
    return folder_.Path() + "/data/" + relative;
  }

  TempFolder folder_;
  ScopedDrives drives_{"T:=" + folder_.Path() + "/data;C:=" + folder_.Path() + "/c"};
};

TEST_F(DeletePermanentlyTest, TreeGoesWithReadOnlyPartsAndLinksOnly) {
  MakeTree(Host(""), {
                         FolderItem("outside"),
                         FileItem("outside/kept.txt", 3),
                         FileItem("tree/a.txt", 10, 0444),
                         FolderItem("tree/ro", 0555),
                         FileItem("tree/ro/inner.txt", 5, 0444),
                         FolderItem("tree/closed"),
                         FileItem("tree/closed/x.txt", 5),
                         FileItem("tree/deep/er/est/f.txt", 1),
                         LinkItem("tree/to-folder", "../outside"),
                         LinkItem("tree/to-file", "../outside/kept.txt"),
                     });
  // Set after MakeTree: a closed folder can only be emptied if the deletion opens it up first.
  chmod(Host("tree/closed").c_str(), 0);  // MakeTree reads 0 as "the default"
  // Must run before the switch below, while still root, so the ordinary user owns the whole tree.
  ScopedOrdinaryUser::HandOver(folder_.Path());
  std::error_code ec;
  {
    // The user's scope closes before the expectations, so the checks run with the original rights.
    ScopedOrdinaryUser user;
    ASSERT_TRUE(DeletePermanently("T:\\tree", ec)) << ec.message();
  }
  // symlink_status, so a link left behind, even a dangling one, still counts as existing.
  EXPECT_FALSE(fs::exists(fs::symlink_status(Host("tree"))));
  // Two entries are expected: outside itself (keyed "") and kept.txt; fewer means the deletion
  // went through a link.
  EXPECT_EQ(testing_tree::Snapshot(Host("outside")).size(), 2u) << "a link was followed";
}

TEST_F(DeletePermanentlyTest, SingleItems) {
  MakeTree(Host(""), {
                         FileItem("ro.txt", 4, 0444),
                         FileItem("real/keep.txt", 4),
                         LinkItem("via", "real"),
                         LinkItem("dangling", "no/such/thing"),
                         FolderItem("empty"),
                     });
  // One of each kind: a read-only file, a link to a folder, a dangling link and an empty folder.
  for (const char* name : {"ro.txt", "via", "dangling", "empty"}) {
    SCOPED_TRACE(name);
    std::error_code ec;
    EXPECT_TRUE(DeletePermanently(std::string("T:\\") + name, ec)) << ec.message();
    EXPECT_FALSE(fs::exists(fs::symlink_status(Host(name))));
  }
  // Deleting "via" must remove only the link, not the folder it names.
  EXPECT_TRUE(fs::exists(Host("real/keep.txt")));
}

TEST_F(DeletePermanentlyTest, Refusals) {
  struct Case {
    const char* path;
    std::errc error;
  };
  // Roots in any spelling or case are invalid_argument; unknown drives, missing items and paths
  // with no drive are no_such_file_or_directory.
  const Case kCases[] = {
      {"", std::errc::invalid_argument},
      {"C:\\", std::errc::invalid_argument},
      {"T:\\", std::errc::invalid_argument},
      {"t:/", std::errc::invalid_argument},
      {"T:\\sub\\..", std::errc::invalid_argument},  // the root under another spelling
      {"T:\\missing", std::errc::no_such_file_or_directory},
      {"Q:\\x", std::errc::no_such_file_or_directory},
      {"relative\\x", std::errc::no_such_file_or_directory},
  };
  // A file in T:'s root that survives every case proves no refusal deleted anything.
  WriteFile(Host("kept.txt"), "x");
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.path);
    std::error_code ec;
    EXPECT_FALSE(DeletePermanently(c.path, ec));
    EXPECT_EQ(ec, c.error) << ec.message();
  }
  EXPECT_TRUE(fs::exists(Host("kept.txt")));
  EXPECT_TRUE(fs::exists(folder_.Path() + "/c/keep"));
}

// A tmpfs mounted inside the tree; needs root and the right to mount, skipped elsewhere.
class ScopedTmpfs {
 public:
  explicit ScopedTmpfs(std::string at) : at_(std::move(at)) {
    // Mounting needs root and mount rights; a failure only leaves mounted_ false, and the test
    // then skips.
    mounted_ = mount("kavo-test", at_.c_str(), "tmpfs", 0, "size=1m") == 0;
  }
  ~ScopedTmpfs() {
    // MNT_DETACH unmounts even if something still uses the mount.
    if (mounted_) umount2(at_.c_str(), MNT_DETACH);
  }
  ScopedTmpfs(const ScopedTmpfs&) = delete;
  ScopedTmpfs& operator=(const ScopedTmpfs&) = delete;
  bool Mounted() const { return mounted_; }

 private:
  std::string at_;
  bool mounted_ = false;
};

TEST_F(DeletePermanentlyTest, NeverReachesIntoAMountedFileSystem) {
  MakeTree(Host(""), {FileItem("tree/before.txt", 1), FolderItem("tree/mnt")});
  ScopedTmpfs tmpfs(Host("tree/mnt"));
  if (!tmpfs.Mounted()) GTEST_SKIP() << "cannot mount a tmpfs here";
  WriteFile(Host("tree/mnt/precious.txt"), "keep");
  // Both the tree that contains the mount and the mount point itself must be refused with
  // device_or_resource_busy, leaving the tmpfs file intact.
  for (const char* path : {"T:\\tree", "T:\\tree\\mnt"}) {
    SCOPED_TRACE(path);
    std::error_code ec;
    EXPECT_FALSE(DeletePermanently(path, ec));
    EXPECT_EQ(ec, std::errc::device_or_resource_busy) << ec.message();
    EXPECT_EQ(ReadFile(Host("tree/mnt/precious.txt")), "keep");
  }
}

// The folder that holds the item stays as it is: only folders that go are opened up.
TEST_F(DeletePermanentlyTest, LockedParentIsReportedNotForced) {
  MakeTree(Host(""), {FolderItem("locked", 0555), FileItem("locked/f.txt", 1)});
  ScopedOrdinaryUser::HandOver(folder_.Path());
  std::error_code ec;
  {
    ScopedOrdinaryUser user;
    EXPECT_FALSE(DeletePermanently("T:\\locked\\f.txt", ec));
  }
  EXPECT_EQ(ec, std::errc::permission_denied) << ec.message();
  EXPECT_TRUE(fs::exists(Host("locked/f.txt")));
  struct stat st {};
  ASSERT_EQ(stat(Host("locked").c_str(), &st), 0);
  // The parent's mode must still be 0555: the deletion did not widen it to get in.
  EXPECT_EQ(st.st_mode & 07777, 0555u);
  // Reopened so TempFolder can clean up.
  chmod(Host("locked").c_str(), 0755);
}

// The opener is a script that writes its process id, its argument count and its arguments
// to a file (renamed into place, so a half-written file is never read).
class OpenWithDesktopTest : public testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(Host(""));
    // "$$" gives the script's process id, "$#" the argument count and "$@" each argument, one per
    // line.
    WriteOpener(R"("$$" "$#" "$@")");
    posix::Seams().opener = script_;
  }

  // The opener script: prints `printfArguments` (shell words), one per line.
  void WriteOpener(const std::string& printfArguments) const {
    // Written to a .part file and renamed, so WaitForOutput sees the output only once it is whole.
    WriteFile(script_, "#!/bin/sh\nprintf '%s\\n' " + printfArguments + " > '" + output_ +
                           ".part' && mv '" + output_ + ".part' '" + output_ + "'\n");
    ASSERT_EQ(chmod(script_.c_str(), 0755), 0);
  }
  // Restores the opener captured in savedOpener_, which is initialised before SetUp replaces it.
  void TearDown() override { posix::Seams().opener = savedOpener_; }

  std::string Host(const std::string& relative) const {
    return folder_.Path() + "/data/" + relative;
  }

  // The script's output lines, once it has written them.
  std::vector<std::string> WaitForOutput() const {
    // Polls up to 20 s; if nothing appears, ReadFile gives an empty text and the line-count
    // assertions fail.
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!fs::exists(output_) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(5ms);
    }
    std::vector<std::string> lines;
    std::string text = ReadFile(output_);
    // Each pass cuts off the text up to a newline and erases it along with the newline; a last
    // line without a newline is dropped.
    for (std::size_t end; (end = text.find('\n')) != std::string::npos; text.erase(0, end + 1)) {
      lines.push_back(text.substr(0, end));
    }
    return lines;
  }

  // True once `pid` is gone for good: reaped by someone, not left as a zombie.
  static bool WaitUntilReaped(pid_t pid) {
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < deadline) {
      siginfo_t info{};
      // WNOWAIT only looks and leaves any zombie for its real reaper; ECHILD means this process
      // has no such child to wait for.
      if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 &&
          errno == ECHILD) {
        return true;
      }
      std::this_thread::sleep_for(5ms);
    }
    return false;
  }

  TempFolder folder_;
  ScopedDrives drives_{"T:=" + folder_.Path() + "/data"};
  std::string script_ = folder_.Path() + "/opener.sh";
  std::string output_ = folder_.Path() + "/opener.out";
  std::string savedOpener_ = posix::Seams().opener;
};

TEST_F(OpenWithDesktopTest, PathArrivesAsOneVerbatimArgument) {
  // Quotes, a command substitution, a separator, backquotes and a glob: any shell parsing would
  // split or change the name.
  const std::string host = Host("a b 'q' \"d\" $(touch x) ;echo y`z` *.txt");
  WriteFile(host, "");
  std::error_code ec;
  ASSERT_TRUE(OpenWithDesktop(ToLogicalPath(host), ec)) << ec.message();
  const std::vector<std::string> lines = WaitForOutput();
  // Three lines: process id, argument count "1", and the host path unchanged.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1], "1");
  EXPECT_EQ(lines[2], host);
  EXPECT_FALSE(fs::exists(Host("x"))) << "a shell ran the command substitution";
  EXPECT_TRUE(WaitUntilReaped(std::stoi(lines[0]))) << "the opener was left a zombie";
}

// Whatever this process blocks or ignores, the opener starts clean (an inherited ignored
// SIGPIPE, say, would change how the viewer it starts behaves), and in a session of its own.
TEST_F(OpenWithDesktopTest, OpenerStartsWithDefaultSignalsInItsOwnSession) {
  // Output lines: process id, field 6 of /proc stat (the session id), then the blocked and ignored
  // signal masks in hex from /proc status.
  WriteOpener(R"sh("$$" "$(cut -d' ' -f6 /proc/$$/stat)" )sh"
              R"sh("$(sed -n 's/^SigBlk:[[:space:]]*//p' /proc/$$/status)" )sh"
              R"sh("$(sed -n 's/^SigIgn:[[:space:]]*//p' /proc/$$/status)")sh");
  WriteFile(Host("x.txt"), "");
  sigset_t blocked;
  sigset_t previousMask;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGUSR1);
  // SIGUSR1 is blocked and SIGUSR2 ignored only around the call, then both are restored so later
  // tests run unaltered.
  pthread_sigmask(SIG_BLOCK, &blocked, &previousMask);
  struct sigaction ignore {};
  struct sigaction previousAction {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGUSR2, &ignore, &previousAction);
  std::error_code ec;
  const bool opened = OpenWithDesktop("T:\\x.txt", ec);
  sigaction(SIGUSR2, &previousAction, nullptr);
  pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
  ASSERT_TRUE(opened) << ec.message();

  const std::vector<std::string> lines = WaitForOutput();
  ASSERT_EQ(lines.size(), 4u);
  // A session leader's session id equals its process id.
  EXPECT_EQ(std::stol(lines[1]), std::stol(lines[0])) << "not the leader of its own session";
  // /proc shows signal n as bit n-1 of the mask.
  const unsigned long long usr1 = 1ULL << (SIGUSR1 - 1);  // bit masks as /proc shows them
  const unsigned long long usr2 = 1ULL << (SIGUSR2 - 1);
  EXPECT_EQ(std::stoull(lines[2], nullptr, 16) & usr1, 0u) << "SIGUSR1 still blocked";
  EXPECT_EQ(std::stoull(lines[3], nullptr, 16) & usr2, 0u) << "SIGUSR2 still ignored";
  EXPECT_TRUE(WaitUntilReaped(std::stoi(lines[0])));
}

TEST_F(OpenWithDesktopTest, Failures) {
  WriteFile(Host("there.txt"), "");
  struct Case {
    const char* description;
    std::string opener;
    const char* path;
  };
  // All four must fail with no_such_file_or_directory: an opener that cannot be found by name or
  // by path, a missing item and an unknown drive.
  const Case kCases[] = {
      {"opener not on PATH", "kavo-no-such-opener", "T:\\there.txt"},
      {"opener path missing", folder_.Path() + "/missing-opener", "T:\\there.txt"},
      {"item missing", script_, "T:\\not-there.txt"},
      {"no such drive", script_, "Q:\\x"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.description);
    posix::Seams().opener = c.opener;
    std::error_code ec;
    EXPECT_FALSE(OpenWithDesktop(c.path, ec));
    EXPECT_EQ(ec, std::errc::no_such_file_or_directory) << ec.message();
  }
}

// A web address reaches the opener as one verbatim argument; nothing else is handed to it.
TEST_F(OpenWithDesktopTest, WebAddressArrivesVerbatimAndOtherTextIsRefused) {
  // An upper-case scheme is accepted; spaces, quotes and a substitution must reach the opener
  // untouched.
  const std::string address = "HTTPS://example.org/a b?q='x'&y=$(touch x);z";
  std::error_code ec;
  ASSERT_TRUE(OpenWebAddress(address, ec)) << ec.message();
  const std::vector<std::string> lines = WaitForOutput();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1], "1");
  EXPECT_EQ(lines[2], address);
  EXPECT_TRUE(WaitUntilReaped(std::stoi(lines[0])));
  // The empty text, a bare word, a leading dash, another scheme, a drive path and a misspelt
  // scheme are all refused with invalid_argument.
  for (const char* text : {"", "http", "-http://x", "ftp://x", "C:\\a", "htt://x"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(OpenWebAddress(text, ec));
    EXPECT_EQ(ec, std::errc::invalid_argument);
  }
}

}  // namespace
}  // namespace kavo::platform
