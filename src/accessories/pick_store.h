// My Picks: files and folders kept at hand as entries of an Accessories list in the settings
// set, and its sub-list "Latest" of files opened lately. An entry is named by its path with
// "?" for "\" (a logical path never holds "?"; see the name mapping); a folder's value is
// "False", a file's the settings a new list entry gets. A pick is only a record: adding and
// deleting one never touches the file it names.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "fileops/backup_layout.h"
#include "storage/ezio.h"

namespace kavo::accessories {

constexpr std::string_view kPicksList = "accessories\\My Picks";
constexpr std::string_view kLatestList = "accessories\\My Picks\\Latest";
// Latest keeps the newest entries only; without a cap it would grow with every file opened.
constexpr std::size_t kLatestCap = 25;


// Entries share the value form of My Backups' entries.
using fileops::kFolderEntryValue;

enum class PickKind { kFile, kFolder };

struct Pick {
  std::string path;  // logical path
  PickKind kind = PickKind::kFile;
};

std::string PickRecordName(std::string_view path);  // "\" -> "?"
std::string PickPath(std::string_view recordName);  // "?" -> "\"
// A path that can name an entry: not empty, holding none of "?", "|", ">" or a line break
// (none of which a logical path holds), and not a place of the Accessories themselves.
bool IsPickablePath(std::string_view path);

enum class PickOutcome {
  kDone,
  kAlreadyThere,  // the same path is on the list; nothing written
  kCaseClash,     // a path differing only in letter case is on the list (see `other`)
  kBadPath,
  kNotThere,
  kWriteFailed
};

struct PickResult {
  PickOutcome outcome = PickOutcome::kDone;
  std::string other;  // kCaseClash: the path already on the list
};

// `zio` must have the settings set selected (created when adding). Lists are `kPicksList`,
// `kLatestList` or a category folder inside My Picks.
std::vector<Pick> ListPicks(EzIO& zio, std::string_view list);
PickResult AddPick(EzIO& zio, std::string_view list, std::string_view path, PickKind kind);
// Deletes the entry of exactly `path` (letter case counts).
PickResult DeletePick(EzIO& zio, std::string_view list, std::string_view path);

// A file just opened: it goes to the top of Latest (once, in its newest spelling), and the
// entries beyond kLatestCap drop off.
PickResult RecordLatest(EzIO& zio, std::string_view path, PickKind kind = PickKind::kFile);
// "Clear All": the whole Latest folder goes.
PickResult ClearLatest(EzIO& zio);

}  // namespace kavo::accessories
