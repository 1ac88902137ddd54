/*
 * Checks FolderEnumerator::GetFiles, which stages one folder's sub-folder and file names into
 * StagingLists, optionally with property fields. It also keeps an in-progress marker, so a listing
 * started from a per-entry callback can stop the one already running, while "-" only sets the
 * marker.
 */
#include "search/get_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/paths.h"
#include "platform/platform_env.h"

namespace kavo::search {
namespace {

using platform::testing_env::TempFolder;

class GetFilesTest : public ::testing::Test {
 protected:
  GetFilesTest() {
    std::filesystem::create_directories(folder_.Path() + "/sub");
    std::ofstream(folder_.Path() + "/a.txt") << "abc";
    std::ofstream(folder_.Path() + "/b.txt") << "";
    logical_ = platform::ToLogicalPath(folder_.Path());
  }
  TempFolder folder_;
  std::string logical_;
  FolderEnumerator enumerator_;
  StagingLists lists_;
};

TEST_F(GetFilesTest, StagesFoldersAndFilesWithTheirProperties) {
  // False means the listing ran to its end, and the marker is clear afterwards.
  EXPECT_FALSE(enumerator_.GetFiles(logical_, false, false, lists_));
  EXPECT_EQ(lists_.folders, std::vector<std::string>{"sub"});
  EXPECT_EQ(lists_.files, (std::vector<std::string>{"a.txt", "b.txt"}));
  EXPECT_EQ(enumerator_.InProgress(), "");

  // With the first flag set no files are staged; the second flag appends '>'-separated fields
  // after each name.
  EXPECT_FALSE(enumerator_.GetFiles(logical_, true, true, lists_));
  ASSERT_EQ(lists_.folders.size(), 1u);
  EXPECT_TRUE(lists_.folders[0].starts_with("sub>>")) << lists_.folders[0];
  EXPECT_TRUE(lists_.folders[0].ends_with(">16")) << lists_.folders[0];
  EXPECT_TRUE(lists_.files.empty()) << "no files without listing";

  EXPECT_FALSE(enumerator_.GetFiles(logical_, false, true, lists_));
  // The 3 is the byte count of "abc".
  EXPECT_TRUE(lists_.files[0].starts_with("a.txt>3>")) << lists_.files[0];
  EXPECT_TRUE(lists_.files[0].ends_with(">32")) << lists_.files[0];
}

TEST_F(GetFilesTest, TheMarkerStopsOlderAndRepeatedEnumerations) {
  // A listing started while this one runs (between two entries) takes over.
  FolderEnumerator& enumerator = enumerator_;
  StagingLists other;
  int calls = 0;
  // The callback runs between entries; on the first one it starts nested listings on the same
  // enumerator.
  EXPECT_TRUE(enumerator_.GetFiles(logical_, false, false, lists_, [&] {
    if (++calls == 1) {
      // The same folder again: already running.
      EXPECT_TRUE(enumerator.GetFiles(logical_, false, false, other));
      // A different folder is listed to its end and takes over, so the outer listing stops after
      // one entry and returns true.
      EXPECT_FALSE(enumerator.GetFiles(logical_ + "\\sub", false, false, other));
    }
  }));
  EXPECT_EQ(calls, 1);

  // "-" only sets the marker; a running enumeration then goes on to its end.
  calls = 0;
  EXPECT_FALSE(enumerator_.GetFiles(logical_, false, false, lists_, [&] {
    if (++calls == 1) {
      EXPECT_TRUE(enumerator.GetFiles("-", false, false, other));
    }
  }));
  // One call each for sub, a.txt and b.txt: the marker set by "-" did not end the walk.
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(lists_.files.size(), 2u);

  // A missing folder returns false and leaves no marker behind.
  EXPECT_FALSE(enumerator_.GetFiles(logical_ + "\\missing", false, false, lists_));
  EXPECT_EQ(enumerator_.InProgress(), "");
}

}  // namespace
}  // namespace kavo::search
