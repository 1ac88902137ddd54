// Putting a trashed item back where its .trashinfo says it came from.
#include <dirent.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "platform/posix/host_io.h"
#include "platform/posix/trash.h"
#include "platform/posix/trash_info.h"

namespace kavo::platform::posix {

namespace {

constexpr int kHexBase = 16;

std::string Join(std::string_view folder, std::string_view name) {
  std::string path(folder);
  if (!path.ends_with('/')) path += '/';
  path += name;
  return path;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Other programs may encode more than PercentEncodePath does, so any %XX is taken back.
std::string PercentDecode(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // i + 2 < size makes sure both digit positions exist before they are read.
    if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
        HexValue(text[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(text[i + 1]) * kHexBase + HexValue(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

struct InfoRecord {
  std::string path;  // decoded Path= value
  std::string date;  // DeletionDate= as written: its form sorts by time
};

std::optional<InfoRecord> ReadInfo(const std::string& infoPath) {
  std::ifstream in(infoPath);
  if (!in) return std::nullopt;
  std::string line;
  // The first line must be exactly the header. Later, a repeated Path= overwrites the earlier one,
  // unknown lines are ignored, and a missing DeletionDate leaves the date empty, which sorts
  // earliest.
  if (!std::getline(in, line) || line != kTrashInfoHeader) return std::nullopt;
  InfoRecord record;
  bool hasPath = false;
  while (std::getline(in, line)) {
    if (line.starts_with(kTrashInfoPathKey)) {
      record.path = PercentDecode(std::string_view(line).substr(kTrashInfoPathKey.size()));
      hasPath = true;
    } else if (line.starts_with(kTrashInfoDateKey)) {
      record.date = line.substr(kTrashInfoDateKey.size());
    }
  }
  if (!hasPath) return std::nullopt;
  return record;
}

struct DirCloser {
  // Used as the unique_ptr deleter so the directory is closed on every return.
  void operator()(DIR* dir) const { closedir(dir); }
};

// The trashed name (without .trashinfo) recorded for `pathValue`, the latest one first.
std::optional<std::string> FindTrashedName(const std::string& infoFolder,
                                           std::string_view pathValue, std::error_code& ec) {
  std::unique_ptr<DIR, DirCloser> dir(opendir(infoFolder.c_str()));
  if (!dir) {
    ec = LastError();
    return std::nullopt;
  }
  std::optional<std::string> best;
  std::string bestDate;
  // Every .trashinfo in info/ is read, and only records whose decoded Path= equals pathValue
  // compete.
  while (const dirent* entry = readdir(dir.get())) {
    const std::string_view name = entry->d_name;
    if (!name.ends_with(kTrashInfoExtension)) continue;
    const std::optional<InfoRecord> record = ReadInfo(Join(infoFolder, name));
    // Only a strictly older date is skipped, so among equal dates the entry that readdir returns
    // last wins.
    if (!record || record->path != pathValue || (best && record->date < bestDate)) continue;
    best = std::string(name.substr(0, name.size() - kTrashInfoExtension.size()));
    bestDate = record->date;
  }
  // No matching record gives no_such_file_or_directory.
  if (!best) ec = std::make_error_code(std::errc::no_such_file_or_directory);
  return best;
}

// `trashedName` when its .trashinfo records `pathValue`.
std::optional<std::string> CheckTrashedName(const std::string& infoFolder,
                                            std::string_view pathValue,
                                            std::string_view trashedName, std::error_code& ec) {
  const std::optional<InfoRecord> record =
      ReadInfo(Join(infoFolder, std::string(trashedName) + std::string(kTrashInfoExtension)));
  // A name containing "/" is refused, so the name stays one entry inside info/ and files/.
  if (record && record->path == pathValue && trashedName.find('/') == std::string_view::npos) {
    return std::string(trashedName);
  }
  ec = std::make_error_code(std::errc::no_such_file_or_directory);
  return std::nullopt;
}

}  // namespace

bool RestoreInto(const TrashDir& trash, std::string_view pathValue, std::string_view trashedName,
                 const std::string& hostPath, std::error_code& ec) {
  const std::string infoFolder = Join(trash.root, kTrashInfoFolder);
  const std::optional<std::string> name =
      trashedName.empty() ? FindTrashedName(infoFolder, pathValue, ec)
                          : CheckTrashedName(infoFolder, pathValue, trashedName, ec);
  if (!name) return false;
  const std::string trashed = Join(Join(trash.root, kTrashFilesFolder), *name);
  // The record is touched only after the item is back, so a failed rename leaves it in place for
  // another try.
  if (!RenameNoReplace(trashed, hostPath, ec)) return false;
  const std::string infoPath = Join(infoFolder, *name + std::string(kTrashInfoExtension));
  unlink(infoPath.c_str());  // the item is back even if its record stays
  return true;
}

}  // namespace kavo::platform::posix
