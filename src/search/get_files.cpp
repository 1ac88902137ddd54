/*
 * Lists one folder's entries into staged folder and file texts, keeping in marker_ the folder
 * being enumerated so that a call made from `between` can take over from a running one. The outer
 * call then sees the changed marker after its current entry and gives up.
 */
#include "search/get_files.h"

#include "platform/enumerate.h"

namespace kavo::search {

namespace {

constexpr std::string_view kGiveUpMarker = "-";
constexpr std::chrono::milliseconds kFolderDeadline{2000};

// Without properties, only the name is staged. With them, the name, size (empty for a folder),
// local date and attribute number are joined by '>', so a 1200-byte file gives
// "name>1200>date>attributes".
std::string Staged(const platform::FolderEntry& entry, bool incProp) {
  if (!incProp) return entry.name;
  const bool folder = (entry.attributes & platform::kAttrDirectory) != 0;
  return entry.name + ">" + (folder ? std::string() : std::to_string(entry.size)) + ">" +
         platform::LocalDateTimeText(entry.modified) + ">" + std::to_string(entry.attributes);
}

}  // namespace

bool FolderEnumerator::GetFiles(std::string_view folder, bool noListing, bool incProp,
                                StagingLists& out, const std::function<void()>& between) {
  if (folder == kGiveUpMarker) marker_ = kGiveUpMarker;
  if (folder == marker_) return true;
  out.folders.clear();
  out.files.clear();
  std::vector<platform::FolderEntry> entries;
  std::error_code ec;
  const std::string path(folder);
  if (platform::ListFolder(path + "\\", entries, kFolderDeadline, ec) !=
      platform::ListResult::kOk) {
    marker_.clear();
    return false;
  }
  marker_ = path;
  for (const platform::FolderEntry& entry : entries) {
    if (between) between();
    if ((entry.attributes & platform::kAttrDirectory) != 0) {
      out.folders.push_back(Staged(entry, incProp));
    } else if (!noListing) {
      out.files.push_back(Staged(entry, incProp));
    }
    // Only while files are listed can a newer enumeration end this one. If marker_ then names
    // another folder, or was cleared by an inner call that finished, the call returns true and
    // keeps the entries staged so far.
    if (!noListing && marker_ != path && marker_ != kGiveUpMarker) return true;
  }
  marker_.clear();
  return false;
}

}  // namespace kavo::search
