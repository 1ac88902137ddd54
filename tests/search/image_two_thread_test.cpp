// The build that reads folders on a second thread must give the image that the one-thread
// build gives, byte for byte, on trees that exercise everything the walk meets.
#include <gtest/gtest.h>
#include <time.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <random>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "platform/enumerate.h"
#include "platform/platform_env.h"
#include "search/folder_read_ahead.h"
#include "search/image_builder.h"
#include "support/scripted_prompter.h"
#include "support/temp_home.h"
#include "support/tree_files.h"
#include "support/zip_bytes.h"

namespace kavo::search {
namespace {

namespace fs = std::filesystem;
using platform::testing_env::ScopedDrives;
using platform::testing_env::ScopedEnv;
using platform::testing_env::TempFolder;
using testing_support::ScriptedPrompter;
using testing_support::TempHome;
using testing_support::WriteFile;
using testing_support::ZipBytes;

// Names of every kind the walk must carry through unchanged: separators of the record
// format, characters Windows forbids, bytes that are not UTF-8, case twins, long names.
const std::vector<std::string> kNameParts = {
    "a",        "B",          "report 2024", "x|y",       "a>b",        "c:d",
    "q?*",      "back\\slash", "\xC3\xA9t\xC3\xA9", "\xE6\x97\xA5\xE6\x9C\xAC", "bad\xFF\xFE",
    ".hidden",  "dots..",     "tab\tname",   "{#\xC2\xA6\\}", std::string(120, 'L'),
};

// Builds a random tree under `root`: folders wide and deep, empty ones, archives whole and
// damaged, links, and folders whose names mark them for the lister to refuse.
class RandomTree {
 public:
  RandomTree(fs::path root, unsigned seed) : root_(std::move(root)), random_(seed) {}

  void Make(std::size_t entries) {
    fs::create_directories(root_);
    MakeDeepChain();
    MakeWideFolder();
    std::vector<fs::path> folders{root_};
    for (std::size_t i = 0; i < entries; ++i) {
      const fs::path& parent = folders[Pick(folders.size())];
      const fs::path path = parent / Name();
      if (fs::exists(fs::symlink_status(path))) continue;
      switch (Pick(10)) {
        case 0: case 1: fs::create_directories(path); folders.push_back(path); break;
        case 2: WriteFile(path.string() + ".zip", Zip()); break;
        case 3: WriteFile(path.string() + ".ZIP", "PK\x03\x04 cut short"); break;
        case 4: fs::create_symlink(folders[Pick(folders.size())], path); break;
        case 5: fs::create_directories(fs::path(path.string() + " locked") / "inside"); break;
        default: WriteFile(path, std::string(Pick(3000), 'x')); break;
      }
    }
    testing_support::SetTreeTime(root_, testing_support::kTreeTime);
  }

 private:
  std::size_t Pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_); }

  std::string Name() {
    std::string name = kNameParts[Pick(kNameParts.size())];
    if (Pick(2) == 0) name += kNameParts[Pick(kNameParts.size())];
    return name + std::to_string(Pick(50));  // twins across folders, rarely within one
  }

  std::string Zip() {
    std::vector<testing_support::ZipFileEntry> entries;
    for (std::size_t i = Pick(6); i > 0; --i) {
      entries.push_back({"in/" + Name() + std::to_string(i) + ".txt", "data"});
    }
    return ZipBytes(entries);
  }

  void MakeDeepChain() {
    fs::path deep = root_ / "deep";
    for (int level = 0; level < 40; ++level) deep /= "level" + std::to_string(level);
    fs::create_directories(deep);
    WriteFile(deep / "bottom.txt", "bottom");
  }

  void MakeWideFolder() {
    const fs::path wide = root_ / "wide";
    for (int i = 0; i < 1200; ++i) WriteFile(wide / ("f" + std::to_string(i)), "");
    for (int i = 0; i < 60; ++i) fs::create_directories(wide / ("empty" + std::to_string(i)));
  }

  fs::path root_;
  std::mt19937 random_;
};

// Refuses folders whose name ends in " locked", as a folder without read permission would be
// (the tests may run as root, where permissions do not refuse).
platform::ListResult RefusingLister(std::string_view path, std::vector<platform::FolderEntry>& out,
                                    std::chrono::milliseconds deadline, std::error_code& ec) {
  if (path.ends_with(" locked\\")) return platform::ListResult::kAccessDenied;
  return platform::ListFolder(path, out, deadline, ec);
}

class ImageTwoThreadTest : public ::testing::TestWithParam<unsigned> {
 protected:
  ImageTwoThreadTest() : tz_("TZ", "UTC0"), drives_("D:=" + drive_.Path() + ":HD") { tzset(); }
  ~ImageTwoThreadTest() override { tzset(); }

