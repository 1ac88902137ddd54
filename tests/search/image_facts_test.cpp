/*
 * Tests for image facts (who an image is lent to, its comment) and for renaming images and
 * categories, run against an image that the real builder makes of a temporary drive D: of kind HD.
 * The constructor fills the drive folder, and SetUp builds the image and adds a preview companion,
 * so every test starts from the three files of one image. Each test changes facts or names, then
 * checks the files on the host, the image listing from Listed and a search through FindsReport.
 */
#include "search/image_facts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/platform_env.h"
#include "platform/progress.h"
#include "search/image_builder.h"
#include "search/image_check.h"
#include "search/image_files.h"
#include "search/image_lookup.h"
#include "search/place_listing.h"
#include "storage/utility_command.h"
#include "support/scripted_prompter.h"
#include "support/temp_home.h"

namespace kavo::search {
namespace {

namespace fs = std::filesystem;
using platform::testing_env::ScopedDrives;
using platform::testing_env::TempFolder;
using testing_support::ScriptedPrompter;
using testing_support::TempHome;

// The image's name as the store addresses it. Some calls add a trailing colon, and the tests
// expect both forms to reach the same image.
constexpr char kImage[] = "Archives\\HD\\D";

// An image of a small drive D:, made by the real builder.
class ImageFactsTest : public ::testing::Test {
 protected:
  // The string maps drive D: to the temporary folder as a drive of kind HD. d_ is declared before
  // drives_, so its path already exists when this initializer runs.
  ImageFactsTest() : drives_("D:=" + d_.Path() + ":HD") {
    // FindsReport expects exactly one match for report.txt, so the drive holds that name only
    // once.
    fs::create_directories(d_.Path() + "/Docs");
    std::ofstream(d_.Path() + "/Docs/report.txt") << "report";
    std::ofstream(d_.Path() + "/a.txt") << "x";
  }
  void SetUp() override {
    EzIO zio(prompter_, "tester");
    UtilityContext context(prompter_);
    Progress progress;
    // The ASSERT ends the test if the build fails, and its error text is printed.
    const ImageBuildResult built = BuildImage(zio, context, "D:\\", {}, progress);
    ASSERT_EQ(built.outcome, ImageBuildOutcome::kDone) << built.error;
    // The builder leaves no preview companion; the preview panel writes one later.
    std::ofstream(Host("Archives/HD/D-Preview.nvi")) << "preview";
  }
  std::string Host(const std::string& relative) const { return home_.HostPath() + "/" + relative; }
  // Each call refills listed_. The returned pointer points into that vector, so it is only valid
  // until the next call, which is why the tests assign it again after each call.
  const StoredImage* Listed(const std::string& name) {
    listed_ = StoredImages(prompter_, "HD");
    for (const StoredImage& image : listed_) {
      if (image.name == name) return &image;
    }
    return nullptr;
  }
  // Whether the image answers a search for the file of the fixture.
  bool FindsReport(const std::string& imageName) {
    EzIO zio(prompter_, "tester");
    // SetStreamAs reports failure by returning true, so an image that cannot be opened counts as
    // not finding the report.
    if (zio.SetStreamAs(imageName, 0)) return false;
    const FindResult found = Find(zio, "", "report.txt", {});
    // Besides one match, the answer must agree with the image's files as FoundAnswerFits judges
    // them.
    return found.found && found.matches.size() == 1 &&
           FoundAnswerFits(ImageFiles::Named(imageName), found);
  }

  TempFolder d_;
  ScopedDrives drives_;
  TempHome home_;
  ScriptedPrompter prompter_;
  std::vector<StoredImage> listed_;
};

TEST_F(ImageFactsTest, FactsAreWrittenShownAndErasedWithoutDamagingTheImage) {
  std::string error;
  ASSERT_TRUE(
      WriteImageFact(prompter_, std::string(kImage) + ":", ImageFact::kLentTo, "Ann", error))
      << error;
  ASSERT_TRUE(WriteImageFact(prompter_, kImage, ImageFact::kComment, "old photos", error)) << error;
  const StoredImage* image = Listed("D");
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->lentTo, "Ann");
  EXPECT_EQ(image->comment, "old photos");
  // A nonzero total shows that writing facts left the drive facts stored beside them in place.
  EXPECT_GT(image->totalBytes, 0u);  // the drive facts beside them are intact
  EXPECT_TRUE(ImageFilesAgree(ImageFiles::Named(kImage)));
  EXPECT_TRUE(FindsReport(kImage));

