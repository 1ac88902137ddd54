#include "search/folder_size.h"

#include <string>
#include <vector>

#include "platform/drive_facts.h"
#include "platform/enumerate.h"

namespace kavo::search {
namespace {

std::string ChildPath(std::string_view parent, std::string_view name) {
  std::string path(parent);
  if (!path.ends_with('\\')) path.push_back('\\');
  return path.append(name);
}

// Adds the files of one folder to `total` and its sub-folders to `pending`.
platform::ListResult AddFolder(const std::string& folder, std::chrono::milliseconds deadline,
                               const std::stop_token& stop, std::uint64_t& total,
                               std::vector<std::string>& pending) {
  std::error_code ec;
  return platform::ForEachInFolder(
      folder,
      [&](const platform::FolderEntry& entry) {
        if ((entry.attributes & platform::kAttrReparsePoint) != 0) return true;
        if ((entry.attributes & platform::kAttrDirectory) == 0) {
          total += entry.size;
        } else if (!entry.otherFileSystem) {
          pending.push_back(ChildPath(folder, entry.name));
        }
        return !stop.stop_requested();
      },
      deadline, ec);
}

}  // namespace

std::optional<std::uint64_t> FolderTotalSize(std::string_view logicalFolder, std::stop_token stop) {
  std::uint64_t total = 0;
  std::vector<std::string> pending;
  // Only the first open may meet a sleeping drive; once it answered, the walk stays on it
  // and saves the hand-over to a timed opener for every folder.
  if (AddFolder(std::string(logicalFolder), platform::kDriveDeadline, stop, total, pending) !=
      platform::ListResult::kOk) {
    return std::nullopt;
  }
  while (!pending.empty()) {
    const std::string folder = std::move(pending.back());
    pending.pop_back();
    // An unreadable sub-folder (a locked one, or one removed meanwhile) only adds nothing.
    if (AddFolder(folder, platform::kNoDeadline, stop, total, pending) ==
        platform::ListResult::kStopped) {
      return std::nullopt;
    }
  }
  if (stop.stop_requested()) return std::nullopt;
  return total;
}

}  // namespace kavo::search
