#include "search/place_listing.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <unordered_map>
#include <utility>

#include "platform/drive_facts.h"
#include "platform/drive_table.h"
#include "platform/enumerate.h"
#include "platform/paths.h"
#include "platform/program_folder.h"
#include "search/image_files.h"
#include "search/image_layout.h"
#include "storage/ezio.h"
#include "storage/record_layout.h"
#include "storage/record_lines.h"
#include "storage/text.h"

namespace kavo::search {

namespace il = image_layout;
namespace rl = record_layout;

namespace {

constexpr std::string_view kMyComputer = "My Computer";
constexpr std::string_view kFolderType = "File Folder";
constexpr std::string_view kCollectionType = "Collection";
constexpr std::string_view kArchivesRowType = "Disk Collection Folder";
constexpr std::string_view kCollectionSuffix = "'s Collection";
constexpr std::string_view kImageType = "Disk Image";
constexpr std::string_view kZipExtension = ".zip";
// Values that the image's context menu adds to the drive facts line ("Lend to...",
// "Comment..."); the blank in the first name belongs to it.
constexpr std::string_view kFactLentTo = "lend ";
constexpr std::string_view kFactComment = "comme";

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

bool EndsWithIgnoreCase(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() &&
         text::EqualsIgnoreCase(text.substr(text.size() - suffix.size()), suffix);
}

std::optional<std::uint64_t> Number(std::string_view text) {
  std::uint64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end == text.data()) return std::nullopt;
  return value;
}

std::string DateText(platform::FileTime time) {
  return time == platform::FileTime{} ? std::string() : platform::LocalDateTimeText(time);
}

std::string ChildKey(std::string_view parent, std::string_view name) {
  std::string key(parent);
  if (!key.ends_with('\\')) key.push_back('\\');
  return key.append(name);
}

// Folders first, then files, each by name ignoring case; names equal but for case keep byte
// order, so two listings of one folder agree.
void SortRows(std::vector<PlaceRow>& rows) {
  const auto isFolder = [](const PlaceRow& row) { return row.kind == RowKind::kFolder; };
  std::vector<std::pair<std::string, std::size_t>> order;
  for (std::size_t i = 0; i < rows.size(); ++i) order.emplace_back(text::Fold(rows[i].name), i);
  std::sort(order.begin(), order.end(), [&](const auto& a, const auto& b) {
    const PlaceRow& ra = rows[a.second];
    const PlaceRow& rb = rows[b.second];
    if (isFolder(ra) != isFolder(rb)) return isFolder(ra);
    if (a.first != b.first) return a.first < b.first;
    return ra.name < rb.name;
  });
  std::vector<PlaceRow> sorted;
  sorted.reserve(rows.size());
  for (const auto& [folded, i] : order) sorted.push_back(std::move(rows[i]));
  rows = std::move(sorted);
}

PlaceListing Failure(ListStatus status, std::string error) {
  PlaceListing listing;
  listing.status = status;
  listing.error = std::move(error);
  return listing;
}

PlaceListing Listed(std::vector<PlaceRow> rows) {
  PlaceListing listing;
  listing.status = ListStatus::kListed;
  listing.rows = std::move(rows);
  return listing;
}

// --- Parsing places -------------------------------------------------------------------------

std::vector<std::string_view> NonEmptyParts(std::string_view text) {
  std::vector<std::string_view> parts;
  for (const std::string_view part : record_lines::Split(text, '\\')) {
    if (!part.empty()) parts.push_back(part);
  }
  return parts;
}

Place ArchivesPlace(std::string_view rest) {
  const std::vector<std::string_view> parts = NonEmptyParts(rest);
  Place place;
  place.path = std::string(il::kArchivesFolder);
  if (parts.empty()) {
    place.kind = PlaceKind::kArchives;
    return place;
  }
  place.kindCode = std::string(parts[0]);
  for (char& c : place.kindCode) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  place.path.append("\\").append(place.kindCode);
  if (parts.size() == 1) {
    place.kind = PlaceKind::kCollection;
    return place;
  }
  place.kind = PlaceKind::kImage;
  std::string_view image = parts[1];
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
  return text.size() >= 3 && text[1] != ':' && text[2] == '\\' &&
         !text::StartsWithIgnoreCase(text, "WL") &&
         !text::StartsWithIgnoreCase(text, il::kArchivesFolder);
}

// --- Real folders and My Computer -------------------------------------------------------------

std::string TypeOfFile(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot + 1 == name.size()) return "File";
  std::string type(name.substr(dot + 1));
  for (char& c : type) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return type + " File";
}

