/*
 * Exercises RunSearch end to end against images of two mapped drives: a local disk D: ("HD") and a
 * removable stick E: ("RM", image labelled "Stick"). The fixture writes a known file tree with
 * fixed times in UTC, builds both images with BuildImage, then runs each search through Search,
 * which empties the collecting sink before calling RunSearch. Tests then compare the delivered
 * rows, the outcome's status, patterns, captions and counts, and the remembered-search list kept
 * through zio_. Each test needs MakeDrives or BuildImages first, except the ones that only parse
 * place lists or remember texts.
 */
#include "search/search_driver.h"

#include <gtest/gtest.h>
#include <time.h>

#include <algorithm>
#include <filesystem>
#include <stop_token>

#include "platform/paths.h"
#include "platform/platform_env.h"
#include "search/image_builder.h"
#include "search/search_places.h"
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
using testing_support::DatedZipBytes;
using testing_support::ScriptedPrompter;
using testing_support::SetFileTime;
using testing_support::SetTreeTime;
using testing_support::TempHome;
using testing_support::WriteFile;
using Paths = std::vector<std::string>;

constexpr time_t kTime = testing_support::kTreeTime;
constexpr time_t kLater = kTime + 30 * 86400;                 // a month later
// DOS date packing: the year since 1980 sits in bits 9 and up, the month in bits 5 to 8, the day
// in bits 0 to 4, so 41, 3 and 4 give 2021, March and the 4th.
constexpr std::uint16_t kDosDate = (41 << 9) | (3 << 5) | 4;  // 2021-03-04

// Every file and folder under `root` gets kTime, the files listed in `later` kLater.
void SetTimes(const fs::path& root, const std::vector<std::string>& later = {}) {
  SetTreeTime(root, kTime);
  // Runs after the whole tree got kTime so the listed files end up newer; date criteria a day
  // after kTime then split them from the rest.
  for (const std::string& relative : later) SetFileTime(root / relative, kLater);
}

// Appends every batch in delivery order, so rows keeps the order RunSearch produced across
// batches; Search clears it before each run.
struct CollectSink final : SearchResultSink {
  std::vector<ResultRow> rows;
  void Deliver(std::vector<ResultRow> batch) override {
    std::move(batch.begin(), batch.end(), std::back_inserter(rows));
  }
};

// A local disk D: and a stick E:, both with an image.
class SearchDriverTest : public testing::Test {
 protected:
  // TZ is set to UTC0 so dateTime strings in rows do not depend on the host zone. drives_ reads
  // disk_ and stick_, which works only because those members are declared before it.
  SearchDriverTest()
      : tz_("TZ", "UTC0"), drives_("D:=" + disk_.Path() + ":HD;E:=" + stick_.Path() + ":RM") {
    // The C library reads TZ only when tzset is called, so the new value takes effect here.
    tzset();
  }
  // Puts the host zone back and rereads it, so later tests see the original local time.
  ~SearchDriverTest() override {
    tz_.Restore();
    tzset();
  }

  fs::path Disk(const std::string& relative = {}) const {
    return fs::path(disk_.Path()) / relative;
  }
  fs::path Stick(const std::string& relative = {}) const {
    return fs::path(stick_.Path()) / relative;
  }

