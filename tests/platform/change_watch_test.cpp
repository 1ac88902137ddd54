/*
 * Checks the change watch against real file operations and against hand-made kernel records. The
 * parameterized tests map drive W: onto a fresh temporary folder and watch W:\watched. They then
 * write, rename and delete host files and read batches back through Read. Each runs once with the
 * per-folder method, and once with the whole-file-system method where the process may use it. The
 * plain tests feed byte buffers laid out like inotify and fanotify records straight to the event
 * parsers, checking the folder lookup, the rescan flag on a lost queue, and that cut or damaged
 * records never become changes.
 */
#include "platform/change_watch.h"

#include <gtest/gtest.h>
#include <linux/fanotify.h>
#include <sys/inotify.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <stop_token>
#include <vector>

#include "platform/posix/change_watch_events.h"
#include "platform_env.h"

namespace kavo::platform {
namespace {

namespace fs = std::filesystem;

// Reads until `name` is reported in `folder` or half a second passes without it.
bool Reported(ChangeWatch& watch, const std::string& folder, const std::string& name) {
  // Up to ten reads of at most 50 ms each. A batch holding only other changes is dropped, so
  // callers drain leftovers with their own Read before expecting quiet.
  for (int round = 0; round < 10; ++round) {
    const ChangeBatch batch = watch.Read(50);
    const bool seen = std::ranges::any_of(batch.changes, [&](const FolderChange& change) {
      return change.folder == folder && change.name == name;
    });
    if (seen) return true;
  }
  return false;
}

using Method = ChangeWatch::Method;

// Every test runs for both methods; the whole-file-system one is skipped where the process
// may not use it (no CAP_SYS_ADMIN, an older kernel, a file system without handles).
class ChangeWatchTest : public testing::TestWithParam<Method> {
 protected:
  // Runs after the members are built, and the folders must exist before AddFolder. The skip check
  // follows AddFolder because the method used can change as folders are added, as the fallback
  // test below shows.
  void SetUp() override {
    fs::create_directories(folder_.Path() + "/watched/sub");
    fs::create_directories(folder_.Path() + "/other");
    std::ofstream(folder_.Path() + "/watched/old.txt") << "one";
    std::error_code ec;
    ASSERT_TRUE(watch_.Ready());
    ASSERT_TRUE(watch_.AddFolder("W:\\watched", ec)) << ec.message();
    if (GetParam() == Method::kWholeFileSystem && watch_.UsedMethod() != GetParam()) {
      GTEST_SKIP() << "this process may not watch a whole file system here";
    }
    EXPECT_EQ(watch_.UsedMethod(), GetParam());
  }
  std::string Host(const std::string& relative) const { return folder_.Path() + "/" + relative; }