PlaceRow FolderRow(std::string_view parent, std::string_view name, std::string dateTime) {
  PlaceRow row;
  row.name = name;
  row.key = ChildKey(parent, name);
  row.kind = RowKind::kFolder;
  row.type = kFolderType;
  row.dateTime = std::move(dateTime);
  return row;
}

PlaceRow FileRow(std::string_view parent, std::string_view name, std::optional<std::uint64_t> size,
                 std::string dateTime, bool zipIsArchive) {
  PlaceRow row;
  row.name = name;
  row.key = ChildKey(parent, name);
  row.kind =
      zipIsArchive && EndsWithIgnoreCase(name, kZipExtension) ? RowKind::kZip : RowKind::kFile;
  row.size = size;
  row.type = TypeOfFile(name);
  row.dateTime = std::move(dateTime);
  return row;
}

ListStatus StatusOf(platform::ListResult result) {
  switch (result) {
    case platform::ListResult::kOk:
      return ListStatus::kListed;
    case platform::ListResult::kNotFound:
      return ListStatus::kNotFound;
    case platform::ListResult::kNotReady:
      return ListStatus::kNotReady;
    case platform::ListResult::kAccessDenied:
      return ListStatus::kAccessDenied;
    case platform::ListResult::kFailed:
    case platform::ListResult::kStopped:
      break;
  }
  return ListStatus::kFailed;
}

PlaceListing ListRealFolder(const std::string& path, const PlaceListOptions& options) {
  std::error_code ec;
  if (const auto status = platform::Status(path, ec); status && !status->IsDirectory()) {
    return Failure(ListStatus::kNotAFolder, path + " is a file");
  }
  std::vector<platform::FolderEntry> entries;
  const platform::ListResult result =
      platform::ListFolder(path, entries, platform::kDriveDeadline, ec);
  if (result != platform::ListResult::kOk) {
    return Failure(StatusOf(result), ec ? ec.message() : std::string());
  }
  std::vector<PlaceRow> rows;
  for (const platform::FolderEntry& entry : entries) {
    if ((entry.attributes & platform::kAttrHidden) != 0 && !options.showHidden) continue;
    PlaceRow row = (entry.attributes & platform::kAttrDirectory) != 0
                       ? FolderRow(path, entry.name, DateText(entry.modified))
                       : FileRow(path, entry.name, entry.size, DateText(entry.modified), true);
    row.attributes = entry.attributes;
    rows.push_back(std::move(row));
  }
  SortRows(rows);
  return Listed(std::move(rows));
}

PlaceRow DriveRow(const platform::DriveFacts& facts) {
  const std::string drive{facts.letter, ':'};
  const std::string_view description = DriveKindDescription(facts.kind);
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
  }
  return row;
}

PlaceListing ListMyComputer(const PlaceListOptions& options) {
  std::vector<PlaceRow> rows;
  for (const platform::DriveFacts& facts : platform::ReadAllDriveFacts()) {
    rows.push_back(DriveRow(facts));
  }
  PlaceRow collection;
  collection.name = options.userName + std::string(kCollectionSuffix);
  collection.key = il::kArchivesFolder;
  collection.kind = RowKind::kCollection;
  collection.type = kArchivesRowType;
  rows.push_back(std::move(collection));
  return Listed(std::move(rows));
}

// --- The image collections --------------------------------------------------------------------

