/*
 * Tests how place text is parsed and how each kind of place lists: real folders on a drive table,
 * images built from a drive, the collection and its kind folders, "My Computer", streamed batches,
 * and single info lines. The fixture maps D:, E: and N: to temporary folders, fixes the time zone
 * at UTC so dates compare as text, and writes one tree whose entries all carry the same time. Any
 * test that lists an "Archives" place must first call BuildImageOf, because that listing reads the
 * image stored under the temporary home. Rows become name|kind|size|type|date strings so a whole
 * listing compares as one vector, with Expand filling in the dates and sizes that depend on the
 * host. Streamed listings gather their batches through a sink that can request a stop after a
 * chosen number of batches.
 */
#include "search/place_listing.h"

#include <gtest/gtest.h>
#include <time.h>

#include <filesystem>

#include "platform/drive_facts.h"
#include "platform/platform_env.h"
#include "platform/program_folder.h"
#include "search/image_builder.h"
#include "search/image_layout.h"
#include "storage/ezio.h"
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
using testing_support::kEmptyZip;
using testing_support::ScriptedPrompter;
using testing_support::SetTreeTime;
using testing_support::TempHome;
using testing_support::WriteFile;
using testing_support::ZipBytes;

// kTime is the time SetTreeTime gives every entry of the tree, kDate is that time as a listing
// shows it under UTC, and kZipDate is the date that archive entries' rows carry.
constexpr time_t kTime = testing_support::kTreeTime;
constexpr const char* kDate = testing_support::kTreeDate;
const std::string kZipDate = testing_support::kZipEntryDate;

// name|kind|size|type|date, one string per row, so a table states a whole listing.
std::vector<std::string> RowTexts(const PlaceListing& listing) {
  // The key and attributes are left out of the string, so tests that need them check them
  // separately.
  std::vector<std::string> texts;
  for (const PlaceRow& row : listing.rows) {
    // An absent size becomes an empty field, so a folder row reads like "Docs|folder||File
    // Folder|date".
    texts.push_back(row.name + "|" + std::string(RowKindText(row.kind)) + "|" +
                    (row.size ? std::to_string(*row.size) : "") + "|" + row.type + "|" +
                    row.dateTime);
  }
  return texts;
}

// D: a fixed drive with folders, files, a hidden file, zip archives (one with directories,
// one empty) and a folder whose name ends in ".zip"; E: a stick; N: a drive that is gone.
class PlaceListingTest : public ::testing::Test {
 protected:
  // drives_ reads drive_.Path() and stick_.Path() while it is built, so drive_ and stick_ must be
  // declared before it, as they are. N: points at a subfolder that is never made, which gives a
  // drive that is not ready.
  PlaceListingTest()
      : tz_("TZ", "UTC0"),
        drives_("D:=" + drive_.Path() + ":HD;E:=" + stick_.Path() + ":RM;N:=" + drive_.Path() +
                "/missing:HD") {
    // tzset makes the C library take up the TZ=UTC0 just set, so every date the listing formats
    // comes out in UTC and matches kDate.
    tzset();
    const fs::path d = drive_.Path();
    WriteFile(d / "a.txt", "abc");
    WriteFile(d / "B.md", "");
    WriteFile(d / ".hidden", "h");
    WriteFile(d / "noext", "x");
    // The expected rows give z.zip a size of 22, which is the byte count of kEmptyZip.
    WriteFile(d / "z.zip", kEmptyZip);
    WriteFile(d / "Docs" / "Notes.TXT", "notes");
    WriteFile(d / "Docs" / "sub" / "c.md", "c");
    // "sub/" has an entry of its own, while "deep", "deep/inner" and "sub/more" exist only as
    // parts of file paths; the image cases show that those list without a date.
    WriteFile(d / "Docs" / "a.zip", ZipBytes({{"r.txt", "root"},
                                              {"sub/", ""},
                                              {"sub/b.txt", "bbb"},
                                              {"deep/inner/x.txt", "xx"},
                                              {"sub/more/y.txt", "y"}}));
    // Only a directory at its root: the archive's own line lists no entry.
    WriteFile(d / "Docs" / "dirs.zip", ZipBytes({{"only/x.txt", "x"}}));
    // A real folder whose name ends in ".zip", so the listing must go by an entry's kind and not
    // by its name.
    WriteFile(d / "folder.zip" / "inside.txt", "in");
    fs::create_directories(d / "e");
    // Times are set only after every write, because adding files changes the times of their
    // folders; afterwards every entry under D carries kTime.
    SetTreeTime(d, kTime);
  }
  ~PlaceListingTest() override { tzset(); }

