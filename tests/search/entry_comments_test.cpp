/*
 * Tests comments kept for single entries inside a drive image. The fixture maps a temp folder as
 * drive D: labelled HD and fills it with two report.txt files in different folders, a root file,
 * and a zip with a repeated name in a subfolder and a '>' in a name. It then builds the image
 * before each test. The tests write and read comments by logical paths under the image root and
 * check overwriting, erasing, key coding, trailing separators, and per-folder maps and listings.
 * They also check that searches, image files and the image's own facts stay unchanged, that
 * comments survive a rebuild, and that paths naming no entry fail.
 */
#include "search/entry_comments.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/paths.h"
#include "platform/platform_env.h"
#include "platform/progress.h"
#include "search/image_builder.h"
#include "search/image_check.h"
#include "search/image_facts.h"
#include "search/image_files.h"
#include "search/image_lookup.h"
#include "search/place_listing.h"
#include "storage/utility_command.h"
#include "support/scripted_prompter.h"
#include "support/temp_home.h"
#include "support/zip_bytes.h"

namespace kavo::search {
namespace {

namespace fs = std::filesystem;
using platform::testing_env::ScopedDrives;
using platform::testing_env::TempFolder;
using testing_support::ScriptedPrompter;
using testing_support::TempHome;
using testing_support::ZipBytes;

// kImage names the stored image of the drive. kRoot is its drive root, which every entry path
// below starts from.
constexpr char kImage[] = "Archives\\HD\\D";
constexpr char kRoot[] = "Archives\\HD\\D:\\";

// An image of a small drive D: with two files of one name in two folders and a zip archive
// whose entries repeat a name in a directory and hold a ">" in a name, which the image keeps as
// the logical name a host name maps to.
class EntryCommentsTest : public ::testing::Test {
 protected:
  // The drive spec maps D: to the temp folder with the label HD, which is why image paths start
  // with Archives\HD. d_ is declared before drives_, so it already exists when its path is used
  // here.
  EntryCommentsTest() : drives_("D:=" + d_.Path() + ":HD") {
    fs::create_directories(d_.Path() + "/Docs");
    fs::create_directories(d_.Path() + "/Other");
    std::ofstream(d_.Path() + "/Docs/report.txt") << "report";
    std::ofstream(d_.Path() + "/Other/report.txt") << "other";
    std::ofstream(d_.Path() + "/a.txt") << "x";
    std::ofstream(d_.Path() + "/Docs/a.zip", std::ios::binary)
        << ZipBytes({{"r.txt", "root"}, {"sub/r.txt", "sub"}, {"x>y.txt", "gt"}});
  }
  // Building in SetUp gives each test a fresh image. Build can also be called again to refresh it.
  void SetUp() override { Build(); }
  void Build() {
    EzIO zio(prompter_, "tester");
    UtilityContext context(prompter_);
    Progress progress;
    const ImageBuildResult built = BuildImage(zio, context, "D:\\", {}, progress);
    // This ASSERT only leaves Build, so callers still run after a failed build.
    ASSERT_EQ(built.outcome, ImageBuildOutcome::kDone) << built.error;
  }
  std::string Write(const std::string& inside, const std::string& comment) {
    std::string error;
    EXPECT_TRUE(WriteEntryComment(prompter_, kRoot + inside, comment, error)) << inside << error;
    return error;
  }
  std::string Read(const std::string& inside) {
    return ReadEntryComment(prompter_, kRoot + inside);
  }
  // The zip entry "x>y.txt" as the image lists it.
  const std::string gtName_ = platform::HostNameToLogical("x>y.txt");
  const std::string gtEntry_ = "Docs\\a.zip\\" + gtName_;
  // "name=comment" of every row of a listing that has a comment.
  std::vector<std::string> ListedComments(const std::string& inside) {
    const std::optional<Place> place = ParsePlace(kRoot + inside);
    EXPECT_TRUE(place.has_value());
    const PlaceListing listing = ListPlace(*place, {}, prompter_);
    EXPECT_EQ(listing.status, ListStatus::kListed) << listing.error;
    std::vector<std::string> texts;
    for (const PlaceRow& row : listing.rows) {
      // Only rows with a comment are kept, in listing order.
      if (!row.comment.empty()) texts.push_back(row.name + "=" + row.comment);
    }
    return texts;
  }
  // Folder + "|" + entry of every match of a search of the whole image.
  std::vector<std::string> Found(const std::string& pattern) {
    EzIO zio(prompter_, "tester");
    // The test expects a false return here when the image opens.
    EXPECT_FALSE(zio.SetStreamAs(kImage, 0));
    const FindResult found = Find(zio, "", pattern, {});
    EXPECT_TRUE(FoundAnswerFits(ImageFiles::Named(kImage), found)) << pattern;
    std::vector<std::string> texts;
    for (const ImageMatch& match : found.matches) texts.push_back(std::string(match.path) + "|" + std::string(match.file));
    return texts;
  }