  // Lays out five "report" matches on D: (a file, a newer 3000-byte file, a folder, two zip
  // entries) and two on E:, plus names used by the zip, wildcard and extension tests.
  void MakeDrives() {
    WriteFile(Disk("report.txt"), std::string(100, 'r'));
    // The word sits at offset 1500, so only a phrase search that reads the file's content can find
    // it.
    WriteFile(Disk("notes/report-2023.txt"),
              std::string(1500, 'a') + "needle" + std::string(1494, 'b'));  // 3000 bytes
    WriteFile(Disk("notes/todo.txt"), std::string(10, 't'));
    WriteFile(Disk("notes/reports/inside.txt"), "12345");
    // An empty folder whose name holds a dot, the only item "*.*" matches when wild cards are off.
    fs::create_directories(Disk("notes/v1.0"));
    WriteFile(Disk("music/song.mp3"), std::string(5000, 'm'));
    WriteFile(Disk("music/song.wma"), std::string(6000, 'w'));
    // Entries get kDosDate, not kTime, so a zip entry's row shows 2021-03-04.
    WriteFile(Disk("archive.zip"), DatedZipBytes({{"report-a.txt", std::string(50, 'z')},
                                                    {"inner/report-b.txt", std::string(70, 'z')}},
                                                   kDosDate));
    SetTimes(Disk(), {"notes/report-2023.txt"});
    WriteFile(Stick("report-stick.txt"), std::string(40, 's'));
    WriteFile(Stick("sub/report-sub.txt"), std::string(60, 's'));
    SetTimes(Stick());
  }

  void BuildImages() {
    MakeDrives();
    // D: uses default options; E: gets the label that shows up as "Stick:" in its result paths.
    ASSERT_EQ(BuildImage(zio_, context_, "D:\\", {}, progress_).outcome, ImageBuildOutcome::kDone);
    ImageBuildOptions labelled;
    labelled.label = "Stick";
    ASSERT_EQ(BuildImage(zio_, context_, "E:\\", labelled, progress_).outcome,
              ImageBuildOutcome::kDone);
  }

  // Each call starts from an empty sink, so SortedPaths and Row only ever see the latest search.
  SearchOutcome Search(const SearchRequest& request, Progress& progress) {
    sink_.rows.clear();
    return RunSearch(request, zio_, sio_, sink_, progress);
  }
  SearchOutcome Search(const SearchRequest& request) { return Search(request, progress_); }

  // An empty place means My Computer; any given place also turns on selectedFolderOnly, which
  // tests can override afterwards.
  static SearchRequest Request(std::string text, std::string place = {}) {
    SearchRequest request;
    request.text = std::move(text);
    request.place = std::move(place);
    request.options.selectedFolderOnly = !request.place.empty();
    return request;
  }

  // Sorted copies make results comparable regardless of delivery order.
  Paths SortedPaths() const {
    Paths paths;
    for (const ResultRow& row : sink_.rows) paths.push_back(row.path);
    std::sort(paths.begin(), paths.end());
    return paths;
  }

  // Points into sink_.rows, so the pointer is only valid until the next Search clears it.
  const ResultRow* Row(const std::string& path) const {
    for (const ResultRow& row : sink_.rows) {
      if (row.path == path) return &row;
    }
    return nullptr;
  }

  ScopedEnv tz_;
  TempFolder disk_;
  TempFolder stick_;
  ScopedDrives drives_;
  TempHome home_;
  ScriptedPrompter prompter_;
  // context_ and the two EzIO objects keep a reference to prompter_, which is declared above them.
  UtilityContext context_{prompter_};
  EzIO zio_{prompter_, "tester"};
  EzIO sio_{prompter_, "tester"};
  Progress progress_;
  CollectSink sink_;
};

// Stick items are reached through the RM collection and the image's label, not through E:.
const Paths kStickReports = {"Archives\\RM\\Stick:\\report-stick.txt",
                             "Archives\\RM\\Stick:\\sub\\report-sub.txt"};
const Paths kNotesReports = {"D:\\notes\\report-2023.txt", "D:\\notes\\reports"};
// An entry inside a zip folder is joined with "/" after the archive name, a top-level entry with
// "\\".
const Paths kDiskReports = {"D:\\archive.zip/inner\\report-b.txt", "D:\\archive.zip\\report-a.txt",
                            "D:\\notes\\report-2023.txt", "D:\\notes\\reports", "D:\\report.txt"};

// Sorts the union so it can be compared with SortedPaths directly.
Paths Joined(Paths a, const Paths& b) {
  a.insert(a.end(), b.begin(), b.end());
  std::sort(a.begin(), a.end());
  return a;
}

