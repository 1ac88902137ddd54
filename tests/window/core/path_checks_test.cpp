/*
 * Checks the path classifiers against a test drive table in which T: maps to a temp folder and U:
 * to a root that does not exist. CheckFolder returns a class constant for a path, and PathKindBits
 * returns bit flags for a file, a folder or a ready drive root. ParentFolder, StartupFolderFor and
 * UpPlace derive the folder to show or climb to.
 */
#include "window/core/path_checks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/drive_table.h"
#include "platform/platform_env.h"

namespace kavo::window {
namespace {

namespace fs = std::filesystem;
using platform::testing_env::ScopedDrives;
using platform::testing_env::TempFolder;

// T: is a temp folder holding the folder "docs" and the file "a.txt"; U: is a drive of the
// table whose root does not exist, so it is never ready.
class PathChecksTest : public testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(folder_.Path() + "/docs");
    std::ofstream(folder_.Path() + "/a.txt") << "x";
  }

  // A letter that is no drive of the table (the live mounts take letters too).
  static std::string AbsentDrive() {
    // Scans Z down to E and returns the first letter the table lacks. It returns empty when all
    // are taken, which the ASSERT in the missing-drive test catches.
    for (char letter = 'Z'; letter > 'D'; --letter) {
      if (platform::Drives().Find(letter) == nullptr) return std::string(1, letter) + ":";
    }
    return {};
  }

  TempFolder folder_;
  // Declared after folder_ because its initializer text reads folder_.Path().
  ScopedDrives drives_{"T:=" + folder_.Path() + ";U:=/kavo-no-such-root"};
};

struct CheckCase {
  const char* path;
  int expected;
};

TEST_F(PathChecksTest, CheckFolderClassifies) {
  // Drive letters match in either case, and trailing or doubled separators are dropped before the
  // disk is asked. Only the part before "/<" of a favourite's key is checked. Archives paths in
  // any case, UNC paths and NTW> names count as collection places.
  const CheckCase cases[] = {
      {"T:", kDriveRoot},
      {"t:\\", kDriveRoot},  // the root separator goes before the test
      {"T:\\docs", kExistingFolder},
      {"T:\\docs\\", kExistingFolder},
      {"T:\\\\docs", kExistingFolder},                // doubled separator collapses
      {"T:\\docs/</C:\\elsewhere", kExistingFolder},  // a favourite's key names its container
      {"T:\\a.txt", kExistingFile},
      {"T:\\missing", kMissingPath},
      {"T:\\docs\\missing.txt", kMissingPath},
      {"Archives", kCollectionPlace},
      {"aRCHIVES\\HD\\C:", kCollectionPlace},
      {"//server/share", kCollectionPlace},
      {"NTW>Microsoft Network", kCollectionPlace},
      {"My Computer", kOtherPlace},
      {"accessories\\My Picks", kOtherPlace},
      {"", kOtherPlace},
  };
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(CheckFolder(c.path), c.expected);
  }
}

TEST_F(PathChecksTest, CheckFolderMissingDrive) {
  const std::string absent = AbsentDrive();
  ASSERT_FALSE(absent.empty());
  EXPECT_EQ(CheckFolder(absent), kMissingDrive);
  EXPECT_EQ(CheckFolder(absent + "\\"), kMissingDrive);
  // A missing drive is reported only for the bare drive or its root; a deeper path on it counts
  // simply as missing.
  EXPECT_EQ(CheckFolder(absent + "\\a"), kMissingPath);
  EXPECT_EQ(CheckFolder("U:"), kDriveRoot);  // in the table though not ready
}

struct KindBitsCase {
  const char* path;
  const char* myComputer;
  int expected;
};

TEST_F(PathChecksTest, PathKindBits) {
  // 1 marks an existing file, 2 an existing folder and 4 a ready drive root. Missing, not-ready
  // and NTW paths give 0, and so does a path equal to the My Computer name ignoring case, even
  // when it is a file.
  const KindBitsCase cases[] = {
      {"T:", "My Computer", 4},
      {"T:\\", "My Computer", 4},
      {"U:\\", "My Computer", 0},  // not ready
      {"T:\\a.txt", "My Computer", 1},
      {"T:\\docs", "My Computer", 2},
      {"T:\\missing", "My Computer", 0},
      {"T:\\a.txt", "t:\\A.TXT", 0},  // the My Computer name never counts as a file
      {"NTW\\\\server", "My Computer", 0},
      {"", "My Computer", 0},
  };
  for (const KindBitsCase& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(PathKindBits(c.path, c.myComputer), c.expected);
  }
  EXPECT_EQ(PathKindBits(AbsentDrive(), "My Computer"), 0);
}

struct TextCase {
  const char* input;
  const char* expected;
};

TEST(ParentFolderTest, DropsTheLastName) {
  // A trailing separator is ignored before the last name is dropped. A drive and its root have no
  // parent, so both give empty.
  const TextCase cases[] = {
      {"C:\\a\\b", "C:\\a"},
      {"C:\\a\\b\\", "C:\\a"},
      {"C:\\a", "C:"},
      {"C:\\", ""},
      {"C:", ""},
      {"", ""},
      {"Archives\\HD", "Archives"},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(ParentFolder(c.input), c.expected);
  }
}

TEST(StartupFolderForTest, DrivesGetARootAndItemsTheirFolder) {
  struct Case {
    const char* path;
    bool parentWanted;
    const char* expected;
  };
  // A drive path becomes its root whether or not the parent is asked for. Other paths climb only
  // when asked, and an empty path gives a lone backslash.
  const Case cases[] = {
      {"C:", false, "C:\\"},
      {"C:", true, "C:\\"},  // a drive never climbs
      {"C:\\a", false, "C:\\a"},
      {"C:\\a\\b.txt", true, "C:\\a"},
      {"C:\\a", true, "C:"},
      {"", false, "\\"},
      {"Archives\\HD", false, "Archives\\HD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + (c.parentWanted ? " (parent)" : ""));
    EXPECT_EQ(StartupFolderFor(c.path, c.parentWanted), c.expected);
  }
}

TEST(UpPlaceTest, PicksTheTreeTagOrTheParentFolder) {
  struct Case {
    const char* name;
    UpContext context;
    const char* expected;
  };
  const Case cases[] = {
      {"My Computer goes nowhere", {true, "My Computer", "x>y", "p>q"}, ""},
      {"inside a zip: the selected node",
       {false, "ZIP>a", "Archives\\HD\\C:>5", "p>q"},
       "Archives\\HD\\C:"},
      {"the parent node's tag", {false, "C:\\a\\b", "C:\\a\\b>0", "C:\\a>0"}, "C:\\a"},
      {"no parent tag: parent folder", {false, "C:\\a\\b", "C:\\a\\b", ""}, "C:\\a"},
      {"above a drive root", {false, "C:\\", "C:\\", ""}, ""},
      {"first field of a folder with >", {false, "C:\\a>b\\c", "", ""}, "C:\\a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(UpPlace(c.context), c.expected);
  }
}

}  // namespace
}  // namespace kavo::window
