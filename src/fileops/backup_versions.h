// What the person does with a watched file's versions: list them, restore one over the file
// or copy it elsewhere, and take the file off the list with or without its backup folder.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fileops/backup_list.h"
#include "platform/file_system.h"
#include "storage/ezio.h"
#include "storage/prompter.h"

namespace kavo::fileops {

struct BackupVersion {
  int number = 0;  // 1 is the newest
  bool longTerm = false;
  std::uint64_t size = 0;
  platform::FileTime modified{};  // the watched file's time when the copy was made
  std::string path;
};

// The versions in the file's backup folder, newest first. Numbers above the short-term count
// are long-term.
std::vector<BackupVersion> ListVersions(const BackupEntry& entry);

// Copies version `number` over `target` (the watched file when empty; an existing folder
// receives it under the watched file's name) and says so as the restore command does.
// An error text, or nothing when it went.
std::optional<std::string> RestoreVersion(const BackupEntry& entry, int number,
                                          std::string_view target, Prompter& prompter);

// "Restore this backup" on a version file inside a backup folder: the watched file is the one
// the folder's data file names. An error text, or nothing.
std::optional<std::string> RestoreVersionFile(std::string_view versionPath, Prompter& prompter);

// "Copy this backup to a new location": the version to `target`, replacing a file there.
std::optional<std::string> CopyVersion(std::string_view versionPath, std::string_view target);

// The question asked when a file leaves My Backups; true for Yes.
bool AskDeleteCopies(Prompter& prompter);

// Deletes the file's record and, with `deleteCopies`, its backup folder (under its category).
// A folder that cannot be deleted is reported through the prompter. An error text, or nothing.
std::optional<std::string> RemoveFromBackupList(EzIO& store, const BackupEntry& entry,
                                                bool deleteCopies, Prompter& prompter);

}  // namespace kavo::fileops