  // The image's files after a build, without the drive facts line (free space moves as the
  // image itself is written).
  std::map<std::string, std::string> Build(bool oneThread, ImageBuildResult& result) {
    ImageBuildOptions options;
    // Counts where folders were read: a read-ahead that fell out of step would still give
    // the right image, only by reading every folder on the walking thread.
    options.listFolder = [this, self = std::this_thread::get_id()](
                             std::string_view path, std::vector<platform::FolderEntry>& out,
                             std::chrono::milliseconds deadline, std::error_code& ec) {
      ++(std::this_thread::get_id() == self ? readOnWalk_ : readAhead_);
      return RefusingLister(path, out, deadline, ec);
    };
    options.oneThread = oneThread;
    result = BuildImage(zio_, context_, "D:\\", options, progress_);
    std::map<std::string, std::string> files;
    for (const char* name : {"Archives/HD/D.nvi", "Archives/HD/D-Info.nvi"}) {
      std::string text = home_.ReadHostFile(name);
      const std::size_t facts = text.find("    ::>|");
      if (facts != std::string::npos) text.erase(facts, text.find("\r\n", facts) + 2 - facts);
      files[name] = text;
    }
    return files;
  }

  ScopedEnv tz_;
  TempFolder drive_;
  ScopedDrives drives_;
  TempHome home_;
  ScriptedPrompter prompter_;
  UtilityContext context_{prompter_};
  EzIO zio_{prompter_, "tester"};
  Progress progress_;
  std::atomic<int> readOnWalk_{0};
  std::atomic<int> readAhead_{0};
};

TEST_P(ImageTwoThreadTest, RandomTreeGivesTheSameImageBothWays) {
  RandomTree(drive_.Path(), GetParam()).Make(600);
  ImageBuildResult one;
  ImageBuildResult two;
  const auto oneThread = Build(true, one);
  EXPECT_EQ(readAhead_.exchange(0), 0);
  const int folders = readOnWalk_.exchange(0);
  const auto twoThreads = Build(false, two);
  // The walk reads a folder itself only when it is short of listings, and the reader then
  // hands that listing over: every folder is read once.
  EXPECT_EQ(readOnWalk_.load() + readAhead_.load(), folders);
  EXPECT_GT(readAhead_.load(), 0);
  ASSERT_EQ(one.outcome, ImageBuildOutcome::kDone) << one.error;
  ASSERT_EQ(two.outcome, ImageBuildOutcome::kDone) << two.error;
  for (const auto& [name, bytes] : oneThread) {
    ASSERT_GT(bytes.size(), 1000u) << name;  // the tree was imaged, not an empty shell
    EXPECT_TRUE(bytes == twoThreads.at(name)) << name << " differs between the two builds";
  }
  EXPECT_FALSE(one.unreadableFolders.empty());
  EXPECT_EQ(one.unreadableFolders, two.unreadableFolders);
  EXPECT_EQ(one.damagedArchives, two.damagedArchives);
  EXPECT_EQ(ListedText(one.counters), ListedText(two.counters));
  EXPECT_EQ(one.counters.totalBytes, two.counters.totalBytes);
}

INSTANTIATE_TEST_SUITE_P(Seeds, ImageTwoThreadTest, testing::Values(1u, 7u, 2024u, 90210u));

// A stop in the middle of the walk ends the build with the reader still ahead of it: the build
// returns (the reader is not left waiting for room) and the old image stays.
TEST(ImageTwoThreadStopTest, StopMidWalkEndsTheReaderAndKeepsTheOldImage) {
  ScopedEnv tz("TZ", "UTC0");
  TempFolder drive;
  ScopedDrives drives("D:=" + drive.Path() + ":HD");
  TempHome home;
  ScriptedPrompter prompter;
  UtilityContext context{prompter};
  EzIO zio{prompter, "tester"};
  RandomTree(drive.Path(), 5).Make(300);
  Progress whole;
  ASSERT_EQ(BuildImage(zio, context, "D:\\", {}, whole).outcome, ImageBuildOutcome::kDone);
  const std::string before = home.ReadHostFile("Archives/HD/D.nvi");

  std::stop_source stop;
  std::atomic<int> listed{0};
  ImageBuildOptions options;
  options.listFolder = [&](std::string_view path, std::vector<platform::FolderEntry>& out,
                           std::chrono::milliseconds deadline, std::error_code& ec) {
    if (++listed == 20) stop.request_stop();
    return platform::ListFolder(path, out, deadline, ec);
  };
  Progress stopping(stop.get_token());
  EXPECT_EQ(BuildImage(zio, context, "D:\\", options, stopping).outcome,
            ImageBuildOutcome::kStopped);
  EXPECT_EQ(home.ReadHostFile("Archives/HD/D.nvi"), before);
  EXPECT_FALSE(fs::exists(home.HostPath() + "/Temp.nvi"));
}

