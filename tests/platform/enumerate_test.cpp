#include "platform/enumerate.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/posix/folder_open.h"
#include "platform_env.h"

namespace kavo::platform {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr auto kPatient = 10s;

// One thing to make under the temp folder: a file of `size` bytes, a folder (path ends in
// "/"), or a symbolic link to `target` (relative to the link's folder).
struct TreeItem {
  std::string path;
  std::uint64_t size = 0;
  const char* target = nullptr;
};

// A temp folder that is drive T:, filled from a list of relative paths.
class EnumerateTest : public testing::Test {
 protected:
  std::string Host(const std::string& relative) const { return folder_.Path() + "/" + relative; }

  void Make(const std::vector<TreeItem>& items) const {
    for (const TreeItem& item : items) {
      const std::string path = Host(item.path);
      if (item.target != nullptr) {
        ASSERT_EQ(symlink(item.target, path.c_str()), 0) << item.path;
      } else if (item.path.ends_with('/')) {
        fs::create_directories(path);
      } else {
        std::ofstream(path, std::ios::binary) << std::string(item.size, 'x');
      }
    }
  }

  static std::vector<std::string> Names(const std::vector<FolderEntry>& entries) {
    std::vector<std::string> names;
    for (const FolderEntry& entry : entries) names.push_back(entry.name);
    return names;
  }

  static bool IsRoot() { return geteuid() == 0; }

  testing_env::TempFolder folder_;
  testing_env::ScopedDrives drives_{"T:=" + folder_.Path()};
};

// Byte-exact logical names: "|" becomes U+F07C, the stray byte 0xFF becomes U+F0FF.
constexpr const char* kPipeName =
    "a\xEF\x81\xBC"
    "b";
constexpr const char* kBadByteName = "bad\xEF\x83\xBF";

const std::vector<TreeItem> kTree = {
    {"a.txt", 3},
    {"big.bin", 5000},
    {"sub/"},
    {"sub/inner.txt", 7},
    {".hidden", 1},
    {".config/"},
    {"a|b", 2},
    {"bad\xFF", 4},
    {"link-to-sub", 0, "sub"},
    {"link-to-file", 0, "a.txt"},
    {"loop-a", 0, "loop-b"},
    {"loop-b", 0, "loop-a"},
    {"dangling", 0, "nowhere"},
};

struct Expected {
  std::string name;
  std::uint32_t attributes;
  std::uint64_t size;
};

// In byte order of the logical names.
const std::vector<Expected> kExpectedRoot = {
    {".config", kAttrDirectory | kAttrHidden, 0},
    {".hidden", kAttrArchive | kAttrHidden, 1},
    {"a.txt", kAttrArchive, 3},
    {kPipeName, kAttrArchive, 2},
    {kBadByteName, kAttrArchive, 4},
    {"big.bin", kAttrArchive, 5000},
    {"dangling", kAttrReparsePoint, 0},
    {"link-to-file", kAttrReparsePoint, 0},  // a link to a file has no size of its own
    {"link-to-sub", kAttrReparsePoint | kAttrDirectory, 0},
    {"loop-a", kAttrReparsePoint, 0},  // the loop is reported, not followed
    {"loop-b", kAttrReparsePoint, 0},
    {"sub", kAttrDirectory, 0},
};

TEST_F(EnumerateTest, ListsEveryKindSortedAndMapped) {
  Make(kTree);
  std::vector<FolderEntry> entries;
  std::error_code ec;
  ASSERT_EQ(ListFolder("T:\\", entries, kPatient, ec), ListResult::kOk) << ec.message();
  ASSERT_EQ(entries.size(), kExpectedRoot.size()) << testing::PrintToString(Names(entries));
  for (std::size_t i = 0; i < entries.size(); ++i) {
    SCOPED_TRACE(kExpectedRoot[i].name);
    EXPECT_EQ(entries[i].name, kExpectedRoot[i].name);
    EXPECT_EQ(entries[i].attributes, kExpectedRoot[i].attributes);
    EXPECT_EQ(entries[i].size, kExpectedRoot[i].size);
  }
}

TEST_F(EnumerateTest, ListsASubFolderAndThroughALinkGivenAsThePath) {
  Make(kTree);
  for (const char* path : {"T:\\sub", "T:\\sub\\", "T:/sub", "T:\\link-to-sub"}) {
    SCOPED_TRACE(path);
    std::vector<FolderEntry> entries;
    std::error_code ec;
    ASSERT_EQ(ListFolder(path, entries, kPatient, ec), ListResult::kOk) << ec.message();
    ASSERT_EQ(Names(entries), std::vector<std::string>{"inner.txt"});
    EXPECT_EQ(entries[0].size, 7u);
  }
}

TEST_F(EnumerateTest, ReportsTheModifiedTimeToTheNanosecond) {
  Make({{"stamped.txt", 1}, {"stamped-folder/"}});
  const timespec stamp = {1700000000, 123456789};
  const timespec times[2] = {stamp, stamp};
  ASSERT_EQ(utimensat(AT_FDCWD, Host("stamped.txt").c_str(), times, 0), 0);
  ASSERT_EQ(utimensat(AT_FDCWD, Host("stamped-folder").c_str(), times, 0), 0);
  std::vector<FolderEntry> entries;
  std::error_code ec;
  ASSERT_EQ(ListFolder("T:\\", entries, kPatient, ec), ListResult::kOk);
  ASSERT_EQ(entries.size(), 2u);
  const FileTime expected(std::chrono::seconds(1700000000) + std::chrono::nanoseconds(123456789));
  EXPECT_EQ(entries[0].modified, expected);
  EXPECT_EQ(entries[1].modified, expected);
}

TEST_F(EnumerateTest, AnEmptyFolderListsNothing) {
  std::vector<FolderEntry> entries = {FolderEntry{"stale"}};
  std::error_code ec;
  EXPECT_EQ(ListFolder("T:\\", entries, kPatient, ec), ListResult::kOk);
  EXPECT_TRUE(entries.empty());  // never "." or "..", and the old content is gone
}

TEST_F(EnumerateTest, NonWritableIsReadOnly) {
  if (IsRoot()) GTEST_SKIP() << "permission bits do not stop root";
  Make({{"ro.txt", 1}, {"ro-folder/"}});
  ASSERT_EQ(chmod(Host("ro.txt").c_str(), 0444), 0);
  ASSERT_EQ(chmod(Host("ro-folder").c_str(), 0555), 0);
  std::vector<FolderEntry> entries;
  std::error_code ec;
  ASSERT_EQ(ListFolder("T:\\", entries, kPatient, ec), ListResult::kOk);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].attributes, kAttrDirectory | kAttrReadOnly);
  EXPECT_EQ(entries[1].attributes, kAttrArchive | kAttrReadOnly);
  chmod(Host("ro-folder").c_str(), 0755);
}