  // Because ASSERT_EQ inside a void helper returns only from the helper, a failed build also marks
  // the test failed but lets the caller go on running.
  void BuildImageOf(std::string_view drive, const ImageBuildOptions& options = {}) {
    UtilityContext context(prompter_);
    EzIO zio(prompter_, "tester");
    Progress progress;
    const ImageBuildResult result = BuildImage(zio, context, drive, options, progress);
    ASSERT_EQ(result.outcome, ImageBuildOutcome::kDone) << result.error;
  }

  // A row text with its marks replaced: {date} the files' date, {zip} the archive entries',
  // {size:REL} the size of the drive's file REL.
  std::string Expand(std::string row) const {
    // Only the first place of each mark is replaced. For example, "{date}" in "B.md|file|0|MD
    // File|{date}" becomes kDate.
    for (const auto& [mark, date] : {std::pair<std::string, std::string>{"{date}", kDate},
                                     std::pair<std::string, std::string>{"{zip}", kZipDate}}) {
      if (const std::size_t at = row.find(mark); at != std::string::npos) {
        row.replace(at, mark.size(), date);
      }
    }
    // The offset at + 6 skips "{size:", so "{size:Docs/a.zip}" gives the relative path
    // "Docs/a.zip", and the replace spans up to and including the '}'. Only the first size mark is
    // expanded.
    if (const std::size_t at = row.find("{size:"); at != std::string::npos) {
      const std::size_t end = row.find('}', at);
      const fs::path file = fs::path(drive_.Path()) / row.substr(at + 6, end - at - 6);
      row.replace(at, end + 1 - at, std::to_string(fs::file_size(file)));
    }
    return row;
  }

  // A place that fails to parse is recorded as a test failure and gives a default PlaceListing, so
  // the test continues without dereferencing an empty optional.
  PlaceListing List(std::string_view text, bool showHidden = true) {
    const std::optional<Place> place = ParsePlace(text);
    EXPECT_TRUE(place) << text;
    if (!place) return {};
    return ListPlace(*place, PlaceListOptions{showHidden, "tester"}, prompter_);
  }

  ScopedEnv tz_;
  TempFolder drive_;
  TempFolder stick_;
  ScopedDrives drives_;
  TempHome home_;
  ScriptedPrompter prompter_;
};

