// A watched image must be, after every change on the drive, the image a fresh build of the
// drive gives, and answer searches as that one does; also when events are lost or folders
// could not be watched.
#include "search/image_watch.h"

#include <gtest/gtest.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/platform_env.h"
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
using testing_support::ReadFile;
using testing_support::ScriptedPrompter;
using testing_support::TempHome;
using testing_support::WriteFile;

// Generous: only a fault (or a badly overloaded machine) reaches it.
constexpr std::chrono::seconds kUpdateTimeout{20};

// The record and info files of the image of D: under `home`, without the drive facts line
// (the free space moves as images are written).
using ImageBytes = std::map<std::string, std::string>;
ImageBytes ImageUnder(const std::string& home) {
  ImageBytes files;
  for (const char* name : {"Archives/HD/D.nvi", "Archives/HD/D-Info.nvi"}) {
    std::string text = ReadFile(fs::path(home) / name);
    const std::size_t facts = text.find("    ::>|");
    if (facts != std::string::npos) text.erase(facts, text.find("\r\n", facts) + 2 - facts);
    files[name] = text;
  }
  return files;
}

// What the command-line tool writes to standard output, run in its own process with its
// program folder at `home` (the drives and time zone of this test).
std::string ToolOutput(const std::string& home, const std::string& args, int& status) {
  const std::string command =
      "KAVO_HOME='" + home + "' '" + std::string(KAVO_CLI_BINARY) + "' " + args + " 2>&1";
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) {
    status = -1;
    return out;
  }
  char buffer[4096];
  while (const std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, got);
  status = pclose(pipe);
  return out;
}

struct ImageUpdateRecord {
  ImageWatchUpdate update;
  ImageBytes image;
};

// The images a watch made, as each was when it was made.
class Recorder {
 public:
  void Add(ImageUpdateRecord record) {
    std::lock_guard lock(mutex_);
    records_.push_back(std::move(record));
    changed_.notify_all();
  }

  // Waits until the newest image equals `expected`; the last one seen when it does not in time.
  bool WaitFor(const ImageBytes& expected, ImageUpdateRecord& last) {
    std::unique_lock lock(mutex_);
    const bool met = changed_.wait_for(lock, kUpdateTimeout, [&] {
      return !records_.empty() && records_.back().image == expected;
    });
    if (!records_.empty()) last = records_.back();
    return met;
  }

  std::size_t Count() {
    std::lock_guard lock(mutex_);
    return records_.size();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<ImageUpdateRecord> records_;
};

class ImageWatchTest : public ::testing::Test {
 public:
  ImageWatchTest() : tz_("TZ", "UTC0"), drives_("D:=" + drive_.Path() + ":HD") { tzset(); }
  ~ImageWatchTest() override { tzset(); }

  fs::path At(const std::string& relative) const { return fs::path(drive_.Path()) / relative; }

  void MakeTree() {
    WriteFile(At("docs/report 2024.txt"), "quarterly");
    WriteFile(At("docs/old/letter.txt"), "dear");
    WriteFile(At("docs/old/deeper/notes.md"), "notes");
    WriteFile(At("music/song.mp3"), std::string(100, 'm'));
    WriteFile(At("music/album.zip"),
              testing_support::ZipBytes({{"tracks/one.mp3", "1"}, {"cover.jpg", "c"}}));
    fs::create_directories(At("empty"));
  }

  // Watches D: until the test ends; each image made is recorded as the watch left it, and
  // each notice kept.
  void StartWatch(ImageWatchOptions options = {}) {
    options.onUpdate = [this](const ImageWatchUpdate& update) {
      recorder_.Add({update, ImageUnder(home_.HostPath())});
    };
    options.onNotice = [this, told = std::move(options.onNotice)](const std::string& notice) {
      {
        std::lock_guard lock(noticeMutex_);
        notices_.push_back(notice);
      }
      if (told) told(notice);
    };
    options.onMethod = [this](const std::string& method) {
      std::lock_guard lock(noticeMutex_);
      methods_.push_back(method);
    };
    watch_ = std::make_unique<ImageWatch>("D:\\", prompter_, std::move(options));
    watch_->Start();
  }

