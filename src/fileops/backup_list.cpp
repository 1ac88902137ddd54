/*
 * Keeps the list of backed-up files in the user's settings set of an EzIO store. Each watched file
 * is a record whose name is its path with every '\' replaced by kRecordPathMark, and whose value
 * holds seven ';' fields; it sits in the folder of its category under kBackupListFolder.
 * LoadBackupList selects the set and walks those folders recursively through ListWalk, parsing
 * each value into BackupSettings and keeping only the first record for each path. The add, store
 * and delete functions select the set, write records and save them, and AddToBackupList passes its
 * settings through the parser again so the stored counts and delays are in range. It also derives
 * the backup folder and version file names for an entry.
 */
#include "fileops/backup_list.h"

#include <algorithm>
#include <unordered_set>

#include "fileops/backup_layout.h"
#include "platform/file_system.h"
#include "platform/program_folder.h"
#include "storage/record_layout.h"
#include "storage/text.h"
#include "storage/utility_command.h"

namespace kavo::fileops {

namespace {

// Nested categories deeper than this are not followed: a damaged set must not loop.
constexpr int kMaxCategoryDepth = 32;

// Keeps empty fields and splits at every separator: "a;;b" gives three fields and "" gives one
// empty field, so the count shows how many fields the text held.
std::vector<std::string_view> SplitFields(std::string_view value) {
  std::vector<std::string_view> fields;
  for (;;) {
    const std::size_t end = value.find(kSettingsSeparator);
    fields.push_back(value.substr(0, end));
    if (end == std::string_view::npos) return fields;
    value.remove_prefix(end + 1);
  }
}

long long NotNegative(long long n) { return std::max(n, 0LL); }

// Clamped as long long before narrowing, so a large stored number cannot wrap the int: 500 with
// room 99 gives 99, and -3 gives 0.
int CountWithin(long long n, int room) {
  return static_cast<int>(std::clamp<long long>(n, 0, room));
}

std::string ListFolderOf(std::string_view category) {
  std::string folder(kBackupListFolder);
  if (!category.empty()) folder.append("\\").append(category);
  return folder;
}

std::string JoinCategory(std::string_view category, std::string_view name) {
  return category.empty() ? std::string(name) : std::string(category) + "\\" + std::string(name);
}

// The state of one load: the entries in walk order, and the paths already taken, so a path
// recorded in two categories is listed once, under the folder walked first.
struct ListWalk {
  EzIO& store;
  std::vector<BackupEntry> entries;
  std::unordered_set<std::string> seenPaths;