std::string ArchivesFolder() {
  return platform::ProgramFolder() + "\\" + std::string(il::kArchivesFolder);
}

PlaceListing ListArchives() {
  std::vector<platform::FolderEntry> entries;
  std::error_code ec;
  const platform::ListResult result =
      platform::ListFolder(ArchivesFolder(), entries, platform::kNoDeadline, ec);
  if (result == platform::ListResult::kNotFound) return Listed({});  // no image made yet
  if (result != platform::ListResult::kOk) return Failure(StatusOf(result), ec.message());
  std::vector<PlaceRow> rows;
  for (const platform::FolderEntry& entry : entries) {
    if ((entry.attributes & platform::kAttrDirectory) == 0) continue;
    PlaceRow row = FolderRow(il::kArchivesFolder, entry.name, DateText(entry.modified));
    row.kind = RowKind::kCollection;
    row.type = kCollectionType;
    rows.push_back(std::move(row));
  }
  SortRows(rows);
  return Listed(std::move(rows));
}

bool IsImageRecordFile(std::string_view name) {
  return EndsWithIgnoreCase(name, rl::kFileExtension) &&
         !EndsWithIgnoreCase(name, rl::kInfoFileSuffix) &&
         !EndsWithIgnoreCase(name, il::kPreviewSuffix);
}

// Reads the values of the image's drive facts line in one pass over its record file.
void ReadFacts(EzIO& reader, StoredImage& image) {
  if (reader.SetStreamAs(image.ImageName(), 0)) return;
  FolderListing facts;
  reader.ListAll(il::kFactsFolder, facts);
  for (std::size_t k = 1; k <= facts.entries; ++k) {
    const std::string& name = facts.List[k];
    const std::string& value = facts.Value[k];
    if (name == il::kFactFileSystem.substr(il::kFactsFolder.size() + 1)) image.fileSystem = value;
    if (name == il::kFactSize.substr(il::kFactsFolder.size() + 1)) image.totalBytes = Number(value);
    if (name == il::kFactFree.substr(il::kFactsFolder.size() + 1)) image.freeBytes = Number(value);
    if (name == kFactLentTo) image.lentTo = value;
    if (name == kFactComment) image.comment = value;
  }
}

// The images whose record files lie in `folder` (logical), of kind `kindCode`.
void CollectImages(EzIO& reader, const std::string& folder, std::string_view kindCode,
                   std::vector<StoredImage>& out) {
  std::vector<platform::FolderEntry> entries;
  std::error_code ec;
  platform::ListFolder(folder, entries, platform::kNoDeadline, ec);
  std::vector<StoredImage> found;
  for (const platform::FolderEntry& entry : entries) {
    if ((entry.attributes & platform::kAttrDirectory) != 0 || !IsImageRecordFile(entry.name)) {
      continue;
    }
    StoredImage image;
    image.kindCode = kindCode;
    image.name = entry.name.substr(0, entry.name.size() - rl::kFileExtension.size());
    image.dateTime = DateText(entry.modified);
    ReadFacts(reader, image);
    found.push_back(std::move(image));
  }
  std::sort(found.begin(), found.end(), [](const StoredImage& a, const StoredImage& b) {
    const std::string fa = text::Fold(a.name);
    const std::string fb = text::Fold(b.name);
    return fa != fb ? fa < fb : a.name < b.name;
  });
  std::move(found.begin(), found.end(), std::back_inserter(out));
}

PlaceRow ImageRow(const StoredImage& image) {
  PlaceRow row;
  row.name = image.name;
  row.key = image.ImageName() + ":";
  row.kind = RowKind::kImage;
  row.size = image.totalBytes;
  row.type = kImageType;
  row.dateTime = image.dateTime;
  row.freeBytes = image.freeBytes;
  row.fileSystem = image.fileSystem;
  row.lentTo = image.lentTo;
  row.comment = image.comment;
  return row;
}