  TempFolder d_;
  ScopedDrives drives_;
  TempHome home_;
  ScriptedPrompter prompter_;
};

TEST_F(EntryCommentsTest, CommentsAreKeptPerEntryPathOverwrittenAndErased) {
  const struct {
    const char* inside;
    const char* comment;
  } kSteps[] = {
      {"Docs\\report.txt", "first"},
      {"Docs\\report.txt", "second"},  // overwrites
      {"Other\\report.txt", "another folder"},
      {"a.txt", "at the root"},
      {"Docs\\a.zip\\r.txt", "zip root"},
      {"Docs\\a.zip\\sub\\r.txt", "zip sub"},
      {"Docs\\a.zip\\x>y.txt", "a > b | c\r\nline two"},
      {"Docs\\p|q%5C.txt", "coded"},  // the characters the key is coded with, and its mark
      {"Docs\\a.zip", "the archive"},
      {"Other\\report.txt", "again"},
      {"a.txt", ""},  // erases
  };
  // Writing an empty comment erases the earlier one.
  for (const auto& step : kSteps) Write(step.inside, step.comment);

  const struct {
    const char* inside;
    const char* comment;
  } kExpected[] = {
      {"Docs\\report.txt", "second"},
      {"Other\\report.txt", "again"},
      {"a.txt", ""},
      {"Docs\\a.zip\\r.txt", "zip root"},
      {"Docs\\a.zip\\sub\\r.txt", "zip sub"},
      {"Docs\\a.zip\\x>y.txt", "a > b | c\r\nline two"},
      {"Docs\\p|q%5C.txt", "coded"},
      {"Docs\\p|q\\.txt", ""},  // what the coded name would read as without its coding
      {"Docs\\a.zip", "the archive"},
      {"Docs\\a.zip\\sub", ""},
      {"Docs\\a.zip\\sub\\r.txt\\", "zip sub"},  // a trailing separator names the same entry
  };
  for (const auto& expected : kExpected) {
    EXPECT_EQ(Read(expected.inside), expected.comment) << expected.inside;
  }

  EzIO reader(prompter_, "tester");
  ASSERT_FALSE(reader.SetStreamAs(kImage, 0));
  using Comments = std::map<std::string, std::string>;
  // The root's only comment, on a.txt, was erased, so the map is empty.
  EXPECT_EQ(FolderComments(reader, ""), Comments{});
  EXPECT_EQ(
      FolderComments(reader, "Docs"),
      (Comments{{"report.txt", "second"}, {"p|q%5C.txt", "coded"}, {"a.zip", "the archive"}}));
  // This map is keyed by the raw zip name "x>y.txt", not gtName_.
  EXPECT_EQ(FolderComments(reader, "Docs\\a.zip"),
            (Comments{{"r.txt", "zip root"}, {"x>y.txt", "a > b | c\r\nline two"}}));
  EXPECT_EQ(FolderComments(reader, "Docs\\a.zip\\sub"), (Comments{{"r.txt", "zip sub"}}));
  EXPECT_EQ(FolderComments(reader, "Other"), (Comments{{"report.txt", "again"}}));
}

TEST_F(EntryCommentsTest, ListingsShowTheCommentsOfTheirOwnFolderOnly) {
  Write("Docs\\a.zip\\r.txt", "zip root");
  Write("Docs\\a.zip\\sub\\r.txt", "zip sub");
  Write(gtEntry_, "gt");
  Write("Docs\\a.zip", "the archive");
  Write("Docs\\report.txt", "report");
  // Each listing shows only the comments of its own direct rows: sub\r.txt appears under sub, not
  // under a.zip.
  EXPECT_EQ(ListedComments("Docs\\a.zip"),
            (std::vector<std::string>{"r.txt=zip root", gtName_ + "=gt"}));
  EXPECT_EQ(ListedComments("Docs\\a.zip\\sub"), (std::vector<std::string>{"r.txt=zip sub"}));
  EXPECT_EQ(ListedComments("Docs"),
            (std::vector<std::string>{"a.zip=the archive", "report.txt=report"}));
  EXPECT_EQ(ListedComments("Other"), std::vector<std::string>{});
}

TEST_F(EntryCommentsTest, CommentsLeaveSearchesTheImageAndItsOwnFactsAsTheyWere) {
  // The comments written below contain these pattern words, and one contains a '>', so a leak of
  // comment text into the image's searchable names would change the results.
  const char* kPatterns[] = {"report.txt", "r.txt", "*y.txt", "*zip*", "note*", "*"};
  std::vector<std::vector<std::string>> before;
  for (const char* pattern : kPatterns) before.push_back(Found(pattern));
  // These two patterns must find something, so the later equality checks are meaningful.
  ASSERT_FALSE(before[0].empty());
  ASSERT_FALSE(before[2].empty());

  std::string error;
  ASSERT_TRUE(WriteImageFact(prompter_, kImage, ImageFact::kComment, "the drive", error));
  Write("Docs\\report.txt", "report zip note");
  Write(gtEntry_, "y.txt>r.txt");
  Write("Docs\\a.zip\\r.txt", "note");
  for (std::size_t i = 0; i < std::size(kPatterns); ++i) {
    EXPECT_EQ(Found(kPatterns[i]), before[i]) << kPatterns[i];
  }
  EXPECT_TRUE(ImageFilesAgree(ImageFiles::Named(kImage)));
  EXPECT_EQ(ReadImageFact(prompter_, kImage, ImageFact::kComment), "the drive");
  // StoredImages lists the images under the label HD. The drive comment written as a fact appears
  // there, and the size total stays filled.
  const std::vector<StoredImage> images = StoredImages(prompter_, "HD");
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0].comment, "the drive");
  EXPECT_GT(images[0].totalBytes, 0u);
}

