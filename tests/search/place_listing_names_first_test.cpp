// A real folder is listed names first and details after: the rows must be exactly those a
// one-pass listing (every entry's status read as the folder is read) gives, in its order.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <time.h>

#include <filesystem>
#include <stop_token>

#include "platform/enumerate.h"
#include "platform/platform_env.h"
#include "platform/posix/folder_open.h"
#include "platform/posix/folder_read.h"
#include "search/place_listing.h"
#include "search/place_listing_parts.h"
#include "support/scripted_prompter.h"
#include "support/tree_files.h"

namespace kavo::search {
namespace {

namespace fs = std::filesystem;
using platform::testing_env::ScopedDrives;
using platform::testing_env::ScopedEnv;
using platform::testing_env::TempFolder;
using testing_support::WriteFile;

enum class Make { kFile, kFolder, kLink, kFifo, kLocked };

struct Entry {
  std::string name;
  Make make = Make::kFile;
  std::string text;  // a file's bytes, a link's target
};

struct Fixture {
  const char* title;
  std::vector<Entry> entries;
  // Listed without search permission on the folder, so no entry's status can be read (not
  // as root, who may search anything).
  bool searchable = true;
};

std::vector<Entry> ManyNames() {
  std::vector<Entry> entries;
  for (int i = 0; i < 450; ++i) {  // across the first batch's edge, in mixed case
    const std::string name = (i % 3 == 0 ? "Note" : "note") + std::to_string(i * 7 % 450);
    entries.push_back({name + (i % 5 == 0 ? ".TXT" : ".txt"), Make::kFile, std::string(i, 'x')});
  }
  for (int i = 0; i < 12; ++i) entries.push_back({"dir" + std::to_string(i), Make::kFolder, ""});
  return entries;
}

const Fixture kFixtures[] = {
    {"empty", {}},
    {"files and folders",
     {{"b.txt", Make::kFile, "bb"},
      {"B.txt", Make::kFile, "B"},  // equal but for case: byte order decides
      {"a.TXT", Make::kFile, ""},
      {"noext", Make::kFile, "x"},
      {"z.zip", Make::kFile, "PK"},
      {"folder.zip", Make::kFolder, ""},  // a folder, whatever its name says
      {"Docs", Make::kFolder, ""},
      {"docs2", Make::kFolder, ""},
      {".hidden", Make::kFile, "h"},
      {".config", Make::kFolder, ""}}},
    {"links",
     {{"target.txt", Make::kFile, "12345"},
      {"real", Make::kFolder, ""},
      {"to-file", Make::kLink, "target.txt"},
      {"to-folder", Make::kLink, "real"},  // lists among the folders
      {"dangling", Make::kLink, "nowhere"},
      {"to-link", Make::kLink, "to-folder"},
      {".hidden-link", Make::kLink, "real"}}},
    {"odd names",
     {{"\xff\xfe.bin", Make::kFile, "raw"},  // not UTF-8
      {"back\\slash", Make::kFile, ""},
      {"tab\tname", Make::kFolder, ""},
      {"star*?.txt", Make::kFile, "s"},
      {"\xc3\xa4rger.txt", Make::kFile, "ae"},
      {"\xc3\x84pfel", Make::kFolder, ""},
      {" lead blank", Make::kFile, ""}}},
    {"unreadable and special",
     {{"locked.txt", Make::kLocked, "secret"},
      {"locked-dir", Make::kLocked, ""},
      {"pipe", Make::kFifo, ""},
      {"open.txt", Make::kFile, "o"}}},
    {"not searchable",
     {{"file.txt", Make::kFile, "f"}, {"sub", Make::kFolder, ""}, {"link", Make::kLink, "sub"}},
     false},
    {"many", ManyNames()},
};

void MakeEntry(const fs::path& folder, const Entry& entry) {
  const fs::path path = folder / entry.name;
  switch (entry.make) {
    case Make::kFile:
      WriteFile(path, entry.text);
      break;
    case Make::kFolder:
      fs::create_directories(path);
      break;
    case Make::kLink:
      fs::create_symlink(entry.text, path);
      break;
    case Make::kFifo:
      ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
      break;
    case Make::kLocked:
      if (entry.text.empty()) {
        fs::create_directories(path);
      } else {
        WriteFile(path, entry.text);
      }
      break;
  }
}

// Locks what the fixture says, once its times are set (setting them walks the tree).
void LockEntries(const fs::path& folder, const Fixture& fixture) {
  for (const Entry& entry : fixture.entries) {
    if (entry.make == Make::kLocked) fs::permissions(folder / entry.name, fs::perms::none);
  }
  if (!fixture.searchable) {
    fs::permissions(folder, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  }
}

// Every field of a row, so two listings compare whole.
std::string RowText(const PlaceRow& row) {
  return row.name + "|" + row.key + "|" + std::string(RowKindText(row.kind)) + "|" +
         (row.size ? std::to_string(*row.size) : "-") + "|" + row.type + "|" + row.dateTime + "|" +
         std::to_string(row.attributes);
}

// The listing as one pass makes it: each entry's status read as the folder is read, the
// rows sorted afterwards.
std::vector<std::string> OnePassRows(const std::string& place, bool showHidden) {
  std::vector<PlaceRow> rows;
  std::error_code ec;
  const platform::ListResult result = platform::ForEachInFolder(
      place,
      [&](const platform::FolderEntry& entry) {
        if ((entry.attributes & platform::kAttrHidden) != 0 && !showHidden) return true;
        const std::string date = listing::DateText(entry.modified);
        PlaceRow row = (entry.attributes & platform::kAttrDirectory) != 0
                           ? listing::FolderRow(place, entry.name, date)
                           : listing::FileRow(place, entry.name, entry.size, date, true);
        row.attributes = entry.attributes;
        rows.push_back(std::move(row));
        return true;
      },
      platform::kNoDeadline, ec);
  EXPECT_EQ(result, platform::ListResult::kOk) << ec.message();
  listing::SortRows(rows);
  std::vector<std::string> texts;
  for (const PlaceRow& row : rows) texts.push_back(RowText(row));
  return texts;
}

struct Streamed {
  ListStatus status = ListStatus::kFailed;
  std::string error;
  std::vector<std::size_t> sizes;
  std::vector<std::string> rows;
};

using BatchHook = std::function<void(std::size_t batch)>;

Streamed Stream(const std::string& place, bool showHidden, const RowBatching& batching,
                std::stop_token stop = {}, const BatchHook& afterBatch = {}) {
  Streamed streamed;
  testing_support::ScriptedPrompter prompter;
  const RowSink sink = [&](std::vector<PlaceRow>&& batch) {
    streamed.sizes.push_back(batch.size());
    for (const PlaceRow& row : batch) streamed.rows.push_back(RowText(row));
    if (afterBatch) afterBatch(streamed.sizes.size());
  };
  streamed.status = ListPlaceInto(*ParsePlace(place), PlaceListOptions{showHidden, "tester"},
                                  prompter, stop, sink, &streamed.error, batching);
  return streamed;
}

// Restores the file system's recorded kinds when a test that ignores them ends.
class KindsIgnored {
 public:
  explicit KindsIgnored(bool ignored)
      : before_(platform::posix::SetEntryKindsIgnoredForTesting(ignored)) {}
  ~KindsIgnored() { platform::posix::SetEntryKindsIgnoredForTesting(before_); }

 private:
  bool before_;
};

class NamesFirstTest : public ::testing::Test {
 protected:
  NamesFirstTest() : tz_("TZ", "UTC0"), drives_("D:=" + drive_.Path() + ":HD") { tzset(); }
  ~NamesFirstTest() override {
    // Locked entries must be removable again.
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(drive_.Path(), ec)) {
      if (!entry.is_symlink()) fs::permissions(entry.path(), fs::perms::owner_all, ec);
    }
    tzset();
  }

  fs::path Root() const { return drive_.Path(); }

  ScopedEnv tz_;
  TempFolder drive_;
  ScopedDrives drives_;
};

TEST_F(NamesFirstTest, RowsEqualTheOnePassListing) {
  const RowBatching batchings[] = {{}, {1, 1}, {2, 3}};
  for (const Fixture& fixture : kFixtures) {
    const fs::path folder = Root() / fixture.title;
    fs::create_directories(folder);
    for (const Entry& entry : fixture.entries) MakeEntry(folder, entry);
    testing_support::SetTreeTime(folder, testing_support::kTreeTime);
    LockEntries(folder, fixture);
    const std::string place = std::string("D:\\") + fixture.title;
    for (const bool showHidden : {true, false}) {
      const std::vector<std::string> expected = OnePassRows(place, showHidden);
      for (const bool kindsIgnored : {false, true}) {
        // With no status to read, the kinds the folder records are all there is; the one-pass
        // listing here cannot be made to ignore them.
        if (kindsIgnored && !fixture.searchable) continue;
        const KindsIgnored kinds(kindsIgnored);
        for (const RowBatching& batching : batchings) {
          SCOPED_TRACE(::testing::Message()
                       << fixture.title << " hidden=" << showHidden << " kinds ignored="
                       << kindsIgnored << " batches=" << batching.first << "/" << batching.next);
          const Streamed streamed = Stream(place, showHidden, batching);
          ASSERT_EQ(streamed.status, ListStatus::kListed) << streamed.error;
          EXPECT_EQ(streamed.rows, expected);
        }
      }
    }
  }
}

// The fixture's expectations hold only if every kind of entry is really there.
TEST_F(NamesFirstTest, FixtureHoldsEveryKindOfRow) {
  const fs::path folder = Root() / "links";
  for (const Entry& entry : kFixtures[2].entries) MakeEntry(folder, entry);
  const std::vector<std::string> rows = OnePassRows("D:\\links", true);
  ASSERT_EQ(rows.size(), 7u);
  // Folders first: the real one and both links that end at it.
  EXPECT_TRUE(rows[0].starts_with(".hidden-link|")) << rows[0];
  EXPECT_TRUE(rows[1].starts_with("real|")) << rows[1];
  EXPECT_TRUE(rows[2].starts_with("to-folder|")) << rows[2];
  EXPECT_TRUE(rows[3].starts_with("to-link|")) << rows[3];
  EXPECT_TRUE(rows[4].starts_with("dangling|D:\\links\\dangling|file|")) << rows[4];
}

// Details are looked up in order after the first batch is out: a file changed meanwhile
// shows as it is when its turn comes, and one removed meanwhile is left out.
TEST_F(NamesFirstTest, LaterRowsShowTheirEntriesAsTheyAreWhenTheirTurnComes) {
  const fs::path folder = Root() / "f";
  for (const char* name : {"a", "b", "c", "d", "e"}) WriteFile(folder / name, "1");
  const BatchHook change = [&](std::size_t batch) {
    if (batch != 1) return;
    WriteFile(folder / "d", "1234567");
    fs::remove(folder / "e");
    WriteFile(folder / "f", "new");  // its name was not read: not listed
  };
  const Streamed streamed = Stream("D:\\f", true, {2, 2}, {}, change);
  ASSERT_EQ(streamed.status, ListStatus::kListed) << streamed.error;
  ASSERT_EQ(streamed.rows.size(), 4u);
  EXPECT_TRUE(streamed.rows[3].starts_with("d|D:\\f\\d|file|7|")) << streamed.rows[3];
  EXPECT_EQ(streamed.sizes, (std::vector<std::size_t>{2, 2}));
}

// Requests a stop as soon as the listing has opened its folder: the names are being read.
std::stop_source* stopOnOpen = nullptr;
int OpenAndStop(const std::string& hostPath, std::error_code& ec) {
  stopOnOpen->request_stop();
  return platform::posix::OpenHostFolder(hostPath, ec);
}

// A stop while the names are read or sorted ends the listing before any details are looked
// up or any row handed over; an empty folder still reports the stop, not a listing.
TEST_F(NamesFirstTest, StopWhileNamesAreReadHandsOverNothing) {
  for (const int files : {0, 3, 300}) {
    SCOPED_TRACE(files);
    const fs::path folder = Root() / ("s" + std::to_string(files));
    fs::create_directories(folder);
    for (int i = 0; i < files; ++i) WriteFile(folder / std::to_string(i), "");
    std::stop_source stop;
    stopOnOpen = &stop;
    const platform::posix::FolderOpener previous =
        platform::posix::SetFolderOpenerForTesting(OpenAndStop);
    const Streamed streamed =
        Stream("D:\\s" + std::to_string(files), true, {1, 1}, stop.get_token());
    platform::posix::SetFolderOpenerForTesting(previous);
    stopOnOpen = nullptr;
    EXPECT_EQ(streamed.status, ListStatus::kStopped);
    EXPECT_TRUE(streamed.sizes.empty());
  }
}

// A stop while the details are looked up: what was handed over stays, nothing follows.
TEST_F(NamesFirstTest, StopAfterTheFirstBatchEndsTheDetails) {
  const fs::path folder = Root() / "big";
  for (int i = 0; i < 450; ++i) WriteFile(folder / ("n" + std::to_string(i)), "");
  std::stop_source stop;
  const Streamed streamed =
      Stream("D:\\big", true, {}, stop.get_token(), [&](std::size_t) { stop.request_stop(); });
  EXPECT_EQ(streamed.status, ListStatus::kStopped);
  EXPECT_EQ(streamed.sizes, std::vector<std::size_t>{200});
}

}  // namespace
}  // namespace kavo::search