PlaceListing ListCollection(const Place& place, Prompter& prompter) {
  std::error_code ec;
  const auto status = platform::Status(ArchivesFolder() + "\\" + place.kindCode, ec);
  if (!status || !status->IsDirectory()) {
    return Failure(ListStatus::kNotFound, "no collection " + place.path);
  }
  std::vector<PlaceRow> rows;
  for (const StoredImage& image : StoredImages(prompter, place.kindCode)) {
    rows.push_back(ImageRow(image));
  }
  return Listed(std::move(rows));
}

// --- Inside a disk image ----------------------------------------------------------------------

// The info file of an image, read by line position.
class InfoFile {
 public:
  explicit InfoFile(const std::string& path) {
    std::error_code ec;
    file_ = platform::MappedFile::Open(path, ec);
  }
  // The 45-byte line n, or "" past the end.
  std::string_view Line(std::uint64_t n) const {
    const std::string_view text = file_.Text();
    if (n >= text.size() / rl::kInfoLineBytes + 1) return {};  // also keeps n * 47 in range
    const std::uint64_t at = n * rl::kInfoLineBytes + rl::kInfoLinesOffset;
    return at < text.size() ? text.substr(at, rl::kInfoTextBytes) : std::string_view();
  }

 private:
  platform::MappedFile file_;
};

// A folder of an image, or a folder of a zip archive kept in one. The image's folder codes
// leave the drive out, so the folder "C:\Docs" is the container "Docs"; an archive is a
// folder whose own info line carries the zip marker, and its directories are the lines
// coded archive code + "/" + directory, which are no "\"-children of anything.
class ImageLister {
 public:
  ImageLister(const Place& place, Prompter& prompter)
      : place_(place),
        setName_(std::string(il::kArchivesFolder) + "\\" + place.kindCode + "\\" + place.imageName),
        reader_(prompter, platform::UserName()),
        info_(ImageFiles::Named(setName_).Info()) {}

  PlaceListing Run();

 private:
  struct Found {
    FolderListing listing;
    int upperBound = 0;
  };

  std::optional<Found> Look(const std::string& container);
  InfoFields OwnInfo(const Found& found) const;
  PlaceListing ListFolderLine(const std::string& container, const Found& found) const;
  PlaceListing ListArchive(const std::string& archive, const std::string& directory,
                           const Found& root);
  std::vector<PlaceRow> ArchiveDirectories(std::string_view prefix) const;
  PlaceListing NotFound() const { return Failure(ListStatus::kNotFound, "no " + place_.path); }

  const Place& place_;
  std::string setName_;
  EzIO reader_;
  InfoFile info_;
  bool unreadable_ = false;
};

PlaceListing ImageLister::Run() {
  if (reader_.SetStreamAs(setName_, 0)) return Failure(ListStatus::kNotFound, "no " + setName_);
  const std::vector<std::string_view> parts = NonEmptyParts(place_.inside);
  std::string container;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) container.push_back('\\');
    container.append(parts[i]);
    // Only files named "*.zip" become archives; a folder may carry such a name too.
    if (!EndsWithIgnoreCase(parts[i], kZipExtension)) continue;
    const std::optional<Found> found = Look(container);
    if (!found) break;
    if (OwnInfo(*found).kind != il::kKindZip) continue;
    std::string directory;
    for (std::size_t j = i + 1; j < parts.size(); ++j) {
      if (j > i + 1) directory.push_back('/');
      directory.append(parts[j]);
    }
    return ListArchive(container, directory, *found);
  }
  const std::optional<Found> found = Look(container);
  if (unreadable_) return Failure(ListStatus::kFailed, "cannot read the info file of " + setName_);
  if (!found) return container.empty() ? Listed({}) : NotFound();
  return ListFolderLine(container, *found);
}

std::optional<ImageLister::Found> ImageLister::Look(const std::string& container) {
  Found found;
  found.upperBound = reader_.ListAll(container, found.listing, false, true);
  if (found.upperBound < 0) unreadable_ = true;
  // Row 0 is the folder line's first field; it is empty only when there is no line.
  if (found.upperBound < 0 || found.listing.List.empty() || found.listing.List[0].empty()) {
    return std::nullopt;
  }
  return found;
}