TEST_F(PlaceListingTest, ParsesEachFormOfPlace) {
  struct Case {
    std::string text;
    PlaceKind kind;
    std::string path, kindCode, imageName, inside;
  };
  // path holds the normal form the parser returns: a kind code in capitals, ':' added after the
  // image name, trailing separators dropped, '/' turned into '\', and a host path under a drive's
  // folder mapped to that drive letter.
  const Case cases[] = {
      {"My Computer", PlaceKind::kMyComputer, "My Computer", "", "", ""},
      {"my computer", PlaceKind::kMyComputer, "My Computer", "", "", ""},
      {"archives\\", PlaceKind::kArchives, "Archives", "", "", ""},
      {"Archives\\hd", PlaceKind::kCollection, "Archives\\HD", "HD", "", ""},
      {"Archives\\HD\\C", PlaceKind::kImage, "Archives\\HD\\C:", "HD", "C", ""},
      {"Archives\\HD\\C:\\", PlaceKind::kImage, "Archives\\HD\\C:", "HD", "C", ""},
      {"Archives\\HD\\C:\\Windows\\System32", PlaceKind::kImage,
       "Archives\\HD\\C:\\Windows\\System32", "HD", "C", "Windows\\System32"},
      {"Archives\\RM\\my stick\\a.zip\\sub", PlaceKind::kImage,
       "Archives\\RM\\my stick:\\a.zip\\sub", "RM", "my stick", "a.zip\\sub"},
      // Two letters and "\" without a drive colon: short for a path inside "Archives".
      {"HD\\C:\\Windows", PlaceKind::kImage, "Archives\\HD\\C:\\Windows", "HD", "C", "Windows"},
      {"d:", PlaceKind::kFolder, "D:\\", "", "", ""},
      {"D:/music/", PlaceKind::kFolder, "D:\\music", "", "", ""},
      {"D:\\music\\", PlaceKind::kFolder, "D:\\music", "", "", ""},
      {drive_.Path() + "/Docs", PlaceKind::kFolder, "D:\\Docs", "", "", ""},
      {drive_.Path(), PlaceKind::kFolder, "D:\\", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<Place> place = ParsePlace(c.text);
    ASSERT_TRUE(place);
    EXPECT_EQ(place->kind, c.kind);
    EXPECT_EQ(place->path, c.path);
    EXPECT_EQ(place->kindCode, c.kindCode);
    EXPECT_EQ(place->imageName, c.imageName);
    EXPECT_EQ(place->inside, c.inside);
  }
  // Not "Archives" and not its short form: host paths relative to the current folder.
  for (const char* text : {"ArchivesX", "WL\\memo"}) {
    const std::optional<Place> place = ParsePlace(text);
    ASSERT_TRUE(place) << text;
    EXPECT_EQ(place->kind, PlaceKind::kFolder) << text;
  }
  EXPECT_FALSE(ParsePlace(""));
  // A drive letter that the ScopedDrives table lacks gives no place at all, unlike an unknown
  // relative name.
  EXPECT_FALSE(ParsePlace("Q:\\x")) << "Q: is no drive of the table";
}

// The expected order shows folders first, then files sorted without regard to case, so ".hidden" <
// "a.txt" < "B.md" < "noext" < "z.zip".
TEST_F(PlaceListingTest, RealFolderListsFoldersFirstThenFilesIgnoringCase) {
  const PlaceListing listing = List("D:");
  ASSERT_EQ(listing.status, ListStatus::kListed) << listing.error;
  const std::string d = kDate;
  EXPECT_EQ(RowTexts(listing), (std::vector<std::string>{
                                   "Docs|folder||File Folder|" + d,
                                   "e|folder||File Folder|" + d,
                                   "folder.zip|folder||File Folder|" + d,
                                   ".hidden|file|1|HIDDEN File|" + d,
                                   "a.txt|file|3|TXT File|" + d,
                                   "B.md|file|0|MD File|" + d,
                                   "noext|file|1|File|" + d,
                                   "z.zip|zip|22|ZIP File|" + d,
                               }));
  EXPECT_EQ(listing.rows[0].key, "D:\\Docs");
  // The attributes come from the host entry, so the first row, a folder, carries the directory
  // flag and the fourth, ".hidden", carries the hidden flag.
  EXPECT_NE(listing.rows[0].attributes & platform::kAttrDirectory, 0u);
  EXPECT_NE(listing.rows[3].attributes & platform::kAttrHidden, 0u);

  // The host path form reaches the same folder, and each row's key is still written in drive form.
  const PlaceListing docs = List(drive_.Path() + "/Docs");
  ASSERT_EQ(docs.status, ListStatus::kListed);
  EXPECT_EQ(RowTexts(docs), (std::vector<std::string>{
                                Expand("sub|folder||File Folder|{date}"),
                                Expand("a.zip|zip|{size:Docs/a.zip}|ZIP File|{date}"),
                                Expand("dirs.zip|zip|{size:Docs/dirs.zip}|ZIP File|{date}"),
                                Expand("Notes.TXT|file|5|TXT File|{date}"),
                            }));
  EXPECT_EQ(docs.rows[3].key, "D:\\Docs\\Notes.TXT");
}

TEST_F(PlaceListingTest, HiddenEntriesListOnlyWhenShown) {
  const PlaceListing listing = List("D:\\", false);
  ASSERT_EQ(listing.status, ListStatus::kListed);
  for (const PlaceRow& row : listing.rows) EXPECT_NE(row.name, ".hidden");
  // The eight rows of D: minus ".hidden".
  EXPECT_EQ(listing.rows.size(), 7u);
}

TEST_F(PlaceListingTest, PlacesThatCannotBeListedSayWhy) {
  // The image must exist before the "Archives" cases, or they would all fail for the same reason.
  BuildImageOf("D:\\");
  const std::pair<std::string, ListStatus> cases[] = {
      {"D:\\nope", ListStatus::kNotFound},
      {"D:\\a.txt", ListStatus::kNotAFolder},
      {"Archives\\XX", ListStatus::kNotFound},
      {"Archives\\HD\\Q", ListStatus::kNotFound},
      {"Archives\\HD\\D\\nope", ListStatus::kNotFound},
      {"Archives\\HD\\D\\Docs\\a.zip\\nope", ListStatus::kNotFound},
      {"Archives\\HD\\D\\Docs\\Notes.TXT", ListStatus::kNotFound},
      // The image of a case-sensitive disk keeps case: "DOCS" is not "Docs".
      {"Archives\\HD\\D\\DOCS", ListStatus::kNotFound},
      {"Archives\\HD\\D\\Docs\\A.ZIP\\sub", ListStatus::kNotFound},
  };
  for (const auto& [text, status] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(List(text).status, status);
  }
  // Only "not listed" is required here, since the missing folder of N: may be reported more than
  // one way.
  EXPECT_NE(List("N:\\").status, ListStatus::kListed) << "the drive's folder is gone";
}

struct ImageCase {
  const char* place;
  std::vector<std::string> rows;  // with the marks of PlaceListingTest::Expand
};

// Rows for archive directories that have no entry of their own end in an empty date field.
const ImageCase kImageCases[] = {
    // The root: info lines give sizes and dates; archives are files, the facts line is none.
    {"Archives\\HD\\D",
     {"Docs|folder||File Folder|{date}", "e|folder||File Folder|{date}",
      "folder.zip|folder||File Folder|{date}", ".hidden|file|1|HIDDEN File|{date}",
      "a.txt|file|3|TXT File|{date}", "B.md|file|0|MD File|{date}", "noext|file|1|File|{date}",
      "z.zip|zip|22|ZIP File|{date}"}},
    // A real folder "sub" beside the archive's directory "sub": only the folder is a child.
    {"Archives\\HD\\D:\\Docs",
     {"sub|folder||File Folder|{date}", "a.zip|zip|{size:Docs/a.zip}|ZIP File|{date}",
      "dirs.zip|zip|{size:Docs/dirs.zip}|ZIP File|{date}", "Notes.TXT|file|5|TXT File|{date}"}},
    {"Archives\\HD\\D:\\Docs\\sub", {"c.md|file|1|MD File|{date}"}},
    // Inside the archive: its directories (dated by their own entry when they have one).
    {"Archives\\HD\\D:\\Docs\\a.zip",
     {"deep|folder||File Folder|", "sub|folder||File Folder|{zip}", "r.txt|file|4|TXT File|{zip}"}},
    {"Archives\\HD\\D:\\Docs\\a.zip\\sub",
     {"more|folder||File Folder|", "b.txt|file|3|TXT File|{zip}"}},
    // "deep" has no line of its own: only its directory "inner" names it.
    {"Archives\\HD\\D:\\Docs\\a.zip\\deep", {"inner|folder||File Folder|"}},
    {"Archives\\HD\\D:\\Docs\\a.zip\\deep\\inner", {"x.txt|file|2|TXT File|{zip}"}},
    {"archives\\hd\\D:\\Docs\\a.zip\\sub\\more", {"y.txt|file|1|TXT File|{zip}"}},
    // The archive's root line names nothing; its directory still lists.
    {"Archives\\HD\\D:\\Docs\\dirs.zip", {"only|folder||File Folder|"}},
    // A folder named like an archive is walked as a folder.
    {"HD\\D:\\folder.zip", {"inside.txt|file|2|TXT File|{date}"}},
    {"Archives\\HD\\D:\\z.zip", {}},
    {"Archives\\HD\\D:\\e", {}},
};

// Each parameter runs in a fresh fixture, so every case builds its own image of D.
class ImagePlaceTest : public PlaceListingTest, public ::testing::WithParamInterface<ImageCase> {};

TEST_P(ImagePlaceTest, ListsAsTheImageStoredIt) {
  BuildImageOf("D:\\");
  const PlaceListing listing = List(GetParam().place);
  ASSERT_EQ(listing.status, ListStatus::kListed) << listing.error;
  std::vector<std::string> expected;
  for (const std::string& row : GetParam().rows) expected.push_back(Expand(row));
  EXPECT_EQ(RowTexts(listing), expected);
  const std::optional<Place> place = ParsePlace(GetParam().place);
  // This also covers the lower-case "archives\hd" case, whose key takes the place's normal form
  // and not the text as it was typed.
  for (const PlaceRow& row : listing.rows) EXPECT_EQ(row.key, place->path + "\\" + row.name);
}

INSTANTIATE_TEST_SUITE_P(Places, ImagePlaceTest, ::testing::ValuesIn(kImageCases));

TEST_F(PlaceListingTest, CollectionsListTheImagesWithTheirHeaderValues) {
  // Before any image exists, the collection lists as empty, while an empty kind such as RM is not
  // found.
  EXPECT_EQ(List("Archives").status, ListStatus::kListed) << "no image yet is no error";
  EXPECT_TRUE(List("Archives").rows.empty());
  EXPECT_EQ(List("Archives\\RM").status, ListStatus::kNotFound);

  BuildImageOf("D:\\");
  BuildImageOf("E:\\", ImageBuildOptions{"my stick"});
  {
    EzIO store(prompter_, "tester");
    // The records written below are stored with the stick's image and come back as its lentTo and
    // comment fields.
    ASSERT_FALSE(store.SetStreamAs("Archives\\RM\\my stick"));
    store.Record("::\\lend ", "Bob");
    store.Record("::\\comme", "holiday photos");
    ASSERT_TRUE(store.SaveRecords());
  }
  // Companions and thumbnail caches in a kind folder are no images.
  home_.WriteHostFile("Archives/HD/TH12345-Info.nvi", "\r\n");
  home_.WriteHostFile("Archives/HD/notes.txt", "x");

  const PlaceListing archives = List("Archives");
  ASSERT_EQ(archives.status, ListStatus::kListed);
  ASSERT_EQ(archives.rows.size(), 2u);
  EXPECT_EQ(archives.rows[0].name, "HD");
  EXPECT_EQ(archives.rows[0].key, "Archives\\HD");
  EXPECT_EQ(archives.rows[0].kind, RowKind::kCollection);
  EXPECT_EQ(archives.rows[1].name, "RM");

  const platform::DriveFacts stick = *platform::ReadDriveFacts('E');
  const PlaceListing rm = List("Archives\\RM");
  ASSERT_EQ(rm.status, ListStatus::kListed);
  ASSERT_EQ(rm.rows.size(), 1u);
  const PlaceRow& image = rm.rows[0];
  EXPECT_EQ(image.name, "my stick");
  // The image key gets the ':' that the parser adds to image names.
  EXPECT_EQ(image.key, "Archives\\RM\\my stick:");
  EXPECT_EQ(image.kind, RowKind::kImage);
  EXPECT_EQ(image.size, stick.totalBytes);
  EXPECT_TRUE(image.freeBytes);
  EXPECT_EQ(image.fileSystem, stick.fileSystem);
  EXPECT_EQ(image.lentTo, "Bob");
  EXPECT_EQ(image.comment, "holiday photos");
  // Only the length of the image's date text is checked.
  EXPECT_EQ(image.dateTime.size(), 19u);

  // StoredImages returns the images in the order HD and then RM, and the kind code "HD" narrows
  // the result to one image.
  const std::vector<StoredImage> all = StoredImages(prompter_);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].ImageName(), "Archives\\HD\\D");
  EXPECT_EQ(all[0].totalBytes, platform::ReadDriveFacts('D')->totalBytes);
  EXPECT_EQ(all[0].lentTo, "");
  EXPECT_EQ(all[1].ImageName(), "Archives\\RM\\my stick");
  EXPECT_EQ(all[1].comment, "holiday photos");
  EXPECT_EQ(StoredImages(prompter_, "HD").size(), 1u);
}

