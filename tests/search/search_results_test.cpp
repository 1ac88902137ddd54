/*
 * Tests cover how search hits become result rows and how they are gathered. ImageMatchRow builds
 * an optional row from an image match's folder, file name and info line, including paths inside
 * archives. FolderEntryRow builds a row from a live folder entry. ResultList applies listing rules
 * and size criteria, sums listed bytes, counts rejects and hands rows to a SearchResultSink. Full
 * batches of kBatchRows go out as they fill, and Flush sends the rest. ResultText and
 * StoredSearchKey format the summary line and the key under which a search is kept.
 */
#include "search/search_results.h"

#include <gtest/gtest.h>
#include <time.h>

#include <string>
#include <vector>

#include "platform/platform_env.h"
#include "search/image_layout.h"
#include "support/tree_files.h"

namespace kavo::search {
namespace {

namespace il = image_layout;
using platform::testing_env::ScopedEnv;

// One date shared with the tree fixtures, so every row built from Info can be checked against it.
constexpr const char* kDate = testing_support::kTreeDate;

// In these cases the kind character is '.' for a file, '#' or '_' for a folder, '+' for an archive
// and '^' for an archive entry.
std::string Info(const char* size, char kind, const char* name = "") {
  return il::InfoLine(size, kDate, kind, name);
}

struct MatchCase {
  const char* label;
  const char* folder;  // prefix + decoded folder code
  const char* file;
  std::string info;
  // Expected row; `path` empty: no row.
  const char* path;
  const char* name;
  const char* shownFolder;
  ResultKind kind;
  std::optional<std::uint64_t> size;
  const char* zippedIn;
  const char* extension;
};

// A name without a dot gets the extension " " (one blank); a folder's own name gives its
// extension, as in "b.c" giving "c". Inside an archive the path continues with '/' and zippedIn
// names the archive. The drive root gives no row, and a missing info line gives size 0 and an
// empty date.
const MatchCase kMatchCases[] = {
    {"file", "D:\\a\\", "x.txt", Info("3", '.', "x.txt"), "D:\\a\\x.txt", "x.txt", "D:\\a",
     ResultKind::kFile, 3, "", "txt"},
    {"file at the root has the root as folder", "D:\\", "readme", Info("7", '.'), "D:\\readme",
     "readme", "D:\\", ResultKind::kFile, 7, "", " "},
    {"folder matched by its own name", "D:\\a\\b.c\\", "", Info("10", '#'), "D:\\a\\b.c", "b.c",
     "D:\\a", ResultKind::kFolder, std::nullopt, "", "c"},
    {"folder below the root", "D:\\a\\", "", Info("0", '_'), "D:\\a", "a", "D:\\",
     ResultKind::kFolder, std::nullopt, "", " "},
    {"the drive root is no result", "D:\\", "", Info("0", '#'), "", "", "", ResultKind::kFolder,
     std::nullopt, "", ""},
    {"archive found by its own line", "D:\\a\\b.zip\\", "", Info("22", '+', "b.zip"),
     "D:\\a\\b.zip", "b.zip", "D:\\a", ResultKind::kZip, 22, "", "zip"},
    {"entry at an archive's root", "D:\\a\\b.zip\\", "x.txt", Info("50", '^', "x.txt"),
     "D:\\a\\b.zip\\x.txt", "x.txt", "D:\\a\\b.zip", ResultKind::kZipEntry, 50, "b.zip", "txt"},
    {"entry in a directory of an archive", "D:\\a\\b.zip/doc/sub\\", "y.md", Info("5", '^', "y.md"),
     "D:\\a\\b.zip/doc/sub\\y.md", "y.md", "D:\\a\\b.zip/doc/sub", ResultKind::kZipEntry, 5,
     "b.zip", "md"},
    {"directory inside an archive is a folder named after its last part", "D:\\a\\b.zip/doc/sub\\",
     "", Info("0", '^'), "D:\\a\\b.zip/doc/sub", "sub", "D:\\a\\b.zip/doc", ResultKind::kFolder,
     std::nullopt, "b.zip", " "},
    {"image of another drive kind keeps the image as root", "Archives\\RM\\Stick:\\", "x.txt",
     Info("3", '.'), "Archives\\RM\\Stick:\\x.txt", "x.txt", "Archives\\RM\\Stick:\\",
     ResultKind::kFile, 3, "", "txt"},
    {"a missing info line still gives a file", "D:\\", "x.txt", "", "D:\\x.txt", "x.txt", "D:\\",
     ResultKind::kFile, 0, "", "txt"},
};

class ImageMatchRowTest : public testing::TestWithParam<MatchCase> {};

TEST_P(ImageMatchRowTest, RowFromMatch) {
  const MatchCase& c = GetParam();
  const std::optional<ResultRow> row = ImageMatchRow(c.folder, c.file, c.info);
  // An empty expected path is how a case says no row may come back.
  if (std::string(c.path).empty()) {
    EXPECT_FALSE(row.has_value());
    return;
  }
  ASSERT_TRUE(row.has_value());
  EXPECT_EQ(row->path, c.path);
  EXPECT_EQ(row->name, c.name);
  EXPECT_EQ(row->folder, c.shownFolder);
  // Comparing the words makes a failure print readable kind names.
  EXPECT_EQ(ResultKindWord(row->kind), ResultKindWord(c.kind));
  EXPECT_EQ(row->size, c.size);
  EXPECT_EQ(row->dateTime, c.info.empty() ? "" : kDate);
  EXPECT_EQ(row->zippedIn, c.zippedIn);
  EXPECT_EQ(row->extension, c.extension);
}

// Each instance is named from its label through CaseName, so failures show which match case broke.
INSTANTIATE_TEST_SUITE_P(Matches, ImageMatchRowTest, testing::ValuesIn(kMatchCases),
                         [](const auto& info) {
                           return platform::testing_env::CaseName(info.param.label);
                         });

TEST(FolderEntryRowTest, KindSizeAndDateFromTheEntry) {
  // Fixing the zone to UTC makes kTreeTime format as kDate on any host; tzset makes the C library
  // reread TZ.
  ScopedEnv tz("TZ", "UTC0");
  tzset();
  const platform::FileTime time =
      std::chrono::system_clock::from_time_t(testing_support::kTreeTime);
  struct Case {
    platform::FolderEntry entry;
    ResultKind kind;
    std::optional<std::uint64_t> size;
  };
  // Kind comes from the entry: the directory attribute gives a folder with no size, and "Pack.ZIP"
  // in capitals is still an archive.
  const Case cases[] = {
      {{"notes.txt", platform::kAttrArchive, 12, time, false}, ResultKind::kFile, 12},
      {{"Pack.ZIP", platform::kAttrArchive, 40, time, false}, ResultKind::kZip, 40},
      {{"docs", platform::kAttrDirectory, 0, time, false}, ResultKind::kFolder, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry.name);
    const ResultRow row = FolderEntryRow("D:\\x\\", c.entry);
    EXPECT_EQ(row.path, "D:\\x\\" + c.entry.name);
    // The shown folder drops the trailing backslash of the folder passed in.
    EXPECT_EQ(row.folder, "D:\\x");
    EXPECT_EQ(row.kind, c.kind);
    EXPECT_EQ(row.size, c.size);
    EXPECT_EQ(row.dateTime, kDate);
  }
  // The zone is restored before tzset so later tests see the host's zone again.
  tz.Restore();
  tzset();
}

// Records every batch.
struct CollectSink final : SearchResultSink {
  std::vector<std::vector<ResultRow>> batches;
  void Deliver(std::vector<ResultRow> rows) override { batches.push_back(std::move(rows)); }
  // Flattens every batch in delivery order, so a case can compare the listed names as one list.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& batch : batches) {
      for (const ResultRow& row : batch) names.push_back(row.name);
    }
    return names;
  }
};

