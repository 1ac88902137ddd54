/*
 * Checks how the menus follow the selection. The fixture builds a temp folder mapped to drive T:,
 * holding a plain file, files with and without a full encryption trailer, and plain, icon and
 * locked folders. ReadSelectionFacts inspects a path on disk, the test fills in the count,
 * attribute and disks caption, and MenuStateFor turns the facts into a MenuState. Optional fields
 * left empty mean the menu stays as it was, so cases check both what changes and what stays.
 */
#include "window/core/menu_state.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/platform_env.h"

namespace kavo::window {
namespace {

namespace fs = std::filesystem;
using platform::testing_env::ScopedDrives;
using platform::testing_env::TempFolder;

constexpr char kMyComputer[] = "My Computer";
// The task list each single item starts with, and all that several items get. File and folder
// kinds append their own entries after it.
constexpr char kItemTasks[] = "Browse in Explorer|-|&Copy to...>|&Move to...>|-|";

// T: holds the items each kind of selection needs.
class MenuStateTest : public testing::Test {
 protected:
  void SetUp() override {
    const std::string root = folder_.Path();
    Write(root + "/plain.txt", "hello");
    // sealed.bin, at 40 bytes, reads as encrypted. short.bin ends with the same trailer but reads
    // as plain, so a file needs at least 32 bytes.
    Write(root + "/sealed.bin", std::string(32, 'x') + "{Cr?pted");
    Write(root + "/short.bin", std::string(23, 'x') + "{Cr?pted");  // 31 bytes
    fs::create_directory(root + "/docs");
    fs::create_directory(root + "/iconic");
    // This Desktop.ini opens with the == line before its section and makes the folder count as
    // having its icon set. The one under system lacks that line and does not.
    Write(root + "/iconic/Desktop.ini", "==\r\n[.ShellClassInfo]\r\n");
    fs::create_directory(root + "/system");
    Write(root + "/system/Desktop.ini", "[.ShellClassInfo]\r\n");
    // A folder named with this suffix reads as locked, giving Unlock Folder and the locked title
    // suffix.
    fs::create_directory(root + "/vault.{21EC2020-3AEA-1069-A2DD-08002B30309D}");
  }

  static void Write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }

  // Reads the real facts first, then overrides the fields that do not come from disk. The count
  // defaults to one selected item.
  static MenuState StateOf(const std::string& path, int count = 1, std::string attr = "") {
    SelectionFacts facts = ReadSelectionFacts(path, kMyComputer);
    facts.count = count;
    facts.attr = std::move(attr);
    facts.disksCaption = "Refresh Local &Disk (T:) Image Now";
    return MenuStateFor(facts);
  }

