/*
 * Turns the text of a place into a Place: My Computer, the archives folder, a collection, an image
 * (optionally a folder inside it), or a real folder on a known drive or a logical path. ParsePlace
 * tries these forms in a fixed order, so "Archives..." and short archive paths are settled before
 * any drive or logical reading. ListPlace returns every row at once, and ListPlaceInto sends rows
 * to a sink in batches and checks the stop token. Real folders are streamed from the disk, and
 * every other kind is listed whole first.
 */
#include "search/place_listing.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <utility>

#include "platform/drive_table.h"
#include "platform/paths.h"
#include "search/image_layout.h"
#include "search/place_listing_parts.h"
#include "storage/text.h"

namespace kavo::search {

namespace il = image_layout;
using listing::NonEmptyParts;

namespace {

constexpr std::string_view kMyComputer = "My Computer";

// Parts hd, D: and music give kind kImage, kindCode "HD", imageName "D", inside "music" and a path
// of the archives folder plus "\HD\D:\music". No parts gives the archives folder itself, and one
// part gives a collection.
Place ArchivesPlace(std::string_view text) {
  // A search shows a directory inside an archive as "a.zip/dir/sub": there "/" separates as
  // "\" does, and a logical name never holds a "/".
  std::string rest(text);
  std::replace(rest.begin(), rest.end(), '/', '\\');
  const std::vector<std::string_view> parts = NonEmptyParts(rest);
  Place place;
  place.path = std::string(il::kArchivesFolder);
  if (parts.empty()) {
    place.kind = PlaceKind::kArchives;
    return place;
  }
  place.kindCode = std::string(parts[0]);
  // The code is upper-cased, so "hd" and "HD" name the same collection and build the same path.
  for (char& c : place.kindCode) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  place.path.append("\\").append(place.kindCode);
  if (parts.size() == 1) {
    place.kind = PlaceKind::kCollection;
    return place;
  }
  place.kind = PlaceKind::kImage;
  std::string_view image = parts[1];
  // A typed image name may or may not end in ":"; the name is kept without it, and the path always
  // gets one.
  if (image.ends_with(':')) image.remove_suffix(1);
  place.imageName = std::string(image);
  place.path.append("\\").append(image).push_back(':');
  for (std::size_t i = 2; i < parts.size(); ++i) {
    if (!place.inside.empty()) place.inside.push_back('\\');
    place.inside.append(parts[i]);
  }
  if (!place.inside.empty()) place.path.append("\\").append(place.inside);
  return place;
}

bool IsDrivePath(std::string_view text) {
  return text.size() >= 2 && std::isalpha(static_cast<unsigned char>(text[0])) && text[1] == ':';
}

// "d:" -> "D:\", "D:/music/" -> "D:\music".
std::string NormalDrivePath(std::string_view text) {
  std::string path(text);
  std::replace(path.begin(), path.end(), '/', '\\');
  path[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])));
  while (path.size() > 3 && path.ends_with('\\')) path.pop_back();
  if (path.size() == 2) path.push_back('\\');
  return path;
}

// "??\..." without a drive colon is short for a path inside "Archives" (not the memo list).
bool IsShortArchivePath(std::string_view text) {
  // "HD\D" qualifies, "D:\x" fails on its colon, and text starting with "WL" or with the archives
  // folder's own name is left to other checks.
  return text.size() >= 3 && text[1] != ':' && text[2] == '\\' &&
         !text::StartsWithIgnoreCase(text, "WL") &&
         !text::StartsWithIgnoreCase(text, il::kArchivesFolder);
}

// Everything but real folders: a few hundred rows at most, made whole.
PlaceListing ListWhole(const Place& place, const PlaceListOptions& options, Prompter& prompter) {
  switch (place.kind) {
    case PlaceKind::kMyComputer:
      return listing::ListMyComputer(options);
    case PlaceKind::kArchives:
      return listing::ListArchives();
    case PlaceKind::kCollection:
      return listing::ListCollection(place, prompter);
    case PlaceKind::kImage:
      return listing::ListImagePlace(place, prompter);
    case PlaceKind::kFolder:
      break;
  }
  // Reached for kFolder and for any value outside the enum; both callers send folders to
  // StreamRealFolder instead.
  return listing::Failure(ListStatus::kFailed, "unknown place");
}

