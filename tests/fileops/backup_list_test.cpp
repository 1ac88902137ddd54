/*
 * Tests the backup list: parsing settings text and writing it back, turning paths into record
 * names, keys and version file names, and adding, refusing, removing and restoring watched files.
 * Entries are records in the EzIO store, keyed under accessories\My Backups plus an optional
 * category, with the file's backslashes replaced by question marks. Their copies are numbered
 * version files under the program folder's My Backups tree. BackupFixture supplies drive D:, the
 * home folder and a scripted prompter whose shown messages the tests inspect.
 */
#include "fileops/backup_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "fileops/backup_fixture.h"
#include "fileops/backup_layout.h"
#include "fileops/backup_versions.h"

namespace kavo::fileops {
namespace {

using testing_backup::BackupFixture;
namespace fs = std::filesystem;

// One settings value and what BackupSettingsText gives back after parsing it. No text means
// ParseBackupSettings must return no settings.
struct SettingsCase {
  const char* value;
  std::optional<std::string> text;  // what the parsed settings write back; nothing: no settings
};

// Fields are separated by semicolons. In the clamping row, 150 becomes 99 and the following 5
// becomes 0, so the two counts together stay within the 99 two-digit version numbers.
const SettingsCase kSettingsCases[] = {
    {"0;1;300;1;172800;;", "0;1;300;1;172800;;"},
    {"2023-11-14 22:13:30;3;60;2;3600;x;y", "2023-11-14 22:13:30;3;60;2;3600;x;y"},
    {"0;1", "0;1;300;1;172800;;"},                // missing fields take the defaults
    {"0;150;300;5;9;;", "0;99;300;0;9;;"},        // the two-digit numbers hold 99 versions
    {"0;-2;-5;1;1;;", "0;0;0;1;1;;"},             // nothing below 0
    {";2;300;1;172800;;", "0;2;300;1;172800;;"},  // no time of the last copy: "0"
    {"False", std::nullopt},                      // a folder dropped on the list
    {"", std::nullopt},                           // a category's own entry
};

TEST(BackupSettingsTest, ParseAndWriteBack) {
  for (const SettingsCase& c : kSettingsCases) {
    SCOPED_TRACE(c.value);
    const std::optional<BackupSettings> settings = ParseBackupSettings(c.value);
    // A value that should not parse must give no settings, and one that should must give some.
    ASSERT_EQ(settings.has_value(), c.text.has_value());
    if (settings) {
      EXPECT_EQ(BackupSettingsText(*settings), *c.text);
    }
  }
}

TEST(BackupSettingsTest, NamesOfRecordsFoldersAndVersions) {
  // Record names replace every backslash with a question mark, and PathOfBackupRecordName turns
  // them back.
  EXPECT_EQ(BackupRecordName("C:\\Users\\me\\a.txt"), "C:?Users?me?a.txt");
  EXPECT_EQ(PathOfBackupRecordName("C:?Users?me?a.txt"), "C:\\Users\\me\\a.txt");
  // The key puts the category, if any, between the list root and the record name; an empty
  // category adds nothing.
  EXPECT_EQ(BackupRecordKey({"D:\\x\\a.txt", "Work\\Old", {}}),
            "accessories\\My Backups\\Work\\Old\\D:?x?a.txt");
  EXPECT_EQ(BackupRecordKey({"D:\\a.txt", "", {}}), "accessories\\My Backups\\D:?a.txt");
  // Version numbers are zero-padded to two digits.
  EXPECT_EQ(VersionFileName(1, "a.txt"), "Backup 01 of a.txt");
  EXPECT_EQ(VersionFileName(42, "a.txt"), "Backup 42 of a.txt");
}

class BackupListTest : public BackupFixture {
 protected:
  // Lists entries as category|path, sorted so the expectation does not depend on the store's
  // order.
  std::vector<std::string> Listed() {
    std::vector<std::string> paths;
    for (const BackupEntry& entry : LoadBackupList(store_)) {
      paths.push_back(entry.category + "|" + entry.path);
    }
    std::sort(paths.begin(), paths.end());
    return paths;
  }
};

TEST_F(BackupListTest, CategoriesNestAndFoldersAreLeftOut) {
  Save("a.txt", "a", 0);
  Save("b.txt", "b", 0);
  Save("c.txt", "c", 0);
  ASSERT_TRUE(AddToBackupList(store_, "D:\\a.txt", std::nullopt, {}).added);
  ASSERT_TRUE(AddToBackupList(store_, "D:\\b.txt", "Work", {}).added);
  ASSERT_TRUE(AddToBackupList(store_, "D:\\c.txt", "Work\\Old", {}).added);
  SelectSettings(store_, true);
  // A folder's record holds kFolderEntryValue, which LoadBackupList must leave out.
  store_.Record("accessories\\My Backups\\D:?dir", std::string(kFolderEntryValue), true);
  // The same path listed twice (an old set): counted once.
  store_.Record("accessories\\My Backups\\Other\\D:?a.txt", std::string(kDefaultSettings), true);

  // The nested category Work\Old is found, the folder is skipped, and the copy of a.txt under
  // Other gives no second entry. '|' sorts after letters, so the entry without a category comes
  // last.
  EXPECT_EQ(Listed(),
            (std::vector<std::string>{"Work\\Old|D:\\c.txt", "Work|D:\\b.txt", "|D:\\a.txt"}));
  // Each category gets its own record with an empty value, so reading it gives "" rather than the
  // fallback.
  EXPECT_EQ(store_.GetValue("accessories\\My Backups\\Work", "none"), "");
  EXPECT_EQ(store_.GetValue("accessories\\My Backups\\Work\\Old", "none"), "");
}

TEST_F(BackupListTest, AddChangesOnlyTheSettingsGiven) {
  Save("a.txt", "a", 0);
  const AddResult first = AddToBackupList(store_, "D:\\a.txt", std::nullopt, {});
  EXPECT_TRUE(first.added);
  // A new entry gets the default settings text.
  EXPECT_EQ(store_.GetValue("accessories\\My Backups\\D:?a.txt"), kDefaultSettings);

  BackupChanges changes;
  changes.shortCount = 3;
  changes.longDelay = 7200;
  // Only the fields set in BackupChanges change: shortCount is the second field and longDelay the
  // fifth, and the rest keep their values.
  const AddResult second = AddToBackupList(store_, "D:\\a.txt", std::nullopt, changes);
  // Adding a path that is already listed is neither a new addition nor an error.
  EXPECT_FALSE(second.added);
  EXPECT_EQ(second.error, "");
  EXPECT_EQ(store_.GetValue("accessories\\My Backups\\D:?a.txt"), "0;3;300;1;7200;;");
}

// One refused addition: the path, the category asked for, and a piece the error must contain.
struct RefusalCase {
  const char* name;
  const char* path;
  std::optional<std::string> category;
  const char* errorPart;
};

TEST_F(BackupListTest, AddRefusals) {
  Save("a.txt", "a", 0);
  Save("A.TXT", "a", 0);
  Save("dir/x", "x", 0);
  // link.txt points to a real file, yet must still be refused as a symbolic link.
  fs::create_symlink(Host("dir/x"), Host("link.txt"));
  ASSERT_TRUE(AddToBackupList(store_, "D:\\a.txt", "Work", {}).added);
  // Puts a version file in the program's own backup tree, reached by its logical path, for the
  // backup-of-a-backup refusal.
  testing_support::WriteFile(HomeHost("My Backups/a.txt/Backup 01 of a.txt"), "a");
  const std::string inBackups = home_.Logical() + "\\My Backups\\a.txt\\Backup 01 of a.txt";

  // inBackups lives to the end of the test, so its c_str stays valid for the whole loop.
  const RefusalCase cases[] = {
      {"a folder", "D:\\dir", std::nullopt, "folders cannot be backed up"},
      {"a missing file", "D:\\none.txt", std::nullopt, "no file"},
      {"a version of a backup", inBackups.c_str(), std::nullopt, "own images or backups"},
      {"another category", "D:\\a.txt", "Home", "already on the list in category 'Work'"},
      // The settings set would take it for a.txt: one record for two files.
      {"a name differing only in case", "D:\\A.TXT", std::nullopt, "only in letter case"},
      {"a category that climbs out", "D:\\A.TXT", "..\\x", "dotted part"},
      {"a category with a colon", "D:\\A.TXT", "C:", "cannot hold"},
      {"a symbolic link", "D:\\link.txt", std::nullopt, "symbolic link"},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.name);
    const AddResult result = AddToBackupList(store_, c.path, c.category, {});
    EXPECT_FALSE(result.added);
    EXPECT_NE(result.error.find(c.errorPart), std::string::npos) << result.error;
  }
  // After every refusal, the list still holds only the first entry.
  EXPECT_EQ(Listed(), std::vector<std::string>{"Work|D:\\a.txt"});
}

// Removal with and without the copies, in the list and in a category.
struct RemoveCase {
  const char* name;
  const char* category;
  bool deleteCopies;
  // The path is relative to the home folder's host path.
  const char* folder;  // the backup folder, under the program folder
};

const RemoveCase kRemoveCases[] = {
    {"KeepCopies", "", false, "My Backups/a.txt"},
    {"DeleteCopies", "", true, "My Backups/a.txt"},
    {"CategoryKeepCopies", "Work", false, "My Backups/Work/a.txt"},
    {"CategoryDeleteCopies", "Work", true, "My Backups/Work/a.txt"},
};

// Lets gtest print the case name instead of the struct's raw bytes.
void PrintTo(const RemoveCase& c, std::ostream* os) { *os << c.name; }

class BackupRemoveTest : public BackupFixture, public testing::WithParamInterface<RemoveCase> {};

TEST_P(BackupRemoveTest, RecordGoesAndCopiesGoOnlyWhenAsked) {
  const RemoveCase& c = GetParam();
  Save("a.txt", "a", 0);
  ASSERT_TRUE(AddToBackupList(store_, "D:\\a.txt", std::string(c.category), {}).added);
  const BackupEntry entry = *FindBackupEntry(store_, "D:\\a.txt");
  // A version is written into the entry's folder so that deleting copies has something to remove.
  testing_support::WriteFile(HomeHost(std::string(c.folder) + "/Backup 01 of a.txt"), "a");
  // A file of the same name watched in another category keeps its copies.
  testing_support::WriteFile(HomeHost("My Backups/Other/a.txt/Backup 01 of a.txt"), "other");

  // Removal returns no error and asks nothing, since whether to delete copies is passed in.
  EXPECT_EQ(RemoveFromBackupList(store_, entry, c.deleteCopies, prompter_), std::nullopt);
  EXPECT_TRUE(LoadBackupList(store_).empty());
  // The backup folder is gone only when copies were deleted; the watched file itself stays either
  // way.
  EXPECT_EQ(fs::exists(HomeHost(c.folder)), !c.deleteCopies);
  EXPECT_TRUE(fs::exists(HomeHost("My Backups/Other/a.txt/Backup 01 of a.txt")));
  EXPECT_TRUE(fs::exists(Host("a.txt")));
  EXPECT_TRUE(prompter_.shown.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, BackupRemoveTest, testing::ValuesIn(kRemoveCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BackupListTest, DeleteCopiesQuestion) {
  // The scripted prompter gives its queued answers in order, one per question shown.
  prompter_.answers = {MsgAnswer::kNo};
  EXPECT_FALSE(AskDeleteCopies(prompter_));
  ASSERT_EQ(prompter_.shown.size(), 1u);
  EXPECT_EQ(prompter_.shown[0].text, "Do you want to delete all associated backup files as well?");
  EXPECT_EQ(prompter_.shown[0].buttons, MsgButtons::kYesNo);
  prompter_.answers = {MsgAnswer::kYes};
  EXPECT_TRUE(AskDeleteCopies(prompter_));
}

class BackupRestoreTest : public BackupFixture {
 protected:
  BackupRestoreTest() {
    Save("a.txt", "now", 100);
    // Two short-term versions and no long-term ones. v1 and v2 are written directly, as if earlier
    // passes had made them.
    entry_ = Watch("a.txt", "0;2;300;0;0;;");
    testing_support::WriteFile(HomeHost("My Backups/a.txt/Backup 01 of a.txt"), "v1");
    testing_support::WriteFile(HomeHost("My Backups/a.txt/Backup 02 of a.txt"), "v2");
  }
  BackupEntry entry_;
};

TEST_F(BackupRestoreTest, VersionOverTheFileOrElsewhere) {
  // An empty destination restores over the watched file itself and reports success through the
  // prompter.
  EXPECT_EQ(RestoreVersion(entry_, 2, "", prompter_), std::nullopt);
  EXPECT_EQ(testing_support::ReadFile(Host("a.txt")), "v2");
  ASSERT_EQ(prompter_.shown.size(), 1u);
  EXPECT_EQ(prompter_.shown[0].text,
            "The selected backup has been successfully restored to \r\nD:");

  fs::create_directories(Host("out"));
  // A folder destination receives the version under the watched file's own name.
  EXPECT_EQ(RestoreVersion(entry_, 1, "D:\\out", prompter_), std::nullopt);  // into the folder
  EXPECT_EQ(testing_support::ReadFile(Host("out/a.txt")), "v1");
  EXPECT_EQ(CopyVersion(BackupFolderOf(entry_) + "\\Backup 02 of a.txt", "D:\\out\\b.txt"),
            std::nullopt);
  EXPECT_EQ(testing_support::ReadFile(Host("out/b.txt")), "v2");

  // A version that does not exist gives an error naming its file, and the watched file keeps v2.
  const std::optional<std::string> missing = RestoreVersion(entry_, 3, "", prompter_);
  ASSERT_TRUE(missing.has_value());
  EXPECT_NE(missing->find("Backup 03 of a.txt"), std::string::npos);
  EXPECT_EQ(testing_support::ReadFile(Host("a.txt")), "v2");
}

TEST_F(BackupRestoreTest, VersionFileFindsItsFileThroughEitherDataFileName) {
  const std::string version = BackupFolderOf(entry_) + "\\Backup 02 of a.txt";
  // With no data file in the folder, the version cannot be traced back to its watched file, so an
  // error comes back.
  EXPECT_TRUE(RestoreVersionFile(version, prompter_).has_value());  // no data file yet

  // The data file holds the watched path. The spelling with a capital D is read too.
  testing_support::WriteFile(HomeHost("My Backups/a.txt/Backup Data.ini"), "D:\\a.txt");
  EXPECT_EQ(RestoreVersionFile(version, prompter_), std::nullopt);
  EXPECT_EQ(testing_support::ReadFile(Host("a.txt")), "v2");

  // Written with one spelling only, and never over the first one.
  WriteBackupDataFile(BackupFolderOf(entry_), "D:\\other.txt");
  // The existing Backup Data.ini stops the writer, so the lower-case file is never created beside
  // it.
  EXPECT_FALSE(fs::exists(HomeHost("My Backups/a.txt/Backup data.ini")));
  fs::remove(HomeHost("My Backups/a.txt/Backup Data.ini"));
  WriteBackupDataFile(BackupFolderOf(entry_), "D:\\a.txt");
  // Once the old file is gone, the writer uses the lower-case spelling.
  EXPECT_EQ(testing_support::ReadFile(HomeHost("My Backups/a.txt/Backup data.ini")), "D:\\a.txt");
}

TEST_F(BackupRestoreTest, VersionsNewestFirstWithTheirTerm) {
  // With one short-term and one long-term slot, version 01 is short-term and 02 long-term.
  entry_.settings.shortCount = 1;
  entry_.settings.longCount = 1;
  const std::vector<BackupVersion> versions = ListVersions(entry_);
  ASSERT_EQ(versions.size(), 2u);
  EXPECT_EQ(versions[0].number, 1);
  EXPECT_FALSE(versions[0].longTerm);
  // size is the version file's length in bytes: "v1" is 2.
  EXPECT_EQ(versions[0].size, 2u);
  EXPECT_EQ(versions[1].number, 2);
  EXPECT_TRUE(versions[1].longTerm);
  EXPECT_EQ(versions[1].path, BackupFolderOf(entry_) + "\\Backup 02 of a.txt");
}

}  // namespace
}  // namespace kavo::fileops

namespace kavo::fileops {
namespace {

// My Backups and My Picks write their entries through one writer: same key form, a folder's
// value "False", a file's the default settings, which the backup list reads as a watched file.
TEST_F(BackupListTest, ListEntriesOfEitherListAreWrittenAlike) {
  // Entries are written with SelectSettings already called, then saved before the list is read
  // back.
  SelectSettings(store_, true);
  const struct {
    const char* list;
    const char* path;
    bool folder;
    const char* key;
    const char* value;
  } cases[] = {
      {"accessories\\My Picks", "D:\\dir", true, "accessories\\My Picks\\D:?dir", "False"},
      {"accessories\\My Picks\\Latest", "D:\\a b.txt", false,
       "accessories\\My Picks\\Latest\\D:?a b.txt", "0;1;300;1;172800;;"},
      {"accessories\\My Backups", "D:\\x\\y.txt", false, "accessories\\My Backups\\D:?x?y.txt",
       "0;1;300;1;172800;;"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    // The list's own key takes the place of the category path in front of the record name.
    EXPECT_EQ(ListEntryKey(c.list, c.path), c.key);
    WriteListEntry(store_, c.list, c.path, c.folder);
    EXPECT_EQ(store_.GetValue(c.key, "missing"), c.value);
  }
  ASSERT_TRUE(store_.SaveRecords());
  const std::vector<BackupEntry> watched = LoadBackupList(store_);
  // Only the My Backups file is watched: the My Picks entries belong to another list.
  ASSERT_EQ(watched.size(), 1u);
  EXPECT_EQ(watched[0].path, "D:\\x\\y.txt");
}

}  // namespace
}  // namespace kavo::fileops