  // A fresh build of the drive as it is now, made apart from the watched image.
  ImageBytes FreshImage() {
    int status = 0;
    ToolOutput(fresh_.Path(), "image build 'D:\\'", status);
    EXPECT_EQ(status, 0) << "the fresh build failed";
    return ImageUnder(fresh_.Path());
  }

  // The watched image catches up with the drive, and searches of both images agree.
  void ExpectCaughtUp(const std::string& step) {
    SCOPED_TRACE(step);
    const ImageBytes expected = FreshImage();
    ASSERT_GT(expected.at("Archives/HD/D.nvi").size(), 100u);
    ImageUpdateRecord last;
    ASSERT_TRUE(recorder_.WaitFor(expected, last))
        << "the watched image did not catch up; last record file:\n"
        << (last.image.empty() ? std::string() : last.image.at("Archives/HD/D.nvi"))
        << "\nexpected:\n"
        << expected.at("Archives/HD/D.nvi");
    EXPECT_EQ(last.update.outcome, ImageBuildOutcome::kDone);
    for (const char* text : {"txt", "mp3", "one", "report"}) {
      int watchedStatus = 0;
      int freshStatus = 0;
      const std::string args = "find '" + std::string(text) + "'";
      const std::string watched = ToolOutput(home_.HostPath(), args, watchedStatus);
      EXPECT_NE(watched.find("D:\\"), std::string::npos) << args << " found nothing: " << watched;
      EXPECT_EQ(watched, ToolOutput(fresh_.Path(), args, freshStatus)) << args;
      EXPECT_EQ(watchedStatus, freshStatus) << args;
    }
  }

  ScopedEnv tz_;
  TempFolder drive_;
  ScopedDrives drives_;
  TempHome home_;
  TempFolder fresh_;  // the program folder of the fresh builds
  ScriptedPrompter prompter_;
  Recorder recorder_;
  std::mutex noticeMutex_;
  std::vector<std::string> notices_;
  std::vector<std::string> methods_;
  std::unique_ptr<ImageWatch> watch_;  // last: stopped before what it uses goes
};

using Method = platform::ChangeWatch::Method;

// The sequences below run for both ways of watching: one watch per folder, and the whole file
// system (where this process may: as root on a file system with handles).
class ImageWatchMethodTest : public ImageWatchTest, public testing::WithParamInterface<Method> {
 public:
  void SetUp() override {
    if (GetParam() != Method::kWholeFileSystem) return;
    platform::ChangeWatch probe(Method::kWholeFileSystem);
    std::error_code ec;
    if (!probe.AddFolder("D:\\", ec) || probe.UsedMethod() != Method::kWholeFileSystem) {
      GTEST_SKIP() << "this process may not watch a whole file system here";
    }
  }

  ImageWatchOptions Options() const {
    ImageWatchOptions options;
    options.watchMethod = GetParam();
    return options;
  }