  // Declared before drives_ and watch_ because members are built in declaration order and drives_
  // reads this folder's path.
  testing_env::TempFolder folder_;
  testing_env::ScopedDrives drives_{"W:=" + folder_.Path()};
  ChangeWatch watch_{GetParam()};
};

INSTANTIATE_TEST_SUITE_P(Methods, ChangeWatchTest,
                         testing::Values(Method::kFolders, Method::kWholeFileSystem),
                         [](const testing::TestParamInfo<Method>& info) {
                           return info.param == Method::kFolders ? "Folders" : "WholeFileSystem";
                         });

// One host operation: a label for failure output, a function run on the host root, and the entry
// name the watch must report for it.
struct HostChange {
  const char* what;
  void (*make)(const std::string& root);
  const char* reportedName;
};

TEST_P(ChangeWatchTest, CreateModifyRenameAndDeleteAreSeen) {
  // The cases run in order and build on each other: delete removes the file create made, and
  // rename away moves old.txt after modify wrote to it. The folder is renamed and deleted after it
  // is made, and the mode change touches the file that was renamed in.
  const HostChange cases[] = {
      {"create", [](const std::string& r) { std::ofstream(r + "/watched/new.txt") << "x"; },
       "new.txt"},
      {"modify", [](const std::string& r) { std::ofstream(r + "/watched/old.txt", std::ios::app) << "2"; },
       "old.txt"},
      {"rename in", [](const std::string& r) {
         std::ofstream(r + "/other/moved.txt") << "m";
         fs::rename(r + "/other/moved.txt", r + "/watched/moved.txt");
       },
       "moved.txt"},
      {"rename away", [](const std::string& r) { fs::rename(r + "/watched/old.txt", r + "/other/gone.txt"); },
       "old.txt"},
      {"delete", [](const std::string& r) { fs::remove(r + "/watched/new.txt"); }, "new.txt"},
      {"folder made", [](const std::string& r) { fs::create_directory(r + "/watched/made"); },
       "made"},
      {"folder renamed",
       [](const std::string& r) { fs::rename(r + "/watched/made", r + "/watched/named"); },
       "named"},
      {"folder deleted", [](const std::string& r) { fs::remove(r + "/watched/named"); }, "named"},
      {"mode changed",
       [](const std::string& r) {
         fs::permissions(r + "/watched/moved.txt", fs::perms::owner_exec, fs::perm_options::add);
       },
       "moved.txt"},
  };
  for (const HostChange& change : cases) {
    change.make(folder_.Path());
    EXPECT_TRUE(Reported(watch_, "W:\\watched", change.reportedName)) << change.what;
  }
}

TEST_P(ChangeWatchTest, OtherFoldersAndRemovedWatchesStayQuiet) {
  std::ofstream(Host("other/x.txt")) << "x";
  std::ofstream(Host("watched/sub/deeper.txt")) << "x";  // only the folder's own entries count
  // Neither write is an entry of W:\watched itself, so a 100 ms read must find nothing.
  EXPECT_TRUE(watch_.Read(100).Empty());
  watch_.RemoveFolder("W:\\watched");
  EXPECT_FALSE(watch_.Watching("W:\\watched"));
  watch_.Read(0);  // the watch's own removal notice
  std::ofstream(Host("watched/late.txt")) << "x";
  EXPECT_TRUE(watch_.Read(100).changes.empty());
}

TEST_P(ChangeWatchTest, MissingFolderIsRefused) {
  for (const char* place : {"W:\\nowhere", "W:\\watched\\old.txt"}) {
    std::error_code ec;
    EXPECT_FALSE(watch_.AddFolder(place, ec)) << place;
    EXPECT_TRUE(ec) << place;
    EXPECT_FALSE(watch_.Watching(place)) << place;
  }
}

// Changes in folders not watched (on a watched file system they are still read) do not end a
// wait: it lasts until a watched folder changes.
TEST_P(ChangeWatchTest, ChangesElsewhereDoNotEndTheWait) {
  std::stop_source stop;
  // Read(-1) waits without limit, so it runs on its own thread and the test can check that it is
  // still blocked.
  auto waiting = std::async(std::launch::async, [&] { return watch_.Read(-1, stop.get_token()); });
  for (int i = 0; i < 5; ++i) std::ofstream(Host("other/busy" + std::to_string(i))) << i;
  // Five writes to W:\other must leave the wait running after 300 ms.
  EXPECT_EQ(waiting.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
  std::ofstream(Host("watched/late.txt")) << "x";
  ASSERT_EQ(waiting.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  const ChangeBatch batch = waiting.get();
  ASSERT_FALSE(batch.changes.empty());
  // The batch that ended the wait holds only changes of the watched folder and none of the busy
  // writes.
  EXPECT_TRUE(std::ranges::all_of(batch.changes, [](const FolderChange& change) {
    return change.folder == "W:\\watched";
  }));
  watch_.Read(100);  // the rest of that file's events

  // A timed wait, too, lasts its time (it can only be longer on a loaded machine).
  std::ofstream(Host("other/busy")) << "again";
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(watch_.Read(150).Empty());
  // The bound sits 10 ms under the 150 ms asked for.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(140));
}

// A wait without limit ends with a change, or with nothing as soon as a stop is requested.
TEST_P(ChangeWatchTest, EndlessWaitEndsWithAChangeOrAStop) {
  std::stop_source stop;
  auto waiting = std::async(std::launch::async, [&] { return watch_.Read(-1, stop.get_token()); });
  std::ofstream(Host("watched/woke.txt")) << "x";
  ASSERT_EQ(waiting.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  const ChangeBatch woke = waiting.get();
  EXPECT_TRUE(std::ranges::any_of(woke.changes, [](const FolderChange& change) {
    return change.name == "woke.txt";
  }));
  watch_.Read(0);  // the rest of that file's events

  // Same stop source, not yet stopped: with nothing written, the wait must still be running after
  // 200 ms.
  waiting = std::async(std::launch::async, [&] { return watch_.Read(-1, stop.get_token()); });
  EXPECT_EQ(waiting.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
  stop.request_stop();
  ASSERT_EQ(waiting.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  EXPECT_TRUE(waiting.get().Empty());
  EXPECT_TRUE(watch_.Read(-1, stop.get_token()).Empty());  // already stopped: no wait at all
}

TEST_P(ChangeWatchTest, RemoveFoldersIfDropsOnlyTheNamedWatches) {
  std::error_code ec;
  // A second watch, so the predicate picks one of two and W:\watched must survive.
  ASSERT_TRUE(watch_.AddFolder("W:\\other", ec)) << ec.message();
  watch_.RemoveFoldersIf([](const std::string& folder) { return folder == "W:\\other"; });
  EXPECT_EQ(watch_.Folders(), std::vector<std::string>{"W:\\watched"});
  // Empties whatever the add and the removal left queued before the writes are made.
  watch_.Read(0);
  std::ofstream(Host("other/quiet.txt")) << "x";
  std::ofstream(Host("watched/heard.txt")) << "x";
  EXPECT_TRUE(Reported(watch_, "W:\\watched", "heard.txt"));
  // After heard.txt is found, quiet.txt in the dropped folder must not appear in a further 100 ms.
  EXPECT_TRUE(watch_.Read(100).Empty());
}

// The folder itself moved away or deleted: a change with no name.
TEST_P(ChangeWatchTest, FolderItselfMovedOrDeletedIsReportedWithNoName) {
  std::error_code ec;
  // A second watch, so one path covers a move away and the other a deletion.
  ASSERT_TRUE(watch_.AddFolder("W:\\other", ec)) << ec.message();
  fs::rename(Host("watched"), Host("moved"));
  EXPECT_TRUE(Reported(watch_, "W:\\watched", "")) << "moved";
  // fs::remove deletes only an empty folder; W:\other holds nothing at this point.
  fs::remove(Host("other"));
  EXPECT_TRUE(Reported(watch_, "W:\\other", "")) << "deleted";
}

// A renamed folder added again is reported under its new path only, and removing the old
// path does not remove it.
TEST_P(ChangeWatchTest, RenamedFolderAddedAgainIsReportedUnderItsNewPath) {
  // The 100 ms read swallows the move's notices before the new path is added.
  fs::rename(Host("watched"), Host("renamed"));
  watch_.Read(100);
  std::error_code ec;
  ASSERT_TRUE(watch_.AddFolder("W:\\renamed", ec)) << ec.message();
  // Removing the old path after adding the new one must leave the new watch in place.
  watch_.RemoveFolder("W:\\watched");
  EXPECT_TRUE(watch_.Watching("W:\\renamed"));
  std::ofstream(Host("renamed/after.txt")) << "x";
  ChangeBatch seen;
  // Four reads of up to 50 ms are gathered so the write's events are in hand before checking that
  // none uses the old path.
  for (int round = 0; round < 4; ++round) {
    const ChangeBatch batch = watch_.Read(50);
    seen.changes.insert(seen.changes.end(), batch.changes.begin(), batch.changes.end());
  }
  EXPECT_TRUE(std::ranges::any_of(seen.changes, [](const FolderChange& change) {
    return change.folder == "W:\\renamed" && change.name == "after.txt";
  }));
  EXPECT_FALSE(std::ranges::any_of(seen.changes, [](const FolderChange& change) {
    return change.folder == "W:\\watched";
  }));
}

// Folders of a file system that gives no handles are watched one by one beside the mark.
TEST(ChangeWatchFallback, FoldersWithoutHandlesAreWatchedOneByOne) {
  testing_env::TempFolder folder;
  fs::create_directories(folder.Path() + "/a");
  testing_env::ScopedDrives drives("W:=" + folder.Path() + ";P:=/proc");
  ChangeWatch watch(Method::kWholeFileSystem);
  std::error_code ec;
  ASSERT_TRUE(watch.AddFolder("W:\\a", ec)) << ec.message();
  // The skip comes only after W:\a is added, once the whole-file-system mark has been tried.
  if (watch.UsedMethod() != Method::kWholeFileSystem) GTEST_SKIP() << "no file system watch here";
  ASSERT_TRUE(watch.AddFolder("P:\\", ec)) << ec.message();
  // Adding P: turns the whole watch per-folder while W:\a keeps reporting; removing P: turns it
  // back.
  EXPECT_EQ(watch.UsedMethod(), Method::kFolders);
  EXPECT_TRUE(watch.Watching("P:\\"));
  std::ofstream(folder.Path() + "/a/still.txt") << "x";
  EXPECT_TRUE(Reported(watch, "W:\\a", "still.txt"));
  watch.RemoveFolder("P:\\");
  EXPECT_EQ(watch.UsedMethod(), Method::kWholeFileSystem);
}

std::vector<char> EventBytes(int wd, std::uint32_t mask, const std::string& name) {
  // Names are padded with NULs to the next multiple of 16, always leaving room for a terminator.
  // f.txt (5 bytes) takes 16, a 16-byte name takes 32, and an empty name, as in the overflow
  // record, takes none.
  const std::size_t padded = name.empty() ? 0 : (name.size() / 16 + 1) * 16;
  std::vector<char> bytes(sizeof(inotify_event) + padded, '\0');
  inotify_event event{};
  event.wd = wd;
  event.mask = mask;
  event.len = static_cast<std::uint32_t>(padded);
  std::memcpy(bytes.data(), &event, sizeof(event));
  std::memcpy(bytes.data() + sizeof(event), name.data(), name.size());
  return bytes;
}

// A lost queue asks for a look at everything; the events around it still count, and a record
// cut off at the end of a read is not made up into a change.
TEST(ChangeWatchEvents, OverflowAsksForRescanAndCutRecordsAreDropped) {
  // Watch descriptor 3 maps to C:\a; the overflow record carries descriptor -1.
  const std::map<int, std::string> folders{{3, "C:\\a"}};
  std::vector<char> bytes = EventBytes(3, IN_MODIFY, "f.txt");
  const std::vector<char> overflow = EventBytes(-1, IN_Q_OVERFLOW, "");
  bytes.insert(bytes.end(), overflow.begin(), overflow.end());
  const std::vector<char> cut = EventBytes(3, IN_CREATE, "cut.txt");
  // The last record loses four bytes of its name, so it is incomplete at the end of the buffer.
  bytes.insert(bytes.end(), cut.begin(), cut.end() - 4);

  ChangeBatch batch;
  AddInotifyEvents(bytes, folders, batch);
  // The overflow sets the rescan flag, yet the modify before it still yields the single f.txt
  // change; the cut create gives none.
  EXPECT_TRUE(batch.rescanAll);
  ASSERT_EQ(batch.changes.size(), 1u);
  EXPECT_EQ(batch.changes[0].folder, "C:\\a");
  EXPECT_EQ(batch.changes[0].name, "f.txt");

  ChangeBatch quiet;
  AddInotifyEvents(EventBytes(3, IN_ATTRIB, "g"), folders, quiet);
  EXPECT_FALSE(quiet.rescanAll);
  ASSERT_EQ(quiet.changes.size(), 1u);
}

// fanotify records made up as the kernel lays them out: metadata, then one info record with
// the file system id, the parent folder's handle and the entry's name.
const std::string kFsid("\x01\x02\x03\x04\x05\x06\x07\x08", 8);
constexpr std::int32_t kHandleType = 1;

std::vector<char> FileSystemEvent(std::uint64_t mask, const std::string& handle,
                                  const std::string& name) {
  // Info starts with room for its header, the 8-byte file system id and two 32-bit fields (handle
  // length and type), then the handle and the NUL-ended name, padded to a multiple of 4. An 8-byte
  // handle and f.txt give 20 + 8 + 6 = 34 bytes, rounded up to 36.
  std::vector<char> info(sizeof(fanotify_event_info_header) + 8 + 8);
  info.insert(info.end(), handle.begin(), handle.end());
  info.insert(info.end(), name.begin(), name.end());
  info.push_back('\0');
  info.resize((info.size() + 3) / 4 * 4, '\0');
  fanotify_event_info_header header{FAN_EVENT_INFO_TYPE_DFID_NAME, 0,
                                    static_cast<std::uint16_t>(info.size())};
  const auto handleBytes = static_cast<std::uint32_t>(handle.size());
  std::memcpy(info.data(), &header, sizeof header);
  std::memcpy(info.data() + sizeof header, kFsid.data(), 8);
  std::memcpy(info.data() + sizeof header + 8, &handleBytes, 4);
  std::memcpy(info.data() + sizeof header + 12, &kHandleType, 4);

  // With neither handle nor name (the overflow record), only the metadata is written and event_len
  // equals its size.
  const std::size_t infoBytes = name.empty() && handle.empty() ? 0 : info.size();
  fanotify_event_metadata event{};
  event.vers = FANOTIFY_METADATA_VERSION;
  event.metadata_len = sizeof event;
  event.event_len = static_cast<std::uint32_t>(sizeof event + infoBytes);
  event.mask = mask;
  event.fd = FAN_NOFD;
  std::vector<char> bytes(event.event_len);
  std::memcpy(bytes.data(), &event, sizeof event);
  std::copy_n(info.begin(), infoBytes, bytes.begin() + sizeof event);
  return bytes;
}

std::vector<char> Joined(std::initializer_list<std::vector<char>> parts) {
  std::vector<char> bytes;
  for (const std::vector<char>& part : parts) bytes.insert(bytes.end(), part.begin(), part.end());
  return bytes;
}

// Damages one record in place: a 32-bit field at `at` set to `value`.
std::vector<char> WithField(std::vector<char> bytes, std::size_t at, std::uint32_t value,
                            std::size_t width) {
  // Copies the first `width` bytes of `value`, which on a little-endian host are its low-order
  // bytes, so one helper writes both 2-byte and 4-byte fields.
  std::memcpy(bytes.data() + at, &value, width);
  return bytes;
}

TEST(ChangeWatchEvents, FileSystemRecordsAreMappedByHandleAndDamageStopsSafely) {
  // Only `known` is put in the map; `unknown` stands for a folder not watched.
  const std::string known("\xaa\xbb\xcc\xdd\x01\x00\x00\x00", 8);
  const std::string unknown("\xaa\xbb\xcc\xdd\x02\x00\x00\x00", 8);
  const std::map<std::string, std::string, std::less<>> folders{
      {FolderHandleKey(kFsid, kHandleType, known), "C:\\a"}};
  const std::vector<char> good = FileSystemEvent(FAN_MODIFY, known, "f.txt");
  // Byte offsets of the fields to damage: event_len at 0 and metadata_len at 6 in the metadata,
  // the info header's 16-bit length 2 bytes into the info, and the handle length after the 4-byte
  // header and the 8-byte file system id.
  constexpr std::size_t kEventLen = 0;
  constexpr std::size_t kMetadataLen = 6;
  const std::size_t infoLen = sizeof(fanotify_event_metadata) + 2;
  const std::size_t handleLen = sizeof(fanotify_event_metadata) + 4 + 8;
  const std::vector<char> cut(good.begin(), good.end() - 3);
  struct Case {
    const char* what;
    std::vector<char> bytes;
    std::vector<std::string> names;  // the changes in C:\a, in order
    bool rescanAll;
  };
  // Where damage comes first, the good record after it shows whether parsing went on. A zero
  // record length stops everything and gives no names, while bad info, handle or metadata lengths
  // leave one f.txt of the two records.
  const Case cases[] = {
      {"a named entry", good, {"f.txt"}, false},
      {"the folder itself", FileSystemEvent(FAN_DELETE_SELF | FAN_ONDIR, known, "."), {""}, false},
      {"a folder not watched", Joined({FileSystemEvent(FAN_CREATE, unknown, "x"), good}),
       {"f.txt"}, false},
      {"a lost queue", Joined({good, FileSystemEvent(FAN_Q_OVERFLOW, "", "")}), {"f.txt"}, true},
      {"a record cut at the end", Joined({good, cut}), {"f.txt"}, false},
      {"a record length of 0", Joined({WithField(good, kEventLen, 0, 4), good}), {}, false},
      {"a record length past the bytes",
       Joined({good, WithField(good, kEventLen, 4096, 4)}), {"f.txt"}, false},
      {"an info length of 0", Joined({WithField(good, infoLen, 0, 2), good}), {"f.txt"}, false},
      {"an info length past the record",
       Joined({WithField(good, infoLen, 400, 2), good}), {"f.txt"}, false},
      {"a handle length past the record",
       Joined({WithField(good, handleLen, 0xfffffff0, 4), good}), {"f.txt"}, false},
      {"a metadata length past the record",
       Joined({WithField(good, kMetadataLen, 0xfff0, 2), good}), {"f.txt"}, false},
  };
  for (const Case& c : cases) {
    ChangeBatch batch;
    AddFileSystemEvents(c.bytes, folders, batch);
    std::vector<std::string> names;
    for (const FolderChange& change : batch.changes) {
      EXPECT_EQ(change.folder, "C:\\a") << c.what;
      names.push_back(change.name);
    }
    EXPECT_EQ(names, c.names) << c.what;
    EXPECT_EQ(batch.rescanAll, c.rescanAll) << c.what;
  }
}

// Cut anywhere, a read gives the changes of the whole records before the cut and nothing else.
TEST(ChangeWatchEvents, FileSystemRecordsCutAtEveryLength) {
  const std::string handle("\x10\x20\x30\x40", 4);
  const std::map<std::string, std::string, std::less<>> folders{
      {FolderHandleKey(kFsid, kHandleType, handle), "C:\\b"}};
  const std::vector<char> first = FileSystemEvent(FAN_CREATE, handle, "one");
  const std::vector<char> second = FileSystemEvent(FAN_ATTRIB, handle, "a longer name.txt");
  const std::vector<char> bytes = Joined({first, second});
  for (std::size_t length = 0; length <= bytes.size(); ++length) {
    ChangeBatch batch;
    AddFileSystemEvents(std::span<const char>(bytes.data(), length), folders, batch);
    // A cut shorter than first gives 0 changes, one at least first.size() long but short of the
    // whole buffer gives 1, and the full length gives 2.
    const std::size_t whole = length == bytes.size() ? 2 : length >= first.size() ? 1 : 0;
    ASSERT_EQ(batch.changes.size(), whole) << "cut at " << length;
    const std::vector<std::string> names{"one", "a longer name.txt"};
    for (std::size_t i = 0; i < whole; ++i) EXPECT_EQ(batch.changes[i].name, names[i]);
  }
}

}  // namespace
}  // namespace kavo::platform
