#include "search/image_refresh.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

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
  ImageRefreshTest()
      : drives_("D:=" + d_.Path() + ":HD;E:=" + e_.Path() + ":HD;F:=" + f_.Path() + ":RM") {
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
  zio_.SetStreamAs({}, kStreamCreate);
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

}  // namespace
}  // namespace kavo::search