TEST_F(EnumerateTest, AFolderWeMayNotReadIsAccessDenied) {
  if (IsRoot()) GTEST_SKIP() << "permission bits do not stop root";
  Make({{"locked/"}});
  ASSERT_EQ(chmod(Host("locked").c_str(), 0), 0);
  std::vector<FolderEntry> entries;
  std::error_code ec;
  EXPECT_EQ(ListFolder("T:\\locked", entries, kPatient, ec), ListResult::kAccessDenied);
  EXPECT_EQ(ec, std::errc::permission_denied);
  chmod(Host("locked").c_str(), 0755);
}

struct FailureCase {
  const char* description;
  const char* path;
  ListResult result;
};

const FailureCase kFailures[] = {
    {"missing folder", "T:\\missing", ListResult::kNotFound},
    {"missing parent", "T:\\missing\\deeper", ListResult::kNotFound},
    {"a file given as folder", "T:\\a.txt", ListResult::kNotFound},
    {"a dangling link", "T:\\dangling", ListResult::kNotFound},
    {"a drive not in the table", "Q:\\", ListResult::kNotFound},
    {"not a logical path", "relative", ListResult::kNotFound},
    {"a link loop", "T:\\loop-a", ListResult::kFailed},  // the host says ELOOP
};

class EnumerateFailureTest : public EnumerateTest,
                             public testing::WithParamInterface<FailureCase> {};

TEST_P(EnumerateFailureTest, ReportsWhyAndListsNothing) {
  Make(kTree);
  const FailureCase& c = GetParam();
  std::vector<FolderEntry> entries = {FolderEntry{"stale"}};
  std::error_code ec;
  EXPECT_EQ(ListFolder(c.path, entries, kPatient, ec), c.result);
  EXPECT_TRUE(ec);
  EXPECT_TRUE(entries.empty());
  int calls = 0;
  EXPECT_EQ(ForEachInFolder(
                c.path, [&](const FolderEntry&) { return ++calls, true; }, kPatient, ec),
            c.result);
  EXPECT_EQ(calls, 0);
}

