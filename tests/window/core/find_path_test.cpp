#include "window/core/find_path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/platform_env.h"

namespace kavo::window {
namespace {

namespace fs = std::filesystem;
using platform::testing_env::ScopedDrives;
using platform::testing_env::TempFolder;

// A fixed drive T: and a removable drive U: each hold docs\a.txt; only U: holds music\b.mp3.
class FindPathTest : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"fixed/docs/a.txt", "stick/docs/a.txt", "stick/music/b.mp3"}) {
      const fs::path path = fs::path(folder_.Path()) / name;
      fs::create_directories(path.parent_path());
      std::ofstream(path) << "x";
    }
  }
  TempFolder folder_;
  ScopedDrives drives_{"T:=" + folder_.Path() + "/fixed:HD;U:=" + folder_.Path() + "/stick:RM"};
};

TEST_F(FindPathTest, FileOfAnImageIsFoundOnADriveOfItsKind) {
  struct Case {
    const char* path;
    std::optional<std::string> found;
  };
  const Case cases[] = {
      {"Archives\\HD\\D:\\docs\\a.txt", "T:\\docs\\a.txt"},  // another letter, same kind
      {"Archives\\RM\\Stick:\\docs\\a.txt", "U:\\docs\\a.txt"},
      {"Archives\\RM\\Stick:\\music\\b.mp3", "U:\\music\\b.mp3"},
      {"Archives\\HD\\D:\\music\\b.mp3", std::nullopt},  // only a drive of another kind has it
      {"Archives\\HD\\D:\\docs", std::nullopt},          // a folder
      {"Archives\\HD\\D:\\docs\\", std::nullopt},
      {"Archives\\HD\\D:", std::nullopt},  // the image itself
      {"Archives\\HD", std::nullopt},
      {"T:\\docs\\a.txt", std::nullopt},  // no path of the collection
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const std::optional<std::string> found = FindPresentFile(c.path);
    if (c.found) {
      ASSERT_TRUE(found.has_value());
      EXPECT_EQ(*found, *c.found);
    } else {
      EXPECT_FALSE(found.has_value()) << *found;
    }
  }
}

}  // namespace
}  // namespace kavo::window
