// The event records of one read, turned into changes of the watched folders. Kept apart from
// the watch so that lost-event handling and damaged records can be tried with made-up bytes.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>

#include "platform/change_watch.h"

namespace kavo::platform {

// inotify records; `folders` maps watch descriptors to logical folders.
void AddInotifyEvents(std::span<const char> bytes, const std::map<int, std::string>& folders,
                      ChangeBatch& batch);

// The key a folder is known by in a file system watch: its file system's id (8 bytes, as
// statfs gives it) followed by its file handle's type and bytes.
std::string FolderHandleKey(std::string_view fsid, std::int32_t handleType,
                            std::string_view handle);

// fanotify records reporting the parent folder's handle and the entry's name; `folders`
// maps FolderHandleKey keys to logical folders. Folders not in the map are passed over.
void AddFileSystemEvents(std::span<const char> bytes,
                         const std::map<std::string, std::string, std::less<>>& folders,
                         ChangeBatch& batch);

}  // namespace kavo::platform
