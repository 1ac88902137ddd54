#include "cli/record_listing.h"

#include <gtest/gtest.h>

#include "storage/ezio.h"
#include "support/scripted_prompter.h"
#include "support/temp_home.h"

namespace kavo::cli {
namespace {

// A real record set with entries and sub-folders, so that the split between the two comes
// from the store's own listing and not from rows made up here.
TEST(ListingRowsTest, EntriesFirstThenSubFoldersWithoutValues) {
  testing_support::TempHome home;
  testing_support::ScriptedPrompter prompter;
  EzIO store(prompter, "tester");
  ASSERT_FALSE(store.SetStreamAs("Lists", kStreamCreate));
  store.Record("Music\\old", "1");
  store.Record("Music\\new", "2");
  store.Record("Music\\Jazz\\a", "3");
  store.Record("Music\\Jazz", "folder value", false, -1);  // must not show as an entry value
  store.Record("Music\\Rock\\b", "4");
  store.Record("Music\\Rock\\Deep\\c", "5");  // a grandchild is not listed
  ASSERT_TRUE(store.SaveRecords());

  FolderListing listing;
  const int upperBound = store.ListAll("Music", listing);
  const std::vector<ListingRow> rows = ListingRows(listing, upperBound);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].name, "new");
  EXPECT_EQ(rows[0].value, "2");
  EXPECT_FALSE(rows[0].folder);
  EXPECT_EQ(rows[1].name, "old");
  EXPECT_FALSE(rows[1].folder);
  for (std::size_t i = 2; i < rows.size(); ++i) {
    EXPECT_TRUE(rows[i].folder) << rows[i].name;
    EXPECT_EQ(rows[i].value, "") << rows[i].name;
  }
  EXPECT_TRUE((rows[2].name == "Jazz" && rows[3].name == "Rock") ||
              (rows[2].name == "Rock" && rows[3].name == "Jazz"));
}

TEST(ListingRowsTest, FolderWithSubFoldersOnly) {
  testing_support::TempHome home;
  testing_support::ScriptedPrompter prompter;
  EzIO store(prompter, "tester");
  ASSERT_FALSE(store.SetStreamAs("Lists", kStreamCreate));
  store.Record("Top\\x", "1");
  store.Record("Top\\x", "", false, 0, true);  // the line stays, without entries
  store.Record("Top\\Sub\\y", "2");
  ASSERT_TRUE(store.SaveRecords());

  FolderListing listing;
  const std::vector<ListingRow> rows = ListingRows(listing, store.ListAll("Top", listing));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].name, "Sub");
  EXPECT_TRUE(rows[0].folder);
}

TEST(ListingRowsTest, NothingListed) {
  FolderListing listing;
  listing.List.emplace_back();
  listing.Value.emplace_back();
  listing.FVal.emplace_back();
  EXPECT_TRUE(ListingRows(listing, 0).empty());
  EXPECT_TRUE(ListingRows(FolderListing(), 3).empty()) << "a bound beyond the rows is cut";
}

}  // namespace
}  // namespace kavo::cli