// listed gives the expected names in order; totalBytes is the sum of their sizes and rejected is
// the count the criteria turned away.
struct ListCase {
  const char* label;
  bool zipEntries;
  bool sizeFilter;  // size criterion: more than 10 bytes
  std::vector<std::string> listed;
  std::uint64_t totalBytes;
  std::uint64_t rejected;
};

// The matches every case offers, from an image of a drive that is not local (so that the
// criteria read the info lines).
void AddSampleMatches(ResultList& list) {
  list.AddImageMatch("Archives\\RM\\S:\\", "small.txt", Info("10", '.'), false);
  list.AddImageMatch("Archives\\RM\\S:\\", "large.txt", Info("11", '.'), false);
  list.AddImageMatch("Archives\\RM\\S:\\a.zip\\", "entry.txt", Info("500", '^'), false);
  list.AddImageMatch("Archives\\RM\\S:\\dir\\", "", Info("0", '_'), false);
}

const ListCase kListCases[] = {
    {"everything", true, false, {"small.txt", "large.txt", "entry.txt", "dir"}, 521, 0},
    {"zip files not searched", false, false, {"small.txt", "large.txt", "dir"}, 21, 0},
    // A filter leaves archive entries out even with zip files searched; the lower size bound
    // itself is excluded; a folder's info line holds 0 and fails too.
    {"size filter", true, true, {"large.txt"}, 11, 2},
};

