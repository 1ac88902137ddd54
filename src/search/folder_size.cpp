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

// Hands the files of one folder to `onFile` and puts its sub-folders on `pending`.
platform::ListResult VisitFolder(const std::string& folder, std::chrono::milliseconds deadline,
                                 const std::stop_token& stop, const FileVisitor& onFile,
                                 std::vector<std::string>& pending) {
  std::error_code ec;
  return platform::ForEachInFolder(
      folder,
      [&](const platform::FolderEntry& entry) {
        const bool link = (entry.attributes & platform::kAttrReparsePoint) != 0;
        if ((entry.attributes & platform::kAttrDirectory) == 0) {
          onFile(folder, entry);
        } else if (!link && !entry.otherFileSystem) {
          pending.push_back(ChildPath(folder, entry.name));
        }
        return !stop.stop_requested();
      },
      deadline, ec);
}

}  // namespace

bool ForEachFileBelow(std::string_view logicalFolder, const std::stop_token& stop,
                      const FileVisitor& onFile) {
  std::vector<std::string> pending;
  // Only the first open may meet a sleeping drive; once it answered, the walk stays on it
  // and saves the hand-over to a timed opener for every folder.
  if (VisitFolder(std::string(logicalFolder), platform::kDriveDeadline, stop, onFile, pending) !=
      platform::ListResult::kOk) {
    return false;
  }
  while (!pending.empty()) {
    const std::string folder = std::move(pending.back());
    pending.pop_back();
    // An unreadable sub-folder (a locked one, or one removed meanwhile) is passed over.
    if (VisitFolder(folder, platform::kNoDeadline, stop, onFile, pending) ==
        platform::ListResult::kStopped) {
      return false;
    }
  }
  return !stop.stop_requested();
}

std::optional<std::uint64_t> FolderTotalSize(std::string_view logicalFolder, std::stop_token stop) {
  std::uint64_t total = 0;
  const bool walked = ForEachFileBelow(logicalFolder, stop,
                                       [&](const std::string&, const platform::FolderEntry& entry) {
                                         // A link is neither counted nor followed.
                                         if ((entry.attributes & platform::kAttrReparsePoint) == 0)
                                           total += entry.size;
                                       });
  if (!walked) return std::nullopt;
  return total;
}

}  // namespace kavo::search