TEST_F(EntryCommentsTest, ARefreshedImageKeepsTheComments) {
  Write("Docs\\report.txt", "kept");
  Write(gtEntry_, "kept too");
  std::ofstream(d_.Path() + "/new.txt") << "new";
  // Adding new.txt and rebuilding replaces the image, and the comments written before must carry
  // over.
  Build();
  EXPECT_EQ(Read("Docs\\report.txt"), "kept");
  EXPECT_EQ(Read(gtEntry_), "kept too");
  EXPECT_EQ(ListedComments("Docs\\a.zip"), std::vector<std::string>{gtName_ + "=kept too"});
  EXPECT_TRUE(ImageFilesAgree(ImageFiles::Named(kImage)));
  // Exactly one match for the new file shows that the rebuilt image is the one being read.
  EXPECT_EQ(Found("new.txt").size(), 1u);  // it is the new image
}

TEST_F(EntryCommentsTest, APathNamingNoEntryOfAnImageIsAnError) {
  // The paths cover an unknown drive Q, a drive with no separator, a drive root, the bare archive
  // folder, and a plain drive path. None of them names an entry.
  const char* kPaths[] = {"Archives\\HD\\Q:\\a.txt", "Archives\\HD\\D:", "Archives\\HD\\D:\\",
                          "Archives\\HD", "D:\\a.txt"};
  for (const char* path : kPaths) {
    std::string error;
    EXPECT_FALSE(WriteEntryComment(prompter_, path, "x", error)) << path;
    EXPECT_FALSE(error.empty()) << path;
    EXPECT_EQ(ReadEntryComment(prompter_, path), "") << path;
  }
  // A failed write for Q must not create an image file for that drive.
  EXPECT_FALSE(fs::exists(home_.HostPath() + "/Archives/HD/Q.nvi"));
}

}  // namespace
}  // namespace kavo::search