TEST_F(PlaceListingTest, MyComputerListsTheDrivesThenTheCollection) {
  const PlaceListing listing = List("My Computer");
  ASSERT_EQ(listing.status, ListStatus::kListed);
  const std::vector<platform::DriveFacts> drives = platform::ReadAllDriveFacts();
  // One row for each drive in the table, plus the collection row, which comes last.
  ASSERT_EQ(listing.rows.size(), drives.size() + 1);
  const auto rowOf = [&](const std::string& key) -> const PlaceRow* {
    for (const PlaceRow& row : listing.rows) {
      if (row.key == key) return &row;
    }
    return nullptr;
  };
  const PlaceRow* d = rowOf("D:\\");
  ASSERT_NE(d, nullptr);
  // A drive that is ready is named by its folder's name with " (D:)" added.
  EXPECT_EQ(d->name, fs::path(drive_.Path()).filename().string() + " (D:)");
  EXPECT_EQ(d->kind, RowKind::kDrive);
  EXPECT_EQ(d->type, "Local Disk");
  EXPECT_EQ(d->size, platform::ReadDriveFacts('D')->totalBytes);
  EXPECT_EQ(d->dateTime, "");
  ASSERT_NE(rowOf("E:\\"), nullptr);
  EXPECT_EQ(rowOf("E:\\")->type, "Removable Disk");
  // A drive that is not ready shows its kind instead of a label, and no size.
  const PlaceRow* gone = rowOf("N:\\");
  ASSERT_NE(gone, nullptr);
  EXPECT_EQ(gone->name, "Local Disk (N:)");
  EXPECT_FALSE(gone->size);

  const PlaceRow& collection = listing.rows.back();
  EXPECT_EQ(collection.name, "tester's Collection");
  EXPECT_EQ(collection.key, "Archives");
  EXPECT_EQ(collection.type, "Disk Collection Folder");
}

