/*
 * Turns the stored "SM" record into a list of search places and back, and works out each refresh
 * of that list from the My Computer view. SearchPlacesCommand drives the steps in order: it
 * optionally reloads the list with LoadSearchPlaces, hands it to RefreshSearchPlaces, and writes
 * the result back with StoreSearchPlaces only when the refresh sets `store`. The refresh either
 * replaces the list with drive roots from the place table or rebuilds it from the view's dimming,
 * then marks each view item by a case-insensitive key lookup.
 */
#include "search/search_places.h"

#include <algorithm>

#include "storage/text.h"

namespace kavo::search {

namespace {

constexpr std::size_t kFirstDriveEntry = 3;  // the place table's first entries are no drives

// "...C:" + one character -> "C:\".
SearchPlaces DriveRoots(std::span<const std::string> placeTable) {
  // Each entry from the fourth on gives the two characters before its last one plus "\", so
  // "...C:x" -> "C:\"; entries under three characters are skipped, and every root comes out
  // searched.
  constexpr std::size_t kDriveChars = 2;
  SearchPlaces roots;
  for (std::size_t i = kFirstDriveEntry; i < placeTable.size(); ++i) {
    const std::string& entry = placeTable[i];
    if (entry.size() < kDriveChars + 1) continue;
    roots.push_back({entry.substr(entry.size() - kDriveChars - 1, kDriveChars) + "\\", false});
  }
  return roots;
}

SearchPlaces PlacesFromView(std::span<const PlaceViewItem> items) {
  SearchPlaces places;
  places.reserve(items.size());
  for (const PlaceViewItem& item : items) places.push_back({item.key, item.dimmed});
  return places;
}

PlaceMark MarkFor(const SearchPlaces& places, std::string_view key) {
  // The first place whose key equals the item's key ignoring case decides the mark; an item the
  // list does not name stays kUnchanged.
  const auto named = std::find_if(places.begin(), places.end(), [&](const SearchPlace& place) {
    return text::EqualsIgnoreCase(place.key, key);
  });
  if (named == places.end()) return PlaceMark::kUnchanged;
  return named->excluded ? PlaceMark::kExcluded : PlaceMark::kSearched;
}

}  // namespace

SearchPlaces ParseSearchPlaces(std::string_view stored) {
  SearchPlaces places;
  // An empty record gives no places at all rather than one place with an empty key.
  if (stored.empty()) return places;
  for (std::size_t pos = 0;;) {
    const std::size_t end = stored.find(kPlaceSeparator, pos);
    std::string_view element = stored.substr(pos, end - pos);
    const bool excluded = element.starts_with(kExcludedMark);
    // Only one leading "!" is removed; empty pieces are kept, so "a<" gives "a" and "".
    if (excluded) element.remove_prefix(1);
    places.push_back({std::string(element), excluded});
    if (end == std::string_view::npos) return places;
    pos = end + 1;
  }
}

std::string JoinSearchPlaces(const SearchPlaces& places) {
  std::string out;
  for (std::size_t i = 0; i < places.size(); ++i) {
    if (i > 0) out += kPlaceSeparator;
    if (places[i].excluded) out += kExcludedMark;
    out += places[i].key;
  }
  return out;
}

bool IsStoredPlaceList(const SearchPlaces& places) {
  // Only the exact single, non-excluded "-" counts as unset; "!-" or "-" among other places counts
  // as a stored list.
  return !(places.size() == 1 && !places[0].excluded && places[0].key == kNoStoredPlaces);
}

SearchPlaces LoadSearchPlaces(EzIO& store) {
  store.SetStreamAs("", kStreamCreate);
  return ParseSearchPlaces(store.GetValue(kSearchPlacesRecord, kNoStoredPlaces));
}

void StoreSearchPlaces(EzIO& store, const SearchPlaces& places) {
  store.SetStreamAs("", kStreamCreate);
  store.Record(kSearchPlacesRecord, JoinSearchPlaces(places), true);  // a tick must survive a crash
}

PlacesRefresh RefreshSearchPlaces(SearchPlaces current, bool loadedFromStore,
                                  const PlacesView& view) {
  PlacesRefresh out;
  out.marks.assign(view.items.size(), PlaceMark::kUnchanged);
  // Outside My Computer a non-empty list is replaced by the drive roots, with no marks and nothing
  // stored.
  if (!view.myComputerMode && !current.empty()) {
    out.places = DriveRoots(view.placeTable);
    return out;
  }
  // The view's dimming is only read, and stored, when the panel is open and the list was not just
  // loaded; otherwise `current` is kept whole.
  out.store = view.searchPanelOpen && !loadedFromStore;
  out.places = out.store ? PlacesFromView(view.items) : std::move(current);
  for (std::size_t i = 0; i < view.items.size(); ++i) {
    out.marks[i] = MarkFor(out.places, view.items[i].key);
  }
  return out;
}

PlacesRefresh SearchPlacesCommand(EzIO& store, bool listd, SearchPlaces current,
                                  const PlacesView& view) {
  bool loadedFromStore = false;
  if (listd) {
    current = LoadSearchPlaces(store);
    // An unset record leaves this false, so an open panel rebuilds the list from the view.
    loadedFromStore = IsStoredPlaceList(current);
  }
  PlacesRefresh out = RefreshSearchPlaces(std::move(current), loadedFromStore, view);
  if (out.store) StoreSearchPlaces(store, out.places);
  return out;
}

}  // namespace kavo::search
