/*
 * Tests the XDG-style trash on POSIX: percent-encoding of paths, the .trashinfo text, where the
 * home trash lies, moving items into it and restoring them. MoveToTrashTest maps drive T: onto a
 * temp folder's data/ and points XDG_DATA_HOME at its xdg/. MoveToTrash and RestoreFromTrash
 * therefore take logical paths, while results are read back from Trash/files and Trash/info.
 * TopdirTrashTest calls posix::TopdirTrash and posix::TrashInto directly, with a temp folder as
 * the top folder of a file system. It checks when the shared .Trash is chosen over .Trash-<uid>
 * and which planted or unusable folders are refused. A .trashinfo is written before its item is
 * renamed, so a failed rename must take it back.
 */
#include "platform/posix/trash.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/posix/trash_info.h"
#include "platform/shell.h"
#include "platform/utf8.h"
#include "platform_env.h"
#include "shell_tree.h"

namespace kavo::platform {
namespace {

namespace fs = std::filesystem;
using testing_env::ScopedDrives;
using testing_env::ScopedEnv;
using testing_env::TempFolder;
using testing_tree::ReadFile;
using testing_tree::WriteFile;

// A fixed local time whose fields are small numbers, so the expected DeletionDate text shows zero
// padding; tm_mon counts from 0 and tm_year from 1900.
std::tm LeapDayMorning() {
  std::tm when{};
  when.tm_year = 2024 - 1900;
  when.tm_mon = 1;
  when.tm_mday = 29;
  when.tm_hour = 7;
  when.tm_min = 5;
  when.tm_sec = 9;
  return when;
}

// Sorted entry names; a missing folder gives an empty list instead of throwing, so a test can
// expect an empty info folder before one exists.
std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  if (!fs::exists(folder)) return names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(TrashInfoTest, PathIsPercentEncodedByteByByte) {
  struct Case {
    const char* description;
    std::string_view path;
    std::string_view encoded;
  };
  // Letters, digits, '/' and -_.!~*'() stay as they are. Every other byte becomes %XX with
  // uppercase hex, one escape per byte, whether or not the bytes form valid UTF-8. A relative path
  // is encoded the same way.
  const Case kCases[] = {
      {"plain", "/home/me/a.txt", "/home/me/a.txt"},
      {"unreserved marks stay", "/a-b_c.d!e~f*g'h(i)", "/a-b_c.d!e~f*g'h(i)"},
      {"space and percent", "/x/a b%c", "/x/a%20b%25c"},
      {"UTF-8 as its bytes", "/x/\xC3\xA9\xE2\x82\xAC", "/x/%C3%A9%E2%82%AC"},
      // Reserved in a URL, so encoded although a path could hold them plainly.
      {"reserved", "/x/a#b?c&d=e+f:g@h;i,j$k", "/x/a%23b%3Fc%26d%3De%2Bf%3Ag%40h%3Bi%2Cj%24k"},
      {"control and a stray high byte", "/x/\n\xFF", "/x/%0A%FF"},
      {"relative (a top folder's trash)", "sub/a b", "sub/a%20b"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.description);
    EXPECT_EQ(posix::PercentEncodePath(c.path), c.encoded);
  }
}

TEST(TrashInfoTest, TextIsHeaderPathAndLocalDate) {
  // The header line, then Path= with the encoded path, then DeletionDate= as local time with no
  // zone; each line ends in a newline.
  EXPECT_EQ(posix::TrashInfoText("/d/a b", LeapDayMorning()),
            "[Trash Info]\nPath=/d/a%20b\nDeletionDate=2024-02-29T07:05:09\n");
}

TEST(TrashInfoTest, HomeTrashFollowsXdgDataHome) {
  ScopedEnv home("HOME", "/home/someone");
  struct Case {
    std::optional<std::string> dataHome;
    const char* trash;
  };
  // An unset, empty or relative XDG_DATA_HOME each falls back to $HOME/.local/share; only an
  // absolute value is used.
  const Case kCases[] = {
      {"/data/me", "/data/me/Trash"},
      {std::nullopt, "/home/someone/.local/share/Trash"},
      {"", "/home/someone/.local/share/Trash"},
      {"relative/share", "/home/someone/.local/share/Trash"},  // ignored: not absolute
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.dataHome.value_or("(unset)"));
    ScopedEnv dataHome("XDG_DATA_HOME", c.dataHome);
    EXPECT_EQ(posix::HomeTrashPath(), c.trash);
  }
}

// Drive T: is a temp folder's data/; the home trash is in its xdg/.
class MoveToTrashTest : public testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(Data());
    // The expected Path= values append to RealData unencoded, which holds only while encoding
    // leaves that path unchanged.
    ASSERT_EQ(posix::PercentEncodePath(RealData()), RealData())
        << "the expected Path= values below assume a temp folder without special characters";
  }

  std::string Data() const { return folder_.Path() + "/data"; }
  // Links in the temp path are resolved, since Path= is compared against the resolved host path.
  std::string RealData() const { return fs::canonical(Data()).string(); }
  std::string Trash() const { return folder_.Path() + "/xdg/Trash"; }
  std::string Info(const std::string& name) const {
    return ReadFile(Trash() + "/info/" + name + ".trashinfo");
  }

  // The Path= line of a .trashinfo, and its date checked to lie between `before` and now.
  std::string PathOf(const std::string& name, std::time_t before) const {
    const std::string text = Info(name);
    const std::string header = "[Trash Info]\nPath=";
    const std::string dateKey = "\nDeletionDate=";
    EXPECT_TRUE(text.starts_with(header)) << text;
    const std::size_t dateAt = text.find(dateKey);
    // Without the header or the date key there is nothing to parse; the empty result makes the
    // caller's comparison fail.
    if (!text.starts_with(header) || dateAt == std::string::npos) return {};
    const std::string date = text.substr(dateAt + dateKey.size());
    std::tm parsed{};
    // strptime must consume the whole date and stop right at the closing newline.
    const char* end = strptime(date.c_str(), "%Y-%m-%dT%H:%M:%S", &parsed);
    EXPECT_TRUE(end != nullptr && std::string_view(end) == "\n") << date;
    // -1 lets mktime decide daylight saving for this local time.
    parsed.tm_isdst = -1;
    const std::time_t when = mktime(&parsed);
    EXPECT_GE(when, before - 1);  // local time with whole seconds
    EXPECT_LE(when, std::time(nullptr) + 1);
    // The Path= value runs from just after the header up to the newline before DeletionDate.
    return text.substr(header.size(), dateAt - header.size());
  }

  TempFolder folder_;
  // Trash() is this folder plus /Trash, which is what the home trash resolves to for an absolute
  // XDG_DATA_HOME.
  ScopedEnv dataHome_{"XDG_DATA_HOME", folder_.Path() + "/xdg"};
  ScopedEnv home_{"HOME", folder_.Path() + "/home"};
  // HOME names a folder that is never created; the home trash here goes by XDG_DATA_HOME alone.
  ScopedDrives drives_{"T:=" + folder_.Path() + "/data"};
};

