// Listing a folder: what the walks, the folder listing and the file operations see of it.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/file_system.h"

namespace kavo::platform {

struct FolderEntry {
  std::string name;              // logical name (see HostNameToLogical)
  std::uint32_t attributes = 0;  // Attribute bits; a symbolic link has kAttrReparsePoint
  std::uint64_t size = 0;        // 0 for folders
  FileTime modified{};           // last write
  // A folder where another file system is mounted: a drive is one file system, so walks of
  // it do not enter here.
  bool otherFileSystem = false;
};

enum class ListResult {
  kOk,
  kNotFound,  // no such folder
  kNotReady,  // the deadline passed before the folder could be opened
  kAccessDenied,
  kFailed,   // any other error (ec says which)
  kStopped,  // onEntry asked to stop
};

// A deadline that never passes: the folder is opened on the calling thread, which saves a
// hand-over per folder where no drive can sleep (a walk of a fixed disk).
constexpr std::chrono::milliseconds kNoDeadline = std::chrono::milliseconds::max();

// Lists the folder `logicalPath`: never "." or "..", in byte order of the names (stable, so
// that two walks of an unchanged folder agree). A symbolic link is reported as a link (its
// own attributes plus kAttrReparsePoint, the directory bit when it points at a folder) and
// is never followed. Opening the folder gives up after `deadline`.
ListResult ListFolder(std::string_view logicalPath, std::vector<FolderEntry>& out,
                      std::chrono::milliseconds deadline, std::error_code& ec);

// While one lives, the folders this thread lists without a deadline are opened from the
// nearest of its ancestors listed before (kept open), not from the root of the host: a walk
// that lists folder after folder saves most of each path's lookup. A folder renamed after it
// was listed is still gone into through its descriptor, as a walk holding its folders open
// does. It holds one descriptor per level of the folder listed last and closes them at its end.
class ListingFromParents {
 public:
  ListingFromParents();
  ~ListingFromParents();
  ListingFromParents(const ListingFromParents&) = delete;
  ListingFromParents& operator=(const ListingFromParents&) = delete;
};

// The same, handing entries one by one to onEntry (false stops); for folders too large to
// hold, in the order the host gives them (no sorting).
ListResult ForEachInFolder(std::string_view logicalPath,
                           const std::function<bool(const FolderEntry&)>& onEntry,
                           std::chrono::milliseconds deadline, std::error_code& ec);

// Local date-time text "YYYY-MM-DD HH:MM:SS" of a file time, and back (nothing when the text
// is not in that form).
std::string LocalDateTimeText(FileTime time);
// The same text in `buffer`, without allocating; empty when the time has no such text.
using DateTimeBuffer = std::array<char, 19>;
std::string_view LocalDateTimeInto(FileTime time, DateTimeBuffer& buffer);
std::optional<FileTime> ParseLocalDateTime(std::string_view text);

}  // namespace kavo::platform
