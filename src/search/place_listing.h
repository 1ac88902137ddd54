// What a place lists, as rows of data: a real folder or drive root, My Computer, the image
// collections under "Archives", the images of one drive kind, a folder of a disk image and a
// zip archive kept in one. The window turns the rows into items (icons, formatted sizes, type
// descriptions); the command-line tool prints them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "platform/drive_facts.h"
#include "storage/prompter.h"

namespace kavo::search {

// The kind of place a path names.
enum class PlaceKind {
  kFolder,      // a real folder or drive root: "D:\music"
  kMyComputer,  // the drives
  kArchives,    // the collection root: one row per kind folder
  kCollection,  // "Archives\HD": the images of one drive kind
  kImage,       // "Archives\HD\C:\Windows": a folder inside an image, or inside a zip kept there
};

struct Place {
  PlaceKind kind = PlaceKind::kFolder;
  // The place in its own form: "D:\music", "C:\", "My Computer", "Archives", "Archives\HD",
  // "Archives\HD\C:\Windows" (an image root ends with ":").
  std::string path;
  std::string kindCode;   // collections and images: "HD"
  std::string imageName;  // images: "C", or a label
  std::string inside;     // images: the folder below the image root, "Windows\System32"
};

// A place as a person types it: "My Computer", "Archives", "Archives\HD\C\Windows" (the ":"
// after the image name may be left out), "HD\C:\Windows" (short for "Archives\HD\..."), a
// logical path ("D:", "D:\music"), or a host path ("/media/stick", "./notes"), mapped through
// the drive table. Nothing when the text names none of these, or a drive that is not in the
// table.
std::optional<Place> ParsePlace(std::string_view text);

enum class RowKind { kFolder, kFile, kZip, kDrive, kCollection, kImage };
// "folder", "file", "zip", "drive", "collection", "image".
std::string_view RowKindText(RowKind kind);

// How a drive's kind reads in the Type column: "Local Disk", "Removable Disk", ...
std::string_view DriveKindDescription(platform::DriveKind kind);

struct PlaceRow {
  std::string name;  // as shown
  std::string key;   // what the row opens: a path, or a place ("Archives\HD\C:")
  RowKind kind = RowKind::kFile;
  std::optional<std::uint64_t> size;  // bytes (drives and images: the total); none for folders
  std::string type;                   // "TXT File", "File Folder", "Local Disk", ...
  std::string dateTime;               // "YYYY-MM-DD HH:MM:SS", empty when unknown
  std::uint32_t attributes = 0;       // real folders: the entry's attribute bits
  // Drives and images.
  std::optional<std::uint64_t> freeBytes;
  std::uint32_t serial = 0;  // drives: the file system's serial; 0 when unknown
  std::string fileSystem;
  std::string lentTo;   // images
  std::string comment;  // images
};

enum class ListStatus {
  kListed,
  kNotFound,  // no such folder, image, or folder inside the image
  kNotReady,  // the drive did not answer
  kAccessDenied,
  kNotAFolder,  // the path names a file
  kFailed,
  kDamaged,  // the disk image is damaged: error holds the text to show
  kStopped,  // the stop token asked to stop: the rows handed over until then are all there is
};

struct PlaceListing {
  ListStatus status = ListStatus::kFailed;
  std::vector<PlaceRow> rows;
  std::string error;  // what went wrong, for the statuses other than kListed
};

// How ListPlaceInto hands rows over: a small first batch, so the first screenful shows at
// once, then larger ones, so a folder of 100,000 files costs few hand-overs.
struct RowBatching {
  std::size_t first = 200;
  std::size_t next = 2000;
};

struct PlaceListOptions {
  bool showHidden = true;  // the "Hidden Files" view option
  std::string userName;    // names the collection row of My Computer
};

// Lists a place: folders first, then files, each sorted by name ignoring case (zip archives
// are files); My Computer lists the drives in letter order, then the collection.
// `prompter` hears the record store's complaints about unreadable image files.
PlaceListing ListPlace(const Place& place, const PlaceListOptions& options, Prompter& prompter);

// Receives the rows of a listing in order, a batch at a time; it may move from the batch.
using RowSink = std::function<void(std::vector<PlaceRow>&& batch)>;

// The same rows as ListPlace, handed to `sink` on the calling thread in batches as
// `batching` says. A real folder's names and kinds are read whole before its first batch;
// each row's details are read as its batch is built, in the list's order. Once `stop` is requested
// the listing ends between two entries with kStopped, and the batches already handed over are all
// there is. `error` (may be null) gets what went wrong for the other statuses.
ListStatus ListPlaceInto(const Place& place, const PlaceListOptions& options, Prompter& prompter,
                         std::stop_token stop, const RowSink& sink, std::string* error = nullptr,
                         const RowBatching& batching = {});

// One stored disk image and the values of its drive facts line.
struct StoredImage {
  std::string kindCode;  // "HD"; "" for a RAM disk, whose images lie in "Archives" itself
  std::string name;      // "C", or the label
  std::string fileSystem;
  std::optional<std::uint64_t> totalBytes;
  std::optional<std::uint64_t> freeBytes;
  std::string lentTo;
  std::string comment;
  std::string dateTime;  // when the image was written

  std::string ImageName() const;  // "Archives\HD\C"
};

// Every image under "Archives" in the program folder, by kind folder then name (ignoring
// case); with `kindCode`, only that kind's.
std::vector<StoredImage> StoredImages(Prompter& prompter,
                                      std::optional<std::string_view> kindCode = std::nullopt);

// Fields of a 45-byte info line of an image.
struct InfoFields {
  std::optional<std::uint64_t> size;  // the leading number
  std::string dateTime;               // empty when blank
  char kind = ' ';                    // '#', '_', '.', '+', '^'
};
InfoFields ParseInfoLine(std::string_view line);

}  // namespace kavo::search
