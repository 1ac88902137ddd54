// The rows `record list` prints from a ListAll result.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "storage/ezio.h"

namespace kavo::cli {

struct ListingRow {
  std::string name;
  std::string value;  // empty for a sub-folder
  bool folder = false;
};

// The folder's entries (List[1..entries], newest first), then its sub-folders (the rows after
// them, up to `upperBound`, ListAll's result). Row 0, the folder line itself, is not a row.
std::vector<ListingRow> ListingRows(const FolderListing& listing, int upperBound);

// What `record list FOLDER` prints from the store's current set: ListingRows of ListAll, then
// each direct sub-folder ListAll leaves out because only deeper folders have lines ("A\B\C\k"
// alone makes B a sub-folder of A), once, with an empty value.
std::vector<ListingRow> FolderRows(EzIO& store, std::string_view folder);

}  // namespace kavo::cli
