// My Backups: the list of watched files kept in the user's settings set. One record per file,
// named after its path, inside the list folder or a category folder below it; its value holds
// the file's backup settings. Each file's copies live in a backup folder of its own under the
// program folder.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "storage/ezio.h"

namespace kavo::fileops {

// The seven fields of a record's value.
struct BackupSettings {
  std::string lastCopy = "0";  // the file's time when its last copy was made, or "0"
  int shortCount = 1;          // short-term versions: 01 up to shortCount
  long long shortDelay = 300;  // seconds at least between two short-term copies
  int longCount = 1;           // long-term versions: the next longCount numbers
  long long longDelay = 172800;
  std::string flag;   // set by no command; kept as read
  std::string spare;  // kept as read
};

// The settings of a record value; missing fields take their defaults, counts are kept within
// the two-digit version numbers. Nothing for a value that holds no settings (a folder entry
// "False", a category's empty value).
std::optional<BackupSettings> ParseBackupSettings(std::string_view value);
std::string BackupSettingsText(const BackupSettings& settings);

struct BackupEntry {
  std::string path;      // the watched file, logical
  std::string category;  // "" or the category's folder path below the list ("Work\Old")
  BackupSettings settings;
};

// "C:\a\b.txt" <-> "C:?a?b.txt".
std::string BackupRecordName(std::string_view path);
std::string PathOfBackupRecordName(std::string_view name);
// The record's key in the settings set.
std::string BackupRecordKey(const BackupEntry& entry);

// An entry of an Accessories list (My Backups, My Picks and their categories): its key is
// the list folder + "\" + the path with "?" for "\"; a folder's value is "False", a file's
// the settings a new backup entry gets. The one writer of such entries ("NWFV").
std::string ListEntryKey(std::string_view list, std::string_view path);
std::string_view ListEntryValue(bool folder);
void WriteListEntry(EzIO& store, std::string_view list, std::string_view path, bool folder);

// The file's backup folder: program folder \ My Backups \ [category \] file name.
std::string BackupFolderOf(const BackupEntry& entry);
// The last part of a path: the watched file's name.
std::string BackupFileName(std::string_view path);
// The folder of all copies: program folder \ My Backups.
std::string BackupsRoot();
// "Backup 07 of a.txt" for number 7.
std::string VersionFileName(int number, std::string_view fileName);

// Selects the user's settings set in `store`. False when it has no file and `create` is off
// (a fresh user: an empty list).
bool SelectSettings(EzIO& store, bool create);

// Every watched file below the list folder, categories included, in list order; a path met
// twice counts once (the first). Entries without settings are left out.
std::vector<BackupEntry> LoadBackupList(EzIO& store);
// The entry of `path` (its letter case as given), or nothing.
std::optional<BackupEntry> FindBackupEntry(EzIO& store, std::string_view path);

// Writes the entry's record and saves the settings set.
bool StoreBackupEntry(EzIO& store, const BackupEntry& entry);
// Deletes the entry's record and saves the settings set.
bool DeleteBackupRecord(EzIO& store, const BackupEntry& entry);

// What an add may change; unset fields keep what the entry has (the defaults for a new one).
struct BackupChanges {
  std::optional<int> shortCount;
  std::optional<long long> shortDelay;
  std::optional<int> longCount;
  std::optional<long long> longDelay;
};

struct AddResult {
  bool added = false;  // false: an entry that was there was changed
  std::string error;   // why nothing was done; empty when it went
};

// Puts `path` on the list under `category` (none or "": the list itself), or changes the
// settings of the file already on it. Refused: a folder, a symbolic link, a missing file, a
// file of the program folder's image collection or backups, a category other than the one the
// file is in, and a path that differs from a listed one only in letter case (the settings set
// ignores case).
AddResult AddToBackupList(EzIO& store, std::string_view path,
                          const std::optional<std::string>& category, const BackupChanges& changes);

// Why `category` cannot name a category folder, or nothing. It may hold "\" for a
// sub-category; each part becomes a folder name.
std::optional<std::string> CategoryProblem(std::string_view category);

}  // namespace kavo::fileops