  TempFolder folder_;
  // Declared after folder_ because its initializer reads folder_.Path(), and members are built in
  // declaration order.
  ScopedDrives drives_{"T:=" + folder_.Path()};
};

struct KindCase {
  const char* path;
  SelectedKind kind;
  const char* mask;     // "" when the selection leaves the mask alone
  const char* entry11;  // "" when left alone
  const char* entry12;
  const char* tasks;
  bool copyMove;
};

TEST_F(MenuStateTest, EachKindOfSelectionSetsItsMenus) {
  const std::string fileTasks = std::string(kItemTasks) + "&Rename|-|&Edit|&Split|";
  const std::string folderTasks = std::string(kItemTasks) + "&Rename|-|Map Network Drive|";
  const std::string plainFile = fileTasks + "E&ncrypt|";
  const std::string sealedFile = fileTasks + "&Decrypt|";
  const std::string docs = folderTasks + "Change Folder &Icon|&Lock Folder|";
  const std::string iconic = folderTasks + "Reset Folder &Icon|&Lock Folder|";
  const std::string vault = folderTasks + "Change Folder &Icon|&Unlock Folder|";
  // For a drive and for My Computer, the tasks carry the disks caption followed by a tag after
  // ">", and the two tags differ.
  const std::string drive = "Browse in Explorer>|-|Refresh Local &Disk (T:) Image Now>T:\\|-|";
  const std::string computer = "Browse in Explorer>|-|Refresh Local &Disk (T:) Image Now>My |-|";
  const KindCase cases[] = {
      {"T:\\plain.txt", SelectedKind::kFile, ".,.,,,.,,,.,,", "E&ncrypt", "", plainFile.c_str(),
       true},
      {"T:\\sealed.bin", SelectedKind::kFile, ".,.,,,.,,,.,,", "&Decrypt", "",
       sealedFile.c_str(), true},
      // One byte too short to carry the trailer.
      {"T:\\short.bin", SelectedKind::kFile, ".,.,,,.,,,.,,", "E&ncrypt", "", plainFile.c_str(),
       true},
      {"T:\\docs", SelectedKind::kFolder, ".,.,,,,,,,", "Change Folder &Icon", "&Lock Folder",
       docs.c_str(), true},
      {"T:\\iconic", SelectedKind::kFolder, ".,.,,,,,,,", "Reset Folder &Icon", "&Lock Folder",
       iconic.c_str(), true},
      // Another program's Desktop.ini is no icon of ours.
      {"T:\\system", SelectedKind::kFolder, ".,.,,,,,,,", "Change Folder &Icon", "&Lock Folder",
       docs.c_str(), true},
      {"T:\\vault.{21EC2020-3AEA-1069-A2DD-08002B30309D}", SelectedKind::kFolder, ".,.,,,,,,,",
       "Change Folder &Icon", "&Unlock Folder", vault.c_str(), true},
      {"T:\\", SelectedKind::kDrive, "", "", "", drive.c_str(), true},
      {kMyComputer, SelectedKind::kMyComputer, "", "", "", computer.c_str(), false},
  };
  for (const KindCase& c : cases) {
    SCOPED_TRACE(c.path);
    const SelectionFacts facts = ReadSelectionFacts(c.path, kMyComputer);
    EXPECT_EQ(facts.kind, c.kind);
    const MenuState state = StateOf(c.path);
    EXPECT_EQ(state.fileMask.value_or(""), c.mask);
    EXPECT_EQ(state.cryptOrIconCaption.value_or(""), c.entry11);
    EXPECT_EQ(state.lockCaption.value_or(""), c.entry12);
    EXPECT_EQ(state.tasks, c.tasks);
    // A single existing item sets copyMove, so the whole optional is compared rather than only its
    // value.
    EXPECT_EQ(state.copyMove, std::optional<bool>(c.copyMove));
  }
}

// Browsing is on for files, folders and My Computer, and the command prompt for files and folders.
// Unmount is on only for folders and the backup copy only for files. A drive root and a place of
// the collection enable none of the four.
TEST_F(MenuStateTest, EntriesEnabledByKind) {
  struct Case {
    const char* path;
    bool browse, prompt, unmount, backup;
  };
  const Case cases[] = {
      {"T:\\plain.txt", true, true, false, true},
      {"T:\\docs", true, true, true, false},
      {kMyComputer, true, false, false, false},
      {"T:\\", false, false, false, false},
      {"Archives\\HD\\Disk1:", false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const MenuState state = StateOf(c.path);
    EXPECT_EQ(state.browseWith, c.browse);
    EXPECT_EQ(state.commandPrompt, c.prompt);
    EXPECT_EQ(state.unmountFolder, c.unmount);
    EXPECT_EQ(state.backupCopy, c.backup);
  }
}

TEST_F(MenuStateTest, EncryptedFileNamesItselfInTheTitle) {
  SelectionFacts facts = ReadSelectionFacts("T:\\sealed.bin", kMyComputer);
  facts.count = 1;
  // Passing true as the second argument turns the beep off.
  MenuState loud = MenuStateFor(facts);
  EXPECT_EQ(loud.titleNote.value_or(""), "Encrypted File");
  EXPECT_TRUE(loud.beep);
  EXPECT_FALSE(MenuStateFor(facts, true).beep);
  EXPECT_TRUE(StateOf("T:\\vault.{21EC2020-3AEA-1069-A2DD-08002B30309D}").titleSuffixLocked);
}

TEST_F(MenuStateTest, SeveralItemsLeaveMaskAndCaptionsAlone) {
  const MenuState state = StateOf("T:\\plain.txt", 2);
  EXPECT_FALSE(state.fileMask.has_value());
  EXPECT_FALSE(state.cryptOrIconCaption.has_value());
  EXPECT_FALSE(state.copyMove.has_value());
  // Two items still get a task list, but only the shared item tasks.
  EXPECT_EQ(state.tasks, kItemTasks);
}

TEST_F(MenuStateTest, PlacesOfTheCollectionTakeTheirListMenu) {
  SelectionFacts facts = ReadSelectionFacts("Archives\\HD\\Disk1:", kMyComputer);
  facts.count = 1;
  facts.listMenu = "Comment...|Lend to...|-|Rename|Delete|";
  const MenuState state = MenuStateFor(facts);
  EXPECT_EQ(facts.kind, SelectedKind::kOther);
  // A place of the collection takes its list menu unchanged as its tasks, with copy and move
  // turned off and a mask of its own.
  EXPECT_EQ(state.tasks, facts.listMenu);
  EXPECT_EQ(state.fileMask.value_or(""), ".,.,,.,.,,.,.,.");
  EXPECT_EQ(state.copyMove, std::optional<bool>(false));
  EXPECT_TRUE(state.exportImage);  // an image
  facts.attr = "ct";
  // Export stays on after attribute "ct" is set.
  EXPECT_TRUE(MenuStateFor(facts).exportImage);
  // Inside an image, or a kind folder: nothing to export.
  for (const char* path : {"Archives\\HD\\Disk1:\\docs", "Archives\\HD"}) {
    SelectionFacts inside = ReadSelectionFacts(path, kMyComputer);
    EXPECT_FALSE(MenuStateFor(inside).exportImage) << path;
  }
}

TEST_F(MenuStateTest, NothingSelectedOrAVanishedItemChangesNothing) {
  for (const char* path : {"", "T:\\gone\\away.txt"}) {
    SCOPED_TRACE(path);
    const MenuState state = StateOf(path);
    EXPECT_FALSE(state.fileMask.has_value());
    EXPECT_FALSE(state.copyMove.has_value());
    // An empty path, or one that no longer exists, gives "|" as its tasks and leaves the mask and
    // copy/move unset.
    EXPECT_EQ(state.tasks, "|");
  }
  // A zip row among search results is an item; its tasks are the item's.
  SelectionFacts zipRow = ReadSelectionFacts("T:\\a.zip\\inner.txt", kMyComputer);
  zipRow.count = 1;
  // With both flags set, the row gets the item tasks along with the mask the collection's places
  // use.
  zipRow.searchResult = zipRow.inContainer = true;
  const MenuState state = MenuStateFor(zipRow);
  EXPECT_EQ(state.tasks, kItemTasks);
  EXPECT_EQ(state.fileMask.value_or(""), ".,.,,.,.,,.,.,.");
}

TEST(MenuMask, FieldsCountFromEntryFive) {
  // Fields are split on commas and counted from entry 5: ".", ".", "", "", ".", "", "", ".", "",
  // "" map to entries 5 to 14. A dot hides an entry and an empty field shows it. Entry 4 lies
  // before the mask, and entry 15 lies past its ten fields.
  const char* mask = ".,.,,,.,,,.,,";
  const int shown[] = {7, 8, 10, 11, 13, 14};
  const int hidden[] = {5, 6, 9, 12};
  for (int index : shown) EXPECT_EQ(MaskShows(mask, index), std::optional<bool>(true)) << index;
  for (int index : hidden) EXPECT_EQ(MaskShows(mask, index), std::optional<bool>(false)) << index;
  EXPECT_EQ(MaskShows(mask, 4), std::nullopt);   // before the mask
  EXPECT_EQ(MaskShows(mask, 15), std::nullopt);  // past its last field
}

}  // namespace
}  // namespace kavo::window
