// The places a search of My Computer covers (utility command "SM"): the keys of the My
// Computer listing (drive roots such as "C:\", the image collections "Archives\RM" and
// "Archives\CD"), each either searched or excluded. Kept as the record "SM" of the settings
// set: the keys joined with "<", an excluded one preceded by "!"; "-" while nothing was stored.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "storage/ezio.h"

namespace kavo::search {

struct SearchPlace {
  std::string key;
  bool excluded = false;
  bool operator==(const SearchPlace&) const = default;
};
using SearchPlaces = std::vector<SearchPlace>;

constexpr std::string_view kSearchPlacesRecord = "SM";
constexpr std::string_view kNoStoredPlaces = "-";  // what an unset record reads as
constexpr char kPlaceSeparator = '<';
constexpr char kExcludedMark = '!';

SearchPlaces ParseSearchPlaces(std::string_view stored);  // "C:\<!D:\" -> C:\, D:\ (excluded)
std::string JoinSearchPlaces(const SearchPlaces& places);
// The list read before a search ("listd"): the single place "-" when none was stored.
bool IsStoredPlaceList(const SearchPlaces& places);

// Both select the settings record set of `store` (and leave it selected).
SearchPlaces LoadSearchPlaces(EzIO& store);
void StoreSearchPlaces(EzIO& store, const SearchPlaces& places);

// --- Refreshing the list from the view --------------------------------------------------

// One item of the listing as the view shows it.
struct PlaceViewItem {
  std::string key;
  bool dimmed = false;  // shown dimmed: not searched
};

// What the refresh needs of the window.
struct PlacesView {
  bool myComputerMode = false;   // browse mode "M"
  bool searchPanelOpen = false;  // the panel's frame is taller than 600 twips
  std::span<const PlaceViewItem> items;
  // The window's place table (`Paths`); entries from the 4th on end with a drive ("...C:" +
  // one more character).
  std::span<const std::string> placeTable;
};

enum class PlaceMark { kUnchanged, kSearched, kExcluded };
// The "Enable Search" column's texts.
constexpr std::string_view kSearchedText = "     Yes";
constexpr std::string_view kExcludedText = "      No";

struct PlacesRefresh {
  SearchPlaces places;           // the list from now on
  bool store = false;            // write `places` as the record "SM"
  std::vector<PlaceMark> marks;  // per view item; kExcluded: dimmed with kExcludedText
};

// Outside My Computer a non-empty list becomes the drive roots of the place table. In My
// Computer (or with an empty list) the list is read from the view's dimming when the search
// panel is open, unless `loadedFromStore` (a "listd" call that found a stored list); then
// every item the list names is marked from it. A list that is kept is kept whole.
PlacesRefresh RefreshSearchPlaces(SearchPlaces current, bool loadedFromStore,
                                  const PlacesView& view);

// The whole command: `listd` reloads the list from the record first; the result's list is
// stored when the refresh asks for it. The caller applies the marks to the view.
PlacesRefresh SearchPlacesCommand(EzIO& store, bool listd, SearchPlaces current,
                                  const PlacesView& view);

}  // namespace kavo::search
