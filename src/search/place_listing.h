// What a place lists, as rows of data: a real folder or drive root, My Computer, the image
// collections under "Archives", the images of one drive kind, a folder of a disk image and a
// zip archive kept in one. The window turns the rows into items (icons, formatted sizes, type
// descriptions); the command-line tool prints them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
};

struct PlaceListing {
  ListStatus status = ListStatus::kFailed;
  std::vector<PlaceRow> rows;
  std::string error;  // what went wrong, for the statuses other than kListed
};

struct PlaceListOptions {
  bool showHidden = true;  // the "Hidden Files" view option
  std::string userName;    // names the collection row of My Computer
};

// Lists a place: folders first, then files, each sorted by name ignoring case (zip archives
// are files); My Computer lists the drives in letter order, then the collection.
// `prompter` hears the record store's complaints about unreadable image files.
PlaceListing ListPlace(const Place& place, const PlaceListOptions& options, Prompter& prompter);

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
