/*
 * Checks how damage to an image's info file is detected and reported. A table of well-formed and
 * deliberately broken info lines, built with il::InfoLine, is fed to InfoLineFits along with the
 * name and role each line is read against. The fixture images two temporary hard-disk drives, D:
 * and E:, each holding one file whose name contains report. The tests then cut the end off D's
 * info file and expect RunSearch and ListPlace to report it damaged with DamagedImageText's
 * message while E still answers. Searches of places that do not exist must fail with their own
 * status and text.
 */
#include "search/image_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/platform_env.h"
#include "search/image_builder.h"
#include "search/image_layout.h"
#include "search/place_listing.h"
#include "search/search_driver.h"
#include "support/scripted_prompter.h"
#include "support/temp_home.h"
#include "support/tree_files.h"

namespace kavo::search {
namespace {

namespace fs = std::filesystem;
namespace il = image_layout;
using platform::testing_env::ScopedDrives;
using platform::testing_env::TempFolder;
using testing_support::ScriptedPrompter;
using testing_support::TempHome;
using testing_support::WriteFile;

// Fixed timestamp shared by the well-formed lines below, so each case differs only in what it
// changes on purpose.
constexpr const char* kDate = "2023-11-14 22:13:20";

// One row of the table: label is printed when the row fails, info is the raw line, name and role
// are what InfoLineFits reads it against, and fits is the expected answer.
struct LineCase {
  const char* label;
  std::string info;
  const char* name;
  InfoRole role;
  bool fits;
};

TEST(InfoLineFitsTest, WholeLinesFitAndDamagedOnesDoNot) {
  const std::string file = il::InfoLine("1024", kDate, il::kKindFile, "report-2023.txt");
  // Three damaged copies of the same good line, each changing one position; which field each
  // position falls in is given by the labels of the cases that use them.
  std::string shifted = file;
  shifted.replace(0, 4, "10x4");
  std::string blanks = file;
  blanks[6] = '9';
  std::string badDate = file;
  badDate[15] = 'Q';
  // Cases that fit cover an empty date, a size longer than 11 digits, a multibyte name, folder and
  // archive lines, and an archive entry expected to fit although its line carries a name other
  // than x; the rest pair a line with the wrong name, kind or role, or break its text or length.
  const LineCase cases[] = {
      {"a file", file, "report-2023.txt", InfoRole::kEntry, true},
      {"a file without a date", il::InfoLine("0", "", il::kKindFile, "a"), "a", InfoRole::kEntry,
       true},
      {"a size past 11 digits runs into the date",
       il::InfoLine("123456789012345", kDate, il::kKindFile, "big.iso"), "big.iso",
       InfoRole::kEntry, true},
      {"a non-ASCII name cut at a whole character",
       il::InfoLine("1", kDate, il::kKindFile, "Ελλάδα.txt"), "Ελλάδα.txt", InfoRole::kEntry, true},
      {"a folder", il::InfoLine("5", kDate, il::kKindFolderWithSubfolders, {}), "Docs",
       InfoRole::kFolder, true},
      {"an archive", il::InfoLine("22", kDate, il::kKindZip, "b.zip"), "b.zip", InfoRole::kFolder,
       true},
      {"an archive entry", il::InfoLine("7", kDate, il::kKindZipEntry, "ame_file.tx"), "x",
       InfoRole::kEntry, true},
      {"another file's line", file, "todo.txt", InfoRole::kEntry, false},
      {"a folder's line for a file", il::InfoLine("5", kDate, il::kKindFolder, {}), "a.txt",
       InfoRole::kEntry, false},
      {"a file's line for a folder", file, "report-2023.txt", InfoRole::kFolder, false},
      {"a letter in the size", shifted, "report-2023.txt", InfoRole::kEntry, false},
      {"digits after the size's blanks", blanks, "report-2023.txt", InfoRole::kEntry, false},
      {"a letter in the date", badDate, "report-2023.txt", InfoRole::kEntry, false},
      {"an unknown kind marker", il::InfoLine("1", kDate, 'x', "a"), "a", InfoRole::kEntry, false},
      {"a blank line", std::string(45, ' '), "a", InfoRole::kEntry, false},
      {"a short line", file.substr(0, 40), "report-2023.txt", InfoRole::kEntry, false},
      {"nothing read", "", "a", InfoRole::kEntry, false},
  };
  // Each failure prints its label and the line between quotes, so blank or short lines stay
  // visible in the output.
  for (const LineCase& c : cases) {
    EXPECT_EQ(InfoLineFits(c.info, c.name, c.role), c.fits) << c.label << ": '" << c.info << "'";
  }
}

// The hard-disk image and the removable one both end the shown name with a colon; the last path
// part, D or Stick, is used as given.
TEST(ImageCheckTest, DamagedImageTextNamesTheDriveOrTheLabel) {
  EXPECT_EQ(DamagedImageText("Archives\\HD\\D"),
            "The disk image of D: is damaged. Refresh it to search it again.");
  EXPECT_EQ(DamagedImageText("Archives\\RM\\Stick"),
            "The disk image of Stick: is damaged. Refresh it to search it again.");
}

// Adds up rows across every delivered batch; only the total is checked.
struct CollectSink final : SearchResultSink {
  std::size_t rows = 0;
  void Deliver(std::vector<ResultRow> batch) override { rows += batch.size(); }
};

// What the window reads: the search's status, error and last caption, and the listing's
// status and error. The other images of a search still answer.
class DamagedImageResultTest : public testing::Test {
 protected:
  // d_ and e_ are declared before drives_, so their paths exist when the drive map is built; each
  // drive gets one file whose name contains report, and both images must build before a test runs.
  DamagedImageResultTest() : drives_("D:=" + d_.Path() + ":HD;E:=" + e_.Path() + ":HD") {
    WriteFile(fs::path(d_.Path()) / "notes" / "report.txt", "abc");
    WriteFile(fs::path(e_.Path()) / "report-e.txt", "e");
    for (const char* drive : {"D:\\", "E:\\"}) {
      EXPECT_EQ(BuildImage(zio_, context_, drive, {}, progress_).outcome, ImageBuildOutcome::kDone);
    }
  }