// A folder asked for out of the reader's order is still answered with its own listing.
TEST(FolderReadAheadTest, OutOfOrderRequestGetsItsOwnListing) {
  const std::map<std::string, std::vector<std::string>, std::less<>> tree = {
      {"D:\\", {"a", "b"}}, {"D:\\a\\", {"c"}}, {"D:\\b\\", {}}, {"D:\\a\\c\\", {}}};
  FolderLister lister = [&tree](std::string_view path, std::vector<platform::FolderEntry>& out,
                                std::chrono::milliseconds, std::error_code&) {
    out.clear();
    const auto found = tree.find(path);
    if (found == tree.end()) return platform::ListResult::kNotFound;
    for (const std::string& name : found->second) {
      out.push_back({name, platform::kAttrDirectory, 0, {}, false});
    }
    return platform::ListResult::kOk;
  };
  FolderReadAhead readAhead(lister, "D:\\", platform::kNoDeadline);
  FolderLister ahead = readAhead.Lister();
  std::vector<platform::FolderEntry> out;
  std::error_code ec;
  ASSERT_EQ(ahead("D:\\", out, platform::kNoDeadline, ec), platform::ListResult::kOk);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[1].name, "b");
  // The reader has "D:\a\" next; the walk asks for "D:\b\" first.
  EXPECT_EQ(ahead("D:\\b\\", out, platform::kNoDeadline, ec), platform::ListResult::kOk);
  EXPECT_TRUE(out.empty());
  ASSERT_EQ(ahead("D:\\a\\", out, platform::kNoDeadline, ec), platform::ListResult::kOk);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].name, "c");
  EXPECT_EQ(ahead("D:\\gone\\", out, platform::kNoDeadline, ec), platform::ListResult::kNotFound);
}

// A walk short of listings reads a folder the reader comes to later, and the folders below it,
// and the reader hands those listings over in their turn: here the reader is held in "a" until
// the walk has read "c", and in "b" until it has read "c\y".
TEST(FolderReadAheadTest, AWalkShortOfListingsReadsAFolderOfTheReaders) {
  const std::map<std::string, std::vector<std::string>, std::less<>> tree = {
      {"D:\\", {"a", "b", "c"}}, {"D:\\a\\", {"x"}}, {"D:\\b\\", {}},
      {"D:\\c\\", {"y"}},      {"D:\\a\\x\\", {}}, {"D:\\c\\y\\", {}}};
  std::mutex mutex;
  std::condition_variable changed;
  bool cRead = false;
  bool yRead = false;
  bool readerInA = false;
  std::map<std::string, int> reads;
  std::map<std::string, std::thread::id> readBy;
  FolderLister lister = [&](std::string_view path, std::vector<platform::FolderEntry>& out,
                            std::chrono::milliseconds, std::error_code&) {
    std::unique_lock lock(mutex);
    ++reads[std::string(path)];
    readBy[std::string(path)] = std::this_thread::get_id();
    if (path == "D:\\a\\") {
      readerInA = true;
      changed.notify_all();
      // Not forever: without the walk's help the reader goes on, and the test fails below.
      changed.wait_for(lock, std::chrono::seconds(5), [&] { return cRead; });
    }
    if (path == "D:\\b\\") {
      changed.wait_for(lock, std::chrono::seconds(5), [&] { return yRead; });
    }
    if (path == "D:\\c\\") cRead = true;
    if (path == "D:\\c\\y\\") yRead = true;
    changed.notify_all();
    out.clear();
    for (const std::string& name : tree.at(std::string(path))) {
      out.push_back({name, platform::kAttrDirectory, 0, {}, false});
    }
    return platform::ListResult::kOk;
  };
  FolderReadAhead readAhead(lister, "D:\\", platform::kNoDeadline);
  FolderLister ahead = readAhead.Lister();
  const auto names = [&](std::string_view folder) {
    std::vector<platform::FolderEntry> out;
    std::error_code ec;
    EXPECT_EQ(ahead(folder, out, platform::kNoDeadline, ec), platform::ListResult::kOk) << folder;
    std::vector<std::string> listed;
    for (const platform::FolderEntry& entry : out) listed.push_back(entry.name);
    return listed;
  };
  using Names = std::vector<std::string>;
  EXPECT_EQ(names("D:\\"), (Names{"a", "b", "c"}));
  {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return readerInA; });
  }
  EXPECT_EQ(names("D:\\a\\"), Names{"x"});  // the walk reads "c" while the reader is held
  EXPECT_EQ(names("D:\\a\\x\\"), Names{});
  EXPECT_EQ(names("D:\\b\\"), Names{});
  EXPECT_EQ(names("D:\\c\\"), Names{"y"});
  EXPECT_EQ(names("D:\\c\\y\\"), Names{});
  std::lock_guard lock(mutex);
  EXPECT_EQ(readBy["D:\\c\\"], std::this_thread::get_id());
  EXPECT_EQ(readBy["D:\\c\\y\\"], std::this_thread::get_id());
  EXPECT_NE(readBy["D:\\a\\"], std::this_thread::get_id());
  for (const auto& [folder, count] : reads) EXPECT_EQ(count, 1) << folder;
  EXPECT_EQ(reads.size(), tree.size());
}

}  // namespace
}  // namespace kavo::search