TEST_F(MoveToTrashTest, FileAndFolderGoWithTheirInfo) {
  // A name with a space, a percent sign and two-byte characters: files/ keeps the raw name while
  // Path= encodes it.
  const std::string fileName = "a b%c \xC3\xA9.txt";
  WriteFile(Data() + "/" + fileName, "file bytes");
  fs::create_directories(Data() + "/folder/inner");
  WriteFile(Data() + "/folder/inner/f.txt", "inside");
  const std::time_t before = std::time(nullptr);

  std::error_code ec;
  ASSERT_TRUE(MoveToTrash("T:\\" + fileName, ec)) << ec.message();
  ASSERT_TRUE(MoveToTrash("T:\\folder", ec)) << ec.message();

  EXPECT_FALSE(fs::exists(fs::symlink_status(Data() + "/" + fileName)));
  EXPECT_FALSE(fs::exists(fs::symlink_status(Data() + "/folder")));
  EXPECT_EQ(ReadFile(Trash() + "/files/" + fileName), "file bytes");
  EXPECT_EQ(ReadFile(Trash() + "/files/folder/inner/f.txt"), "inside");
  // Path= is the resolved host path, encoded, with the space as %20 and the percent sign as %25.
  EXPECT_EQ(PathOf(fileName, before), RealData() + "/a%20b%25c%20%C3%A9.txt");
  EXPECT_EQ(PathOf("folder", before), RealData() + "/folder");
  // A folder gets one .trashinfo for itself and none for its contents.
  EXPECT_EQ(Names(Trash() + "/info"),
            (std::vector<std::string>{fileName + ".trashinfo", "folder.trashinfo"}));
}