  // Writing again replaces the earlier value, and an empty text erases the comment.
  ASSERT_TRUE(WriteImageFact(prompter_, kImage, ImageFact::kLentTo, "Bob", error));
  ASSERT_TRUE(WriteImageFact(prompter_, kImage, ImageFact::kComment, "", error));
  EXPECT_EQ(ReadImageFact(prompter_, kImage, ImageFact::kLentTo), "Bob");
  EXPECT_EQ(ReadImageFact(prompter_, kImage, ImageFact::kComment), "");
  image = Listed("D");
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->comment, "");
  EXPECT_TRUE(FindsReport(kImage));
}

TEST_F(ImageFactsTest, ARefreshedImageKeepsItsFacts) {
  std::string error;
  ASSERT_TRUE(WriteImageFact(prompter_, kImage, ImageFact::kLentTo, "Ann", error)) << error;
  // A new file makes the rebuilt image differ from the first one, as the Find at the end confirms.
  std::ofstream(d_.Path() + "/new.txt") << "new";
  EzIO zio(prompter_, "tester");
  UtilityContext context(prompter_);
  Progress progress;
  ASSERT_EQ(BuildImage(zio, context, "D:\\", {}, progress).outcome, ImageBuildOutcome::kDone);
  // The fact written before the rebuild survives it. The comment was never written, so it reads
  // empty.
  EXPECT_EQ(ReadImageFact(prompter_, kImage, ImageFact::kLentTo), "Ann");
  EXPECT_EQ(ReadImageFact(prompter_, kImage, ImageFact::kComment), "");
  EXPECT_TRUE(ImageFilesAgree(ImageFiles::Named(kImage)));
  EzIO reader(prompter_, "tester");
  ASSERT_FALSE(reader.SetStreamAs(kImage, 0));
  EXPECT_TRUE(Find(reader, "", "new.txt", {}).found);  // it is the new image
}

TEST_F(ImageFactsTest, AFactOfAMissingImageIsAnError) {
  std::string error;
  // Q was never built, so the write fails, names the image in its error and creates no record
  // file.
  EXPECT_FALSE(WriteImageFact(prompter_, "Archives\\HD\\Q", ImageFact::kComment, "x", error));
  EXPECT_NE(error.find("Archives\\HD\\Q"), std::string::npos);
  EXPECT_FALSE(fs::exists(Host("Archives/HD/Q.nvi")));
}

TEST_F(ImageFactsTest, RenamingMovesEveryFileOfTheImage) {
  std::string error;
  ASSERT_TRUE(WriteImageFact(prompter_, kImage, ImageFact::kComment, "kept", error));
  std::error_code ec;
  // The source may carry the trailing colon, and failures are reported through ec.
  ASSERT_TRUE(RenameImage(std::string(kImage) + ":", "Data disk", ec)) << ec.message();
  for (const char* suffix : {".nvi", "-Info.nvi", "-Preview.nvi"}) {
    EXPECT_FALSE(fs::exists(Host(std::string("Archives/HD/D") + suffix))) << suffix;
    EXPECT_TRUE(fs::exists(Host(std::string("Archives/HD/Data disk") + suffix))) << suffix;
  }
  EXPECT_EQ(Listed("D"), nullptr);
  const StoredImage* image = Listed("Data disk");
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->comment, "kept");
  EXPECT_TRUE(FindsReport("Archives\\HD\\Data disk"));
}

