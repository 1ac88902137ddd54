// The desktop's file services: undo-able delete, permanent delete, copy and move with
// progress and stop, and opening a file with the desktop's own program.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/progress.h"

namespace kavo::platform {

// Moves a file or folder to the desktop's Trash (freedesktop layout: files/ and info/ with
// a .trashinfo holding the original path and the deletion date), from where it can be put
// back. Fails rather than deleting when the Trash cannot take it.
bool MoveToTrash(std::string_view logicalPath, std::error_code& ec);

// MoveToTrash that also gives the name the item got in the Trash, for RestoreFromTrash.
std::optional<std::string> MoveToTrashNamed(std::string_view logicalPath, std::error_code& ec);

// Puts back the item moved to the Trash from `logicalPath` under `trashedName` (empty: the one
// with the latest deletion date) and removes its .trashinfo. Refuses when something is at the
// original place again (std::errc::file_exists); nothing trashed from there under that name:
// std::errc::no_such_file_or_directory.
bool RestoreFromTrash(std::string_view logicalPath, std::string_view trashedName,
                      std::error_code& ec);

// Deletes a file or a whole folder tree; read-only files too.
bool DeletePermanently(std::string_view logicalPath, std::error_code& ec);

enum class TransferMode { kCopy, kMove };

// Copies or moves the file or folder `from` to the path `to` (the new item's full path).
// Counts items and bytes on `progress`; a stop leaves no half-copied file behind (what was
// copied whole stays) and reports std::errc::operation_canceled. A move within one file
// system is a rename; across file systems it is a copy followed by a delete of the source
// once the copy is whole and its files and bytes add up to the source's (a source that
// changed meanwhile stays, std::errc::io_error). An existing target is refused
// (std::errc::file_exists).
bool TransferItem(std::string_view from, std::string_view to, TransferMode mode, Progress& progress,
                  std::error_code& ec);

// Opens a file or folder with the desktop's opener (xdg-open), spawned with an argument
// vector, never through a shell.
bool OpenWithDesktop(std::string_view logicalPath, std::error_code& ec);

// A web address: "http" in any case with more after it (and no NUL).
bool IsWebAddress(std::string_view text);
// Opens a web address in the desktop's browser through the same opener, the address passed
// as one argument. Anything else is refused (std::errc::invalid_argument), so the opener never
// takes it for an option or a file.
bool OpenWebAddress(std::string_view address, std::error_code& ec);

}  // namespace kavo::platform