// What a streamed listing handed over: the batches as they came, and how it ended.
struct Streamed {
  ListStatus status = ListStatus::kFailed;
  std::string error;
  std::vector<std::size_t> sizes;  // of each batch
  std::vector<PlaceRow> rows;      // all batches, in order
};

// The stop_source is taken by value, but its copies share one stop state, so a stop requested in
// the sink reaches the token the listing holds. With the default stopAfterBatches of 0 no stop
// happens, because the batch count is at least 1 once a batch has been recorded.
Streamed Stream(const Place& place, bool showHidden, const RowBatching& batching,
                std::stop_source stop, Prompter& prompter, std::size_t stopAfterBatches = 0) {
  Streamed streamed;
  const RowSink sink = [&](std::vector<PlaceRow>&& batch) {
    streamed.sizes.push_back(batch.size());
    // The rows are moved out of the batch, which the sink receives as an rvalue.
    std::move(batch.begin(), batch.end(), std::back_inserter(streamed.rows));
    if (streamed.sizes.size() == stopAfterBatches) stop.request_stop();
  };
  streamed.status = ListPlaceInto(place, PlaceListOptions{showHidden, "tester"}, prompter,
                                  stop.get_token(), sink, &streamed.error, batching);
  return streamed;
}

TEST_F(PlaceListingTest, StreamedBatchesAddUpToTheWholeListing) {
  BuildImageOf("D:\\");
  const RowBatching batching{2, 3};
  struct Case {
    const char* place;
    bool showHidden;
  };
  const Case cases[] = {
      {"D:\\", true},
      {"D:\\", false},
      {"D:\\Docs", true},
      {"D:\\e", true},  // empty: no batch at all
      {"My Computer", true},
      {"Archives\\HD", true},
      {"Archives\\HD\\D", true},
      {"Archives\\HD\\D:\\Docs\\a.zip", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.place);
    const PlaceListing whole = List(c.place, c.showHidden);
    const Streamed streamed = Stream(*ParsePlace(c.place), c.showHidden, batching, {}, prompter_);
    ASSERT_EQ(streamed.status, ListStatus::kListed) << streamed.error;
    // Wrapping the gathered rows in a PlaceListing lets them go through the same RowTexts as the
    // whole listing.
    EXPECT_EQ(RowTexts(PlaceListing{streamed.status, streamed.rows, {}}), RowTexts(whole));
    // A short first batch, then full ones; only the last may be short, none is empty.
    for (std::size_t i = 0; i < streamed.sizes.size(); ++i) {
      const std::size_t full = i == 0 ? batching.first : batching.next;
      // Only batches before the last must be full, and the size limit comes from first for batch 0
      // and from next for all later batches.
      if (i + 1 < streamed.sizes.size()) {
        EXPECT_EQ(streamed.sizes[i], full) << "batch " << i;
      }
      EXPECT_GT(streamed.sizes[i], 0u) << "batch " << i;
      EXPECT_LE(streamed.sizes[i], full) << "batch " << i;
    }
  }
}

