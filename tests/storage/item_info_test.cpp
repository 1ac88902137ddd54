/*
 * Tests ItemInfoText, which builds the Type, Path, Date Modified and Size lines shown for an item,
 * against real files in a temporary home whose dates SetUp fixes. Each case pairs a path or key, a
 * mode and a set of list columns with the expected text. Together the cases show when the item's
 * own date and size win over the columns, when the columns are used for a missing item, and how
 * modes S1 and C change which lines appear. A last test reaches the same text through the inf word
 * of UtilityCommand, which takes its columns from an ItemListSink.
 */
#include "storage/item_info.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>

#include "platform/enumerate.h"
#include "storage/utility_command.h"
#include "support/scripted_prompter.h"
#include "support/temp_home.h"

namespace kavo {
namespace {

namespace fs = std::filesystem;
using testing_support::TempHome;

// Local date texts that SetUp sets as file times; the expected outputs repeat them exactly, so
// parsing and printing must round-trip.
constexpr char kFileDate[] = "2021-03-04 05:06:07";
constexpr char kArchiveDate[] = "2020-01-02 03:04:05";

class ItemInfoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // 2048 bytes, which the expected text shows as 2.00 KB even though the type column's size says
    // 3 KB.
    home_.WriteHostFile("docs/report.txt", std::string(2048, 'x'));
    home_.WriteHostFile("docs/pack.zip", "PK");
    fs::create_directories(fs::path(home_.HostPath()) / "docs" / "sub");
    SetDate("docs/report.txt", kFileDate);
    SetDate("docs/pack.zip", kArchiveDate);
  }
  void SetDate(const std::string& relative, const char* text) {
    // ASSERT_TRUE returns from this helper only, not from the test, so an unparsable date leaves
    // the file's time as it was.
    const auto time = platform::ParseLocalDateTime(text);
    ASSERT_TRUE(time);
    // file_clock::from_sys converts the system-clock time into the file clock that last_write_time
    // takes.
    fs::last_write_time(fs::path(home_.HostPath()) / relative,
                        std::chrono::file_clock::from_sys(*time));
  }
  std::string Path(const std::string& relative) const { return home_.Logical() + "\\" + relative; }

  TempHome home_;
  // Default display paths, passed to every ItemInfoText call.
  DisplayPaths paths_;
};

// Columns follow ItemColumns' member order: the cases use the first as the type, the second as a
// listed size, the third as the size mode C shows, the fourth as a listed date and the sixth as
// the extension's description.
struct InfoCase {
  const char* why;
  const char* relative;  // logical, under the fixture; "" for a key given whole
  const char* key;       // used when relative is ""
  const char* mode;
  ItemColumns columns;
  const char* expected;  // "<DIR>" stands for the fixture's docs folder as the item's parent
};

