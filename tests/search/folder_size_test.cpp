#include "search/folder_size.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/platform_env.h"
#include "support/tree_files.h"

namespace kavo::search {
namespace {

namespace fs = std::filesystem;
using platform::testing_env::ScopedDrives;
using platform::testing_env::TempFolder;
using testing_support::WriteFile;

// D: holds one tree; the links in it point at a folder and a file whose bytes must never
// count, one of them outside the drive.
class FolderSizeTest : public ::testing::Test {
 protected:
  FolderSizeTest() : drives_("D:=" + drive_.Path()) {
    const fs::path top = fs::path(drive_.Path()) / "top";
    WriteFile(top / "a.bin", std::string(10, 'a'));
    WriteFile(top / ".hidden", std::string(4, 'h'));
    WriteFile(top / "sub" / "b.bin", std::string(200, 'b'));
    WriteFile(top / "sub" / "deeper" / "c.bin", std::string(3000, 'c'));
    // A host name with a character Windows forbids: the walk must map it back to descend.
    WriteFile(top / "odd?name" / "d.bin", std::string(50000, 'd'));
    fs::create_directories(top / "empty");
    WriteFile(fs::path(outside_.Path()) / "big.bin", std::string(100000, 'x'));
    fs::create_directory_symlink(outside_.Path(), top / "to-outside");
    fs::create_symlink("b.bin", top / "sub" / "link.bin");
  }

  TempFolder drive_;
  TempFolder outside_;
  ScopedDrives drives_;
};

TEST_F(FolderSizeTest, AddsEveryFileBelowWithoutFollowingLinks) {
  struct Case {
    const char* folder;
    std::optional<std::uint64_t> bytes;
  };
  const Case cases[] = {
      {"D:\\top", 10 + 4 + 200 + 3000 + 50000},
      {"D:\\", 10 + 4 + 200 + 3000 + 50000},
      {"D:\\top\\sub", 200 + 3000},
      {"d:\\top\\sub\\deeper", 3000},
      {"D:\\top\\empty", 0},
      {"D:\\top\\nope", std::nullopt},
      {"D:\\top\\a.bin", std::nullopt},  // a file is no folder
      {"Q:\\top", std::nullopt},         // no such drive
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    EXPECT_EQ(FolderTotalSize(c.folder, {}), c.bytes);
  }
}

TEST_F(FolderSizeTest, StoppedWalkGivesNothing) {
  std::stop_source stop;
  stop.request_stop();
  EXPECT_EQ(FolderTotalSize("D:\\top", stop.get_token()), std::nullopt);
  EXPECT_EQ(FolderTotalSize("D:\\top\\empty", stop.get_token()), std::nullopt)
      << "even a folder with nothing to visit";
}

}  // namespace
}  // namespace kavo::search