struct PlaceCase {
  const char* label;
  const char* place;
  bool selectedFolderOnly;
  Paths found;  // sorted
};

// Each case names a place and whether only that place is searched, and lists the sorted paths a
// search for "report" must deliver.
const PlaceCase kPlaceCases[] = {
    {"My Computer reads every image", "", false, Joined(kDiskReports, kStickReports)},
    {"a folder and the folders below it", "D:\\notes", true, kNotesReports},
    {"drive letter in lower case, trailing separator", "d:\\notes\\", true, kNotesReports},
    {"option off searches My Computer", "D:\\notes", false, Joined(kDiskReports, kStickReports)},
    {"a drive root", "D:\\", true, kDiskReports},
    {"a folder of a local disk's image", "Archives\\HD\\D:\\notes", true, kNotesReports},
    {"a collection", "Archives\\RM", true, kStickReports},
    {"all collections but the local disks", "Archives", true, kStickReports},
    {"a folder of one image",
     "Archives\\RM\\Stick:\\sub",
     true,
     {"Archives\\RM\\Stick:\\sub\\report-sub.txt"}},
    {"the local disks are no collection", "Archives\\HD", true, {}},
    {"a removable drive has no instant search of its own", "E:\\", true, {}},
    {"a folder without matches", "D:\\music", true, {}},
};

class SearchPlaceTest : public SearchDriverTest, public testing::WithParamInterface<PlaceCase> {};

TEST_P(SearchPlaceTest, PlaceDecidesWhatIsRead) {
  BuildImages();
  const PlaceCase& c = GetParam();
  SearchRequest request = Request("report", c.place);
  // Set after Request so the "option off" case can keep a place but still search My Computer.
  request.options.selectedFolderOnly = c.selectedFolderOnly;
  const SearchOutcome outcome = Search(request);
  EXPECT_EQ(outcome.status, SearchStatus::kDone);
  EXPECT_EQ(SortedPaths(), c.found);
  // resultCount must equal the number of delivered rows.
  EXPECT_EQ(outcome.resultCount, c.found.size());
}

// Test names come from each case's label through CaseName.
INSTANTIATE_TEST_SUITE_P(Places, SearchPlaceTest, testing::ValuesIn(kPlaceCases),
                         [](const auto& info) {
                           return platform::testing_env::CaseName(info.param.label);
                         });

// Seven rows: five from D: and two from the stick; the collection's rows come first and D:'s last.
TEST_F(SearchDriverTest, MyComputerReadsCollectionsBeforeLocalDisks) {
  BuildImages();
  Search(Request("report"));
  ASSERT_EQ(sink_.rows.size(), 7u);
  EXPECT_EQ(sink_.rows[0].folder, "Archives\\RM\\Stick:\\");
  EXPECT_EQ(sink_.rows[6].path.substr(0, 3), "D:\\");
}

TEST_F(SearchDriverTest, StoredPlaceListLimitsMyComputer) {
  BuildImages();
  // A place marked "!" is left out of My Computer: first the collection is dropped and only D:
  // answers, then D: is dropped and only the stick's collection answers.
  StoreSearchPlaces(zio_, ParseSearchPlaces("!Archives\\RM<D:\\<E:\\"));
  Search(Request("report"));
  EXPECT_EQ(SortedPaths(), kDiskReports);
  StoreSearchPlaces(zio_, ParseSearchPlaces("!D:\\<Archives\\RM"));
  Search(Request("report"));
  EXPECT_EQ(SortedPaths(), kStickReports);
}

// Parsing alone, no images needed; unknown Q:, the removable E: and folders below a root still
// show up in the instant order.
TEST_F(SearchDriverTest, PlaceOrders) {
  const SearchPlaces places =
      ParseSearchPlaces("D:\\<E:\\<Archives\\RM<!Archives\\CD<Q:\\<D:\\some\\long\\folder<>D:\\");
  // Every place that is not a local disk goes in front of those gathered before it.
  EXPECT_EQ(InstantSearchOrder(places),
            Paths({">D:\\", "Q:\\", "Archives\\RM", "E:\\", "D:\\", "D:\\some\\long\\folder"}));
  // A full scan walks the local disks' roots only.
  EXPECT_EQ(FullScanOrder(places), Paths({"D:\\"}));
}