INSTANTIATE_TEST_SUITE_P(Paths, EnumerateFailureTest, testing::ValuesIn(kFailures),
                         [](const testing::TestParamInfo<FailureCase>& info) {
                           return testing_env::CaseName(info.param.description);
                         });

TEST_F(EnumerateTest, ForEachSeesWhatTheListHolds) {
  Make(kTree);
  std::vector<FolderEntry> listed;
  std::vector<FolderEntry> visited;
  std::error_code ec;
  ASSERT_EQ(ListFolder("T:\\", listed, kPatient, ec), ListResult::kOk);
  ASSERT_EQ(ForEachInFolder(
                "T:\\",
                [&](const FolderEntry& entry) {
                  visited.push_back(entry);
                  return true;
                },
                kPatient, ec),
            ListResult::kOk);
  std::sort(visited.begin(), visited.end(),
            [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
  ASSERT_EQ(Names(visited), Names(listed));
  for (std::size_t i = 0; i < listed.size(); ++i) {
    SCOPED_TRACE(listed[i].name);
    EXPECT_EQ(visited[i].attributes, listed[i].attributes);
    EXPECT_EQ(visited[i].size, listed[i].size);
    EXPECT_EQ(visited[i].modified, listed[i].modified);
  }
}

TEST_F(EnumerateTest, ForEachStopsWhenAsked) {
  Make(kTree);
  int calls = 0;
  std::error_code ec;
  EXPECT_EQ(ForEachInFolder(
                "T:\\", [&](const FolderEntry&) { return ++calls < 2; }, kPatient, ec),
            ListResult::kStopped);
  EXPECT_EQ(calls, 2);
  EXPECT_FALSE(ec);
}

TEST_F(EnumerateTest, AnEntryRemovedWhileListingIsSkipped) {
  const std::vector<std::string> names = {"f1", "f2", "f3", "f4", "f5"};
  for (const std::string& name : names) Make({{name, 1}});
  std::vector<std::string> seen;
  std::error_code ec;
  const ListResult result = ForEachInFolder(
      "T:\\",
      [&](const FolderEntry& entry) {
        // The folder was read ahead, so the other names are still to come from the buffer.
        if (seen.empty()) {
          for (const std::string& name : names) {
            if (name != entry.name) fs::remove(Host(name));
          }
        }
        seen.push_back(entry.name);
        return true;
      },
      kPatient, ec);
  EXPECT_EQ(result, ListResult::kOk);
  EXPECT_EQ(seen.size(), 1u) << testing::PrintToString(seen);
}

// Stands in for an open that hangs (a sleeping drive) until the test lets it go.
class HangingOpener {
 public:
  static int Open(const std::string&, std::error_code& ec) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [] { return released_; });
    returned_ = true;
    changed_.notify_all();
    ec = std::make_error_code(std::errc::io_error);
    return -1;
  }

  static void Release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }

  static bool WaitUntilReturned() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kPatient, [] { return returned_; });
  }

 private:
  static inline std::mutex mutex_;
  static inline std::condition_variable changed_;
  static inline bool released_ = false;
  static inline bool returned_ = false;
};

TEST_F(EnumerateTest, GivesUpWhenTheFolderDoesNotOpenInTime) {
  Make(kTree);
  const posix::FolderOpener previous = posix::SetFolderOpenerForTesting(HangingOpener::Open);
  std::vector<FolderEntry> entries;
  std::error_code ec;
  const ListResult result = ListFolder("T:\\", entries, 50ms, ec);
  posix::SetFolderOpenerForTesting(previous);
  HangingOpener::Release();
  EXPECT_EQ(result, ListResult::kNotReady);
  EXPECT_EQ(ec, std::errc::timed_out);
  EXPECT_TRUE(entries.empty());
  EXPECT_TRUE(HangingOpener::WaitUntilReturned());
  // The real opener is back.
  EXPECT_EQ(ListFolder("T:\\", entries, kPatient, ec), ListResult::kOk);
  EXPECT_EQ(entries.size(), kExpectedRoot.size());
}

