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

bool IsFolder(std::uint32_t attributes) { return (attributes & platform::kAttrDirectory) != 0; }

// The names of a folder as read, each folded once into one shared text: a folder of
// 100,000 files is compared some 1.7 million times while sorting, and one text instead of
// 100,000 small ones saves as many allocations. The sort moves indices, not names.
class FolderNameList {
 public:
  void Add(platform::FolderName&& name) {
    text::FoldInto(scratch_, name.name);
    foldedStart_.push_back(folded_.size());
    folded_.append(scratch_);
    names_.push_back(std::move(name));
  }
  std::size_t Size() const { return names_.size(); }
  const platform::FolderName& Name(std::uint32_t i) const { return names_[i]; }

  // Folders first, then files, each by folded name, then by the name's bytes: a strict
  // total order, since no two entries share a name.
  bool Before(std::uint32_t a, std::uint32_t b) const {
    const bool aFolder = IsFolder(names_[a].kindAttributes);
    if (aFolder != IsFolder(names_[b].kindAttributes)) return aFolder;
    if (const int c = Folded(a).compare(Folded(b)); c != 0) return c < 0;
    return names_[a].name < names_[b].name;
  }

 private:
  std::string_view Folded(std::uint32_t i) const {
    const std::size_t end = i + 1 < foldedStart_.size() ? foldedStart_[i + 1] : folded_.size();
    return std::string_view(folded_).substr(foldedStart_[i], end - foldedStart_[i]);
  }

  std::vector<platform::FolderName> names_;
  std::string folded_;
  std::vector<std::size_t> foldedStart_;
  std::string scratch_;
};

// Names and kinds only: enough to filter and sort, and no status call per entry.
ListStatus ReadNames(const std::string& path, const PlaceListOptions& options,
                     const std::stop_token& stop, platform::FolderNames& folder,
                     FolderNameList& out, std::string& error) {
  std::error_code ec;
  const platform::ListResult result = folder.Read(
      path,
      [&](platform::FolderName&& name) {
        if ((name.kindAttributes & platform::kAttrHidden) == 0 || options.showHidden) {
          out.Add(std::move(name));
        }
        return !stop.stop_requested();
      },
      platform::kDriveDeadline, ec);
  if (result != platform::ListResult::kOk && ec) error = ec.message();
  return StatusOf(result);
}

// The listing's order, sorted in two parts: the first `head` places are picked and sorted
// before the rest is, so the first batch need not wait for a sort of the whole folder.
class ListingOrder {
 public:
  ListingOrder(const FolderNameList& list, std::size_t head) : list_(list), order_(list.Size()) {
    for (std::uint32_t i = 0; i < order_.size(); ++i) order_[i] = i;
    head_ = std::min(head, order_.size());
    const Before before{&list_};
    std::nth_element(order_.begin(), order_.begin() + Offset(head_), order_.end(), before);
    std::sort(order_.begin(), order_.begin() + Offset(head_), before);
  }
  std::size_t Size() const { return order_.size(); }
  // Places are asked for in order: the first one past the head sorts the rest.
  std::uint32_t At(std::size_t place) {
    if (place == head_ && !tailSorted_) {
      std::sort(order_.begin() + Offset(head_), order_.end(), Before{&list_});
      tailSorted_ = true;
    }
    return order_[place];
  }

 private:
  struct Before {
    const FolderNameList* list;
    bool operator()(std::uint32_t a, std::uint32_t b) const { return list->Before(a, b); }
  };
  static std::ptrdiff_t Offset(std::size_t place) { return static_cast<std::ptrdiff_t>(place); }

  const FolderNameList& list_;
  std::vector<std::uint32_t> order_;
  std::size_t head_ = 0;
  bool tailSorted_ = false;
};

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

// Every name is read before the first row goes out (the first row in the order may be the
// last the host gives); each row's details are then looked up in the list's order, a batch
// at a time, so the first screenful costs a few hundred status calls however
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
  ListingOrder order(list, batching.first);
  if (stop.stop_requested()) return ListStatus::kStopped;
  RowBatcher batcher(sink, batching);
  batcher.Expect(order.Size());
  platform::FolderEntry details;
  for (std::size_t place = 0; place < order.Size(); ++place) {
    // An entry removed since its name was read is left out, as a one-pass listing would.
    const platform::FolderName& name = list.Name(order.At(place));
    if (folder.Details(name, details)) batcher.Add(EntryRow(path, details));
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
