// The filter text of the search box applied to a folder listing: the files whose names match
// it are shown first, the others after them.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "search/place_listing.h"
#include "search/wildcard.h"

namespace kavo::window {

class ListFilter {
 public:
  // The text expands as the search box's does (smart form, lower-cased and trimmed first).
  explicit ListFilter(std::string_view filterText);

  // A filter text is set (blanks alone set none).
  bool Active() const { return active_; }
  // The name, lower-cased, matches one of the patterns. Nothing matches an inactive filter.
  bool Matches(std::string_view name) const;

 private:
  bool active_ = false;
  std::vector<search::CompiledPattern> patterns_;
};

// Where the matching files lie after SplitRows: [matchingBegin, matchingEnd) of the rows.
struct FilterSplit {
  std::size_t matchingBegin = 0;
  std::size_t matchingEnd = 0;
};

// Rows come folders first, then files (plain files and zip archives). The matching files move
// in front of the other files; each group keeps its order and the folders stay where they
// are. An inactive filter moves nothing and gives an empty range at the files' start.
FilterSplit SplitRows(std::vector<search::PlaceRow>& rows, const ListFilter& filter);

}  // namespace kavo::window