// Notes the thread each open runs on, then opens for real.
class RecordingOpener {
 public:
  static int Open(const std::string& hostPath, std::error_code& ec) {
    std::lock_guard lock(mutex_);
    threads_.push_back(std::this_thread::get_id());
    return posix::OpenHostFolder(hostPath, ec);
  }
  static std::vector<std::thread::id> Take() {
    std::lock_guard lock(mutex_);
    return std::exchange(threads_, {});
  }

 private:
  static inline std::mutex mutex_;
  static inline std::vector<std::thread::id> threads_;
};

TEST_F(EnumerateTest, OpensOnAHelperUnlessThereIsNoDeadline) {
  Make(kTree);
  const posix::FolderOpener previous = posix::SetFolderOpenerForTesting(RecordingOpener::Open);
  std::vector<FolderEntry> entries;
  std::error_code ec;
  const ListResult withDeadline = ListFolder("T:\\sub", entries, kPatient, ec);
  const ListResult again = ListFolder("T:\\", entries, kPatient, ec);
  const ListResult withoutDeadline = ListFolder("T:\\sub", entries, kNoDeadline, ec);
  posix::SetFolderOpenerForTesting(previous);
  EXPECT_EQ(withDeadline, ListResult::kOk);
  EXPECT_EQ(again, ListResult::kOk);
  EXPECT_EQ(withoutDeadline, ListResult::kOk);
  EXPECT_EQ(Names(entries), std::vector<std::string>{"inner.txt"});
  const std::vector<std::thread::id> threads = RecordingOpener::Take();
  ASSERT_EQ(threads.size(), 3u);
  EXPECT_NE(threads[0], std::this_thread::get_id());
  EXPECT_EQ(threads[1], threads[0]);  // the helper is kept between folders
  EXPECT_EQ(threads[2], std::this_thread::get_id());
}

// Local times: TZ fixed for the test so that the expected instants are known.
class LocalTimeTest : public testing::Test {
 protected:
  void UseZone(const char* zone) {
    tz_.emplace("TZ", zone);
    tzset();
  }
  void TearDown() override {
    tz_.reset();
    tzset();
  }

 private:
  std::optional<testing_env::ScopedEnv> tz_;
};

constexpr const char* kCet = "CET-1CEST,M3.5.0,M10.5.0/3";

struct TimeCase {
  const char* zone;
  const char* text;
  std::optional<std::int64_t> epochSeconds;  // nothing where the zone leaves two answers
};

// Seconds from `date -u -d ... +%s`.
const TimeCase kTimes[] = {
    {"UTC0", "1970-01-01 00:00:00", 0},
    {"UTC0", "1969-12-31 23:59:59", -1},  // mktime's error value, yet a real time
    {"UTC0", "2000-02-29 23:59:59", 951868799},
    {kCet, "2024-01-15 08:30:00", 1705303800},    // winter: UTC+1
    {kCet, "2024-07-01 12:00:00", 1719828000},    // summer: UTC+2
    {kCet, "2024-03-31 03:00:00", 1711846800},    // the first summer hour
    {kCet, "2024-10-27 02:30:00", std::nullopt},  // the hour that happens twice
};

TEST_F(LocalTimeTest, TextAndTimeRoundTrip) {
  for (const TimeCase& c : kTimes) {
    SCOPED_TRACE(std::string(c.zone) + " " + c.text);
    UseZone(c.zone);
    const std::optional<FileTime> time = ParseLocalDateTime(c.text);
    ASSERT_TRUE(time.has_value());
    EXPECT_EQ(LocalDateTimeText(*time), c.text);
    if (c.epochSeconds) {
      EXPECT_EQ(std::chrono::duration_cast<std::chrono::seconds>(time->time_since_epoch()).count(),
                *c.epochSeconds);
    }
  }
}

TEST_F(LocalTimeTest, TextDropsTheFractionTowardsThePast) {
  UseZone("UTC0");
  const FileTime epoch{};
  EXPECT_EQ(LocalDateTimeText(epoch + 1900ms), "1970-01-01 00:00:01");
  EXPECT_EQ(LocalDateTimeText(epoch - 500ms), "1969-12-31 23:59:59");
  // The ends of what a file time holds, with every digit written.
  EXPECT_EQ(LocalDateTimeText(FileTime::max()), "2262-04-11 23:47:16");
  EXPECT_EQ(LocalDateTimeText(FileTime::min()), "1677-09-21 00:12:43");
  EXPECT_EQ(LocalDateTimeText(epoch + std::chrono::seconds(1009872000)), "2002-01-01 08:00:00");
}

