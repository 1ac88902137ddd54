// The walk that turns a drive into image lines: one folder line per folder (depth first,
// each folder's line before those of its sub-folders), the lines of the zip archives met on
// the way, and one info line per folder, file and archive entry.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/enumerate.h"
#include "platform/progress.h"
#include "search/image_files.h"
#include "search/zip_directory.h"
#include "storage/ezio.h"
#include "storage/utility_command.h"

namespace kavo::search {

struct ImageCounters {
  std::uint64_t folders = 0;      // folder lines written
  std::uint64_t filesListed = 0;  // files met: ordinary files and archives (folders apart)
  std::uint64_t zipEntries = 0;   // entries read from archives
  std::uint64_t totalBytes = 0;   // sizes of the files met
};

// "Listed: N files(Z compressed) & F folders", the status after an image build.
std::string ListedText(const ImageCounters& counters);

// How the walk reads a folder (platform::ListFolder; tests put failures in).
using FolderLister =
    std::function<platform::ListResult(std::string_view, std::vector<platform::FolderEntry>&,
                                       std::chrono::milliseconds, std::error_code&)>;

// A folder the walk enters: links are listed, never followed; another file system is another
// drive.
bool IsWalkableFolder(const platform::FolderEntry& entry);

// Reads an archive's directory for the walk (ReadZipDirectory's arguments); a watch keeps
// what it read of archives that did not change.
using ArchiveReader = std::function<ZipDirectory(std::string_view path,
                                                 const ZipDirectoryRequest& request,
                                                 std::uint64_t& entryCount,
                                                 const Progress* progress)>;

class ImageWalk {
 public:
  // `zio` has the record set under construction selected: its dictionary receives the folder
  // names. Damaged folders and archives are reported through `context`.
  // `folderDeadline` limits each folder's opening (a sleeping drive); fixed disks need none.
  ImageWalk(EzIO& zio, UtilityContext& context, Progress& progress, AppendFile& records,
            AppendFile& info, std::chrono::milliseconds folderDeadline,
            FolderLister listFolder = platform::ListFolder, ArchiveReader readArchive = {})
      : zio_(zio),
        context_(context),
        progress_(progress),
        records_(records),
        info_(info),
        folderDeadline_(folderDeadline),
        listFolder_(std::move(listFolder)),
        readArchive_(std::move(readArchive)) {}

  // Walks `folder` (a logical path ending with "\") and everything below it; the total size
  // of the files met. Returns early once a stop is requested.
  std::uint64_t ListFile(const std::string& folder, platform::FileTime folderTime);

  const ImageCounters& Counters() const { return counters_; }
  // Folders that could not be listed ("D:\locked"): they and everything below them are
  // missing from the image.
  const std::vector<std::string>& UnreadableFolders() const { return unreadableFolders_; }
  // Archives the zip reader could not list whole; what it could list is in the image.
  const std::vector<std::string>& DamagedArchives() const { return damagedArchives_; }

 private:
  struct FolderContents;
  void ReadArchives(const std::string& folder, FolderContents& contents);
  void EmitFolder(const std::string& folder, const FolderContents& contents);

  EzIO& zio_;
  UtilityContext& context_;
  Progress& progress_;
  AppendFile& records_;
  AppendFile& info_;
  std::chrono::milliseconds folderDeadline_;
  FolderLister listFolder_;
  ArchiveReader readArchive_;  // none: each archive is read from the disk
  ImageCounters counters_;
  std::vector<std::string> unreadableFolders_;
  std::vector<std::string> damagedArchives_;
  std::vector<platform::FolderEntry> entries_;  // reused by every folder
};

}  // namespace kavo::search
