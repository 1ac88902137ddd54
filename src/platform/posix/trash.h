// The Trash folders an item can go to, and the two-step move into one. Kept apart from
// MoveToTrash so that tests can aim at a trash of their own.
#pragma once

#include <sys/types.h>

#include <ctime>
#include <optional>
#include <string>
#include <system_error>

namespace kavo::platform::posix {

struct TrashDir {
  std::string root;    // holds files/ and info/
  std::string topdir;  // Path= is relative to it; empty: Path= is absolute
};

// $XDG_DATA_HOME/Trash (an unset, empty or relative XDG_DATA_HOME means ~/.local/share).
// Not created.
std::string HomeTrashPath();

// The trash of the file system whose top folder is `topdir`: $topdir/.Trash/$uid when an
// administrator made $topdir/.Trash (a real folder with the sticky bit, not a link), else
// $topdir/.Trash-$uid. Made when missing (mode 0700); a folder of that name that is a link
// or someone else's is refused.
std::optional<TrashDir> TopdirTrash(const std::string& topdir, uid_t uid, std::error_code& ec);

// Moves `hostPath` (absolute, resolved) into `trash`, whose folders exist: writes
// info/<name>.trashinfo first, so that the record of where the item came from exists
// before the item leaves, then renames the item to files/<name>; a failed rename takes the
// .trashinfo back. A name in use gets ".2", ".3"... Returns the name the item got.
// Never copies: a trash on another file system fails with std::errc::cross_device_link.
std::optional<std::string> TrashInto(const TrashDir& trash, const std::string& hostPath,
                                     const std::tm& deletedLocal, std::error_code& ec);

// Moves the item recorded in `trash` with Path= `pathValue` (as TrashInto wrote it) back to
// `hostPath` and removes its .trashinfo: the one named `trashedName`, or with an empty name the
// latest DeletionDate. Never replaces: a taken `hostPath` fails with std::errc::file_exists.
bool RestoreInto(const TrashDir& trash, std::string_view pathValue, std::string_view trashedName,
                 const std::string& hostPath, std::error_code& ec);

}  // namespace kavo::platform::posix