InfoFields ImageLister::OwnInfo(const Found& found) const {
  const std::string& own = found.listing.FVal[0];
  // A line with nothing listed keeps its info-line number: ListAll reads no info for it.
  if (found.upperBound >= 1) return ParseInfoLine(own);
  const std::optional<std::uint64_t> line = Number(own);
  return line ? ParseInfoLine(info_.Line(*line)) : InfoFields{};
}

PlaceListing ImageLister::ListFolderLine(const std::string& container, const Found& found) const {
  const FolderListing& listing = found.listing;
  std::vector<PlaceRow> rows;
  for (std::size_t k = 1; k <= listing.entries; ++k) {
    const InfoFields info = ParseInfoLine(listing.FVal[k]);
    rows.push_back(FileRow(place_.path, listing.List[k], info.size, info.dateTime, false));
  }
  for (std::size_t k = listing.entries + 1; k < listing.List.size(); ++k) {
    const std::string& name = listing.List[k];
    // Archive directories, continuation lines and (at the root) the drive facts line are
    // lines of the image, not sub-folders.
    if (name.find('/') != std::string::npos || listing.Value[k] == rl::kContinuationValue ||
        (container.empty() && name == il::kFactsFolder)) {
      continue;
    }
    const InfoFields info = ParseInfoLine(listing.FVal[k]);
    rows.push_back(info.kind == il::kKindZip
                       ? FileRow(place_.path, name, info.size, info.dateTime, true)
                       : FolderRow(place_.path, name, info.dateTime));
  }
  SortRows(rows);
  return Listed(std::move(rows));
}

PlaceListing ImageLister::ListArchive(const std::string& archive, const std::string& directory,
                                      const Found& root) {
  std::string code = reader_.EncFolder(archive, 0);
  code.pop_back();  // the archive's code without its final ">"
  std::optional<Found> dirLine;
  if (directory.empty()) {
    dirLine = root;
  } else {
    dirLine = Look(archive + "/" + directory);
    if (unreadable_)
      return Failure(ListStatus::kFailed, "cannot read the info file of " + setName_);
  }
  std::vector<PlaceRow> rows =
      ArchiveDirectories(code + "/" + (directory.empty() ? "" : directory + "/"));
  // A directory holding only directories has no line of its own.
  if (!dirLine && rows.empty()) return NotFound();
  if (dirLine) {
    const FolderListing& listing = dirLine->listing;
    for (std::size_t k = 1; k <= listing.entries; ++k) {
      const InfoFields info = ParseInfoLine(listing.FVal[k]);
      rows.push_back(FileRow(place_.path, listing.List[k], info.size, info.dateTime, false));
    }
  }
  SortRows(rows);
  return Listed(std::move(rows));
}

// The directories one level below `prefix` (an archive code + "/" + the directories above,
// each followed by "/"). A directory met only as part of a deeper one's name still lists;
// one with a line of its own takes its date from that line's own info line.
std::vector<PlaceRow> ImageLister::ArchiveDirectories(std::string_view prefix) const {
  std::error_code ec;
  const platform::MappedFile file = platform::MappedFile::Open(reader_.DataPath(), ec);
  std::vector<PlaceRow> rows;
  std::unordered_map<std::string, std::size_t> rowOf;  // folded name -> row
  std::string scratch;
  std::uint64_t position = 0;
  bool header = true;
  record_lines::ForEachLine(file.Text(), [&](std::string_view raw, std::size_t) {
    if (std::exchange(header, false)) return true;
    const std::string_view line = record_lines::Decoded(raw, scratch);
    const std::uint64_t own = position;
    position += record_lines::PrefixNumber(line);
    if (!record_lines::LineHasCode(line, prefix)) return true;
    const std::string_view body = record_lines::AfterPrefix(line);
    const std::size_t codeEnd = body.find(rl::kCodeEnd);
    if (codeEnd == std::string_view::npos || codeEnd < prefix.size()) return true;
    const std::string_view rest = body.substr(prefix.size(), codeEnd - prefix.size());
    const std::string_view child = rest.substr(0, rest.find('/'));
    const bool continuation = body.substr(codeEnd + 1).starts_with(rl::kContinuationValue);
    if (child.empty() || continuation) return true;
    const auto [it, added] = rowOf.try_emplace(text::Fold(child), rows.size());
    if (added) rows.push_back(FolderRow(place_.path, child, {}));
    if (child.size() == rest.size()) {
      rows[it->second].dateTime = ParseInfoLine(info_.Line(own)).dateTime;
    }
    return true;
  });
  return rows;
}