  // How the drive is watched is told once, apart from the person's notices: the method asked
  // for.
  void ExpectMethodTold() {
    const std::string expected = GetParam() == Method::kWholeFileSystem
                                     ? "watching D:\\ through fanotify"
                                     : "watching D:\\ through inotify";
    std::lock_guard lock(noticeMutex_);
    ASSERT_EQ(methods_.size(), 1u);
    EXPECT_TRUE(methods_[0].starts_with(expected)) << methods_[0];
    EXPECT_FALSE(std::ranges::any_of(notices_, [](const std::string& notice) {
      return notice.starts_with("watching D:\\ through");
    }));
  }
};

struct Step {
  const char* what;
  std::function<void(const ImageWatchTest&)> change;
};

INSTANTIATE_TEST_SUITE_P(Methods, ImageWatchMethodTest,
                         testing::Values(Method::kFolders, Method::kWholeFileSystem),
                         [](const testing::TestParamInfo<Method>& info) {
                           return info.param == Method::kFolders ? "Folders" : "WholeFileSystem";
                         });


TEST_P(ImageWatchMethodTest, EveryStepOfAScriptedSequenceEndsEqualToAFreshBuild) {
  MakeTree();
  StartWatch(Options());
  ExpectCaughtUp("the first image");
  const std::vector<Step> steps = {
      {"files and folders created",
       [](const ImageWatchTest& t) {
         WriteFile(t.At("docs/new/one.txt"), "1");
         WriteFile(t.At("docs/new/inner/two.txt"), "22");
         WriteFile(t.At("top level.txt"), "top");
       }},
      {"a file deleted", [](const ImageWatchTest& t) { fs::remove(t.At("top level.txt")); }},
      {"a folder with content renamed",
       [](const ImageWatchTest& t) { fs::rename(t.At("docs"), t.At("papers")); }},
      {"a file moved between folders",
       [](const ImageWatchTest& t) {
         fs::rename(t.At("papers/new/one.txt"), t.At("music/one.txt"));
       }},
      {"a file grown",
       [](const ImageWatchTest& t) {
         std::FILE* file = std::fopen(t.At("music/song.mp3").c_str(), "ab");
         ASSERT_NE(file, nullptr);
         std::fputs(std::string(5000, 'g').c_str(), file);
         std::fclose(file);
       }},
      {"an archive replaced",
       [](const ImageWatchTest& t) {
         WriteFile(t.At("music/album.zip"), testing_support::ZipBytes({{"three.txt", "3"}}));
       }},
      // Only the change itself says the archive is not the one read before.
      {"an archive rewritten to the same size and date",
       [](const ImageWatchTest& t) {
         const fs::path zip = t.At("music/album.zip");
         const auto before = fs::last_write_time(zip);
         const std::uintmax_t size = fs::file_size(zip);
         WriteFile(zip, testing_support::ZipBytes({{"three.txx", "3"}}));
         ASSERT_EQ(fs::file_size(zip), size);
         fs::last_write_time(zip, before);
       }},
      {"a folder tree deleted",
       [](const ImageWatchTest& t) { fs::remove_all(t.At("papers/old")); }},
      // The new folder at the old path is not the one that was read there.
      {"a folder moved away and another made in its place",
       [](const ImageWatchTest& t) {
         fs::rename(t.At("papers"), t.At("archive"));
         WriteFile(t.At("papers/new/fresh.txt"), "fresh");
       }},
      {"a folder moved in from outside the drive",
       [](const ImageWatchTest& t) {
         const fs::path outside = fs::path(t.fresh_.Path()).parent_path() /
                                  ("outside-" + fs::path(t.drive_.Path()).filename().string());
         WriteFile(outside / "sub/brought.txt", "in");
         fs::rename(outside, t.At("empty/brought"));
       }},
  };
  for (const Step& step : steps) {
    step.change(*this);
    ExpectCaughtUp(step.what);
  }
  ExpectMethodTold();
}

// Events lost from the queue: the next image is read from the whole drive.
TEST_P(ImageWatchMethodTest, LostEventsGiveAWholeRefreshEqualToAFreshBuild) {
  MakeTree();
  std::atomic<bool> lose{false};
  std::atomic<int> lostNotices{0};
  ImageWatchOptions options = Options();
  options.onChanges = [&lose](platform::ChangeBatch& batch) {
    if (!lose) return;
    batch.changes.clear();
    batch.rescanAll = true;  // what the queue overflowing reports
  };
  options.onNotice = [&lostNotices](const std::string& notice) {
    if (notice.find("were lost") != std::string::npos) ++lostNotices;
  };
  StartWatch(std::move(options));
  ExpectCaughtUp("the first image");
  lose = true;
  WriteFile(At("docs/old/deeper/lost.txt"), "lost");
  fs::rename(At("music"), At("tunes"));
  ExpectCaughtUp("after lost events");
  ImageUpdateRecord last;
  ASSERT_TRUE(recorder_.WaitFor(FreshImage(), last));
  EXPECT_TRUE(last.update.whole);
  EXPECT_GE(last.update.foldersRead, 6u);
  EXPECT_GE(lostNotices.load(), 1);
}

// Past the limit of watched folders, the unwatched ones are read again on a timer, and the
// person is told once with the limit and how to raise it.
TEST_F(ImageWatchTest, FoldersPastTheWatchLimitAreReadAgainAndNamed) {
  MakeTree();
  std::mutex noticeMutex;
  std::vector<std::string> notices;
  ImageWatchOptions options;
  options.watchMethod = platform::ChangeWatch::Method::kFolders;  // the limit is of those
  options.watchCap = 2;
  options.unwatchedEvery = std::chrono::milliseconds(300);
  options.onNotice = [&](const std::string& notice) {
    std::lock_guard lock(noticeMutex);
    notices.push_back(notice);
  };
  StartWatch(std::move(options));
  ExpectCaughtUp("the first image");
  WriteFile(At("docs/old/deeper/unwatched.txt"), "u");
  fs::remove(At("docs/old/letter.txt"));
  ExpectCaughtUp("changes in unwatched folders");
  std::lock_guard lock(noticeMutex);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_NE(notices[0].find("fs.inotify.max_user_watches"), std::string::npos) << notices[0];
  EXPECT_NE(notices[0].find("/etc/sysctl.d/"), std::string::npos) << notices[0];
}

// The program folder on the watched drive: writing the image is no change that makes another.
TEST(ImageWatchHomeTest, WritingTheImageOnTheWatchedDriveMakesNoFurtherImages) {
  ScopedEnv tz("TZ", "UTC0");
  TempFolder drive;
  ScopedDrives drives("D:=" + drive.Path() + ":HD");
  ScopedEnv home("KAVO_HOME", drive.Path() + "/home");
  WriteFile(fs::path(drive.Path()) / "a/b.txt", "b");
  ScriptedPrompter prompter;
  std::mutex mutex;
  std::condition_variable changed;
  int updates = 0;
  ImageWatchOptions options;
  options.onUpdate = [&](const ImageWatchUpdate&) {
    std::lock_guard lock(mutex);
    ++updates;
    changed.notify_all();
  };
  ImageWatch watch("D:\\", prompter, options);
  watch.Start();
  std::unique_lock lock(mutex);
  ASSERT_TRUE(changed.wait_for(lock, kUpdateTimeout, [&] { return updates >= 1; }));
  // Longer than a batch takes to gather and be written: a loop would have made more.
  EXPECT_FALSE(changed.wait_for(lock, std::chrono::seconds(2), [&] { return updates > 1; }));
  lock.unlock();
  watch.Stop();
}

TEST(FindWatchedImageTest, RefusesWhatCannotBeWatched) {
  TempFolder fixed;
  TempFolder removable;
  ScopedDrives drives("D:=" + fixed.Path() + ":HD;E:=" + removable.Path() + ":RM");
  TempHome home;
  struct Case {
    const char* place;
    const char* problem;  // part of the message; empty: watched
  };
  const Case cases[] = {
      {"D:\\", "has no image yet"},
      {"D:\\nowhere", "no such place"},
      {"E:\\", "not a fixed drive"},
      {"Q:\\", "on no drive"},
      {"plain words", "on no drive"},
  };
  for (const Case& c : cases) {
    const WatchedImage image = FindWatchedImage(c.place);
    EXPECT_TRUE(image.imageName.empty()) << c.place;
    EXPECT_NE(image.problem.find(c.problem), std::string::npos) << c.place << ": " << image.problem;
  }
  home.WriteHostFile("Archives/HD/D.nvi", "x");
  const WatchedImage image = FindWatchedImage("D:\\");
  EXPECT_EQ(image.problem, "");
  EXPECT_EQ(image.imageName, "Archives\\HD\\D");
  EXPECT_EQ(image.root, "D:\\");
}

}  // namespace
}  // namespace kavo::search