// Names differing in case and length around the batch edges; the order is by number, as the
// names compare ignoring case, whatever order the host gives them in.
TEST_F(PlaceListingTest, LargeFolderStreamsInOrderIgnoringCase) {
  const fs::path big = fs::path(drive_.Path()) / "big";
  constexpr int kFiles = 450;
  std::vector<std::string> expected;
  for (int i = 0; i < kFiles; ++i) {
    char name[32];
    // The four-digit number fixes the order, so sorting without case must place "File0000.txt"
    // before "file0001.txt", and so on, with every name keeping its own case.
    std::snprintf(name, sizeof name, "%s%04d.txt", i % 2 == 0 ? "File" : "file", i);
    WriteFile(big / name, "");
    expected.push_back(name);
  }
  WriteFile(big / "zeta" / "x", "");  // a folder still comes first
  expected.insert(expected.begin(), "zeta");

  const Streamed streamed = Stream(*ParsePlace("D:\\big"), true, RowBatching{}, {}, prompter_);
  ASSERT_EQ(streamed.status, ListStatus::kListed) << streamed.error;
  std::vector<std::string> names;
  for (const PlaceRow& row : streamed.rows) names.push_back(row.name);
  EXPECT_EQ(names, expected);
  // With the default batching, the 451 rows come as 200 first and then the remaining 251 in a
  // single batch.
  EXPECT_EQ(streamed.sizes, (std::vector<std::size_t>{200, 251}));
}