TEST_F(MoveToTrashTest, LinkGoesItselfNotItsTarget) {
  WriteFile(Data() + "/target.txt", "stays");
  // A relative link: trashing moves the link itself and leaves its target file in place.
  fs::create_symlink("target.txt", Data() + "/link");
  std::error_code ec;
  ASSERT_TRUE(MoveToTrash("T:\\link", ec)) << ec.message();
  EXPECT_TRUE(fs::is_symlink(Trash() + "/files/link"));
  EXPECT_EQ(ReadFile(Data() + "/target.txt"), "stays");
  // A before of 0 accepts any date up to now.
  EXPECT_EQ(PathOf("link", 0), RealData() + "/link");
}

TEST_F(MoveToTrashTest, NameInUseGetsANumber) {
  // A files/ entry without its .trashinfo (a crash between the two steps) also takes a name.
  fs::create_directories(Trash() + "/files");
  fs::create_directories(Trash() + "/info");
  WriteFile(Trash() + "/files/stray.txt", "left over");
  std::error_code ec;
  // The same name three times: the first keeps it, and later ones get .2, then .3, appended after
  // the full name, extension included.
  for (const char* content : {"first", "second", "third"}) {
    WriteFile(Data() + "/same.txt", content);
    ASSERT_TRUE(MoveToTrash("T:\\same.txt", ec)) << ec.message();
  }
  WriteFile(Data() + "/stray.txt", "new");
  ASSERT_TRUE(MoveToTrash("T:\\stray.txt", ec)) << ec.message();

  EXPECT_EQ(ReadFile(Trash() + "/files/same.txt"), "first");
  EXPECT_EQ(ReadFile(Trash() + "/files/same.txt.2"), "second");
  EXPECT_EQ(ReadFile(Trash() + "/files/same.txt.3"), "third");
  EXPECT_EQ(ReadFile(Trash() + "/files/stray.txt"), "left over");
  // The stray entry blocks the plain name, so the new file takes .2 although no
  // stray.txt.trashinfo existed.
  EXPECT_EQ(ReadFile(Trash() + "/files/stray.txt.2"), "new");
  EXPECT_EQ(PathOf("same.txt.3", 0), RealData() + "/same.txt");
  EXPECT_EQ(PathOf("stray.txt.2", 0), RealData() + "/stray.txt");
  EXPECT_EQ(Names(Trash() + "/info"),
            (std::vector<std::string>{"same.txt.2.trashinfo", "same.txt.3.trashinfo",
                                      "same.txt.trashinfo", "stray.txt.2.trashinfo"}));
}