TEST_F(SearchDriverTest, RowsCarryTheImagesFacts) {
  BuildImages();
  Search(Request("report"));
  const ResultRow* file = Row("D:\\notes\\report-2023.txt");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->kind, ResultKind::kFile);
  EXPECT_EQ(file->size, 3000u);
  // kLater rendered in UTC because the fixture set TZ; size 3000 is the byte count written by
  // MakeDrives.
  EXPECT_EQ(file->dateTime, "2023-12-14 22:13:20");
  EXPECT_EQ(file->folder, "D:\\notes");
  const ResultRow* entry = Row("D:\\archive.zip/inner\\report-b.txt");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->kind, ResultKind::kZipEntry);
  EXPECT_EQ(entry->size, 70u);
  EXPECT_EQ(entry->zippedIn, "archive.zip");
  // Only the date part is compared, since kDosDate carries no time of day.
  EXPECT_EQ(entry->dateTime.substr(0, 10), "2021-03-04");
  const ResultRow* folder = Row("D:\\notes\\reports");
  ASSERT_NE(folder, nullptr);
  EXPECT_EQ(folder->kind, ResultKind::kFolder);
  // Folders carry no size at all rather than zero.
  EXPECT_FALSE(folder->size.has_value());
}

struct ZipCase {
  const char* text;
  bool zipFiles;
  Paths found;
};

// With zipFiles off, neither folders nor files inside archive.zip are found, but the archive
// itself still is.
TEST_F(SearchDriverTest, ArchiveEntriesFollowTheZipOption) {
  BuildImages();
  const ZipCase cases[] = {
      {"inner", true, {"D:\\archive.zip/inner"}},  // a directory inside the archive
      {"inner", false, {}},
      {"report-a", true, {"D:\\archive.zip\\report-a.txt"}},
      {"report-a", false, {}},
      {"archive", true, {"D:\\archive.zip"}},  // the archive itself is a file of the disk
      {"archive", false, {"D:\\archive.zip"}},
  };
  for (const ZipCase& c : cases) {
    SCOPED_TRACE(std::string(c.text) + (c.zipFiles ? " with zip files" : " without"));
    SearchRequest request = Request(c.text);
    request.options.zipFiles = c.zipFiles;
    Search(request);
    EXPECT_EQ(SortedPaths(), c.found);
  }
  // A default Request reaches inside the archive, and a folder inside it is reported as a folder
  // with zippedIn set.
  Search(Request("inner"));
  ASSERT_EQ(sink_.rows.size(), 1u);
  EXPECT_EQ(sink_.rows[0].kind, ResultKind::kFolder);
  EXPECT_EQ(sink_.rows[0].name, "inner");
  EXPECT_EQ(sink_.rows[0].zippedIn, "archive.zip");
}

struct CriteriaCase {
  const char* label;
  SearchCriteria criteria;
  Paths found;
  std::uint64_t rejected;
};

// A nullopt bound leaves that side open.
SearchCriteria SizeBetween(std::optional<std::uint64_t> min, std::optional<std::uint64_t> max) {
  SearchCriteria criteria;
  criteria.sizeOn = true;
  criteria.minBytes = min;
  criteria.maxBytes = max;
  return criteria;
}

// time_t bounds become system_clock points; nullopt leaves that side open.
SearchCriteria DateAround(std::optional<time_t> after, std::optional<time_t> before) {
  SearchCriteria criteria;
  criteria.dateOn = true;
  if (after) criteria.after = std::chrono::system_clock::from_time_t(*after);
  if (before) criteria.before = std::chrono::system_clock::from_time_t(*before);
  return criteria;
}

