#include "search/image_walk.h"

#include <array>
#include <charconv>
#include <limits>

#include "search/image_layout.h"
#include "search/zip_directory.h"
#include "storage/record_layout.h"
#include "storage/text.h"

namespace kavo::search {

namespace il = image_layout;
namespace rl = record_layout;

namespace {

constexpr std::string_view kZipExtension = ".zip";

bool IsZipName(std::string_view name) {
  return name.size() >= kZipExtension.size() &&
         text::EqualsIgnoreCase(name.substr(name.size() - kZipExtension.size()), kZipExtension);
}

// A link named "*.zip" is listed as a file: links are never followed.
bool IsArchive(const platform::FolderEntry& entry) {
  return IsZipName(entry.name) && (entry.attributes & platform::kAttrReparsePoint) == 0;
}

// "D:\music\" -> "D:\music"; a drive root keeps its "\".
std::string Shown(std::string_view folder) {
  constexpr std::size_t kRootChars = 3;
  if (folder.size() > kRootChars && folder.ends_with('\\')) folder.remove_suffix(1);
  return std::string(folder);
}

std::string_view DateText(platform::FileTime time, platform::DateTimeBuffer& buffer) {
  return time == platform::FileTime{} ? std::string_view()
                                      : platform::LocalDateTimeInto(time, buffer);
}

// Sizes and dates are formatted into buffers: a build does it for every file.
void AppendInfo(std::string& out, const platform::FolderEntry& entry, char kind) {
  std::array<char, std::numeric_limits<std::uint64_t>::digits10 + 1> size;
  const auto [end, ec] = std::to_chars(size.data(), size.data() + size.size(), entry.size);
  platform::DateTimeBuffer date;
  il::AppendInfoLine(out, std::string_view(size.data(), static_cast<std::size_t>(end - size.data())),
                     DateText(entry.modified, date), kind, entry.name);
  out.append(rl::kCrLf);
}

}  // namespace

bool IsWalkableFolder(const platform::FolderEntry& entry) {
  return (entry.attributes & platform::kAttrDirectory) != 0 &&
         (entry.attributes & platform::kAttrReparsePoint) == 0 && !entry.otherFileSystem;
}

std::string ListedText(const ImageCounters& counters) {
  return "Listed: " + std::to_string(counters.filesListed) + " files(" +
         std::to_string(counters.zipEntries) + " compressed) & " +
         std::to_string(counters.folders) + " folders";
}

// The names are views into the walk's listing, which stays as it is until the folder is
// written. Each file's info line is rl::kInfoLineBytes of `fileInfo`, line break included.
struct ImageWalk::FolderContents {
  std::string ownInfo;
  std::vector<std::string_view> fileNames;
  std::string fileInfo;
  std::vector<std::string_view> zipNames;
  std::vector<std::string> zipInfo;
  std::string zipLines;  // the archives' lines, each starting with CR LF
  std::vector<std::string> zipEntryInfo;
  std::vector<std::pair<std::string, platform::FileTime>> subFolders;
};

std::uint64_t ImageWalk::ListFile(const std::string& folder, platform::FileTime folderTime) {
  if (progress_.Yield()) return 0;
  std::error_code ec;
  const platform::ListResult listed = listFolder_(folder, entries_, folderDeadline_, ec);
  if (listed != platform::ListResult::kOk) {
    // An unreadable folder contributes nothing, but the build names it.
    if (listed != platform::ListResult::kStopped) unreadableFolders_.push_back(Shown(folder));
    return 0;
  }
  FolderContents contents;
  std::uint64_t folderBytes = 0;
  for (const platform::FolderEntry& entry : entries_) {
    if (IsWalkableFolder(entry)) {
      contents.subFolders.emplace_back(entry.name, entry.modified);
      continue;
    }
    folderBytes += entry.size;
    if (IsArchive(entry)) {
      contents.zipNames.push_back(entry.name);
      std::string info;
      AppendInfo(info, entry, il::kKindZip);
      info.resize(rl::kInfoTextBytes);
      contents.zipInfo.push_back(std::move(info));
    } else {
      contents.fileNames.push_back(entry.name);
      AppendInfo(contents.fileInfo, entry, il::kKindFile);
    }
  }
  // The folder's own line: the total of its own files' sizes (what its size column can
  // meaningfully hold), its date, and whether it has sub-folders.
  platform::DateTimeBuffer date;
  contents.ownInfo = il::InfoLine(
      std::to_string(folderBytes), DateText(folderTime, date),
      contents.subFolders.empty() ? il::kKindFolder : il::kKindFolderWithSubfolders, {});
  ReadArchives(folder, contents);
  EmitFolder(folder, contents);
  counters_.totalBytes += folderBytes;
  std::uint64_t total = folderBytes;
  for (const auto& [name, time] : contents.subFolders) {
    if (progress_.Yield()) break;
    total += ListFile(folder + name + "\\", time);
  }
  return total;
}

void ImageWalk::ReadArchives(const std::string& folder, FolderContents& contents) {
  for (std::size_t i = 0; i < contents.zipNames.size() && !progress_.Yield(); ++i) {
    const std::string path = folder + std::string(contents.zipNames[i]);
    std::string code = zio_.EncFolder(path, 1);
    code.pop_back();  // the archive is a folder without its final ">"
    const ZipDirectoryRequest request{code, contents.zipInfo[i], zio_.CaseSensitive()};
    const ZipDirectory zip =
        readArchive_ ? readArchive_(path, request, counters_.zipEntries, &progress_)
                     : ReadZipDirectory(path, request, counters_.zipEntries, &progress_);
    if (zip.error) {
      ListDamagedItem(context_, folder, contents.zipNames[i], ErrorNumber(zip.error));
      damagedArchives_.push_back(path);
    }
    contents.zipLines += zip.lines;
    contents.zipEntryInfo.push_back(contents.zipInfo[i]);
    contents.zipEntryInfo.insert(contents.zipEntryInfo.end(), zip.infoLines.begin(),
                                 zip.infoLines.end());
  }
}

// One folder line, or, past the 4-digit count, a line followed by continuation lines that
// each begin with a copy of the folder's own info line.
void ImageWalk::EmitFolder(const std::string& folder, const FolderContents& contents) {
  const std::string code = zio_.EncFolder(folder, 1);
  const std::size_t perLine = il::kMaxLineCount - 1;
  std::string lines;
  std::size_t next = 0;
  do {
    const std::size_t count = std::min(perLine, contents.fileNames.size() - next);
    if (next > 0) lines.append(rl::kCrLf);
    lines.append(il::PrefixText(count + 1)).append(code);
    if (next > 0) lines.append(il::kContinuationValue);
    lines.push_back(rl::kEntryEnd);
    info_.Append(contents.ownInfo);
    info_.Append(rl::kCrLf);
    for (std::size_t i = next; i < next + count; ++i) {
      lines.append(contents.fileNames[i]).append(">|");
    }
    const std::size_t infoLine = rl::kInfoLineBytes;
    info_.Append(std::string_view(contents.fileInfo).substr(next * infoLine, count * infoLine));
    next += count;
  } while (next < contents.fileNames.size());
  for (const std::string& line : contents.zipEntryInfo) {
    info_.Append(line);
    info_.Append(rl::kCrLf);
  }
  lines.append(contents.zipLines).append(rl::kCrLf);
  records_.Append(lines);
  ++counters_.folders;
  counters_.filesListed += contents.fileNames.size() + contents.zipNames.size();
  progress_.AddDone(contents.fileNames.size() + contents.zipNames.size() + 1);
}

}  // namespace kavo::search