TEST_F(LocalTimeTest, MalformedTextIsRefused) {
  UseZone("UTC0");
  const char* const kMalformed[] = {
      "",
      "2024-01-15 08:30",      // no seconds
      "2024-01-15T08:30:00",   // ISO separator
      "2024/01/15 08:30:00",   // other date separator
      "2024-1-15 08:30:00",    // digits not padded
      " 2024-01-15 08:30:00",  // leading blank
      "2024-01-15 08:30:00 ",  // trailing blank
      "+024-01-15 08:30:00",   // sign instead of a digit
      "2024-01-15 08:3x:00",   // letter
      "2024-00-10 00:00:00",   // month 0
      "2024-13-01 00:00:00",   // month 13
      "2024-01-00 00:00:00",   // day 0
      "2024-04-31 00:00:00",   // April has 30 days
      "2023-02-29 00:00:00",   // not a leap year
      "1900-02-29 00:00:00",   // a century is not a leap year
      "2024-01-15 24:00:00",   // hour 24
      "2024-01-15 23:60:00",   // minute 60
      "2024-01-15 23:59:60",   // leap seconds are not kept
      "1500-01-01 00:00:00",   // before what a FileTime can hold
      "9999-12-31 23:59:59",   // after it
  };
  for (const char* text : kMalformed) {
    EXPECT_EQ(ParseLocalDateTime(text), std::nullopt) << '"' << text << '"';
  }
  EXPECT_TRUE(ParseLocalDateTime("2000-02-29 00:00:00").has_value());  // a 400th year is
}

}  // namespace
}  // namespace kavo::platform

namespace kavo::platform {
namespace {

std::size_t OpenDescriptors() {
  return static_cast<std::size_t>(std::distance(fs::directory_iterator("/proc/self/fd"),
                                                fs::directory_iterator()));
}

// Folders listed while a ListingFromParents lives come out as they do without it, in a walk's
// order and out of it (a sibling after a deep folder, the drive's root again, a folder that
// is not there), and its descriptors are gone with it.
TEST_F(EnumerateTest, ListingFromParentsListsAsAPlainListing) {
  Make({{"a/b/c/", 0}, {"a/b/c/f.txt", 2}, {"a/d/", 0}, {"a/d/g", 1}, {"e/", 0}, {"e/h", 3}});
  const std::vector<std::string> order = {"T:\\",        "T:\\a\\",  "T:\\a\\b\\",
                                          "T:\\a\\b\\c\\", "T:\\a\\d\\", "T:\\e\\",
                                          "T:\\a\\b\\c\\", "T:\\",     "T:\\gone\\"};
  const auto listAll = [&] {
    std::vector<std::pair<ListResult, std::vector<std::string>>> lists;
    for (const std::string& folder : order) {
      std::vector<FolderEntry> entries;
      std::error_code ec;
      const ListResult result = ListFolder(folder, entries, kNoDeadline, ec);
      lists.emplace_back(result, Names(entries));
    }
    return lists;
  };
  const auto plain = listAll();
  const std::size_t before = OpenDescriptors();
  {
    const ListingFromParents fromParents;
    EXPECT_EQ(listAll(), plain);
    std::vector<FolderEntry> entries;
    std::error_code ec;
    ASSERT_EQ(ListFolder("T:\\a\\b\\", entries, kNoDeadline, ec), ListResult::kOk);
    fs::rename(Host("a/b"), Host("a/moved"));
    // A walk inside "b" goes on inside it, wherever it went, as a walk that holds its folders
    // open does; its path, listed afresh, is gone.
    ASSERT_EQ(ListFolder("T:\\a\\b\\c\\", entries, kNoDeadline, ec), ListResult::kOk);
    EXPECT_EQ(Names(entries), std::vector<std::string>{"f.txt"});
    EXPECT_EQ(ListFolder("T:\\a\\b\\", entries, kNoDeadline, ec), ListResult::kNotFound);
    ASSERT_EQ(ListFolder("T:\\a\\moved\\c\\", entries, kNoDeadline, ec), ListResult::kOk);
    EXPECT_EQ(Names(entries), std::vector<std::string>{"f.txt"});
  }
  EXPECT_EQ(OpenDescriptors(), before);
}

}  // namespace
}  // namespace kavo::platform