// Seven items match "report", but the two zip entries are neither found nor counted as rejected:
// "at least 100" finds the 3000-byte file and rejects the other four, "at most 3000" finds four
// and rejects one.
TEST_F(SearchDriverTest, CriteriaFilterAndLeaveArchiveEntriesOut) {
  BuildImages();
  const CriteriaCase cases[] = {
      // Both bounds are excluded: 100 bytes fails "more than 100", 3000 "less than 3000".
      {"at least", SizeBetween(100, std::nullopt), {"D:\\notes\\report-2023.txt"}, 4},
      {"at most",
       SizeBetween(std::nullopt, 3000),
       {"Archives\\RM\\Stick:\\report-stick.txt", "Archives\\RM\\Stick:\\sub\\report-sub.txt",
        "D:\\notes\\reports", "D:\\report.txt"},
       1},
      {"changed after", DateAround(kTime + 86400, std::nullopt), {"D:\\notes\\report-2023.txt"}, 4},
      {"changed before",
       DateAround(std::nullopt, kTime + 86400),
       {"Archives\\RM\\Stick:\\report-stick.txt", "Archives\\RM\\Stick:\\sub\\report-sub.txt",
        "D:\\notes\\reports", "D:\\report.txt"},
       1},
  };
  for (const CriteriaCase& c : cases) {
    SCOPED_TRACE(c.label);
    SearchRequest request = Request("report");
    request.criteria = c.criteria;
    const SearchOutcome outcome = Search(request);
    EXPECT_EQ(SortedPaths(), c.found);
    EXPECT_EQ(outcome.rejected, c.rejected);
    // The last caption must name the text and end with the filter suffix.
    EXPECT_TRUE(
        outcome.captions.back().ends_with("named like report" + std::string(kFilterCaptionSuffix)))
        << outcome.captions.back();
  }
}

// Items of a local disk's image are tested on the disk; items of other images, whose disk is
// elsewhere, on their info lines.
TEST_F(SearchDriverTest, FilterTestsLocalFilesOnDiskAndOtherImagesByInfoLine) {
  // Removes one file from each drive after imaging, so the image and the disk disagree.
  BuildImages();
  fs::remove(Disk("report.txt"));
  fs::remove(Stick("report-stick.txt"));
  SearchRequest request = Request("report");
  Search(request);
  // Without criteria the removed file is still reported from the image.
  EXPECT_NE(Row("D:\\report.txt"), nullptr) << "without a filter the image alone answers";
  // A bound of 1 GiB lets every remaining item pass, so only items missing on disk drop out.
  request.criteria = SizeBetween(std::nullopt, 1 << 30);
  Search(request);
  EXPECT_EQ(Row("D:\\report.txt"), nullptr) << "the file is gone from the disk";
  EXPECT_NE(Row("Archives\\RM\\Stick:\\report-stick.txt"), nullptr);
}

// Only D:\notes\report-2023.txt holds the word, typed here in upper case, so the phrase test
// ignores letter case.
TEST_F(SearchDriverTest, PhraseReadsLocalFilesOnlyAndTurnsZipSearchOff) {
  BuildImages();
  SearchRequest request = Request("report");
  CriteriaBoxes boxes;
  boxes.phraseOn = true;
  boxes.orWord = "NEEDLE";
  request.criteria = CriteriaFromBoxes(boxes);
  const SearchOutcome outcome = Search(request);
  EXPECT_EQ(SortedPaths(), Paths({"D:\\notes\\report-2023.txt"}));
  ASSERT_GE(outcome.captions.size(), 2u);
  // The second caption reports that zip search was turned off for the phrase.
  EXPECT_EQ(outcome.captions[1], kNoZipWithPhraseCaption);
}

struct VagueCase {
  const char* text;
  bool typed;
  SearchStatus status;
};