ListStatus HandOver(PlaceListing whole, const RowBatching& batching, const std::stop_token& stop,
                    const RowSink& sink, std::string& error) {
  // A failed whole listing passes its own status and error on, and nothing reaches the sink.
  if (whole.status != ListStatus::kListed) {
    error = std::move(whole.error);
    return whole.status;
  }
  listing::RowBatcher batcher(sink, batching);
  for (PlaceRow& row : whole.rows) {
    // Stop is checked before each row; a stop returns kStopped without calling Flush.
    if (stop.stop_requested()) return ListStatus::kStopped;
    batcher.Add(std::move(row));
  }
  batcher.Flush();
  return ListStatus::kListed;
}

}  // namespace

std::string_view RowKindText(RowKind kind) {
  switch (kind) {
    case RowKind::kFolder:
      return "folder";
    case RowKind::kFile:
      return "file";
    case RowKind::kZip:
      return "zip";
    case RowKind::kDrive:
      return "drive";
    case RowKind::kCollection:
      return "collection";
    case RowKind::kImage:
      return "image";
  }
  // A value outside the enumerators reads as "file".
  return "file";
}

std::optional<Place> ParsePlace(std::string_view text) {
  if (text::EqualsIgnoreCase(text, kMyComputer)) {
    return Place{PlaceKind::kMyComputer, std::string(kMyComputer), {}, {}, {}};
  }
  const std::string_view archives = il::kArchivesFolder;
  // The prefix must be followed by the end or a "\", so a name that only starts with the folder's
  // name is not taken for it.
  if (text::StartsWithIgnoreCase(text, archives) &&
      (text.size() == archives.size() || text[archives.size()] == '\\')) {
    return ArchivesPlace(text.substr(archives.size()));
  }
  if (IsShortArchivePath(text)) return ArchivesPlace(text);
  if (IsDrivePath(text)) {
    // A drive letter the drive table does not know gives no place at all, not a folder that fails
    // later.
    if (platform::Drives().Find(text[0]) == nullptr) return std::nullopt;
    return Place{PlaceKind::kFolder, NormalDrivePath(text), {}, {}, {}};
  }
  // Empty text is rejected here, before any attempt to read it as a logical path.
  if (text.empty()) return std::nullopt;
  std::string logical = platform::ToLogicalPath(text);
  if (logical.empty()) return std::nullopt;
  return Place{PlaceKind::kFolder, NormalDrivePath(logical), {}, {}, {}};
}

PlaceListing ListPlace(const Place& place, const PlaceListOptions& options, Prompter& prompter) {
  if (place.kind != PlaceKind::kFolder) return ListWhole(place, options, prompter);
  PlaceListing listing;
  // Each batch replaces the rows; the batching below makes one batch, so all rows land.
  const RowSink take = [&listing](std::vector<PlaceRow>&& batch) {
    listing.rows = std::move(batch);
  };
  // All rows in one batch, so none is moved twice.
  constexpr std::size_t kWhole = std::numeric_limits<std::size_t>::max();
  // A default stop token: this listing cannot be stopped.
  listing.status = listing::StreamRealFolder(place.path, options, {}, take,
                                             RowBatching{kWhole, kWhole}, listing.error);
  return listing;
}

ListStatus ListPlaceInto(const Place& place, const PlaceListOptions& options, Prompter& prompter,
                         std::stop_token stop, const RowSink& sink, std::string* error,
                         const RowBatching& batching) {
  std::string why;
  const ListStatus status =
      place.kind == PlaceKind::kFolder
          ? listing::StreamRealFolder(place.path, options, stop, sink, batching, why)
          : HandOver(ListWhole(place, options, prompter), batching, stop, sink, why);
  // The error is filled in only when the caller asked for it, even on success.
  if (error != nullptr) *error = std::move(why);
  return status;
}

}  // namespace kavo::search