  void Folder(const std::string& category, int depth);
  void Entry(const std::string& category, std::string_view name, std::string_view value);
};

void ListWalk::Entry(const std::string& category, std::string_view name, std::string_view value) {
  std::optional<BackupSettings> settings = ParseBackupSettings(value);
  // Empty values and the folder marker do not parse, so category and folder entries never become
  // backup entries.
  if (!settings) return;
  std::string path = PathOfBackupRecordName(name);
  // Paths are compared by exact bytes, so two paths that differ only in letter case both pass this
  // check.
  if (!seenPaths.insert(path).second) return;
  entries.push_back({std::move(path), category, std::move(*settings)});
}

void ListWalk::Folder(const std::string& category, int depth) {
  FolderListing listing;
  const int upper = store.ListAll(ListFolderOf(category), listing, false, false, true);
  if (upper < 1) return;
  // Items are read from index 1 up to the returned count, which is also capped by the size of the
  // list so a count larger than what was filled cannot read past its end.
  const std::size_t last = std::min<std::size_t>(upper, listing.List.size() - 1);
  std::vector<std::string> subCategories;
  std::unordered_set<std::string> seenFolders;  // the set finds folder names ignoring case
  auto addCategory = [&](const std::string& name) {
    // Comparing folded names means a category that appears both as a folder and as an empty entry,
    // in any mix of case, is walked only once.
    if (!name.empty() && seenFolders.insert(text::Fold(name)).second) {
      subCategories.push_back(name);
    }
  };
  for (std::size_t k = 1; k <= last; ++k) {
    const std::string& name = listing.List[k];
    // Indices past listing.entries are sub-folders. Within the entries, an empty value marks a
    // category's own entry.
    if (k > listing.entries) {
      addCategory(name);
    } else if (listing.Value[k].empty()) {
      addCategory(name);  // a category's own entry
    } else {
      Entry(category, name, listing.Value[k]);
    }
  }
  // Entries at the depth limit are still read; only the folders below them are skipped.
  if (depth >= kMaxCategoryDepth) return;
  for (const std::string& name : subCategories) Folder(JoinCategory(category, name), depth + 1);
}

bool InsideFolder(std::string_view path, std::string_view folder) {
  // Requires a '\' right after the prefix, so "C:\Archives2\x" is not inside "C:\Archives", and a
  // folder is not inside itself.
  return path.size() > folder.size() && path.starts_with(folder) && path[folder.size()] == '\\';
}

// For category "A\B" this writes an empty entry "A" in the list folder and "B" in folder "A", so
// each level appears as a category of the level above, which is how ListWalk reads them.
void WriteCategoryEntries(EzIO& store, std::string_view category) {
  std::string done;
  for (std::string_view rest = category; !rest.empty();) {
    const std::size_t end = rest.find('\\');
    const std::string_view part = rest.substr(0, end);
    store.Record(ListFolderOf(done) + "\\" + std::string(part), "");
    done = JoinCategory(done, part);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  }
}

void ApplyChanges(BackupSettings& settings, const BackupChanges& changes) {
  if (changes.shortCount) settings.shortCount = *changes.shortCount;
  if (changes.shortDelay) settings.shortDelay = *changes.shortDelay;
  if (changes.longCount) settings.longCount = *changes.longCount;
  if (changes.longDelay) settings.longDelay = *changes.longDelay;
}

std::optional<std::string> PathProblem(std::string_view path) {
  std::error_code ec;
  const std::optional<platform::FileStatus> status = platform::Status(path, ec);
  if (!status) return "no file '" + std::string(path) + "'";
  if (status->IsDirectory()) {
    return "'" + std::string(path) + "' is a folder; folders cannot be backed up";
  }
  if (platform::IsSymbolicLink(path)) {  // its copy would be a link to the live file
    return "'" + std::string(path) + "' is a symbolic link; back up the file it points to";
  }
  const std::string archives = platform::ProgramFolder() + "\\Archives";
  if (InsideFolder(path, archives) || InsideFolder(path, BackupsRoot())) {
    return "'" + std::string(path) + "' belongs to the program's own images or backups";
  }
  return std::nullopt;
}

}  // namespace

std::optional<BackupSettings> ParseBackupSettings(std::string_view value) {
  // An empty value or "False" is a folder or category entry, not backup settings.
  if (value.empty() || value == kFolderEntryValue) return std::nullopt;
  const std::vector<std::string_view> fields = SplitFields(value);
  auto field = [&](std::size_t k) { return k < fields.size() ? fields[k] : std::string_view(); };
  auto number = [&](std::size_t k, long long fallback) {
    // Only a missing field takes the default. A field that is present but empty still goes through
    // WholeNumber.
    return k < fields.size() ? WholeNumber(fields[k]) : fallback;
  };
  BackupSettings settings;
  settings.lastCopy = field(0).empty() ? std::string(kNoCopyYet) : std::string(field(0));
  // The long count is limited to what the short count leaves of 99 versions: a short count of 90
  // leaves the long count at most 9.
  settings.shortCount = CountWithin(number(1, kDefaultShortCount), kMaxVersionNumber);
  settings.shortDelay = NotNegative(number(2, kDefaultShortDelay));
  settings.longCount =
      CountWithin(number(3, kDefaultLongCount), kMaxVersionNumber - settings.shortCount);
  settings.longDelay = NotNegative(number(4, kDefaultLongDelay));
  settings.flag = field(5);
  settings.spare = field(6);
  return settings;
}

std::string BackupSettingsText(const BackupSettings& settings) {
  const char sep = kSettingsSeparator;
  return settings.lastCopy + sep + std::to_string(settings.shortCount) + sep +
         std::to_string(settings.shortDelay) + sep + std::to_string(settings.longCount) + sep +
         std::to_string(settings.longDelay) + sep + settings.flag + sep + settings.spare;
}

std::string BackupRecordName(std::string_view path) {
  std::string name(path);
  // PathOfBackupRecordName reverses this exactly, because a logical path never holds the mark
  // character.
  std::replace(name.begin(), name.end(), '\\', kRecordPathMark);
  return name;
}

std::string PathOfBackupRecordName(std::string_view name) {
  std::string path(name);
  std::replace(path.begin(), path.end(), kRecordPathMark, '\\');
  return path;
}

std::string BackupRecordKey(const BackupEntry& entry) {
  return ListEntryKey(ListFolderOf(entry.category), entry.path);
}

std::string ListEntryKey(std::string_view list, std::string_view path) {
  return std::string(list) + "\\" + BackupRecordName(path);
}

std::string_view ListEntryValue(bool folder) {
  return folder ? kFolderEntryValue : kDefaultSettings;
}

void WriteListEntry(EzIO& store, std::string_view list, std::string_view path, bool folder) {
  store.Record(ListEntryKey(list, path), ListEntryValue(folder));
}

std::string BackupFileName(std::string_view path) {
  // With no '\', rfind gives npos and npos + 1 wraps to 0, so the whole path becomes the name.
  return std::string(path.substr(path.rfind('\\') + 1));
}

std::string BackupsRoot() {
  return platform::ProgramFolder() + "\\" + std::string(kBackupsFolderName);
}

std::string BackupFolderOf(const BackupEntry& entry) {
  std::string folder = BackupsRoot();
  if (!entry.category.empty()) folder.append("\\").append(entry.category);
  return folder + "\\" + BackupFileName(entry.path);
}

std::string VersionFileName(int number, std::string_view fileName) {
  std::string digits = std::to_string(number);
  // Pads to two digits: 7 becomes "07", while 12 stays "12".
  if (digits.size() < 2) digits.insert(0, "0");
  return std::string(kVersionLead) + digits + std::string(kVersionJoin) + std::string(fileName);
}

// Returns whether a set is now selected: true when its file exists, and otherwise the value of
// create.
bool SelectSettings(EzIO& store, bool create) {
  const std::string name = store.UserName() + std::string(record_layout::kDefaultSetSuffix);
  // Selecting a set whose file is missing leaves the store pointing at a set it cannot write,
  // and a later create would not undo that: a missing set is only ever selected to create it.
  if (platform::Exists(EzIO::RecordFilePath(name))) {
    store.SetStreamAs(name, 0);
    return true;
  }
  if (create) store.SetStreamAs(name, kStreamCreate | kStreamClear);  // nothing there to clear
  return create;
}

std::vector<BackupEntry> LoadBackupList(EzIO& store) {
  if (!SelectSettings(store, false)) return {};
  ListWalk walk{store, {}, {}};
  walk.Folder("", 0);
  return std::move(walk.entries);
}

std::optional<BackupEntry> FindBackupEntry(EzIO& store, std::string_view path) {
  for (BackupEntry& entry : LoadBackupList(store)) {
    if (entry.path == path) return std::move(entry);
  }
  return std::nullopt;
}

bool StoreBackupEntry(EzIO& store, const BackupEntry& entry) {
  // The result is not checked; with create set it is always true.
  SelectSettings(store, true);
  WriteCategoryEntries(store, entry.category);
  store.Record(BackupRecordKey(entry), BackupSettingsText(entry.settings));
  return store.SaveRecords();
}

bool DeleteBackupRecord(EzIO& store, const BackupEntry& entry) {
  // Without a settings set there is no record to delete, so this reports success.
  if (!SelectSettings(store, false)) return true;
  store.Record(BackupRecordKey(entry), "", false, 0, true);
  return store.SaveRecords();
}

std::optional<std::string> CategoryProblem(std::string_view category) {
  if (category.find_first_of("/:*?\"<>|") != std::string_view::npos) {
    return "a category name cannot hold / : * ? \" < > |";
  }
  for (char c : category) {
    if (static_cast<unsigned char>(c) < 0x20)
      return "a category name cannot hold control characters";
  }
  // Checks each part between '\' separators. "a\\b", "a\" and "\a" each contain an empty part, and
  // a part like "x " ends in a blank.
  for (std::string_view rest = category; !category.empty();) {
    const std::size_t end = rest.find('\\');
    const std::string_view part = rest.substr(0, end);
    if (part.empty() || part == "." || part == ".." || part.ends_with(' ')) {
      return "'" + std::string(category) + "' has an empty or dotted part";
    }
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return std::nullopt;
}

AddResult AddToBackupList(EzIO& store, std::string_view path,
                          const std::optional<std::string>& category,
                          const BackupChanges& changes) {
  if (auto problem = PathProblem(path)) return {false, *problem};
  if (category) {
    if (auto problem = CategoryProblem(*category)) return {false, *problem};
  }
  for (BackupEntry& entry : LoadBackupList(store)) {
    if (entry.path == path) {
      // The category is compared ignoring case, and a different category is refused rather than
      // moving the entry. With no category given, the existing entry keeps its own.
      if (category && !text::EqualsIgnoreCase(*category, entry.category)) {
        const std::string where = entry.category.empty() ? std::string("outside the categories")
                                                         : "in category '" + entry.category + "'";
        return {false, "'" + std::string(path) + "' is already on the list " + where +
                           "; remove it first to move it"};
      }
      ApplyChanges(entry.settings, changes);
      // Going through the text and back applies the same clamping as loading does: a shortCount
      // change of 150 is stored as 99.
      entry.settings = *ParseBackupSettings(BackupSettingsText(entry.settings));
      if (!StoreBackupEntry(store, entry)) return {false, "could not write " + store.DataPath()};
      // A false first field with no message means the path was already listed and only its
      // settings were updated.
      return {false, {}};
    }
    // A path that is equal except for letter case is refused, because the walk would otherwise
    // keep two records that name the same file differently.
    if (text::EqualsIgnoreCase(entry.path, path)) {
      return {false, "'" + entry.path + "' is on the list; a name that differs from it only in " +
                         "letter case cannot be listed beside it"};
    }
  }
  // A new entry starts from value-initialised settings; the requested changes are applied and then
  // normalised by the same round trip through the text.
  BackupEntry entry{std::string(path), category.value_or(""), {}};
  ApplyChanges(entry.settings, changes);
  entry.settings = *ParseBackupSettings(BackupSettingsText(entry.settings));
  if (!StoreBackupEntry(store, entry)) return {false, "could not write " + store.DataPath()};
  return {true, {}};
}

}  // namespace kavo::fileops