TEST_F(ItemInfoTest, TextOfEachKindOfItem) {
  // Worked contrast: for report.txt the real 2048 bytes and the 2021 date override the columns' 3
  // KB and 1999, while for the missing gone.txt the columns are used as given and the date is cut
  // to the day.
  const InfoCase cases[] = {
      {"a file: its type column, its own date and size",
       "docs\\report.txt",
       "",
       "",
       {"Text Document", "3 KB", "", "1999-01-01 00:00:00", "", ""},
       "Type: Text Document\nDate Modified: 2021-03-04 05:06:07\nSize: 2.00 KB\n"},
      {"no type column: the extension's known description",
       "docs\\report.txt",
       "",
       "",
       {"", "", "", "", "", "Text File"},
       "Type: Text File\nDate Modified: 2021-03-04 05:06:07\nSize: 2.00 KB\n"},
      {"a folder has a date but no size of its own, the column has none",
       "docs\\sub",
       "",
       "",
       {"File Folder", "", "", "", "", ""},
       "Type: File Folder\nDate Modified: <SUBDATE>\n"},
      {"an entry of a zip archive dates from the archive",
       "docs\\pack.zip/inner.txt",
       "",
       "",
       {"Text Document", "1 KB", "", "", "ZvZtxt", ""},
       "Type: Text Document\nDate Modified: 2020-01-02 03:04:05\nSize: 1 KB\n"},
      {"search results begin with the item's folder",
       "docs\\report.txt",
       "",
       "S1",
       {"Text Document", "", "", "", "", ""},
       "Path: <DIR>\nDate Modified: 2021-03-04 05:06:07\nSize: 2.00 KB\n"},
      {"a folder in search results gets its folder only",
       "docs\\sub",
       "",
       "S1",
       {"File Folder", "", "", "", "", ""},
       "Path: <DIR>"},
      {"a missing item of a drive: the columns, the short date, and the warning",
       "docs\\gone.txt",
       "",
       "",
       {"Text Document", "7 KB", "", "2019-05-06 07:08:09", "", ""},
       "Item Missing. Please refresh the local disks image.\nType: Text Document\n"
       "Date Modified: 2019-05-06\nSize: 7 KB\n"},
      {"a missing image in Archives: total size in mode C, no warning",
       "",
       "Archives\\HD\\Old",
       "C",
       {"", "1 KB", "4.77 MB", "2018-01-01 00:00:00", "", ""},
       "Date Modified: 2018-01-01\nSize: 4.77 MB\n"},
  };
  // The sub folder's date is whatever create_directories gave it, so it is read back from disk and
  // put in place of the <SUBDATE> mark.
  const std::string subDate = platform::LocalDateTimeText(std::chrono::file_clock::to_sys(
      fs::last_write_time(fs::path(home_.HostPath()) / "docs" / "sub")));

  for (const InfoCase& c : cases) {
    SCOPED_TRACE(c.why);
    // An empty relative means the key is used whole, as for the Archives key that names no file.
    const std::string path = *c.relative ? Path(c.relative) : std::string(c.key);
    std::string expected = c.expected;
    // Each mark is replaced at its first place only; no expected text carries a mark twice.
    for (const auto& [mark, value] :
         std::map<std::string, std::string>{{"<DIR>", Path("docs")}, {"<SUBDATE>", subDate}}) {
      const std::size_t at = expected.find(mark);
      if (at != std::string::npos) expected.replace(at, mark.size(), value);
    }
    // The same string is passed as both path and key.
    EXPECT_EQ(ItemInfoText(paths_, {path, path, c.mode, c.columns}), expected);
  }
}

// The favourite's key is a fixed lead followed by the target's logical path; the lines come from
// that file's own date and size, and with empty columns no Type line appears.
TEST_F(ItemInfoTest, FavouriteShowsItsTarget) {
  const std::string target = Path("docs\\report.txt");
  const std::string favourite = "accessories\\My Picks\\Latest\\x/</" + target;
  EXPECT_EQ(ItemInfoText(paths_, {favourite, favourite, "", {}}),
            "Date Modified: 2021-03-04 05:06:07\nSize: 2.00 KB\n");
}

// The command word reads the columns from the item list.
class ColumnList final : public ItemListSink {
 public:
  // Only ColumnText matters here; the other overrides do nothing, and ItemCount reports a single
  // item.
  void AddDamagedItem(const DamagedItem&) override {}
  std::size_t ItemCount() const override { return 1; }
  void ShowCorruptCount(std::string_view) override {}
  void RemoveItem(std::string_view) override {}
  // Answers only for this one key and three titles; the size title carries a leading space, so a
  // lookup under plain "Size" gets empty text.
  std::string ColumnText(std::string_view key, std::string_view title) const override {
    if (key != "C:\\gone\\a.txt") return {};
    if (title == "Type") return "Text Document";
    if (title == " Size") return "12 KB";
    if (title == "Date Modified") return "2017-02-03 04:05:06";
    return {};
  }
};

TEST_F(ItemInfoTest, WordTakesTheListColumns) {
  testing_support::ScriptedPrompter prompter;
  UtilityContext context(prompter);
  ColumnList list;
  // UtilityCommand reaches the columns through context.items, which points at the local list for
  // the rest of the test.
  context.items = &list;
  std::string path = "C:\\gone\\a.txt";
  std::string key = path;
  std::string mode;
  // The path names no file under the test home, so the text opens with kItemMissing and a newline,
  // then the list's type, its date cut to the day and its listed size.
  EXPECT_EQ(UtilityCommand(context, "inf", path, key, mode),
            std::string(kItemMissing) +
                "\nType: Text Document\nDate Modified: 2017-02-03\nSize: 12 KB\n");
}

}  // namespace
}  // namespace kavo
