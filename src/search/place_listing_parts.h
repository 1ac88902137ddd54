// What the files of the place listing share: row building, sorting, batching, and one
// listing function per kind of place. Internal to src/search/place_listing*.cpp.
#pragma once

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "platform/enumerate.h"
#include "search/place_listing.h"

namespace kavo::search::listing {

inline constexpr std::string_view kFolderType = "File Folder";
inline constexpr std::string_view kZipExtension = ".zip";

bool EndsWithIgnoreCase(std::string_view text, std::string_view suffix);
std::optional<std::uint64_t> Number(std::string_view text);
std::string DateText(platform::FileTime time);  // "" for a time never set
std::string ChildKey(std::string_view parent, std::string_view name);
std::vector<std::string_view> NonEmptyParts(std::string_view text);  // split at "\"
ListStatus StatusOf(platform::ListResult result);

PlaceRow FolderRow(std::string_view parent, std::string_view name, std::string dateTime);
// A file row; with `zipIsArchive` a "*.zip" name makes it a zip row.
PlaceRow FileRow(std::string_view parent, std::string_view name, std::optional<std::uint64_t> size,
                 std::string dateTime, bool zipIsArchive);

// Folders first, then files, each by name ignoring case; names equal but for case keep byte
// order, so two listings of one folder agree.
void SortRows(std::vector<PlaceRow>& rows);

PlaceListing Failure(ListStatus status, std::string error);
PlaceListing Listed(std::vector<PlaceRow> rows);

// Collects rows and hands them to a sink in batches: the first `batching.first` rows, then
// `batching.next` at a time. The rest goes with Flush().
class RowBatcher {
 public:
  RowBatcher(const RowSink& sink, const RowBatching& batching);
  void Expect(std::size_t rows);  // how many rows will come, when known
  void Add(PlaceRow&& row);
  void Flush();

 private:
  void Reserve();

  const RowSink& sink_;
  std::size_t first_;
  std::size_t next_;
  std::size_t expected_ = 0;  // 0: not known
  std::size_t added_ = 0;
  bool firstSent_ = false;
  std::vector<PlaceRow> pending_;
};

// A real folder or drive root, sorted, its rows built and handed over batch by batch.
ListStatus StreamRealFolder(const std::string& path, const PlaceListOptions& options,
                            const std::stop_token& stop, const RowSink& sink,
                            const RowBatching& batching, std::string& error);
PlaceListing ListMyComputer(const PlaceListOptions& options);
PlaceListing ListArchives();
PlaceListing ListCollection(const Place& place, Prompter& prompter);
PlaceListing ListImagePlace(const Place& place, Prompter& prompter);

}  // namespace kavo::search::listing
