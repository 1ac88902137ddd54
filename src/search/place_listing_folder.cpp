// Real folders and drive roots, and My Computer.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/drive_facts.h"
#include "platform/drive_table.h"
#include "platform/folder_names.h"
#include "search/image_layout.h"
#include "search/place_listing_parts.h"
#include "storage/text.h"

namespace kavo::search::listing {

namespace {

constexpr std::string_view kArchivesRowType = "Disk Collection Folder";
constexpr std::string_view kCollectionSuffix = "'s Collection";

// The names of a folder as read, each folded once beside it: a folder of 100,000 files is
// compared some 1.7 million times while sorting. The sort moves indices, not names.
struct FolderNameList {
  std::vector<platform::FolderName> names;
  std::vector<std::string> folded;
};

bool IsFolder(std::uint32_t attributes) { return (attributes & platform::kAttrDirectory) != 0; }

// Names and kinds only: enough to filter and sort, and no status call per entry.
ListStatus ReadNames(const std::string& path, const PlaceListOptions& options,
                     const std::stop_token& stop, platform::FolderNames& folder,
                     FolderNameList& out, std::string& error) {
  std::error_code ec;
  const platform::ListResult result = folder.Read(
      path,
      [&](platform::FolderName&& name) {
        if ((name.kindAttributes & platform::kAttrHidden) == 0 || options.showHidden) {
          out.folded.push_back(text::Fold(name.name));
          out.names.push_back(std::move(name));
        }
        return !stop.stop_requested();
      },
      platform::kDriveDeadline, ec);
  if (result != platform::ListResult::kOk && ec) error = ec.message();
  return StatusOf(result);
}

std::vector<std::uint32_t> SortedOrder(const FolderNameList& list) {
  std::vector<std::uint32_t> order(list.names.size());
  for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&list](std::uint32_t a, std::uint32_t b) {
    const bool aFolder = IsFolder(list.names[a].kindAttributes);
    if (aFolder != IsFolder(list.names[b].kindAttributes)) return aFolder;
    if (const int c = list.folded[a].compare(list.folded[b]); c != 0) return c < 0;
    return list.names[a].name < list.names[b].name;
  });
  return order;
}

PlaceRow EntryRow(const std::string& path, platform::FolderEntry& entry) {
  PlaceRow row = IsFolder(entry.attributes)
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

// The names are read and sorted whole before the first row goes out (the first row in the
// order may be the last the host gives); each row's details are then looked up in that
// order, a batch at a time, so the first screenful costs a few hundred status calls however
// large the folder.
ListStatus StreamRealFolder(const std::string& path, const PlaceListOptions& options,
                            const std::stop_token& stop, const RowSink& sink,
                            const RowBatching& batching, std::string& error) {
  std::error_code ec;
  if (const auto status = platform::Status(path, ec); status && !status->IsDirectory()) {
    error = path + " is a file";
    return ListStatus::kNotAFolder;
  }
  platform::FolderNames folder;
  FolderNameList list;
  if (const ListStatus read = ReadNames(path, options, stop, folder, list, error);
      read != ListStatus::kListed) {
    return read;
  }
  const std::vector<std::uint32_t> order = SortedOrder(list);
  if (stop.stop_requested()) return ListStatus::kStopped;
  RowBatcher batcher(sink, batching);
  batcher.Expect(order.size());
  platform::FolderEntry details;
  for (const std::uint32_t i : order) {
    // An entry removed since its name was read is left out, as a one-pass listing would.
    if (folder.Details(list.names[i], details)) batcher.Add(EntryRow(path, details));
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
