// The enumeration of one folder for the folder listing: its sub-folders and files as staging
// texts ("name" or, with properties, "name>>date>attributes" and "name>size>date>attributes"),
// and the in-progress marker that lets a newer listing stop an older one.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kavo::search {

struct StagingLists {
  std::vector<std::string> folders;
  std::vector<std::string> files;
};

class FolderEnumerator {
 public:
  // Between entries `between` runs (the caller's chance to start another listing). Returns
  // true when the enumeration was given up: `folder` is "-" (which only sets the marker), the
  // same folder is being enumerated already, or another enumeration started meanwhile; false
  // when the folder was listed to its end or could not be read.
  bool GetFiles(std::string_view folder, bool noListing, bool incProp, StagingLists& out,
                const std::function<void()>& between = {});

  const std::string& InProgress() const { return marker_; }

 private:
  std::string marker_;
};

}  // namespace kavo::search