// Typed texts that are too short or too general are refused, but the same one-letter text passes
// when clicked. "report;x" fails on its one-letter term "x", and two spaces give kNoText.
TEST_F(SearchDriverTest, TypedVagueTextsSearchNothing) {
  BuildImages();
  const VagueCase cases[] = {
      {"a", true, SearchStatus::kTooVague},       {"a", false, SearchStatus::kDone},
      {"*.*", true, SearchStatus::kTooVague},  // only "." is left besides the stars
      {"re", true, SearchStatus::kDone},          {"report;x", true, SearchStatus::kTooVague},
      {"report;", true, SearchStatus::kTooVague},  // an empty term is a lone "*"
      {".mp3wma", true, SearchStatus::kDone},     {"  ", true, SearchStatus::kNoText},
  };
  for (const VagueCase& c : cases) {
    SCOPED_TRACE(std::string(c.text) + (c.typed ? " typed" : " clicked"));
    SearchRequest request = Request(c.text);
    request.typed = c.typed;
    const SearchOutcome outcome = Search(request);
    EXPECT_EQ(outcome.status, c.status);
    // A refused search delivers no rows, sets the too-vague caption and leaves resultText empty.
    if (c.status == SearchStatus::kTooVague) {
      EXPECT_TRUE(sink_.rows.empty());
      EXPECT_EQ(outcome.captions.back(), kTooVagueCaption);
      EXPECT_EQ(outcome.resultText, "");
    }
  }
}

// With wild cards off "*.*" is kept as it is and finds only the dotted folder v1.0. With them on
// it becomes "**.*" and finds ordinary files such as report.txt.
TEST_F(SearchDriverTest, StarDotStarWithoutWildCardsFindsFoldersOnly) {
  BuildImages();
  SearchRequest request = Request("*.*", "D:\\");
  request.options.wildCards = false;
  SearchOutcome outcome = Search(request);
  EXPECT_EQ(outcome.patterns, "*.*");
  EXPECT_EQ(SortedPaths(), Paths({"D:\\notes\\v1.0"}));
  request.options.wildCards = true;  // "**.*": an ordinary search for names with a "."
  outcome = Search(request);
  EXPECT_EQ(outcome.patterns, "**.*");
  EXPECT_NE(Row("D:\\report.txt"), nullptr);
}

// The extension run ".mp3wma" becomes two patterns; with smartExtensions off it is searched as one
// name and finds nothing.
TEST_F(SearchDriverTest, SmartExtensionsSplitAnExtensionRun) {
  BuildImages();
  SearchRequest request = Request(".mp3wma", "D:\\");
  EXPECT_EQ(Search(request).patterns, "*.mp3;*.wma");
  EXPECT_EQ(SortedPaths(), Paths({"D:\\music\\song.mp3", "D:\\music\\song.wma"}));
  request.options.smartExtensions = false;
  Search(request);
  EXPECT_EQ(SortedPaths(), Paths{});
}

// The pattern is lower case with stars added, while captions and texts keep the typed spelling.
// 3000 bytes / 1024 = 2.93 KB.
TEST_F(SearchDriverTest, TextsOfAFinishedSearch) {
  BuildImages();
  SearchOutcome outcome = Search(Request("Report-2023"));
  EXPECT_EQ(outcome.status, SearchStatus::kDone);
  EXPECT_EQ(outcome.patterns, "*report-2023*");
  EXPECT_EQ(outcome.resultText, "1 items(2.93 KB) named like Report-2023");
  EXPECT_EQ(outcome.storedSearch, "Search result for Report-2023>My Computer>Report-2023");
  EXPECT_EQ(outcome.captions,
            Paths({"My Computer - Please wait...Kavo is searching for Report-2023",
                   "My Computer - Image contains 1 items(2.93 KB) named like Report-2023"}));
  EXPECT_EQ(outcome.totalBytes, 3000u);

  // A search in a folder names the folder's last part in its captions and proposes My Computer
  // when nothing is found.
  outcome = Search(Request("report", "D:\\music"));
  EXPECT_EQ(outcome.storedSearch, "Search result for report>D:\\music>report");
  EXPECT_EQ(outcome.captions,
            Paths({"music - Please wait...Kavo is searching for report in music",
                   "music - Image contains no items named like report. Try searching again "
                   "from My Computer"}));
}

