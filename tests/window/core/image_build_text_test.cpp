/*
 * Checks how DescribeBuildEnd turns a RefreshResult, with its per-drive builds and its stopped
 * flag, plus the searched drive roots, into the end texts of an image build. It also checks
 * BuildEndMessage on a described end and the smaller caption helpers for progress and menu
 * entries. Builds pair with roots by position, so a failed second build is reported against the
 * second root.
 */
#include "window/core/image_build_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kavo::window {
namespace {

using search::ImageBuildOutcome;
using search::ImageBuildResult;
using search::RefreshResult;

// Fills only the three fields that the cases vary. The name and error default to empty, which the
// stopped, cancelled and not-ready cases rely on.
ImageBuildResult Build(ImageBuildOutcome outcome, std::string name = {}, std::string error = {}) {
  ImageBuildResult build;
  build.outcome = outcome;
  build.imageName = std::move(name);
  build.error = std::move(error);
  return build;
}

// How the end reads for the mixes a refresh of several drives can give.
TEST(ImageBuildEndTest, CaptionSaysWhatWasMade) {
  const struct {
    const char* what;
    std::vector<ImageBuildResult> builds;
    std::size_t places;
    bool stopped;
    const char* firstField;
    const char* appended;
    std::vector<std::string> errors;
  } kCases[] = {
      {"all made",
       {Build(ImageBuildOutcome::kDone, "Archives\\HD\\C")},
       1,
       false,
       "Image Ready",
       "",
       {}},
      {"stopped",
       {Build(ImageBuildOutcome::kStopped)},
       1,
       true,
       "",
       "This update has been discarded.",
       {}},
      {"no label given",
       {Build(ImageBuildOutcome::kCancelled)},
       1,
       false,
       "",
       "This update has been discarded.",
       {}},
      {"one of two failed",
       {Build(ImageBuildOutcome::kDone, "Archives\\HD\\C"),
        Build(ImageBuildOutcome::kFailed, "", "cannot write Temp")},
       2,
       false,
       "Image Ready",
       "",
       {"No image was made of D:\\: cannot write Temp"}},
      {"drive not ready (already said)",
       {Build(ImageBuildOutcome::kNotReady)},
       1,
       false,
       "",
       "No image was made.",
       {}},
      {"no local disk",
       {},
       0,
       false,
       "",
       "No image was made.",
       {"There is no local disk in the search places to make an image of."}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    RefreshResult result;
    result.builds = c.builds;
    result.stopped = c.stopped;
    const std::vector<std::string> places = std::vector<std::string>{"C:\\", "D:\\"};
    // Takes a prefix of the two roots. In the failed case the second build pairs with D:\, which
    // is why its error reads "No image was made of D:\: cannot write Temp".
    const ImageBuildEnd end = DescribeBuildEnd(
        result, std::vector<std::string>(places.begin(), places.begin() + c.places));
    EXPECT_EQ(end.firstField, c.firstField);
    EXPECT_EQ(end.appended, c.appended);
    EXPECT_EQ(end.errors, c.errors);
  }
}

TEST(ImageBuildEndTest, ProblemsOfMadeImagesAndKindFoldersOfLabelledOnes) {
  RefreshResult result;
  ImageBuildResult stick = Build(ImageBuildOutcome::kDone, "Archives\\RM\\Holiday");
  stick.damagedArchives = {"E:\\cut.zip"};
  // With counters 2, 7, 3, 0 the texts read 7 files, 3 compressed and 2 folders, so the first
  // three counters are folders, files and compressed files. The fourth counter shows in neither
  // text.
  stick.counters = {2, 7, 3, 0};
  result.builds = {stick};
  result.counters = stick.counters;
  const ImageBuildEnd end = DescribeBuildEnd(result, {"E:\\"});
  // The kind folder is the image name cut after its last backslash: Archives\RM\Holiday gives
  // Archives\RM\.
  EXPECT_EQ(end.kindFolders, std::vector<std::string>{"Archives\\RM\\"});
  EXPECT_EQ(end.problems,
            std::vector<std::string>{"1 archive is damaged or incomplete: E:\\cut.zip"});
  EXPECT_EQ(end.listed, "Listed: 7 files(3 compressed) & 2 folders");
  EXPECT_EQ(end.ready, "Ready, 7 files(3 compressed) & 2 folders processed.");
  EXPECT_EQ(BuildEndMessage(end), "1 archive is damaged or incomplete: E:\\cut.zip");

  // A stopped image lacks nothing worth telling: it was discarded.
  result.builds[0].outcome = ImageBuildOutcome::kStopped;
  // Sets both the build outcome and the result's stopped flag, matching the stopped case of the
  // table above.
  result.stopped = true;
  EXPECT_TRUE(DescribeBuildEnd(result, {"E:\\"}).problems.empty());
  EXPECT_TRUE(DescribeBuildEnd(result, {"E:\\"}).kindFolders.empty());
}

TEST(ImageBuildTextTest, ProgressAndEntryCaptions) {
  // The flag picks Refreshing over Creating, and the label is copied as given.
  EXPECT_EQ(ImagingText(true, "Local Disk (C:)"), "Refreshing Image for Local Disk (C:)");
  EXPECT_EQ(ImagingText(false, "Stick (E:)"), "Creating Image for Stick (E:)");
  EXPECT_EQ(ItemsListedText(0), "0 items listed");
  EXPECT_EQ(ItemsListedText(12345), "12,345 items listed");
  EXPECT_EQ(LocalDisksCaption(DriveLetters({"C:\\", "D:\\"})),
            "Refresh Local &Disks (C;D) Image Now");
  // When refreshing, the caption takes the path's first two characters as typed, so d: stays lower
  // case, and the label is ignored. When creating, it uses the label instead.
  EXPECT_EQ(DiskImageCaption("d:\\music", true, "Data (D:)"), "Refresh Local &Disk (d:) Image Now");
  EXPECT_EQ(DiskImageCaption("E:\\", false, "Stick (E:)"), "Create New &Disk Image for Stick (E:)");
}

}  // namespace
}  // namespace kavo::window
