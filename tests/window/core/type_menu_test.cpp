/*
 * Tests how a file listing becomes the text of a type filter menu and how each type's label is
 * worded. The menu has one entry per file extension. Each entry carries the count of files with
 * that extension, their summed size, and tick and disable flags taken from the selected item, the
 * search filter and the search view. Most tests compare the whole text with the exact string
 * expected; the last one reads the text back through ParseListMenu to check that the two formats
 * agree.
 */
#include "window/core/type_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "window/core/list_menu.h"

namespace kavo::window {
namespace {

// A folder listing: two text files spelled in two cases, two pictures, a song, and items the
// menu must leave out (a folder with a dot, the separator, a file without extension).
std::vector<TypeMenuItem> FolderItems() {
  // The last field is false only for the folder. The jpg sizes add up to the 1,501 KB in kJpg
  // (1,500 + 1).
  return {
      {"D:\\d\\sub.old", "sub.old", "", "File Folder", false},
      {"D:\\d\\a.txt", "a.txt", "1 KB", "Text Document", true},
      {"-=-", "-=-", "", "", true},
      {"D:\\d\\b.TXT", "b.TXT", "2 KB", "Text Document", true},
      {"D:\\d\\c.jpg", "c.jpg", "1,500 KB", "JPEG Image", true},
      {"D:\\d\\d.jpg", "d.jpg", "1 KB", "JPEG Image", true},
      {"D:\\d\\README", "README", "4 KB", "File", true},
      {"D:\\d\\song.mp3", "song.mp3", "3 KB", "MP3 Audio File", true},
  };
}

// Builds a menu input from the shared listing, the search text, the key of the selected item and
// the search-view flag.
TypeMenuInput FolderInput(std::string searchText, std::string itemKey, bool searchView) {
  TypeMenuInput input;
  input.items = FolderItems();
  input.searchText = std::move(searchText);
  input.itemKey = std::move(itemKey);
  input.searchView = searchView;
  return input;
}

// These are the expected tails of the entries: label, a tab, two spaces, the summed size with
// thousands separators, then '>' and the lowercase extension as the tag, closed by '|'. For
// example, a.txt (1 KB) and b.TXT (2 KB) fall into one txt group of 3 KB.
const std::string kJpg = "JPEG Image Files(jpg)\t  1,501 KB>.jpg|";
const std::string kMp3 = "MP3 Audio File(mp3)\t  3 KB>.mp3|";
const std::string kTxt = "Text Document Files(txt)\t  3 KB>.txt|";

struct MenuCase {
  const char* name;
  std::string searchText;
  std::string itemKey;
  bool searchView;
  std::string expected;
};

TEST(TypeMenuTest, OneEntryPerTypeWithCountsTicksAndTotals) {
  // In front of each entry, '<' marks a ticked entry and '/' a disabled one. The count is
  // right-aligned in four columns and followed by a space.
  const MenuCase cases[] = {
      {"nothing selected", "", "", false, "   2 " + kJpg + "   1 " + kMp3 + "   2 " + kTxt},
      {"selected type ticked", "", "D:\\d\\c.JPG", false,
       "<   2 " + kJpg + "   1 " + kMp3 + "   2 " + kTxt},
      {"filtered type ticked and disabled", ".txt*", "", false,
       "   2 " + kJpg + "   1 " + kMp3 + "</   2 " + kTxt},
      {"the selected type wins over the filter", ".jpg*", "D:\\d\\d.jpg", false,
       "<   2 " + kJpg + "   1 " + kMp3 + "   2 " + kTxt},
      {"a filter of every type", "*", "", false,
       "</   2 " + kJpg + "</   1 " + kMp3 + "</   2 " + kTxt},
      {"search view disables all", "", "D:\\d\\song.mp3", true,
       "/   2 " + kJpg + "/<   1 " + kMp3 + "/   2 " + kTxt},
      // Only the first three characters of the selected extension count.
      {"selected extension cut to three", "", "D:\\d\\x.mp3a", false,
       "   2 " + kJpg + "<   1 " + kMp3 + "   2 " + kTxt},
      {"selected item without extension", "", "D:\\d\\README", false,
       "   2 " + kJpg + "   1 " + kMp3 + "   2 " + kTxt},
  };
  for (const MenuCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TypeMenuText(FolderInput(c.searchText, c.itemKey, c.searchView)), c.expected);
  }
}

// Each log file is 1 KB, so the expected size equals the count. A count wider than four columns,
// such as 12345, pushes the label right instead of being cut.
TEST(TypeMenuTest, CountOverwritesTheBlanksAndLargeCountsStayWhole) {
  struct CountCase {
    int count;
    const char* entry;
  };
  const CountCase cases[] = {
      {1, "   1 Log File\t  1 KB>.log|"},
      {12, "  12 Log Files\t  12 KB>.log|"},
      {1234, "1234 Log Files\t  1,234 KB>.log|"},
      {12345, "12345 Log Files\t  12,345 KB>.log|"},
  };
  for (const CountCase& c : cases) {
    SCOPED_TRACE(c.count);
    TypeMenuInput input;
    for (int i = 0; i < c.count; ++i) {
      const std::string name = "f" + std::to_string(i) + ".log";
      input.items.push_back({"D:\\" + name, name, "1 KB", "Log", true});
    }
    // The folder adds to neither the count nor the size. With count 1 it also makes the listing
    // two items long, so an entry still appears.
    input.items.push_back({"D:\\sub", "sub", "", "File Folder", false});
    EXPECT_EQ(TypeMenuText(input), c.entry);
  }
}

// A listing that holds only one item produces empty text.
TEST(TypeMenuTest, ASingleItemGivesNoEntries) {
  TypeMenuInput input;
  input.items = {{"D:\\a.txt", "a.txt", "1 KB", "Text Document", true}};
  EXPECT_EQ(TypeMenuText(input), "");
}

// withHead puts a reset entry (tag ".*") first, then the selected item's type tagged with its
// extension, then a '-' separator before the type entries.
TEST(TypeMenuTest, AnEmptyMenuGetsTheResetAndTheSelectedTypeFirst) {
  TypeMenuInput input = FolderInput("", "D:\\d\\c.jpg", false);
  input.withHead = true;
  input.itemType = "JPEG Image";
  EXPECT_EQ(TypeMenuText(input), "   Reset Filter>.*|   JPEG Image>.jpg|-|<   2 " + kJpg + "   1 " +
                                     kMp3 + "   2 " + kTxt);
  // In search view the reset entry is disabled as well.
  input.searchView = true;
  EXPECT_TRUE(TypeMenuText(input).starts_with("/   Reset Filter>.*|"));
  // The extension is the item's own, not one of a dotted folder above it.
  input.itemKey = "D:\\v1.2\\notes";
  input.itemType = "File";
  EXPECT_TRUE(TypeMenuText(input).starts_with("/   Reset Filter>.*|   File>.|-|"));
}

// The plural takes "Files", and a description that already ends in "File" is not doubled. The
// extension is added in lowercase only when the description is at least ten characters long.
TEST(TypeMenuTest, LabelsNameFilesOfTheType) {
  struct LabelCase {
    const char* type;
    const char* extension;
    int count;
    const char* label;
  };
  const LabelCase cases[] = {
      {"Text Document", "txt", 12, "Text Document Files(txt)"},
      {"Text Document", "TXT", 1, "Text Document File(txt)"},
      {"TXT File", "txt", 1, "TXT File"},   // "File" is not doubled
      {"TXT File", "txt", 3, "TXT Files"},  // short descriptions leave out the extension
      {"Fonts", "ttf", 2, "Fonts File"},    // a plural description gets no second "s"
      {"Image", "png", 2, "Image Files"},
      {"Bitmap Im", "bmp", 1, "Bitmap Im File"},         // 9 characters: no extension
      {"Bitmap Ima", "bmp", 1, "Bitmap Ima File(bmp)"},  // 10 characters
  };
  for (const LabelCase& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(TypeLabel(c.type, c.extension, c.count), c.label);
  }
}

// Parsing strips the flag prefix and the tag from the caption. The extensionless file, the
// separator and the folder leave three entries.
TEST(TypeMenuTest, TheTextReadsBackAsMenuEntries) {
  const TypeMenuInput input = FolderInput(".txt*", "D:\\d\\c.jpg", false);
  const std::vector<ListMenuEntry> entries = ParseListMenu(TypeMenuText(input));
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_TRUE(entries[0].ticked);
  EXPECT_FALSE(entries[0].disabled);
  EXPECT_EQ(entries[0].caption, "   2 JPEG Image Files(jpg)\t  1,501 KB");
  EXPECT_EQ(entries[0].tag, ".jpg");
  EXPECT_FALSE(entries[1].ticked || entries[1].disabled);
  EXPECT_TRUE(entries[2].ticked && entries[2].disabled);
  EXPECT_EQ(entries[2].caption, "   2 Text Document Files(txt)\t  3 KB");
}

}  // namespace
}  // namespace kavo::window
