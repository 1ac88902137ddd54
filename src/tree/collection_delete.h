// Deleting an entry of My Collection: a stored disk image, or a category folder with the
// images filed in it.
#pragma once

#include <string>

#include "storage/prompter.h"

namespace kavo::tree {

class FolderTree;

struct CollectionEntry {
  // Below the program folder: "Archives\HD\C" (an image; a trailing ":" is allowed) or
  // "Archives\HD\Old disks" (a category).
  std::string path;
  bool category = false;
};

// Asks first; a category holding images is confirmed twice. Deletes the entry's files and
// removes its node from `tree` (when given). False when the person declined or the deletion
// failed; a failure is reported through `prompter` and leaves the node. The caller removes
// the entry's item from the list on true.
bool DeleteCollectionEntry(Prompter& prompter, const CollectionEntry& entry, FolderTree* tree);

}  // namespace kavo::tree
