// Host-side pieces shared by the shell services (delete, trash, copy and move).
#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/progress.h"

namespace kavo::platform::posix {

inline bool Canceled(std::error_code& ec) {
  ec = std::make_error_code(std::errc::operation_canceled);
  return false;
}

// The host path of an item that is about to be deleted, trashed or moved away. An empty path
// and the root of a drive are refused (std::errc::invalid_argument): taking a whole drive
// away is never one click.
std::optional<std::string> MapRemovableItem(std::string_view logical, std::error_code& ec);

// lstat(2) with ec set on failure.
std::optional<struct stat> LinkStatus(const std::string& hostPath, std::error_code& ec);

// Deletes a file, a link (never what it points at) or a folder tree. Folders inside it that
// their owner may not read, enter or write are opened up first, as they are about to go.
// Another file system mounted inside the tree is never entered: the delete stops there with
// std::errc::device_or_resource_busy. Stops at the first failure.
bool RemoveHostTree(const std::string& hostPath, std::error_code& ec);

// Copies the regular file `from` to the new file `to` through a hidden temp file beside
// `to` that is renamed into place only when whole, so a stop or a failure never leaves a
// partial file under the final name. Keeps the permission bits (not set-id) and the times.
// Counts each block's bytes and, at the end, one item.
bool CopyHostFile(const std::string& from, const std::string& to, Progress& progress,
                  std::error_code& ec);

// Copies a file, a link (as a link) or a folder tree to the new path `to`. FIFOs, sockets
// and devices inside a folder are skipped; as the item itself they are refused
// (std::errc::operation_not_supported). A stop keeps what was copied whole.
bool CopyHostTree(const std::string& from, const std::string& to, Progress& progress,
                  std::error_code& ec);

}  // namespace kavo::platform::posix
