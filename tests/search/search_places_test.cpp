/*
 * Tests cover the list of search places: its stored text, where places are joined by '<' and an
 * excluded place starts with '!'; its persistence as the SM record of the settings file through
 * EzIO; and the refresh logic. That logic reconciles the list with a view of items, whose dimmed
 * ones are excluded. RefreshSearchPlaces and SearchPlacesCommand return the places, whether to
 * store them, and a mark for each view item. A fixture gives each test its own temporary home, so
 * the settings file starts empty.
 */
#include "search/search_places.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/scripted_prompter.h"
#include "support/temp_home.h"

namespace kavo::search {
namespace {

using testing_support::ScriptedPrompter;
using testing_support::TempHome;

// The file that the EzIO store for "tester" writes under the temporary home; the test reads it raw
// to see the record.
constexpr const char* kSettingsFile = "tester's settings.nvi";

TEST(SearchPlacesTextTest, RoundTrips) {
  struct Row {
    const char* stored;
    SearchPlaces places;
    const char* why;
  };
  const Row rows[] = {
      {"C:\\<!D:\\<Archives\\RM",
       {{"C:\\", false}, {"D:\\", true}, {"Archives\\RM", false}},
       "searched, excluded, a collection"},
      {"-", {{"-", false}}, "nothing stored yet"},
      {"!C:\\", {{"C:\\", true}}, "one excluded place"},
      {"", {}, "an empty listing"},
  };
  // Parse and Join must be exact inverses on every row, including the empty listing.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    EXPECT_EQ(ParseSearchPlaces(row.stored), row.places);
    EXPECT_EQ(JoinSearchPlaces(row.places), row.stored);
  }
  // "-" is the placeholder meaning nothing stored, and only it is rejected; "!-" already counts as
  // a stored list.
  EXPECT_FALSE(IsStoredPlaceList(ParseSearchPlaces("-")));
  EXPECT_TRUE(IsStoredPlaceList(ParseSearchPlaces("!-")));
  EXPECT_TRUE(IsStoredPlaceList(ParseSearchPlaces("C:\\")));
}

// Members are built in declaration order, so the temporary home and the prompter exist before
// store_ is constructed from them.
class SearchPlacesStoreTest : public ::testing::Test {
 protected:
  TempHome home_;
  ScriptedPrompter prompter_;
  EzIO store_{prompter_, "tester"};
};

TEST_F(SearchPlacesStoreTest, StoredAsTheRecordSmOfTheSettings) {
  EXPECT_EQ(LoadSearchPlaces(store_), (SearchPlaces{{"-", false}})) << "default";
  // Selecting another stream first shows that StoreSearchPlaces does not depend on the current
  // selection.
  store_.SetStreamAs("Elsewhere", kStreamCreate);
  StoreSearchPlaces(store_, {{"C:\\", false}, {"D:\\", true}});
  // The record appears as "SM>" followed by the joined text and a closing '|'.
  EXPECT_NE(home_.ReadHostFile(kSettingsFile).find("SM>C:\\<!D:\\|"), std::string::npos)
      << "written to the settings set at once, whatever set was selected";
  // A new EzIO reads from the file, so this checks the disk copy rather than state held by store_.
  EzIO fresh(prompter_, "tester");
  EXPECT_EQ(LoadSearchPlaces(fresh), (SearchPlaces{{"C:\\", false}, {"D:\\", true}}));
}

// Only entries from the fourth on are read as drives: "Local (C:)" gives "C:\\", "Data (D:)" gives
// "D:\\", and "x" is too short and skipped.
const std::vector<std::string> kPlaceTable = {"desktop",    "documents", "computer",
                                              "Local (C:)", "Data (D:)", "x"};
// View items with their dimmed flag; a dimmed item reads back as an excluded place.
const std::vector<PlaceViewItem> kItems = {
    {"C:\\", false}, {"D:\\", true}, {"Archives\\RM", false}, {"E:\\", false}};

TEST(RefreshSearchPlacesTest, OutsideMyComputerTheDrivesOfThePlaceTable) {
  const PlacesView view{false, true, kItems, kPlaceTable};
  // Outside My Computer the stored list is ignored, and the places come from the table, all
  // searched.
  const PlacesRefresh refresh = RefreshSearchPlaces({{"C:\\", false}, {"D:\\", true}}, true, view);
  EXPECT_EQ(refresh.places, (SearchPlaces{{"C:\\", false}, {"D:\\", false}}))
      << "entries from the 4th on; too short entries are skipped";
  EXPECT_FALSE(refresh.store);
  EXPECT_EQ(refresh.marks, std::vector<PlaceMark>(kItems.size(), PlaceMark::kUnchanged));
}

// Marks follow the chosen list: with stored {"c:\\" excluded, "E:\\", "F:\\"}, the item "C:\\" is
// marked excluded even though the case differs, "E:\\" is marked searched, "D:\\" and
// "Archives\\RM" stay unchanged, and "F:\\" names no item. Store is true only when the list was
// read from the view.
TEST(RefreshSearchPlacesTest, RowsOfTheRefresh) {
  using enum PlaceMark;
  struct Row {
    const char* why;
    SearchPlaces current;
    bool loadedFromStore;
    bool myComputerMode;
    bool panelOpen;
    SearchPlaces places;
    bool store;
    std::vector<PlaceMark> marks;
  };
  const SearchPlaces fromView = {
      {"C:\\", false}, {"D:\\", true}, {"Archives\\RM", false}, {"E:\\", false}};
  const SearchPlaces stored = {{"c:\\", true}, {"E:\\", false}, {"F:\\", false}};
  const Row rows[] = {
      {"My Computer, panel open: read from the dimming and stored",
       {{"-", false}},
       false,
       true,
       true,
       fromView,
       true,
       {kSearched, kExcluded, kSearched, kSearched}},
      {"a stored list found by listd is kept and shown",
       stored,
       true,
       true,
       true,
       stored,
       false,
       {kExcluded, kUnchanged, kUnchanged, kSearched}},
      {"panel closed: the list is kept, items it names are marked",
       stored,
       false,
       true,
       false,
       stored,
       false,
       {kExcluded, kUnchanged, kUnchanged, kSearched}},
      {"an empty list outside My Computer is read from the view",
       {},
       false,
       false,
       true,
       fromView,
       true,
       {kSearched, kExcluded, kSearched, kSearched}},
      {"nothing stored, panel closed: the default names no item",
       {{"-", false}},
       false,
       true,
       false,
       {{"-", false}},
       false,
       {kUnchanged, kUnchanged, kUnchanged, kUnchanged}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    const PlacesView view{row.myComputerMode, row.panelOpen, kItems, kPlaceTable};
    const PlacesRefresh refresh = RefreshSearchPlaces(row.current, row.loadedFromStore, view);
    EXPECT_EQ(refresh.places, row.places);
    EXPECT_EQ(refresh.store, row.store);
    EXPECT_EQ(refresh.marks, row.marks);
  }
}

TEST_F(SearchPlacesStoreTest, CommandLoadsRefreshesAndStores) {
  const PlacesView myComputer{true, true, kItems, kPlaceTable};
  // Nothing stored: listd reads "-", which is no stored list, so the view's dimming is stored.
  PlacesRefresh refresh = SearchPlacesCommand(store_, true, {}, myComputer);
  EXPECT_TRUE(refresh.store);
  EXPECT_EQ(LoadSearchPlaces(store_), refresh.places);
  // The joined text follows the order of the view items, with the dimmed "D:\\" prefixed by '!'.
  EXPECT_EQ(JoinSearchPlaces(refresh.places), "C:\\<!D:\\<Archives\\RM<E:\\");

  // Now a stored list exists: listd keeps it even though the view dims other items.
  const std::vector<PlaceViewItem> changed = {{"C:\\", true}, {"D:\\", false}};
  const PlacesView changedView{true, true, changed, kPlaceTable};
  refresh = SearchPlacesCommand(store_, true, {}, changedView);
  EXPECT_FALSE(refresh.store);
  // The marks come from the stored list, not from the changed view's dimming.
  EXPECT_EQ(refresh.marks, (std::vector<PlaceMark>{PlaceMark::kSearched, PlaceMark::kExcluded}));

  // A refresh without listd (the person changed a tick) stores the view's state.
  refresh = SearchPlacesCommand(store_, false, refresh.places, changedView);
  EXPECT_TRUE(refresh.store);
  EXPECT_EQ(JoinSearchPlaces(LoadSearchPlaces(store_)), "!C:\\<D:\\");
}

}  // namespace
}  // namespace kavo::search
