/*
 * Keeps picks as entries of a list folder in the settings set, using the key, name and value forms
 * of the backup lists. Each call lists the folder again, checks the path against it, writes or
 * erases entries through `zio`, and ends in Save, which turns a failed SaveRecords into
 * kWriteFailed. Exact matches decide "already there" and deletion. SamePath applies the set's own
 * case rule to find entries the store would treat as one.
 */
#include "accessories/pick_store.h"

#include <algorithm>
#include <optional>

#include "fileops/backup_list.h"
#include "storage/text.h"

namespace kavo::accessories {

namespace {

// A "?" in a path would be read back as "\" by PickPath.
constexpr std::string_view kUnnameable = "?|>\r\n";
// This is checked as a prefix while ignoring case, so every path starting with these letters is
// refused.
constexpr std::string_view kAccessoriesRoot = "accessories";

std::string EntryKey(std::string_view list, std::string_view path) {
  return fileops::ListEntryKey(list, path);
}

void WriteEntry(EzIO& zio, std::string_view list, std::string_view path, PickKind kind) {
  fileops::WriteListEntry(zio, list, path, kind == PickKind::kFolder);
}

bool SamePath(const EzIO& zio, std::string_view a, std::string_view b) {
  return zio.CaseSensitive() ? a == b : text::EqualsIgnoreCase(a, b);
}

std::optional<Pick> FindExact(const std::vector<Pick>& picks, std::string_view path) {
  const auto it = std::find_if(picks.begin(), picks.end(),
                               [path](const Pick& pick) { return pick.path == path; });
  if (it == picks.end()) return std::nullopt;
  return *it;
}

// The default result is kDone. On failure the given result is replaced by kWriteFailed.
PickResult Save(EzIO& zio, PickResult result = {}) {
  if (!zio.SaveRecords(zio.RecName(), true)) return {PickOutcome::kWriteFailed, {}};
  return result;
}

}  // namespace

std::string PickRecordName(std::string_view path) { return fileops::BackupRecordName(path); }

std::string PickPath(std::string_view recordName) {
  return fileops::PathOfBackupRecordName(recordName);
}

bool IsPickablePath(std::string_view path) {
  return !path.empty() && path.find_first_of(kUnnameable) == std::string_view::npos &&
         !text::StartsWithIgnoreCase(path, kAccessoriesRoot);
}

std::vector<Pick> ListPicks(EzIO& zio, std::string_view list) {
  FolderListing listing;
  zio.ListAll(list, listing);
  std::vector<Pick> picks;
  if (listing.List.empty()) return picks;
  const std::size_t last = std::min(listing.entries, listing.List.size() - 1);
  for (std::size_t k = 1; k <= last; ++k) {
    // Entries with an empty name are left out of the list.
    if (listing.List[k].empty()) continue;
    const PickKind kind =
        listing.Value[k] == kFolderEntryValue ? PickKind::kFolder : PickKind::kFile;
    picks.push_back({PickPath(listing.List[k]), kind});
  }
  return picks;
}

PickResult AddPick(EzIO& zio, std::string_view list, std::string_view path, PickKind kind) {
  if (!IsPickablePath(path)) return {PickOutcome::kBadPath, {}};
  const std::vector<Pick> picks = ListPicks(zio, list);
  if (const std::optional<Pick> same = FindExact(picks, path)) {
    // The outcome stays kAlreadyThere even when the kind change below is written.
    if (same->kind == kind) return {PickOutcome::kAlreadyThere, {}};
    WriteEntry(zio, list, path, kind);  // a file replaced by a folder
    return Save(zio, {PickOutcome::kAlreadyThere, {}});
  }
  // In a set that ignores case the store would write over that entry instead of adding one.
  for (const Pick& pick : picks) {
    // In a case-sensitive set this equals the exact test above, so a clash is only ever reported
    // where the set ignores case.
    if (SamePath(zio, pick.path, path)) return {PickOutcome::kCaseClash, pick.path};
  }
  WriteEntry(zio, list, path, kind);
  return Save(zio);
}

PickResult DeletePick(EzIO& zio, std::string_view list, std::string_view path) {
  // Only an exactly spelled entry is deleted. A path differing only in case gives kNotThere.
  if (!FindExact(ListPicks(zio, list), path)) return {PickOutcome::kNotThere, {}};
  zio.Record(EntryKey(list, path), "", false, 0, true);
  return Save(zio);
}

PickResult RecordLatest(EzIO& zio, std::string_view path, PickKind kind) {
  if (!IsPickablePath(path)) return {PickOutcome::kBadPath, {}};
  for (const Pick& pick : ListPicks(zio, kLatestList)) {
    // Every spelling the set treats as the same is erased. If "Docs\A.txt" is listed and
    // "docs\a.txt" is opened, only the new spelling remains.
    if (SamePath(zio, pick.path, path))
      zio.Record(EntryKey(kLatestList, pick.path), "", false, 0, true);
  }
  WriteEntry(zio, kLatestList, path, kind);  // a new name goes first
  // This call on the folder key with kLatestCap is what makes entries beyond the cap drop off, as
  // the header describes.
  zio.Record(kLatestList, "", false, static_cast<int>(kLatestCap), true);
  return Save(zio);
}

PickResult ClearLatest(EzIO& zio) {
  FolderListing listing;
  zio.ListAll(kLatestList, listing);
  // An empty listing, or one whose first slot is empty, counts as having no Latest folder, and
  // nothing is written.
  if (listing.List.empty() || listing.List[0].empty()) return {PickOutcome::kNotThere, {}};
  zio.Record(kLatestList, "", false, -2);
  return Save(zio);
}

}  // namespace kavo::accessories