// The stop is requested before the search starts, so it ends at once with status kStopped.
TEST_F(SearchDriverTest, StopEndsTheSearchWithoutAResult) {
  BuildImages();
  std::stop_source stop;
  stop.request_stop();
  Progress stopped(stop.get_token());
  const SearchOutcome outcome = Search(Request("report"), stopped);
  EXPECT_EQ(outcome.status, SearchStatus::kStopped);
  EXPECT_EQ(outcome.captions.back(), kSearchEndedCaption);
  EXPECT_EQ(outcome.resultText, "");
  EXPECT_EQ(outcome.storedSearch, "");
  // A stopped search is not remembered.
  EXPECT_TRUE(RememberedSearches(zio_).empty());
}

// Without an image of a local disk, My Computer and local folders answer kNoImages with no
// captions and no rows, while the stick's places and full scans still run.
TEST_F(SearchDriverTest, WithoutImagesOnlyImagePlacesAndFullScansSearch) {
  MakeDrives();
  EXPECT_FALSE(HasLocalImages());
  for (const char* place : {"", "D:\\notes"}) {
    SCOPED_TRACE(place);
    const SearchOutcome outcome = Search(Request("report", place));
    EXPECT_EQ(outcome.status, SearchStatus::kNoImages);
    EXPECT_TRUE(outcome.captions.empty());
    EXPECT_TRUE(sink_.rows.empty());
  }
  for (const char* place : {"Archives\\RM", "E:\\"}) {
    SCOPED_TRACE(place);
    EXPECT_EQ(Search(Request("report", place)).status, SearchStatus::kDone);
  }
  SearchRequest full = Request("report", "D:\\notes");
  full.mode = SearchMode::kFullScan;
  EXPECT_EQ(Search(full).status, SearchStatus::kDone);
  EXPECT_EQ(SortedPaths(), kNotesReports);
  // Either companion of an image of a local disk counts.
  home_.WriteHostFile("Archives/HD/X-Preview.nvi", "");
  EXPECT_TRUE(HasLocalImages());
  EXPECT_EQ(Search(Request("report")).status, SearchStatus::kDone);
}

TEST_F(SearchDriverTest, FullScanOfMyComputerWalksTheLocalDisksOfThePlaceList) {
  MakeDrives();
  // C: is the host's root: left out, as a person can untick a drive.
  StoreSearchPlaces(zio_, ParseSearchPlaces("!C:\\<D:\\<E:\\<Archives\\RM"));
  SearchRequest request = Request("report");
  request.mode = SearchMode::kFullScan;
  const SearchOutcome outcome = Search(request);
  EXPECT_EQ(outcome.status, SearchStatus::kDone);
  // Archives are not opened by the walk, and E: is no local disk.
  EXPECT_EQ(SortedPaths(),
            Paths({"D:\\notes\\report-2023.txt", "D:\\notes\\reports", "D:\\report.txt"}));
  // 100 + 3000 bytes = 3100, shown as 3.03 KB; the folder adds no bytes.
  EXPECT_EQ(outcome.captions, Paths({"My Computer - Image contains 3 items(3.03 KB) named "
                                     "like report"}));
}

