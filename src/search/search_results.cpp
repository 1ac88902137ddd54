/*
 * Builds result rows from image matches (a folder path, an entry name and a fixed-column info
 * line) and from entries met by the disk scan, and passes them through ResultList, which drops
 * what the rules exclude, counts the rest and hands them to a sink in batches. Info lines are read
 * by column: size digits before the date column, the date text at kDateColumn, the kind byte at
 * kKindColumn. A short or empty info line gives size 0, no date and a blank kind, which lists as a
 * file. The finished search's summary text and stored-search key are built here too.
 */
#include "search/search_results.h"

#include <utility>

#include "search/image_layout.h"
#include "storage/file_size_text.h"
#include "storage/text.h"

namespace kavo::search {

namespace il = image_layout;

namespace {

constexpr char kArchiveSeparator = '/';
constexpr std::string_view kZipExtension = ".zip";

std::string_view TrimBlanks(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string_view WithoutTrailingSeparator(std::string_view path) {
  if (path.ends_with('\\')) path.remove_suffix(1);
  return path;
}

// The folder shown for a parent path: without its final "\", except at a root ("D:\",
// "Archives\RM\Stick:\"), which keeps it.
std::string ShownFolder(std::string_view parent) {
  // "D:\" -> "D:" -> "D:\" again, while "D:\a\" -> "D:\a".
  parent = WithoutTrailingSeparator(parent);
  std::string shown(parent);
  if (shown.ends_with(':')) shown.push_back('\\');
  return shown;
}

// "D:\a\b.zip/doc/sub\" -> "b.zip": the archive of an item inside it.
std::string ArchiveName(std::string_view folder) {
  // "D:\a\b.zip/doc/sub\" -> "D:\a\b.zip/doc/sub" -> after the last "\": "b.zip/doc/sub" -> up to
  // the first "/": "b.zip"; an entry at the archive's root ("D:\a\b.zip\") also gives "b.zip".
  folder = WithoutTrailingSeparator(folder);
  const std::size_t slash = folder.rfind('\\');
  std::string_view last = slash == std::string_view::npos ? folder : folder.substr(slash + 1);
  return std::string(last.substr(0, last.find(kArchiveSeparator)));
}

std::uint64_t InfoSize(std::string_view info) {
  std::uint64_t value = 0;
  // Leading blanks are skipped, then decimal digits are read until a non-digit or the date column;
  // an empty line yields 0.
  std::size_t pos = info.find_first_not_of(' ');
  for (; pos < il::kDateColumn && pos < info.size() && info[pos] >= '0' && info[pos] <= '9';
       ++pos) {
    value = value * 10 + static_cast<std::uint64_t>(info[pos] - '0');
  }
  return value;
}

std::string InfoDateTime(std::string_view info) {
  // A line that ends before the date column has no date; otherwise up to kDateChars characters are
  // taken, trimmed of blanks.
  if (info.size() <= il::kDateColumn) return {};
  return std::string(TrimBlanks(info.substr(il::kDateColumn, il::kDateChars)));
}

char InfoKind(std::string_view info) {
  return info.size() > il::kKindColumn ? info[il::kKindColumn] : ' ';
}

bool IsZipName(std::string_view name) {
  return name.size() >= kZipExtension.size() &&
         text::EqualsIgnoreCase(name.substr(name.size() - kZipExtension.size()), kZipExtension);
}

// A folder line matched by its own name: the folder, an archive (its root line) or a
// directory inside an archive.
std::optional<ResultRow> FolderMatchRow(std::string_view folder, std::string_view info) {
  const std::string_view path = WithoutTrailingSeparator(folder);
  // An empty path is dropped as well as a drive root.
  if (path.empty() || path.ends_with(':')) return std::nullopt;  // a drive root is no result
  const char kind = InfoKind(info);
  ResultRow row;
  row.path = path;
  std::size_t cut = path.rfind('\\');
  if (kind == il::kKindZipEntry) {
    // A directory inside an archive is named after its last part.
    const std::size_t slash = path.rfind(kArchiveSeparator);
    // Cuts at whichever of the last "\" or "/" comes later: "D:\a\b.zip/doc/sub" gives name "sub"
    // and folder "D:\a\b.zip/doc".
    if (slash != std::string_view::npos && (cut == std::string_view::npos || slash > cut)) {
      cut = slash;
    }
    row.zippedIn = ArchiveName(folder);
  }
  row.name = cut == std::string_view::npos ? path : path.substr(cut + 1);
  row.folder =
      ShownFolder(cut == std::string_view::npos ? std::string_view() : path.substr(0, cut));
  // Only an archive's own line carries a size; a folder or a directory inside an archive gets
  // none.
  if (kind == il::kKindZip) {
    row.kind = ResultKind::kZip;
    row.size = InfoSize(info);
  } else {
    row.kind = ResultKind::kFolder;
  }
  row.dateTime = InfoDateTime(info);
  row.extension = TypeKey(row.name);
  return row;
}

}  // namespace

std::string_view ResultKindWord(ResultKind kind) {
  switch (kind) {
    case ResultKind::kFolder:
      return "folder";
    case ResultKind::kFile:
      return "file";
    case ResultKind::kZip:
      return "zip";
    case ResultKind::kZipEntry:
      return "zipentry";
  }
  return {};
}

std::string TypeKey(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  // "a.b.txt" -> "txt", "a." -> "" and "README" -> " ".
  return dot == std::string_view::npos ? std::string(" ") : std::string(name.substr(dot + 1));
}

std::optional<ResultRow> ImageMatchRow(std::string_view folder, std::string_view file,
                                       std::string_view info) {
  // An empty `file` means the folder line itself matched.
  if (file.empty()) return FolderMatchRow(folder, info);
  ResultRow row;
  row.path.reserve(folder.size() + file.size());
  row.path.append(folder).append(file);
  row.name = file;
  row.folder = ShownFolder(folder);
  switch (InfoKind(info)) {
    case il::kKindZipEntry:
      row.kind = ResultKind::kZipEntry;
      row.zippedIn = ArchiveName(folder);
      break;
    case il::kKindZip:
      row.kind = ResultKind::kZip;
      break;
    default:  // a file, also when the info file could not tell
      row.kind = ResultKind::kFile;
  }
  row.size = InfoSize(info);
  row.dateTime = InfoDateTime(info);
  row.extension = TypeKey(row.name);
  return row;
}

ResultRow FolderEntryRow(std::string_view folder, const platform::FolderEntry& entry) {
  ResultRow row;
  row.path.append(folder).append(entry.name);
  row.name = entry.name;
  row.folder = ShownFolder(folder);
  // Directories get no size; any other entry whose name ends in ".zip", in any case, lists as a
  // zip.
  if ((entry.attributes & platform::kAttrDirectory) != 0) {
    row.kind = ResultKind::kFolder;
  } else {
    row.kind = IsZipName(entry.name) ? ResultKind::kZip : ResultKind::kFile;
    row.size = entry.size;
  }
  // A time equal to the default FileTime leaves `dateTime` empty.
  if (entry.modified != platform::FileTime{}) {
    row.dateTime = platform::LocalDateTimeText(entry.modified);
  }
  row.extension = TypeKey(row.name);
  return row;
}

void ResultList::AddImageMatch(std::string_view folder, std::string_view file,
                               std::string_view info, bool realPaths) {
  // Entries inside archives have no file to test, so a filter leaves them out.
  if (InfoKind(info) == il::kKindZipEntry && (!rules_.zipEntries || rules_.FilterActive())) {
    return;
  }
  std::optional<ResultRow> row = ImageMatchRow(folder, file, info);
  // No row means a drive root or empty path, which is neither counted nor rejected.
  if (!row || Rejects(*row, info, realPaths)) return;
  Add(std::move(*row));
}

void ResultList::AddFolderEntry(std::string_view folder, const platform::FolderEntry& entry) {
  ResultRow row = FolderEntryRow(folder, entry);
  // Scan entries have no info line, so the criteria always test the real path.
  if (Rejects(row, {}, true)) return;
  Add(std::move(row));
}

bool ResultList::Rejects(const ResultRow& row, std::string_view info, bool realPaths) {
  if (!rules_.FilterActive()) return false;
  const CriteriaItem item = realPaths ? CriteriaItem::Path(row.path) : CriteriaItem::InfoLine(info);
  if (!CriteriaReject(*rules_.criteria, item, progress_)) return false;
  // Only rows that reach the criteria test and fail it are counted here.
  ++rejected_;
  return true;
}

void ResultList::Add(ResultRow row) {
  ++count_;
  // Folders never add to the total, and rows without a size add nothing; an archive's row adds its
  // size.
  if (row.kind != ResultKind::kFolder && row.size) totalBytes_ += *row.size;
  batch_.push_back(std::move(row));
  // At 256 rows the batch goes to the sink; the tail waits for the owner's final Flush.
  if (batch_.size() >= kBatchRows) Flush();
}

void ResultList::Flush() {
  if (batch_.empty()) return;
  // The sink takes ownership of the full vector, and the emptied batch reserves room for the next
  // 256 rows.
  std::vector<ResultRow> rows = std::exchange(batch_, {});
  batch_.reserve(kBatchRows);
  sink_.Deliver(std::move(rows));
}

std::string ResultText(std::uint64_t count, std::uint64_t totalBytes, std::string_view text,
                       bool fromMyComputer) {
  if (count > 0) {
    // For example 3 matches of 2048 bytes give "3 items(" + FormatFileSize(2048) + ") named like "
    // + the text.
    return std::to_string(count) + " items(" + FormatFileSize(static_cast<double>(totalBytes)) +
           ") named like " + std::string(text);
  }
  std::string none = "no items named like " + std::string(text);
  if (!fromMyComputer) none += ". Try searching again from My Computer";
  return none;
}

std::string StoredSearchKey(std::string_view text, std::string_view place) {
  // StoredSearchKey("mp3", "C:\") gives "Search result for mp3>C:\>mp3".
  std::string key = "Search result for ";
  key.append(text).push_back('>');
  key.append(place).push_back('>');
  key.append(text);
  return key;
}

}  // namespace kavo::search
