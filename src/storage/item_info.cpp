// "inf": the information text of a listed item.
#include "storage/item_info.h"

#include <optional>
#include <string>
#include <string_view>

#include "platform/enumerate.h"
#include "platform/file_system.h"
#include "storage/file_size_text.h"
#include "storage/gen_run.h"
#include "storage/text.h"

namespace kavo {
namespace {

// The target is taken only when the path starts with "accessories" (letter case ignored) and holds
// the mark; otherwise the path is used as given. For example, "Accessories\Fav/</C:\X.txt" gives
// "C:\X.txt".
constexpr std::string_view kFavouriteMark = "/</";
constexpr std::string_view kZipFolderMark = ".zip/";
constexpr std::string_view kZipEntryIcon = "vZ";

// A favourite's key carries its real target after the mark.
std::string RealPath(const ItemInfoRequest& request) {
  if (!text::StartsWithIgnoreCase(request.path, "accessories")) return request.path;
  const std::size_t mark = request.path.find(kFavouriteMark);
  if (mark == std::string::npos) return request.path;
  return request.path.substr(mark + kFavouriteMark.size());
}

// The folder holding `path`; inside a zip archive ".zip/" separates as "\" does.
std::string ParentOf(std::string_view path) {
  // The cut falls at whichever is later: the last "\" or the "/" of the last ".zip/". For example,
  // in "C:\A\b.zip/c.txt" the "\" is at 4 and the "/" at 10, so the result is "C:\A\b.zip". A path
  // with neither gives "".
  std::size_t cut = path.find_last_of('\\');
  const std::size_t zip = path.rfind(kZipFolderMark);
  if (zip != std::string_view::npos) {
    const std::size_t afterZip = zip + kZipFolderMark.size() - 1;  // at the "/"
    if (cut == std::string_view::npos || afterZip > cut) cut = afterZip;
  }
  return cut == std::string_view::npos ? std::string() : std::string(path.substr(0, cut));
}

// The archive an entry lives in: the path up to its ".zip" (or before "|").
std::string ArchiveOf(std::string_view path) {
  // A "|" takes precedence over ".zip/". Adding 4 to the ".zip/" position keeps ".zip" and drops
  // the "/", so "C:\A\b.zip/c.txt" gives "C:\A\b.zip".
  const std::size_t bar = path.find('|');
  if (bar != std::string_view::npos) return std::string(path.substr(0, bar));
  const std::size_t zip = path.rfind(kZipFolderMark);
  if (zip != std::string_view::npos) return std::string(path.substr(0, zip + 4));
  return std::string(path);
}

bool IsFolder(const std::string& path) {
  // A missing path or a status error counts as not a folder.
  std::error_code ec;
  const std::optional<platform::FileStatus> status = platform::Status(path, ec);
  return status && status->IsDirectory();
}

// This is the key up to its first "\" (the whole key when there is none). It is used below to tell
// whether a key begins with a drive such as "C:".
std::string FirstField(std::string_view key) { return std::string(key.substr(0, key.find('\\'))); }

// The date part of a "date time" column text.
std::string ShortDate(std::string_view dateTime) {
  // A text without a space is kept whole.
  return std::string(dateTime.substr(0, dateTime.find(' ')));
}

}  // namespace

std::string ItemInfoText(const DisplayPaths& paths, const ItemInfoRequest& request) {
  const std::string path = RealPath(request);
  const ItemColumns& columns = request.columns;
  const bool searchView = !request.mode.empty() && request.mode.front() == 'S';
  std::string info;
  if (searchView) {
    info = "Path: " + ShortDisplayPath(paths, ParentOf(path), "");
    // A folder in search results returns here with only the Path line, which has no trailing "\n".
    if (IsFolder(path)) return info;
    info += '\n';
  }
  const std::string& type = columns.type.empty() ? columns.extensionType : columns.type;
  if (!searchView && !type.empty()) info += "Type: " + type + '\n';

  // For a zip entry the modification time is read from the archive that ArchiveOf derives from the
  // path, not from the entry's path.
  const bool zipEntry = columns.iconKey.find(kZipEntryIcon) != std::string::npos;
  const std::optional<platform::FileTime> time =
      platform::ModifiedTime(zipEntry ? ArchiveOf(path) : path);
  std::string date;
  std::string size;
  if (time) {
    date = platform::LocalDateTimeText(*time);
    const std::optional<std::uint64_t> bytes =
        IsFolder(path) ? std::nullopt : platform::FileSize(path);
    size = bytes ? FormatFileSize(static_cast<double>(*bytes)) : columns.size;
  } else {
    date = ShortDate(columns.dateModified);
    // The "C" mode shows the "Total Size " column instead of " Size".
    size = request.mode == "C" ? columns.totalSize : columns.size;
    if (FirstField(request.key).find(':') != std::string::npos) {
      // The missing-item line goes in front of whatever lines were already gathered (Path or
      // Type).
      info = std::string(kItemMissing) + '\n' + info;
    }
  }
  if (!date.empty()) info += "Date Modified: " + date + '\n';
  if (!size.empty()) info += "Size: " + size + '\n';
  return info;
}

void RegisterItemInfoWords(UtilityCommandTable& table) {
  table.Register("inf",
                 [](UtilityContext& context, std::string& a1, std::string& a2, std::string& a3) {
                   // a1 is the path, a2 the key and a3 the mode. iconKey and extensionType stay
                   // empty here, so a request from this word reads its time from the path itself
                   // and takes Type only from the column.
                   ItemInfoRequest request{a1, a2, a3, {}};
                   if (context.items) {
                     ItemColumns& columns = request.columns;
                     // Columns are looked up by the key a2. The names keep their spaces (" Size",
                     // "Total Size "), so they must match the list's column names exactly.
                     columns.type = context.items->ColumnText(a2, "Type");
                     columns.size = context.items->ColumnText(a2, " Size");
                     columns.totalSize = context.items->ColumnText(a2, "Total Size ");
                     columns.dateModified = context.items->ColumnText(a2, "Date Modified");
                   }
                   return ItemInfoText(context.paths, request);
                 });
}

}  // namespace kavo