// 125 two-byte characters: the item's name fits, "<name>.trashinfo" would not.
TEST_F(MoveToTrashTest, LongNameIsCutOnACharacterToLeaveRoomForTheInfoName) {
  std::string longName;
  for (int i = 0; i < 125; ++i) longName += "\xC3\xA9";
  longName += ".txt";
  // 125 × 2 + 4 = 254 bytes, within a 255-byte name limit, while adding ".trashinfo" (10 bytes)
  // would give 264.
  ASSERT_EQ(longName.size(), 254u);
  std::error_code ec;
  for (int round = 0; round < 2; ++round) {
    WriteFile(Data() + "/" + longName, "x");
    ASSERT_TRUE(MoveToTrash("T:\\" + longName, ec)) << ec.message();
  }
  // 255 − 10 = 245 bytes would split the 123rd two-byte character, so the cut falls back to 244
  // and the .txt extension is lost.
  const std::string first = longName.substr(0, 244);          // 255 - 10, back to a boundary
  // With ".2" added, the name must fit in 243 bytes, an odd count that would split a character
  // again, so 242 bytes are kept before ".2".
  const std::string second = longName.substr(0, 242) + ".2";  // room for the number too
  // second sorts first because after the shared 242-byte prefix its '.' is lower than the high
  // byte that first continues with.
  EXPECT_EQ(Names(Trash() + "/files"), (std::vector<std::string>{second, first}));  // sorted
  for (const std::string& name : {first, second}) {
    EXPECT_TRUE(utf8::IsValid(name));
    EXPECT_EQ(PathOf(name, 0), RealData() + "/" + posix::PercentEncodePath(longName))
        << "Path= keeps the whole original name";
  }
}

TEST_F(MoveToTrashTest, FailuresLeaveNoInfoBehind) {
  fs::create_directories(Data() + "/parent");
  struct Case {
    const char* description;
    std::string path;
    std::errc error;
  };
  // Each of these must be refused before any .trashinfo is written.
  const Case kCases[] = {
      {"missing item", "T:\\missing.txt", std::errc::no_such_file_or_directory},
      {"drive root", "T:\\", std::errc::invalid_argument},
      {"empty path", "", std::errc::invalid_argument},
      {"unknown drive", "Q:\\x", std::errc::no_such_file_or_directory},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.description);
    std::error_code ec;
    EXPECT_FALSE(MoveToTrash(c.path, ec));
    EXPECT_EQ(ec, c.error) << ec.message();
    // Checked after every case, so no case left an info file behind.
    EXPECT_EQ(Names(Trash() + "/info"), std::vector<std::string>{});
  }
  // The drive root itself survives the attempt to trash it.
  EXPECT_TRUE(fs::is_directory(Data()));
}

// The rename fails after the .trashinfo was written: a folder cannot go into its own trash.
TEST_F(MoveToTrashTest, FailedRenameTakesTheInfoBack) {
  // The trash is placed inside the folder being trashed, so renaming the folder into it fails with
  // invalid_argument and the info already written must be deleted.
  ScopedEnv inside("XDG_DATA_HOME", Data() + "/parent/xdg");
  fs::create_directories(Data() + "/parent/xdg");
  std::error_code ec;
  EXPECT_FALSE(MoveToTrash("T:\\parent", ec));
  EXPECT_EQ(ec, std::errc::invalid_argument) << ec.message();
  EXPECT_TRUE(fs::is_directory(Data() + "/parent"));
  EXPECT_EQ(Names(Data() + "/parent/xdg/Trash/info"), std::vector<std::string>{});
}

// A temp folder stands in for the top folder of another file system.
class TopdirTrashTest : public testing::Test {
 protected:
  std::string Top() const { return folder_.Path(); }
  // The per-user trash directly in the top folder, .Trash-<euid>.
  std::string OwnTrash() const { return Top() + "/.Trash-" + std::to_string(geteuid()); }
  // The per-user subfolder of the shared trash, .Trash/<euid>.
  std::string SharedTrash() const { return Top() + "/.Trash/" + std::to_string(geteuid()); }

  TempFolder folder_;
};