PlaceListing ListImagePlace(const Place& place, Prompter& prompter) {
  return ImageLister(place, prompter).Run();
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
  return "file";
}

std::optional<Place> ParsePlace(std::string_view text) {
  if (text::EqualsIgnoreCase(text, kMyComputer)) {
    return Place{PlaceKind::kMyComputer, std::string(kMyComputer), {}, {}, {}};
  }
  const std::string_view archives = il::kArchivesFolder;
  if (text::StartsWithIgnoreCase(text, archives) &&
      (text.size() == archives.size() || text[archives.size()] == '\\')) {
    return ArchivesPlace(text.substr(archives.size()));
  }
  if (IsShortArchivePath(text)) return ArchivesPlace(text);
  if (IsDrivePath(text)) {
    if (platform::Drives().Find(text[0]) == nullptr) return std::nullopt;
    return Place{PlaceKind::kFolder, NormalDrivePath(text), {}, {}, {}};
  }
  if (text.empty()) return std::nullopt;
  std::string logical = platform::ToLogicalPath(text);
  if (logical.empty()) return std::nullopt;
  return Place{PlaceKind::kFolder, NormalDrivePath(logical), {}, {}, {}};
}

std::string StoredImage::ImageName() const {
  return std::string(il::kArchivesFolder) + "\\" + kindCode + "\\" + name;
}

std::vector<StoredImage> StoredImages(Prompter& prompter,
                                      std::optional<std::string_view> kindCode) {
  EzIO reader(prompter, platform::UserName());
  std::vector<StoredImage> images;
  const std::string archives = ArchivesFolder();
  if (kindCode) {
    CollectImages(reader, kindCode->empty() ? archives : archives + "\\" + std::string(*kindCode),
                  *kindCode, images);
    return images;
  }
  const PlaceListing kinds = ListArchives();
  // Images of a drive without a kind code (a RAM disk) lie in "Archives" itself.
  CollectImages(reader, archives, "", images);
  for (const PlaceRow& kind : kinds.rows) {
    CollectImages(reader, archives + "\\" + kind.name, kind.name, images);
  }
  return images;
}

InfoFields ParseInfoLine(std::string_view line) {
  InfoFields fields;
  const std::string_view sizeText = line.substr(0, std::min(line.size(), il::kDateColumn));
  fields.size = Number(sizeText);
  if (line.size() > il::kDateColumn) {
    std::string_view date = line.substr(il::kDateColumn, il::kDateChars);
    while (date.ends_with(' ')) date.remove_suffix(1);
    fields.dateTime = date;
  }
  if (line.size() > il::kKindColumn) fields.kind = line[il::kKindColumn];
  return fields;
}

PlaceListing ListPlace(const Place& place, const PlaceListOptions& options, Prompter& prompter) {
  switch (place.kind) {
    case PlaceKind::kFolder:
      return ListRealFolder(place.path, options);
    case PlaceKind::kMyComputer:
      return ListMyComputer(options);
    case PlaceKind::kArchives:
      return ListArchives();
    case PlaceKind::kCollection:
      return ListCollection(place, prompter);
    case PlaceKind::kImage:
      return ListImagePlace(place, prompter);
  }
  return Failure(ListStatus::kFailed, "unknown place");
}

}  // namespace kavo::search
