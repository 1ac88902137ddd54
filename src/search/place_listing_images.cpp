// The image collections under "Archives", the images of one drive kind, and the folders
// inside a disk image or inside a zip archive kept in one.
#include <algorithm>
#include <map>
#include <unordered_map>
#include <utility>

#include "platform/drive_facts.h"
#include "platform/paths.h"
#include "platform/program_folder.h"
#include "search/entry_comments.h"
#include "search/image_check.h"
#include "search/image_files.h"
#include "search/image_layout.h"
#include "search/place_listing_parts.h"
#include "storage/ezio.h"
#include "storage/record_layout.h"
#include "storage/record_lines.h"
#include "storage/text.h"

namespace kavo::search {

namespace il = image_layout;
namespace rl = record_layout;
using listing::DateText;
using listing::EndsWithIgnoreCase;
using listing::Failure;
using listing::FileRow;
using listing::FolderRow;
using listing::kZipExtension;
using listing::Listed;
using listing::NonEmptyParts;
using listing::Number;
using listing::SortRows;
using listing::StatusOf;

namespace {

constexpr std::string_view kCollectionType = "Collection";
constexpr std::string_view kImageType = "Disk Image";
// Values that the image's context menu adds to the drive facts line ("Lend to...",
// "Comment..."); the blank in the first name belongs to it.
constexpr std::string_view kFactLentTo = "lend ";
constexpr std::string_view kFactComment = "comme";

std::string ArchivesFolder() {
  return platform::ProgramFolder() + "\\" + std::string(il::kArchivesFolder);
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
  // Rows of `folder` ("Docs\\a.zip\\sub") get the comments people gave them.
  PlaceListing WithComments(std::vector<PlaceRow> rows) const;
  PlaceListing NotFound() const { return Failure(ListStatus::kNotFound, "no " + place_.path); }
  PlaceListing Damaged() const { return Failure(ListStatus::kDamaged, DamagedImageText(setName_)); }

  const Place& place_;
  std::string setName_;
  EzIO reader_;
  InfoFile info_;
  bool unreadable_ = false;
};

PlaceListing ImageLister::Run() {
  if (reader_.SetStreamAs(setName_, 0)) return Failure(ListStatus::kNotFound, "no " + setName_);
  if (!ImageFilesAgree(ImageFiles::Named(setName_))) return Damaged();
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
    if (!InfoLineFits(listing.FVal[k], listing.List[k], InfoRole::kEntry)) return Damaged();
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
    if (!InfoLineFits(listing.FVal[k], name, InfoRole::kFolder)) return Damaged();
    const InfoFields info = ParseInfoLine(listing.FVal[k]);
    rows.push_back(info.kind == il::kKindZip
                       ? FileRow(place_.path, name, info.size, info.dateTime, true)
                       : FolderRow(place_.path, name, info.dateTime));
  }
  return WithComments(std::move(rows));
}

PlaceListing ImageLister::WithComments(std::vector<PlaceRow> rows) const {
  const std::map<std::string, std::string> comments = FolderComments(reader_, place_.inside);
  for (PlaceRow& row : rows) {
    if (const auto it = comments.find(row.name); it != comments.end()) row.comment = it->second;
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
      if (!InfoLineFits(listing.FVal[k], listing.List[k], InfoRole::kEntry)) return Damaged();
      const InfoFields info = ParseInfoLine(listing.FVal[k]);
      rows.push_back(FileRow(place_.path, listing.List[k], info.size, info.dateTime, false));
    }
  }
  return WithComments(std::move(rows));
}

// The directories one level below `prefix` (an archive code + "/" + the directories above,
// each followed by "/"). A directory met only as part of a deeper one's name still lists;
// one with a line of its own takes its date from that line's own info line.
std::vector<PlaceRow> ImageLister::ArchiveDirectories(std::string_view prefix) const {
  std::error_code ec;
  const platform::MappedFile file = platform::MappedFile::Open(reader_.DataPath(), ec);
  std::vector<PlaceRow> rows;
  std::unordered_map<std::string, std::size_t> rowOf;  // name (folded unless exact) -> row
  std::string scratch;
  std::uint64_t position = 0;
  bool header = true;
  record_lines::ForEachLine(file.Text(), [&](std::string_view raw, std::size_t) {
    if (std::exchange(header, false)) return true;
    const std::string_view line = record_lines::Decoded(raw, scratch);
    const std::uint64_t own = position;
    position += record_lines::PrefixNumber(line);
    if (!record_lines::LineHasCode(line, prefix, reader_.CaseSensitive())) return true;
    const std::string_view body = record_lines::AfterPrefix(line);
    const std::size_t codeEnd = body.find(rl::kCodeEnd);
    if (codeEnd == std::string_view::npos || codeEnd < prefix.size()) return true;
    const std::string_view rest = body.substr(prefix.size(), codeEnd - prefix.size());
    const std::string_view child = rest.substr(0, rest.find('/'));
    const bool continuation = body.substr(codeEnd + 1).starts_with(rl::kContinuationValue);
    if (child.empty() || continuation) return true;
    const std::string key = reader_.CaseSensitive() ? std::string(child) : text::Fold(child);
    const auto [it, added] = rowOf.try_emplace(key, rows.size());
    if (added) rows.push_back(FolderRow(place_.path, child, {}));
    if (child.size() == rest.size()) {
      rows[it->second].dateTime = ParseInfoLine(info_.Line(own)).dateTime;
    }
    return true;
  });
  return rows;
}

}  // namespace

PlaceListing listing::ListArchives() {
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

PlaceListing listing::ListCollection(const Place& place, Prompter& prompter) {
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

PlaceListing listing::ListImagePlace(const Place& place, Prompter& prompter) {
  return ImageLister(place, prompter).Run();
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
  const PlaceListing kinds = listing::ListArchives();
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

}  // namespace kavo::search