TEST_F(PlaceListingTest, StoppedStreamHandsOverNothingMore) {
  BuildImageOf("D:\\");
  for (const char* place : {"D:\\", "Archives\\HD\\D"}) {
    SCOPED_TRACE(place);
    std::stop_source before;
    // A stop requested before listing starts must leave both real folders and images with no rows
    // at all.
    before.request_stop();
    const Streamed none = Stream(*ParsePlace(place), true, {1, 1}, before, prompter_);
    EXPECT_EQ(none.status, ListStatus::kStopped);
    EXPECT_TRUE(none.rows.empty());

    // Stopped from inside the first batch, as an overtaking listing does meanwhile.
    const Streamed one = Stream(*ParsePlace(place), true, {1, 1}, {}, prompter_, 1);
    EXPECT_EQ(one.status, ListStatus::kStopped);
    EXPECT_EQ(one.sizes, std::vector<std::size_t>{1});
  }
}

TEST_F(PlaceListingTest, StreamThatCannotListSaysWhyAndHandsOverNothing) {
  struct Case {
    const char* place;
    ListStatus status;
  };
  const Case cases[] = {
      {"D:\\nope", ListStatus::kNotFound},
      {"D:\\a.txt", ListStatus::kNotAFolder},
      {"Archives\\XX", ListStatus::kNotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.place);
    // An error text is required for each case, as well as the status.
    const Streamed streamed = Stream(*ParsePlace(c.place), true, {}, {}, prompter_);
    EXPECT_EQ(streamed.status, c.status);
    EXPECT_FALSE(streamed.error.empty());
    EXPECT_TRUE(streamed.sizes.empty());
  }
}

TEST(InfoLineTest, ReadsSizeDateAndKind) {
  namespace il = image_layout;
  struct Case {
    std::string line;
    std::optional<std::uint64_t> size;
    std::string date;
    char kind;
  };
  // Each size is read back from a line built by InfoLine; 99999999999 needs more than 32 bits.
  // Lines that cannot be parsed give no size, an empty date and ' ' as the kind.
  const Case cases[] = {
      {il::InfoLine("1024", kDate, il::kKindFile, "a.txt"), 1024, kDate, '.'},
      {il::InfoLine("0", "", il::kKindFolder, ""), 0, "", '_'},
      {il::InfoLine("99999999999", kDate, il::kKindZip, "b.zip"), 99999999999, kDate, '+'},
      {"", std::nullopt, "", ' '},
      {"abc", std::nullopt, "", ' '},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const InfoFields fields = ParseInfoLine(c.line);
    EXPECT_EQ(fields.size, c.size);
    EXPECT_EQ(fields.dateTime, c.date);
    EXPECT_EQ(fields.kind, c.kind);
  }
}

}  // namespace
}  // namespace kavo::search
