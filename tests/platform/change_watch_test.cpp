#include "platform/change_watch.h"

#include <gtest/gtest.h>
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
  for (int round = 0; round < 10; ++round) {
    const ChangeBatch batch = watch.Read(50);
    const bool seen = std::ranges::any_of(batch.changes, [&](const FolderChange& change) {
      return change.folder == folder && change.name == name;
    });
    if (seen) return true;
  }
  return false;
}

class ChangeWatchTest : public testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(folder_.Path() + "/watched");
    fs::create_directories(folder_.Path() + "/other");
    std::ofstream(folder_.Path() + "/watched/old.txt") << "one";
    std::error_code ec;
    ASSERT_TRUE(watch_.Ready());
    ASSERT_TRUE(watch_.AddFolder("W:\\watched", ec)) << ec.message();
  }
  std::string Host(const std::string& relative) const { return folder_.Path() + "/" + relative; }

  testing_env::TempFolder folder_;
  testing_env::ScopedDrives drives_{"W:=" + folder_.Path()};
  ChangeWatch watch_;
};

struct HostChange {
  const char* what;
  void (*make)(const std::string& root);
  const char* reportedName;
};

TEST_F(ChangeWatchTest, CreateModifyRenameAndDeleteAreSeen) {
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
  };
  for (const HostChange& change : cases) {
    change.make(folder_.Path());
    EXPECT_TRUE(Reported(watch_, "W:\\watched", change.reportedName)) << change.what;
  }
}

TEST_F(ChangeWatchTest, OtherFoldersAndRemovedWatchesStayQuiet) {
  std::ofstream(Host("other/x.txt")) << "x";
  EXPECT_TRUE(watch_.Read(100).Empty());
  watch_.RemoveFolder("W:\\watched");
  EXPECT_FALSE(watch_.Watching("W:\\watched"));
  watch_.Read(0);  // the watch's own removal notice
  std::ofstream(Host("watched/late.txt")) << "x";
  EXPECT_TRUE(watch_.Read(100).changes.empty());
}

TEST_F(ChangeWatchTest, MissingFolderIsRefused) {
  std::error_code ec;
  EXPECT_FALSE(watch_.AddFolder("W:\\nowhere", ec));
  EXPECT_TRUE(ec);
}

// A wait without limit ends with a change, or with nothing as soon as a stop is requested.
TEST_F(ChangeWatchTest, EndlessWaitEndsWithAChangeOrAStop) {
  std::stop_source stop;
  auto waiting = std::async(std::launch::async, [&] { return watch_.Read(-1, stop.get_token()); });
  std::ofstream(Host("watched/woke.txt")) << "x";
  ASSERT_EQ(waiting.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  const ChangeBatch woke = waiting.get();
  EXPECT_TRUE(std::ranges::any_of(woke.changes, [](const FolderChange& change) {
    return change.name == "woke.txt";
  }));
  watch_.Read(0);  // the rest of that file's events

  waiting = std::async(std::launch::async, [&] { return watch_.Read(-1, stop.get_token()); });
  EXPECT_EQ(waiting.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
  stop.request_stop();
  ASSERT_EQ(waiting.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  EXPECT_TRUE(waiting.get().Empty());
  EXPECT_TRUE(watch_.Read(-1, stop.get_token()).Empty());  // already stopped: no wait at all
}

TEST_F(ChangeWatchTest, RemoveFoldersIfDropsOnlyTheNamedWatches) {
  std::error_code ec;
  ASSERT_TRUE(watch_.AddFolder("W:\\other", ec)) << ec.message();
  watch_.RemoveFoldersIf([](const std::string& folder) { return folder == "W:\\other"; });
  EXPECT_EQ(watch_.Folders(), std::vector<std::string>{"W:\\watched"});
  watch_.Read(0);
  std::ofstream(Host("other/quiet.txt")) << "x";
  std::ofstream(Host("watched/heard.txt")) << "x";
  EXPECT_TRUE(Reported(watch_, "W:\\watched", "heard.txt"));
  EXPECT_TRUE(watch_.Read(100).Empty());
}

std::vector<char> EventBytes(int wd, std::uint32_t mask, const std::string& name) {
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
  const std::map<int, std::string> folders{{3, "C:\\a"}};
  std::vector<char> bytes = EventBytes(3, IN_MODIFY, "f.txt");
  const std::vector<char> overflow = EventBytes(-1, IN_Q_OVERFLOW, "");
  bytes.insert(bytes.end(), overflow.begin(), overflow.end());
  const std::vector<char> cut = EventBytes(3, IN_CREATE, "cut.txt");
  bytes.insert(bytes.end(), cut.begin(), cut.end() - 4);

  ChangeBatch batch;
  AddInotifyEvents(bytes, folders, batch);
  EXPECT_TRUE(batch.rescanAll);
  ASSERT_EQ(batch.changes.size(), 1u);
  EXPECT_EQ(batch.changes[0].folder, "C:\\a");
  EXPECT_EQ(batch.changes[0].name, "f.txt");

  ChangeBatch quiet;
  AddInotifyEvents(EventBytes(3, IN_ATTRIB, "g"), folders, quiet);
  EXPECT_FALSE(quiet.rescanAll);
  ASSERT_EQ(quiet.changes.size(), 1u);
}

}  // namespace
}  // namespace kavo::platform
