#include "cli/record_listing.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "platform/file_system.h"
#include "storage/record_layout.h"
#include "storage/record_lines.h"
#include "storage/text.h"

namespace kavo::cli {

namespace {

// Every folder that has a line in the set's record file, decoded ("A\B\C\"; "" for the root).
std::vector<std::string> FoldersWithLines(const EzIO& store) {
  std::error_code ec;
  const platform::MappedFile file = platform::MappedFile::Open(store.DataPath(), ec);
  std::vector<std::string> folders;
  std::string scratch;
  bool header = true;
  record_lines::ForEachLine(file.Text(), [&](std::string_view raw, std::size_t) {
    if (std::exchange(header, false)) return true;
    const std::string_view body = record_lines::AfterPrefix(record_lines::Decoded(raw, scratch));
    const std::size_t codeEnd = body.find(record_layout::kCodeEnd);
    if (codeEnd != std::string_view::npos)
      folders.push_back(store.DecodeFolder(body.substr(0, codeEnd + 1)));
    return true;
  });
  return folders;
}

// The first name below `prefix` ("A\" or "" for the root) in a folder below it; empty when
// `path` ("A\B\C\") is not below it.
std::string_view ChildBelow(std::string_view path, std::string_view prefix) {
  if (path.size() <= prefix.size() || !text::StartsWithIgnoreCase(path, prefix)) return {};
  const std::string_view rest = path.substr(prefix.size());
  return rest.substr(0, rest.find('\\'));
}

}  // namespace

std::vector<ListingRow> ListingRows(const FolderListing& listing, int upperBound) {
  std::vector<ListingRow> rows;
  if (upperBound < 1 || listing.List.empty()) return rows;
  const std::size_t last = std::min(static_cast<std::size_t>(upperBound), listing.List.size() - 1);
  const std::size_t lastEntry = std::min(listing.entries, last);
  for (std::size_t k = 1; k <= last; ++k) {
    ListingRow row{listing.List[k], {}, k > lastEntry};
    if (!row.folder && k < listing.Value.size()) row.value = listing.Value[k];
    rows.push_back(std::move(row));
  }
  return rows;
}

std::vector<ListingRow> FolderRows(EzIO& store, std::string_view folder) {
  while (folder.ends_with('\\')) folder.remove_suffix(1);
  FolderListing listing;
  std::vector<ListingRow> rows = ListingRows(listing, store.ListAll(folder, listing));
  // Folder names match ignoring case, as the store finds them.
  std::unordered_set<std::string> listed;
  for (const ListingRow& row : rows) {
    if (row.folder) listed.insert(text::Fold(row.name));
  }
  const std::string prefix = folder.empty() ? std::string() : std::string(folder) + "\\";
  for (const std::string& path : FoldersWithLines(store)) {
    const std::string_view child = ChildBelow(path, prefix);
    if (!child.empty() && listed.insert(text::Fold(child)).second) {
      rows.push_back({std::string(child), {}, true});
    }
  }
  return rows;
}

}  // namespace kavo::cli
