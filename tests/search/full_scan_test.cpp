/*
 * Checks FullScan over a drive D: mapped onto a temporary folder: a pattern list is compiled,
 * matching rows pass through a ResultList into a collecting sink, and the test reads back their
 * paths and fields. The tree holds matching files and folders at several depths plus two directory
 * links to an outside folder. That lets the tests show depth-first order, show that links are
 * listed but never entered, and show that a stopped Progress ends the walk with no rows.
 */
#include "search/full_scan.h"

#include <gtest/gtest.h>
#include <time.h>

#include <algorithm>
#include <filesystem>
#include <stop_token>

#include "platform/platform_env.h"
#include "support/tree_files.h"

namespace kavo::search {
namespace {

namespace fs = std::filesystem;
using platform::testing_env::ScopedDrives;
using platform::testing_env::ScopedEnv;
using platform::testing_env::TempFolder;
using testing_support::SetFileTime;
using testing_support::WriteFile;

constexpr time_t kTime = testing_support::kTreeTime;

// Keeps every batch in delivery order, so a test sees the rows as the ResultList passed them on.
struct CollectSink final : SearchResultSink {
  std::vector<ResultRow> rows;
  void Deliver(std::vector<ResultRow> batch) override {
    std::move(batch.begin(), batch.end(), std::back_inserter(rows));
  }
};

class FullScanTest : public testing::Test {
 protected:
  // TZ is forced to UTC0 and tzset re-reads it, so kTime prints the same date on any host; drives_
  // is declared after disk_, so the folder it maps already exists.
  FullScanTest() : tz_("TZ", "UTC0"), drives_("D:=" + disk_.Path() + ":HD") {
    tzset();
    WriteFile(Disk("plan.txt"), "12345");
    WriteFile(Disk("a/plan-b.doc"), std::string(2048, 'x'));
    WriteFile(Disk("a/other.txt"), "");
    WriteFile(Disk("a/plans/c.txt"), "");
    WriteFile(Disk("a/b/c/deep-plan.zip"), "PK");
    WriteFile(fs::path(outside_.Path()) / "plan-outside.txt", "");
    fs::create_directory_symlink(outside_.Path(), Disk("a/link"));
    fs::create_directory_symlink(outside_.Path(), Disk("plan-link"));
    // Gives every real entry the same time so the dateTime column is predictable; the links
    // themselves are skipped, and the iterator does not descend through them.
    for (const auto& entry : fs::recursive_directory_iterator(Disk())) {
      if (!entry.is_symlink()) SetFileTime(entry.path(), kTime);
    }
  }
  ~FullScanTest() override {
    tz_.Restore();
    tzset();
  }

  fs::path Disk(const std::string& relative = {}) const {
    return fs::path(disk_.Path()) / relative;
  }

  std::vector<std::string> Scan(std::string_view place, const std::string& patterns,
                                Progress& progress, bool* finished = nullptr) {
    const PatternList compiled = CompilePatterns(patterns);
    CollectSink sink;
    ResultList results(sink, ListingRules{}, &progress);
    FullScan scan(compiled, results, progress);
    // Flush comes after the walk so any rows the ResultList still holds reach the sink before they
    // are copied.
    const bool done = scan.Scan(place);
    if (finished) *finished = done;
    results.Flush();
    rows_ = sink.rows;
    std::vector<std::string> paths;
    for (const ResultRow& row : rows_) paths.push_back(row.path);
    return paths;
  }

  const ResultRow& RowOf(const std::string& path) const {
    // A path that was not delivered yields this default row, so the failure shows up as field
    // mismatches.
    static const ResultRow kNone;
    const auto it = std::find_if(rows_.begin(), rows_.end(),
                                 [&](const ResultRow& row) { return row.path == path; });
    return it == rows_.end() ? kNone : *it;
  }

  ScopedEnv tz_;
  TempFolder disk_;
  TempFolder outside_;
  ScopedDrives drives_;
  Progress progress_;
  std::vector<ResultRow> rows_;
};

TEST_F(FullScanTest, ListsMatchingFoldersAndFilesDepthFirst) {
  bool finished = false;
  const std::vector<std::string> paths = Scan("D:\\", "*plan*", progress_, &finished);
  EXPECT_TRUE(finished);
  // Each folder's matches in name order, before those of its sub-folders; the link named
  // like the pattern is listed but not entered.
  EXPECT_EQ(paths, std::vector<std::string>({"D:\\plan-link", "D:\\plan.txt", "D:\\a\\plan-b.doc",
                                             "D:\\a\\plans", "D:\\a\\b\\c\\deep-plan.zip"}));
  const ResultRow& file = RowOf("D:\\a\\plan-b.doc");
  EXPECT_EQ(file.kind, ResultKind::kFile);
  EXPECT_EQ(file.size, 2048u);
  EXPECT_EQ(file.dateTime, "2023-11-14 22:13:20");
  EXPECT_EQ(file.folder, "D:\\a");
  EXPECT_EQ(RowOf("D:\\a\\plans").kind, ResultKind::kFolder);
  EXPECT_FALSE(RowOf("D:\\a\\plans").size.has_value());
  EXPECT_EQ(RowOf("D:\\a\\b\\c\\deep-plan.zip").kind, ResultKind::kZip);
}

TEST_F(FullScanTest, PlaceLimitsTheWalkAndLinksAreNeverFollowed) {
  EXPECT_EQ(Scan("D:\\a", "*plan*", progress_),
            std::vector<std::string>(
                {"D:\\a\\plan-b.doc", "D:\\a\\plans", "D:\\a\\b\\c\\deep-plan.zip"}));
  // plan-outside.txt can only be reached through the two links, so no match is listed.
  EXPECT_EQ(Scan("D:\\", "*outside*", progress_), std::vector<std::string>{});
  EXPECT_EQ(Scan("D:\\missing", "*", progress_), std::vector<std::string>{});
}

TEST_F(FullScanTest, StopEndsTheWalk) {
  std::stop_source stop;
  stop.request_stop();
  // The token is stopped before the walk starts, so no row is delivered and Scan reports that it
  // did not finish.
  Progress stopped(stop.get_token());
  bool finished = true;
  EXPECT_EQ(Scan("D:\\", "*", stopped, &finished), std::vector<std::string>{});
  EXPECT_FALSE(finished);
}

}  // namespace
}  // namespace kavo::search