  // Resets sink_ so its count reflects only this search; a non-empty place limits the search to
  // that folder.
  SearchOutcome Search(std::string place = {}) {
    SearchRequest request;
    request.text = "report";
    request.place = std::move(place);
    request.options.selectedFolderOnly = !request.place.empty();
    sink_ = {};
    return RunSearch(request, zio_, sio_, sink_, progress_);
  }

  TempFolder d_, e_;
  ScopedDrives drives_;
  TempHome home_;
  ScriptedPrompter prompter_;
  // context_, zio_ and sio_ all take prompter_, which is why it is declared above them.
  UtilityContext context_{prompter_};
  EzIO zio_{prompter_, "tester"};
  EzIO sio_{prompter_, "tester"};
  Progress progress_;
  CollectSink sink_;
};

// A healthy search finds one row per drive; cutting the last 10 bytes off D's info file then makes
// D's image damaged while E's still answers.
TEST_F(DamagedImageResultTest, SearchAndListingCarryTheMessage) {
  EXPECT_EQ(Search().status, SearchStatus::kDone);
  EXPECT_EQ(sink_.rows, 2u);
  const std::string info = home_.ReadHostFile("Archives/HD/D-Info.nvi");
  home_.WriteHostFile("Archives/HD/D-Info.nvi", info.substr(0, info.size() - 10));

  const SearchOutcome outcome = Search();
  const std::string message = "The disk image of D: is damaged. Refresh it to search it again.";
  EXPECT_EQ(outcome.status, SearchStatus::kDamaged);
  EXPECT_EQ(outcome.error, message);
  ASSERT_FALSE(outcome.captions.empty());
  EXPECT_EQ(outcome.captions.back(), message);
  EXPECT_EQ(sink_.rows, 1u) << "E:'s image still answers";

  // Listing a folder inside the damaged image carries the same message and returns no rows.
  const std::optional<Place> place = ParsePlace("Archives\\HD\\D:\\notes");
  ASSERT_TRUE(place);
  const PlaceListing listing = ListPlace(*place, {}, prompter_);
  EXPECT_EQ(listing.status, ListStatus::kDamaged);
  EXPECT_EQ(listing.error, message);
  EXPECT_TRUE(listing.rows.empty());
}

// The three places are a folder missing on the real drive, a folder missing inside D's image, and
// the image of a drive that has none; each must yield the error text with the place appended, and
// no rows.
TEST_F(DamagedImageResultTest, APlaceThatDoesNotExistIsNoSearch) {
  for (const char* place : {"D:\\nope", "Archives\\HD\\D:\\nope", "Archives\\HD\\Q:"}) {
    const SearchOutcome outcome = Search(place);
    EXPECT_EQ(outcome.status, SearchStatus::kNoSuchPlace) << place;
    EXPECT_EQ(outcome.error, std::string("no such place: ") + place);
    EXPECT_EQ(sink_.rows, 0u);
  }
  // An existing folder inside the image still searches normally and finds only the file under
  // notes.
  EXPECT_EQ(Search("Archives\\HD\\D:\\notes").status, SearchStatus::kDone);
  EXPECT_EQ(sink_.rows, 1u);
}

}  // namespace
}  // namespace kavo::search
