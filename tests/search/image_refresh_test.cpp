/*
 * Tests for refreshing local images, using a drive table where D: and E: are fixed drives of kind
 * HD and F: is a removable drive of kind RM, each holding one file. RefreshLocalImages for the My
 * Computer place reads the stored place list and keeps only fixed drives that are not excluded.
 * For any other place it builds that place's own drive. RefreshImages builds a given list of
 * places, calls back before each build and reports whether a stop discarded anything.
 */
#include "search/image_refresh.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stop_token>
#include <utility>

#include "platform/platform_env.h"
#include "search/search_places.h"
#include "support/scripted_prompter.h"
#include "support/temp_home.h"

namespace kavo::search {
namespace {

namespace fs = std::filesystem;
using platform::testing_env::ScopedDrives;
using platform::testing_env::TempFolder;
using testing_support::ScriptedPrompter;
using testing_support::TempHome;

class ImageRefreshTest : public ::testing::Test {
 protected:
  // d_, e_ and f_ are declared before drives_, so their paths exist when this string is built.
  ImageRefreshTest()
      : drives_("D:=" + d_.Path() + ":HD;E:=" + e_.Path() + ":HD;F:=" + f_.Path() + ":RM") {
    // With one file per drive, the ready text of one build counts 1 file and 1 folder.
    for (const TempFolder* drive : {&d_, &e_, &f_}) std::ofstream(drive->Path() + "/a.txt") << "x";
  }
  bool HasImage(const std::string& name) {
    return fs::exists(home_.HostPath() + "/Archives/" + name + ".nvi");
  }

  TempFolder d_, e_, f_;
  ScopedDrives drives_;
  TempHome home_;
  ScriptedPrompter prompter_;
  UtilityContext context_{prompter_};
  EzIO zio_{prompter_, "tester"};
  Progress progress_;
};

TEST_F(ImageRefreshTest, MyComputerRefreshesTheFixedDrivesOfThePlaceList) {
  // A new store is created so that the place list below can be stored in it.
  zio_.SetStreamAs({}, kStreamCreate);
  // Only D: gets an image: the "!" entry E: is excluded, F: is removable, and the Archives entry
  // is not a drive.
  StoreSearchPlaces(zio_, ParseSearchPlaces("D:\\<!E:\\<F:\\<Archives\\RM"));
  const RefreshResult result = RefreshLocalImages(zio_, context_, kMyComputerPlace, {}, progress_);
  ASSERT_EQ(result.builds.size(), 1u);  // E: is excluded, F: is removable
  EXPECT_EQ(result.builds[0].imageName, "Archives\\HD\\D");
  EXPECT_TRUE(HasImage("HD/D"));
  EXPECT_FALSE(HasImage("HD/E"));
  EXPECT_EQ(ReadyText(result.counters), "Ready, 1 files(0 compressed) & 1 folders processed.");
}

TEST_F(ImageRefreshTest, APlaceRefreshesItsOwnDrive) {
  const RefreshResult result =
      RefreshLocalImages(zio_, context_, "F:\\", ImageBuildOptions{.label = "Stick"}, progress_);
  ASSERT_EQ(result.builds.size(), 1u);
  EXPECT_EQ(result.builds[0].imageName, "Archives\\RM\\Stick");
  EXPECT_FALSE(result.stopped);
}

TEST_F(ImageRefreshTest, EachPlaceIsAnnouncedBeforeItsBuild) {
  zio_.SetStreamAs({}, kStreamCreate);
  StoreSearchPlaces(zio_, ParseSearchPlaces("D:\\<E:\\<F:\\"));
  const std::vector<std::string> places = RefreshPlaces(zio_, kMyComputerPlace);
  // F: is removable, so the My Computer place leaves it out of the list.
  ASSERT_EQ(places, (std::vector<std::string>{"D:\\", "E:\\"}));
  std::vector<std::pair<std::size_t, bool>> heard;  // index, whether its image existed then
  const RefreshResult result =
      RefreshImages(zio_, context_, places, {}, progress_, [&](std::size_t index) {
        // Each announcement comes before its build, so the image does not exist yet when the
        // callback runs.
        heard.emplace_back(index, HasImage(index == 0 ? "HD/D" : "HD/E"));
      });
  EXPECT_EQ(heard, (std::vector<std::pair<std::size_t, bool>>{{0, false}, {1, false}}));
  EXPECT_EQ(result.builds.size(), 2u);
  // A place other than My Computer is returned unchanged.
  EXPECT_EQ(RefreshPlaces(zio_, "F:\\stick"), std::vector<std::string>{"F:\\stick"});
}

// Stopped means something was discarded: a stop asked for while the last image was being
// labelled (after its walk) still leaves that image made.
class StopWhenAsked final : public Prompter {
 public:
  explicit StopWhenAsked(std::stop_source& stop) : stop_(stop) {}
  MsgAnswer Show(const Message&) override { return MsgAnswer::kOk; }
  std::optional<std::string> Input(const InputRequest&) override {
    // Asking for the label comes after the drive walk. Requesting the stop here tests a stop that
    // arrives too late to discard the image.
    stop_.request_stop();
    return "Stick";
  }
  void Beep() override {}
  void Status(std::string_view) override {}

 private:
  std::stop_source& stop_;
};

TEST_F(ImageRefreshTest, StopAfterTheLastWalkDiscardsNothing) {
  std::stop_source stop;
  StopWhenAsked asking(stop);
  UtilityContext context(asking);
  Progress progress(stop.get_token());
  RefreshResult result = RefreshImages(zio_, context, {"F:\\"}, {}, progress);
  ASSERT_EQ(result.builds.size(), 1u);
  EXPECT_EQ(result.builds[0].outcome, ImageBuildOutcome::kDone);
  EXPECT_FALSE(result.stopped);

  // A place never reached, or a build stopped, is a stopped refresh.
  result = RefreshImages(zio_, context, {"D:\\", "E:\\"}, {}, progress);
  // The stop source is still stopped, so neither place is built and the refresh reports itself
  // stopped.
  EXPECT_TRUE(result.builds.empty());
  EXPECT_TRUE(result.stopped);
}

}  // namespace
}  // namespace kavo::search
