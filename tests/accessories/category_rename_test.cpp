/*
 * Tests RenameCategory against the backup fixture's settings store. Renaming a backup category
 * must carry its list entries and its folder of version copies to the new name, renaming a pick
 * category must carry its picks, and a refused name must leave the store and the copies as they
 * were. Each test writes category entries through store_, watches a file that has one saved
 * version, calls RenameCategory (which returns "" when it renames and otherwise the reason it
 * refused) and reads the outcome back, once through a freshly opened store.
 */
#include "accessories/category_rename.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "accessories/pick_store.h"
#include "fileops/backup_fixture.h"
#include "platform/file_system.h"

namespace kavo::accessories {
namespace {

using fileops::testing_backup::BackupFixture;

// The full record path of the Work category. WatchWithVersion names the same category by its last
// part only, "Work".
constexpr char kWork[] = "accessories\\My Backups\\Work";

class CategoryRenameTest : public BackupFixture {
 protected:
  // Selects the settings set on the fixture's store, with true, before any test writes to it. The
  // store that rereads it in the first test passes false instead.
  CategoryRenameTest() { fileops::SelectSettings(store_, true); }

  // A category entry as the window's "Add a new category" writes it.
  void AddCategory(const std::string& folder) {
    // A record under the folder's own name with an empty value is the whole category entry. The
    // tests later tell a present entry from a missing one by this empty value.
    store_.Record(folder, "");
    // In a void helper, ASSERT_TRUE returns from the helper only. The calling test records the
    // failure and runs on.
    ASSERT_TRUE(store_.SaveRecords());
  }

  // D:\a.txt watched in `category`, with one version in its folder of copies.
  fileops::BackupEntry WatchWithVersion(const std::string& category) {
    Save("a.txt", "now", 0);
    fileops::BackupEntry entry = Watch("a.txt", "0;1;300;1;172800;;", category);
    // The folder is derived from the entry, so it depends on the category, and a rename has to
    // move it.
    const std::string folder = fileops::BackupFolderOf(entry);
    std::error_code ec;
    EXPECT_TRUE(platform::CreateFolder(folder, ec));
    // The copy holds "old" while the live file holds "now". When Versions() reads back "old", the
    // saved copy survived, not just the live file.
    EXPECT_TRUE(platform::ReplaceFile(folder + "\\" + fileops::VersionFileName(1, "a.txt"),
                                      "old", ec));
    return entry;
  }

  // One name per watched entry, in list order, so a category with two watched files would appear
  // twice.
  std::vector<std::string> Categories() {
    std::vector<std::string> names;
    for (const fileops::BackupEntry& entry : fileops::LoadBackupList(store_)) {
      names.push_back(entry.category);
    }
    return names;
  }
};

TEST_F(CategoryRenameTest, BackupCategoryTakesItsEntriesAndCopies) {
  AddCategory(kWork);
  const fileops::BackupEntry before = WatchWithVersion("Work");
  // An empty reason means the rename was done.
  ASSERT_EQ(RenameCategory(store_, kWork, "Jobs"), "");

  // Read back through a fresh store, as the next start would.
  EzIO reread(prompter_, "tester");
  fileops::SelectSettings(reread, false);
  const std::vector<fileops::BackupEntry> list = fileops::LoadBackupList(reread);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].category, "Jobs");
  EXPECT_EQ(list[0].path, "D:\\a.txt");
  // "\r" is the fallback a stored value would not hold. Getting "" means the new entry is there
  // with its empty value, and getting "\r" for the old name means that entry is gone.
  EXPECT_EQ(reread.GetValue("accessories\\My Backups\\Jobs", "\r"), "");
  EXPECT_EQ(reread.GetValue(kWork, "\r"), "\r");
  // The versions moved with the category, so the file keeps its history.
  EXPECT_EQ(Versions(list[0]), std::vector<std::string>({"old"}));
  // The old folder no longer exists, so the copies were moved rather than duplicated.
  EXPECT_FALSE(platform::Exists(fileops::BackupFolderOf(before)));
}

// Pick categories live under kPicksList. "Empty" has no picks, and renaming it must still move its
// entry record.
TEST_F(CategoryRenameTest, PickCategoryAndEmptyCategory) {
  const std::string work = std::string(kPicksList) + "\\Work";
  AddCategory(work);
  ASSERT_EQ(AddPick(store_, work, "D:\\docs", PickKind::kFolder).outcome, PickOutcome::kDone);
  AddCategory(std::string(kPicksList) + "\\Empty");

  ASSERT_EQ(RenameCategory(store_, work, "Home"), "");
  ASSERT_EQ(RenameCategory(store_, std::string(kPicksList) + "\\Empty", "Still Empty"), "");
  const std::vector<Pick> picks = ListPicks(store_, std::string(kPicksList) + "\\Home");
  ASSERT_EQ(picks.size(), 1u);
  EXPECT_EQ(picks[0].path, "D:\\docs");
  // No pick is left under the old name.
  EXPECT_TRUE(ListPicks(store_, work).empty());
  EXPECT_EQ(store_.GetValue(std::string(kPicksList) + "\\Still Empty", "\r"), "");
  EXPECT_EQ(store_.GetValue(std::string(kPicksList) + "\\Empty", "\r"), "\r");
}

// The refusal of "taken" in the next test shows that the name check ignores case, yet renaming a
// category to its own name in other letters is accepted and stored as "WORK".
TEST_F(CategoryRenameTest, ChangeOfLetterCaseOnly) {
  AddCategory(kWork);
  WatchWithVersion("Work");
  ASSERT_EQ(RenameCategory(store_, kWork, "WORK"), "");
  const std::vector<fileops::BackupEntry> list = fileops::LoadBackupList(store_);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].category, "WORK");
  EXPECT_EQ(Versions(list[0]), std::vector<std::string>({"old"}));
}

TEST_F(CategoryRenameTest, RefusedNamesChangeNothing) {
  AddCategory(kWork);
  AddCategory("accessories\\My Backups\\Taken");
  WatchWithVersion("Work");
  const struct {
    const char* name;
    const char* why;
  } cases[] = {
      {"", "a category needs a name"},
      {"a\\b", "a category name cannot hold \\"},
      {"x:y", "a category name cannot hold / : * ? \" < > |"},
      {"..", "'..' has an empty or dotted part"},
      {"taken", "a category named 'taken' is already there"},
  };
  // Each refused name must return exactly its reason and leave the single Work entry and its "old"
  // copy in place. That is why indexing [0] after the first check is expected to find the entry.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RenameCategory(store_, kWork, c.name), c.why);
    EXPECT_EQ(Categories(), std::vector<std::string>({"Work"}));
    EXPECT_EQ(Versions(fileops::LoadBackupList(store_)[0]), std::vector<std::string>({"old"}));
  }
  // "accessories" alone is no category under a list. Only the fact of a refusal is checked here,
  // not its wording.
  EXPECT_NE(RenameCategory(store_, "accessories", "x"), "");
}

}  // namespace
}  // namespace kavo::accessories
