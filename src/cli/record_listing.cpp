#include "cli/record_listing.h"

#include <algorithm>

namespace kavo::cli {

std::vector<ListingRow> ListingRows(const FolderListing& listing, int upperBound) {
  std::vector<ListingRow> rows;
  if (upperBound < 1 || listing.List.empty()) return rows;
  const std::size_t last = std::min(static_cast<std::size_t>(upperBound), listing.List.size() - 1);
  const std::size_t lastEntry = std::min(listing.entries, last);
  for (std::size_t k = 1; k <= last; ++k) {
    ListingRow row{listing.List[k], {}, k > lastEntry};
    if (!row.folder && k < listing.Value.size()) row.value = listing.Value[k];
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace kavo::cli
