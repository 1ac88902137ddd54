// The files of a backup folder: versions, the data file naming the watched file, and the
// steps that put a copy in place without ever leaving a half-written or lost newest version.
#pragma once

#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <system_error>

namespace kavo::fileops {

// The folder holding `path` ("D:" for "D:\a.txt").
std::string ParentFolderOf(std::string_view path);

// folder \ "Backup 07 of a.txt".
std::string VersionPath(std::string_view folder, int number, std::string_view fileName);

// Copies the file `from` over `to` (made or replaced): the bytes go to a temp file beside
// `to` first, which is renamed over it only when whole. Keeps the source's times. A stop
// leaves `to` as it was (std::errc::operation_canceled).
bool CopyFileOver(std::string_view from, std::string_view to, std::error_code& ec,
                  std::stop_token stop = {});

// Moves versions start..last-1 one number up, the highest first; version `last` is replaced
// by the one below it (so it is dropped only when that one exists). False at the first rename
// that failed: what is not moved yet stays where it was.
bool ShiftVersions(std::string_view folder, std::string_view fileName, int start, int last,
                   std::error_code& ec);

// Writes the watched file's path into the folder's data file, unless a data file is there
// already (the first one is kept, as its read-only attribute kept it).
void WriteBackupDataFile(std::string_view folder, std::string_view watchedPath);
// The watched file named by the folder's data file, either spelling; nothing when none is
// there or it is empty.
std::optional<std::string> ReadBackupDataFile(std::string_view folder);

}  // namespace kavo::fileops