TEST_F(ImageFactsTest, RenamingRefusesTakenAndUnusableNames) {
  std::ofstream(Host("Archives/HD/Taken.nvi")) << "";
  // A leftover info companion still blocks the name "Stray", just as a full image blocks "Taken".
  std::ofstream(Host("Archives/HD/Stray-Info.nvi")) << "";  // a companion without its image
  const struct {
    const char* name;
    std::errc error;
  } kCases[] = {
      {"Taken", std::errc::file_exists},          {"Stray", std::errc::file_exists},
      {"a\\b", std::errc::invalid_argument},      {"a/b", std::errc::invalid_argument},
      {"C:", std::errc::invalid_argument},        {"  ", std::errc::invalid_argument},
      {"..", std::errc::invalid_argument},        {"X-info", std::errc::invalid_argument},
      {"X-Preview", std::errc::invalid_argument},
  };
  for (const auto& c : kCases) {
    std::error_code ec;
    EXPECT_FALSE(RenameImage(kImage, c.name, ec)) << c.name;
    EXPECT_EQ(ec, std::make_error_code(c.error)) << c.name;
  }
  // After every refused rename, all files of the image are still under the old name.
  for (const std::string& file : ImageFileSet(kImage)) EXPECT_TRUE(platform::Exists(file)) << file;
  std::error_code ec;
  // A missing source fails with no_such_file_or_directory rather than with a name error.
  EXPECT_FALSE(RenameImage("Archives\\HD\\Q", "R", ec));
  EXPECT_EQ(ec, std::make_error_code(std::errc::no_such_file_or_directory));
}

TEST_F(ImageFactsTest, AFailureHalfWayMovesTheRenamedFilesBack) {
  // The record file's new name just fits a file name; its companions' names do not.
  const std::string name(255 - 4, 'n');
  std::error_code ec;
  EXPECT_FALSE(RenameImage(kImage, name, ec));
  EXPECT_EQ(ec, std::make_error_code(std::errc::filename_too_long));
  // The rollback must leave no file under the new name and every file under the old one, and the
  // image must still be searchable.
  EXPECT_FALSE(platform::Exists(ImageFileSet("Archives\\HD\\" + name).front()));
  for (const std::string& file : ImageFileSet(kImage)) EXPECT_TRUE(platform::Exists(file)) << file;
  EXPECT_TRUE(FindsReport(kImage));
}

TEST_F(ImageFactsTest, CategoriesAreAddedUnderFreeNamesAndRenamed) {
  const std::string kind = "Archives\\HD";
  std::error_code ec;
  // The proposal is "New Category" while it is free, then "New Category 2" once that name is
  // taken.
  EXPECT_EQ(ProposedCategoryName(kind), "New Category");
  ASSERT_TRUE(AddCategory(kind, ProposedCategoryName(kind), ec)) << ec.message();
  EXPECT_EQ(ProposedCategoryName(kind), "New Category 2");
  ASSERT_TRUE(AddCategory(kind, ProposedCategoryName(kind), ec)) << ec.message();
  EXPECT_TRUE(fs::is_directory(Host("Archives/HD/New Category 2")));
  EXPECT_FALSE(AddCategory(kind, "New Category", ec));
  EXPECT_EQ(ec, std::make_error_code(std::errc::file_exists));

  // A file placed inside the category checks that its contents move with the rename.
  std::ofstream(Host("Archives/HD/New Category/E.nvi")) << "";
  ASSERT_TRUE(RenameCategory(kind + "\\New Category", "Old disks", ec)) << ec.message();
  EXPECT_TRUE(fs::exists(Host("Archives/HD/Old disks/E.nvi")));
  // Renaming onto an existing category fails with file_exists, and a missing source or a name with
  // a separator also fails. The category stays where it was.
  EXPECT_FALSE(RenameCategory(kind + "\\Old disks", "New Category 2", ec));
  EXPECT_EQ(ec, std::make_error_code(std::errc::file_exists));
  EXPECT_FALSE(RenameCategory(kind + "\\Gone", "Other", ec));
  EXPECT_FALSE(RenameCategory(kind + "\\Old disks", "a/b", ec));
  EXPECT_TRUE(fs::is_directory(Host("Archives/HD/Old disks")));
}

}  // namespace
}  // namespace kavo::search