TEST_F(TopdirTrashTest, SharedTrashOnlyWhenStickyRealAndUsable) {
  struct Case {
    const char* description;
    void (*prepare)(const std::string& top);
    bool shared;
  };
  // The shared .Trash is accepted only as a real folder (not a link) with the sticky bit, and only
  // if its euid subfolder belongs to this user; every other case falls back to .Trash-<euid>.
  const Case kCases[] = {
      {"no .Trash", [](const std::string&) {}, false},
      {"sticky .Trash",
       [](const std::string& top) {
         fs::create_directory(top + "/.Trash");
         chmod((top + "/.Trash").c_str(), 01777);
       },
       true},
      {".Trash without the sticky bit",
       [](const std::string& top) { fs::create_directory(top + "/.Trash"); }, false},
      {".Trash a link to a sticky folder",
       [](const std::string& top) {
         fs::create_directory(top + "/elsewhere");
         chmod((top + "/elsewhere").c_str(), 01777);
         fs::create_directory_symlink("elsewhere", top + "/.Trash");
       },
       false},
      {".Trash a file", [](const std::string& top) { WriteFile(top + "/.Trash", ""); }, false},
      {"our folder in .Trash is someone else's",
       [](const std::string& top) {
         fs::create_directory(top + "/.Trash");
         chmod((top + "/.Trash").c_str(), 01777);
         const std::string ours = top + "/.Trash/" + std::to_string(geteuid());
         fs::create_directory(ours);
         chown(ours.c_str(), geteuid() + 1, getegid());
       },
       false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.description);
    // All cases share one top folder, so each case first clears what earlier ones made.
    fs::remove_all(Top() + "/.Trash");
    fs::remove_all(Top() + "/elsewhere");
    fs::remove_all(OwnTrash());
    c.prepare(Top());
    // The chown case is skipped for non-root users, after prepare has already run.
    if (std::string_view(c.description).ends_with("someone else's") && geteuid() != 0) {
      continue;  // only root can hand a folder to someone else
    }
    std::error_code ec;
    // Whichever root is chosen, it must exist with files/ and info/ and have mode exactly 0700.
    const std::optional<posix::TrashDir> trash = posix::TopdirTrash(Top(), geteuid(), ec);
    ASSERT_TRUE(trash) << ec.message();
    EXPECT_EQ(trash->root, c.shared ? SharedTrash() : OwnTrash());
    EXPECT_EQ(trash->topdir, Top());
    EXPECT_TRUE(fs::is_directory(trash->root + "/files"));
    EXPECT_TRUE(fs::is_directory(trash->root + "/info"));
    struct stat st {};
    ASSERT_EQ(lstat(trash->root.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
  }
}

TEST_F(TopdirTrashTest, PlantedOwnTrashIsRefused) {
  fs::create_directory(Top() + "/decoy");
  // A link placed where .Trash-<euid> goes must be refused with not_a_directory, and nothing may
  // be created through it in decoy.
  fs::create_directory_symlink("decoy", OwnTrash());
  std::error_code ec;
  EXPECT_FALSE(posix::TopdirTrash(Top(), geteuid(), ec));
  EXPECT_EQ(ec, std::errc::not_a_directory);
  EXPECT_EQ(Names(Top() + "/decoy"), std::vector<std::string>{});
}

TEST_F(TopdirTrashTest, InfoPathIsRelativeToTheTopFolder) {
  fs::create_directories(Top() + "/sub");
  WriteFile(Top() + "/sub/x y.txt", "bytes");
  std::error_code ec;
  const std::optional<posix::TrashDir> trash = posix::TopdirTrash(Top(), geteuid(), ec);
  ASSERT_TRUE(trash) << ec.message();
  // TrashInto returns the name the item got in files/, and for a top folder's trash Path= is
  // relative to that top folder.
  const std::optional<std::string> name =
      posix::TrashInto(*trash, Top() + "/sub/x y.txt", LeapDayMorning(), ec);
  ASSERT_TRUE(name) << ec.message();
  EXPECT_EQ(*name, "x y.txt");
  EXPECT_EQ(ReadFile(OwnTrash() + "/info/x y.txt.trashinfo"),
            "[Trash Info]\nPath=sub/x%20y.txt\nDeletionDate=2024-02-29T07:05:09\n");
  EXPECT_EQ(ReadFile(OwnTrash() + "/files/x y.txt"), "bytes");
}

// Restore: by the name the item got, or the latest deletion of that path; a taken place and
// a path never trashed are refused and leave the Trash as it was.
TEST_F(MoveToTrashTest, RestoreFromTrash) {
  const std::string name = "a b%c \xC3\xA9.txt";
  const std::string logical = "T:\\" + name;
  WriteFile(Data() + "/" + name, "first");
  std::error_code ec;
  // MoveToTrashNamed returns the name the item got; the second trashing gets a numbered one.
  const std::optional<std::string> first = MoveToTrashNamed(logical, ec);
  ASSERT_TRUE(first) << ec.message();
  WriteFile(Data() + "/" + name, "second");
  const std::optional<std::string> second = MoveToTrashNamed(logical, ec);
  ASSERT_TRUE(second) << ec.message();
  // The second trashing happened within the same second: its date made later by hand, so
  // that an empty name must pick it by date, not by the order of the folder.
  const std::string infoPath = Trash() + "/info/" + *second + ".trashinfo";
  std::string info = ReadFile(infoPath);
  const std::size_t date = info.find("DeletionDate=") + std::string("DeletionDate=").size();
  // Overwrites the four year digits with a much later year.
  info.replace(date, 4, "2999");
  WriteFile(infoPath, info);

  // A path that was never trashed is refused with no_such_file_or_directory.
  EXPECT_FALSE(RestoreFromTrash("T:\\never.txt", "", ec));
  EXPECT_EQ(ec, std::errc::no_such_file_or_directory);
  // A name holding a path separator is refused even though it leads to a real entry.
  EXPECT_FALSE(RestoreFromTrash(logical, "../" + *first, ec)) << "a name is one name";
  // An empty name restores the latest deletion by date, so the second item comes back and its info
  // goes.
  ASSERT_TRUE(RestoreFromTrash(logical, "", ec)) << ec.message();
  EXPECT_EQ(ReadFile(Data() + "/" + name), "second");
  EXPECT_FALSE(fs::exists(infoPath));

  // The first item's place is now taken, so it fails with file_exists, and both the restored file
  // and the trashed one stay.
  EXPECT_FALSE(RestoreFromTrash(logical, *first, ec));
  EXPECT_EQ(ec, std::errc::file_exists);
  EXPECT_EQ(ReadFile(Data() + "/" + name), "second");
  EXPECT_EQ(ReadFile(Trash() + "/files/" + *first), "first");
  fs::remove(Data() + "/" + name);
  // Once the place is free, the named entry returns, leaving both trash folders empty.
  ASSERT_TRUE(RestoreFromTrash(logical, *first, ec)) << ec.message();
  EXPECT_EQ(ReadFile(Data() + "/" + name), "first");
  EXPECT_EQ(Names(Trash() + "/info"), std::vector<std::string>{});
  EXPECT_EQ(Names(Trash() + "/files"), std::vector<std::string>{});
}

// Never a copy and a delete: a trash on another file system is refused before anything is
// written. Needs a second file system (/dev/shm is tmpfs on most machines).
TEST_F(TopdirTrashTest, TrashOnAnotherFileSystemIsRefused) {
  std::string pattern = "/dev/shm/kavo-trash-XXXXXX";
  struct stat here {};
  struct stat there {};
  // Skipped unless /dev/shm is on a different device from the top folder and a folder can be made
  // there.
  if (stat("/dev/shm", &there) != 0 || stat(Top().c_str(), &here) != 0 ||
      here.st_dev == there.st_dev || mkdtemp(pattern.data()) == nullptr) {
    GTEST_SKIP() << "no second file system at /dev/shm";
  }
  const std::string other = pattern;
  WriteFile(Top() + "/item.txt", "stays");
  std::error_code ec;
  // The trash is made on the other file system, then TrashInto is asked to move an item there from
  // this one.
  const std::optional<posix::TrashDir> trash = posix::TopdirTrash(other, geteuid(), ec);
  ASSERT_TRUE(trash) << ec.message();
  EXPECT_FALSE(posix::TrashInto(*trash, Top() + "/item.txt", LeapDayMorning(), ec));
  // The refusal comes before anything is written: no info file appears and the item stays in
  // place.
  EXPECT_EQ(ec, std::errc::cross_device_link);
  EXPECT_EQ(ReadFile(Top() + "/item.txt"), "stays");
  EXPECT_EQ(Names(trash->root + "/info"), std::vector<std::string>{});
  fs::remove_all(other);
}

}  // namespace
}  // namespace kavo::platform
