// Names and settings text of the backup list: the records in the settings set and the files of
// a backup folder. Written down once; the list, the pass and the commands all use these.
#pragma once

#include <cstddef>
#include <string_view>

namespace kavo::fileops {

// The record folder of the list in the user's settings set; categories are folders below it,
// each also an entry with an empty value in the folder above it.
constexpr std::string_view kBackupListFolder = "accessories\\My Backups";
// The folder of the copies, under the program folder; a category adds its path below it.
constexpr std::string_view kBackupsFolderName = "My Backups";

// A record name is the watched file's path with this in place of every "\" (a record name
// cannot hold "\"; a logical name can never hold "?").
constexpr char kRecordPathMark = '?';

// "Backup 01 of a.txt": 01 is the newest; two digits, so at most 99 versions in all.
constexpr std::string_view kVersionLead = "Backup ";
constexpr std::string_view kVersionJoin = " of ";
constexpr int kMaxVersionNumber = 99;
// A new copy is written here first and renamed to version 01 only when whole.
constexpr std::string_view kPendingLead = ".Backup new of ";

// The watched file's path, exact bytes, no line end. Older folders spell it with a capital D;
// both are read, only the first is written.
constexpr std::string_view kDataFileName = "Backup data.ini";
constexpr std::string_view kDataFileOtherName = "Backup Data.ini";

// The value of a record: seven fields separated by ";".
constexpr char kSettingsSeparator = ';';
constexpr std::size_t kSettingsFieldCount = 7;
constexpr std::string_view kDefaultSettings = "0;1;300;1;172800;;";
constexpr std::string_view kNoCopyYet = "0";             // field 0 before the first copy
constexpr std::string_view kFolderEntryValue = "False";  // a folder dropped on a list

constexpr int kDefaultShortCount = 1;
constexpr long long kDefaultShortDelay = 300;  // seconds
constexpr int kDefaultLongCount = 1;
constexpr long long kDefaultLongDelay = 172800;  // seconds: two days

constexpr std::string_view kProductName = "Kavolane";  // the caption's first field

}  // namespace kavo::fileops
