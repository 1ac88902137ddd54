// Real folders and drive roots, and My Computer.
#include <algorithm>

#include "platform/drive_facts.h"
#include "platform/drive_table.h"
#include "search/image_layout.h"
#include "search/place_listing_parts.h"
#include "storage/text.h"

namespace kavo::search::listing {

namespace {

constexpr std::string_view kArchivesRowType = "Disk Collection Folder";
constexpr std::string_view kCollectionSuffix = "'s Collection";

// An entry and its name folded once: a folder of 100,000 files is compared some 1.7 million
// times while sorting.
struct SortEntry {
  std::string folded;
  platform::FolderEntry entry;
};

bool IsFolderEntry(const platform::FolderEntry& entry) {
  return (entry.attributes & platform::kAttrDirectory) != 0;
}

ListStatus ReadFolder(const std::string& path, const PlaceListOptions& options,
                      const std::stop_token& stop, std::vector<SortEntry>& out,
                      std::string& error) {
  std::error_code ec;
  const platform::ListResult result = platform::ForEachInFolder(
      path,
      [&](const platform::FolderEntry& entry) {
        if ((entry.attributes & platform::kAttrHidden) == 0 || options.showHidden) {
          out.push_back({text::Fold(entry.name), entry});
        }
        return !stop.stop_requested();
      },
      platform::kDriveDeadline, ec);
  if (result != platform::ListResult::kOk && ec) error = ec.message();
  return StatusOf(result);
}

void SortEntries(std::vector<SortEntry>& entries) {
  std::sort(entries.begin(), entries.end(), [](const SortEntry& a, const SortEntry& b) {
    const bool aFolder = IsFolderEntry(a.entry);
    if (aFolder != IsFolderEntry(b.entry)) return aFolder;
    if (a.folded != b.folded) return a.folded < b.folded;
    return a.entry.name < b.entry.name;
  });
}

PlaceRow EntryRow(const std::string& path, platform::FolderEntry& entry) {
  PlaceRow row = IsFolderEntry(entry)
                     ? FolderRow(path, entry.name, DateText(entry.modified))
                     : FileRow(path, entry.name, entry.size, DateText(entry.modified), true);
  row.attributes = entry.attributes;
  return row;
}

PlaceRow DriveRow(const platform::DriveFacts& facts) {
  const std::string drive{facts.letter, ':'};
  const std::string_view description = search::DriveKindDescription(facts.kind);
  PlaceRow row;
  // A drive shows its label, or its kind when it has none or cannot be read.
  const bool labelled = facts.ready && facts.totalBytes > 0 && !facts.volumeName.empty();
  row.name = (labelled ? facts.volumeName : std::string(description)) + " (" + drive + ")";
  row.key = drive + "\\";
  row.kind = RowKind::kDrive;
  row.type = description;
  if (facts.ready) {
    row.size = facts.totalBytes;
    row.freeBytes = facts.freeBytes;
    row.fileSystem = facts.fileSystem;
    row.serial = facts.serial;
  }
  return row;
}

}  // namespace

// The whole folder is read and sorted before the first row goes out (the first row in the
// order may be the last the host gives); the rows themselves are built a batch at a time,
// so the window can show the first ones while the rest are made.
ListStatus StreamRealFolder(const std::string& path, const PlaceListOptions& options,
                            const std::stop_token& stop, const RowSink& sink,
                            const RowBatching& batching, std::string& error) {
  std::error_code ec;
  if (const auto status = platform::Status(path, ec); status && !status->IsDirectory()) {
    error = path + " is a file";
    return ListStatus::kNotAFolder;
  }
  std::vector<SortEntry> entries;
  if (const ListStatus read = ReadFolder(path, options, stop, entries, error);
      read != ListStatus::kListed) {
    return read;
  }
  SortEntries(entries);
  RowBatcher batcher(sink, batching);
  batcher.Expect(entries.size());
  for (SortEntry& sorted : entries) {
    batcher.Add(EntryRow(path, sorted.entry));
    // Checked per row: a stop must not wait for a whole batch to be built.
    if (stop.stop_requested()) return ListStatus::kStopped;
  }
  batcher.Flush();
  return ListStatus::kListed;
}

PlaceListing ListMyComputer(const PlaceListOptions& options) {
  std::vector<PlaceRow> rows;
  for (const platform::DriveFacts& facts : platform::ReadAllDriveFacts()) {
    rows.push_back(DriveRow(facts));
  }
  PlaceRow collection;
  collection.name = options.userName + std::string(kCollectionSuffix);
  collection.key = image_layout::kArchivesFolder;
  collection.kind = RowKind::kCollection;
  collection.type = kArchivesRowType;
  rows.push_back(std::move(collection));
  return Listed(std::move(rows));
}

}  // namespace kavo::search::listing

namespace kavo::search {

std::string_view DriveKindDescription(platform::DriveKind kind) {
  switch (kind) {
    case platform::DriveKind::kRemovable:
      return "Removable Disk";
    case platform::DriveKind::kFixed:
      return "Local Disk";
    case platform::DriveKind::kNetwork:
      return "Network Drive";
    case platform::DriveKind::kCdRom:
      return "CD Drive";
    case platform::DriveKind::kRamDisk:
      return "RAM Disk";
    case platform::DriveKind::kUnknown:
      break;
  }
  return "Unknown Drive";
}

}  // namespace kavo::search