class ResultListTest : public testing::TestWithParam<ListCase> {};

TEST_P(ResultListTest, RulesDecideWhatIsListed) {
  const ListCase& c = GetParam();
  SearchCriteria criteria;
  criteria.sizeOn = c.sizeFilter;
  criteria.minBytes = 10;
  CollectSink sink;
  ResultList list(sink, ListingRules{c.zipEntries, &criteria}, nullptr);
  AddSampleMatches(list);
  // Four rows are fewer than a batch, so nothing reaches the sink before Flush.
  EXPECT_TRUE(sink.batches.empty()) << "rows wait for a full batch or the flush";
  list.Flush();
  EXPECT_EQ(sink.Names(), c.listed);
  EXPECT_EQ(list.Count(), c.listed.size());
  EXPECT_EQ(list.TotalBytes(), c.totalBytes);
  EXPECT_EQ(list.Rejected(), c.rejected);
}

INSTANTIATE_TEST_SUITE_P(Rules, ResultListTest, testing::ValuesIn(kListCases),
                         [](const auto& info) {
                           return platform::testing_env::CaseName(info.param.label);
                         });

TEST(ResultBatchTest, FullBatchesGoOutAsTheyFill) {
  CollectSink sink;
  ResultList list(sink, ListingRules{}, nullptr);
  // One row more than a batch: the first kBatchRows rows go out as the batch fills, and one row
  // waits.
  for (std::size_t i = 0; i < ResultList::kBatchRows + 1; ++i) {
    list.AddImageMatch("D:\\", "f" + std::to_string(i), Info("1", '.'), true);
  }
  ASSERT_EQ(sink.batches.size(), 1u);
  EXPECT_EQ(sink.batches[0].size(), ResultList::kBatchRows);
  list.Flush();
  list.Flush();  // nothing left: no empty batch
  ASSERT_EQ(sink.batches.size(), 2u);
  EXPECT_EQ(sink.batches[1].size(), 1u);
  // Each row's info line holds 1 byte, so the total equals the number of rows added.
  EXPECT_EQ(list.TotalBytes(), ResultList::kBatchRows + 1);
}

TEST(ResultTextTest, CountSizeAndPlace) {
  struct Case {
    std::uint64_t count;
    std::uint64_t bytes;
    bool fromMyComputer;
    const char* text;
  };
  // Under 1024 bytes the size shows in Bytes and 3072 shows as "3.00 KB"; a zero count gives "no
  // items", with a hint to search from My Computer when the search did not start there.
  const Case cases[] = {
      {2, 3072, true, "2 items(3.00 KB) named like rep"},
      {1, 500, false, "1 items(500 Bytes) named like rep"},
      {3, 0, true, "3 items(0 Bytes) named like rep"},  // folders only
      {0, 0, true, "no items named like rep"},
      {0, 0, false, "no items named like rep. Try searching again from My Computer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ResultText(c.count, c.bytes, "rep", c.fromMyComputer), c.text);
  }
  // The key is the text, then the folder, then the text again, joined by '>' after a fixed prefix.
  EXPECT_EQ(StoredSearchKey("a b", "D:\\x"), "Search result for a b>D:\\x>a b");
}

}  // namespace
}  // namespace kavo::search
