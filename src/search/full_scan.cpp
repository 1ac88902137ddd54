#include "search/full_scan.h"

#include "platform/drive_facts.h"

namespace kavo::search {

namespace {

// A folder of a drive that may sleep (removable, network) must not hang the search.
constexpr std::chrono::milliseconds kSlowFolderDeadline{2000};
constexpr std::uint64_t kNamesBetweenStopChecks = 10;

bool IsWalkableFolder(const platform::FolderEntry& entry) {
  return (entry.attributes & platform::kAttrDirectory) != 0 &&
         (entry.attributes & platform::kAttrReparsePoint) == 0 && !entry.otherFileSystem;
}

}  // namespace

bool FullScan::Scan(std::string_view place) {
  std::string folder(place);
  if (!folder.ends_with('\\')) folder.push_back('\\');
  const bool fixed =
      platform::DriveKindValue(folder) == static_cast<int>(platform::DriveKind::kFixed);
  deadline_ = fixed ? platform::kNoDeadline : kSlowFolderDeadline;
  return ScanFolder(folder);
}

// Depth first, each folder's matches before those of its sub-folders.
bool FullScan::ScanFolder(const std::string& folder) {
  if (progress_.Yield()) return false;
  std::vector<std::string> subFolders;
  {
    std::vector<platform::FolderEntry> entries;
    std::error_code ec;
    if (platform::ListFolder(folder, entries, deadline_, ec) != platform::ListResult::kOk) {
      return true;  // an unreadable folder holds no results; the walk goes on
    }
    ++folders_;
    for (const platform::FolderEntry& entry : entries) {
      if (IsSearchMatch(entry.name, patterns_)) results_.AddFolderEntry(folder, entry);
      if (IsWalkableFolder(entry)) subFolders.push_back(entry.name);
      if (++namesSeen_ % kNamesBetweenStopChecks == 0 && progress_.Yield()) return false;
    }
    progress_.AddDone(entries.size());
  }  // a deep walk holds only the names of the folders still to visit
  for (const std::string& name : subFolders) {
    if (!ScanFolder(folder + name + "\\")) return false;
  }
  return true;
}

}  // namespace kavo::search