// Names holding characters a Windows name cannot hold are stored mapped; what is typed is
// mapped the same way, so both the image and the walk of the disk find them.
TEST_F(SearchDriverTest, TypedForbiddenCharactersFindTheNamesThatHoldThem) {
  // "whatX.txt" has no forbidden character; it shows that a typed "?" still matches any one
  // character.
  for (const char* name : {"pipe|name.txt", "gt>name.txt", "back\\slash.txt", "what?.txt",
                           "whatX.txt", "quote\"d.txt"}) {
    WriteFile(Disk(name), "x");
  }
  ASSERT_EQ(BuildImage(zio_, context_, "D:\\", {}, progress_).outcome, ImageBuildOutcome::kDone);
  // Expected paths use the logical spelling the image stores for each host name.
  const auto logical = [](const char* host) { return "D:\\" + platform::HostNameToLogical(host); };
  struct Typed {
    const char* text;
    Paths found;  // host names
  };
  const Typed cases[] = {
      {"pipe|name", {"pipe|name.txt"}},
      {"PIPE|NAME.TXT", {"pipe|name.txt"}},
      {"gt>name", {"gt>name.txt"}},
      {"back\\slash", {"back\\slash.txt"}},
      {"quote\"d", {"quote\"d.txt"}},
      {"pipe*name;gt?name", {"gt>name.txt", "pipe|name.txt"}},  // wildcards stay wildcards
      {"what?.txt", {"what?.txt", "whatX.txt"}},
      {"what[?].txt", {"what?.txt"}},  // a listed "?" is the character itself
  };
  // The image and the walk of the disk must give the same paths for every typed text.
  for (const SearchMode mode : {SearchMode::kInstant, SearchMode::kFullScan}) {
    for (const Typed& typed : cases) {
      SCOPED_TRACE(std::string(typed.text) + (mode == SearchMode::kFullScan ? " (full)" : ""));
      SearchRequest request = Request(typed.text, "D:\\");
      request.mode = mode;
      EXPECT_EQ(Search(request).status, SearchStatus::kDone);
      Paths expected;
      for (const std::string& host : typed.found) expected.push_back(logical(host.c_str()));
      std::sort(expected.begin(), expected.end());
      EXPECT_EQ(SortedPaths(), expected);
    }
  }
}

// 26 texts are remembered, so text1 and text2 fall off the end.
TEST_F(SearchDriverTest, RememberKeepsTheNewestFirstAndAtMost24) {
  for (int i = 1; i <= 26; ++i) {
    EXPECT_TRUE(RememberSearch(zio_, "text" + std::to_string(i)));
  }
  Paths remembered = RememberedSearches(zio_);
  ASSERT_EQ(remembered.size(), 24u);
  EXPECT_EQ(remembered.front(), "text26");
  EXPECT_EQ(remembered.back(), "text3");
  // Remembering text10 again moves it to the front without a second copy, so the size stays 24 and
  // text3 stays last.
  EXPECT_TRUE(RememberSearch(zio_, "text10"));  // moves to the front, once
  remembered = RememberedSearches(zio_);
  ASSERT_EQ(remembered.size(), 24u);
  EXPECT_EQ(remembered.front(), "text10");
  EXPECT_EQ(std::count(remembered.begin(), remembered.end(), "text10"), 1);
  EXPECT_EQ(remembered.back(), "text3");
  // Empty text, texts in the form of a type list with parentheses, and a text holding "\\" are
  // refused and leave the list unchanged.
  for (const char* ignored : {"", "Web Pages(.htm;.html;.asp) ", "web pages(.htm;.html;.asp)",
                              "Music (*.mp3;*.wma) ", "a\\b"}) {
    SCOPED_TRACE(ignored);
    EXPECT_FALSE(RememberSearch(zio_, ignored));
  }
  EXPECT_EQ(RememberedSearches(zio_), remembered);
}

TEST_F(SearchDriverTest, OnlySuccessfulSearchesOfThreeCharactersAreRemembered) {
  BuildImages();
  Search(Request("report-2023"));
  Search(Request("nothing-like-this"));  // found nothing
  Search(Request("re"));                 // found, but short
  SearchRequest quiet = Request("song");
  quiet.remember = false;
  Search(quiet);
  Search(Request("todo"));
  EXPECT_EQ(RememberedSearches(zio_), Paths({"todo", "report-2023"}));
}

}  // namespace
}  // namespace kavo::search
