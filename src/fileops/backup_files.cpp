/*
 * Carries out the file steps for a backup folder: building version paths, copying a file into
 * place through a hidden temp file beside it, renumbering versions, and writing or reading the
 * data file that names the watched file. Paths are joined with '\' as the separator, and each step
 * reports failure through a bool or an error_code.
 */
#include "fileops/backup_files.h"

#include "fileops/backup_layout.h"
#include "fileops/backup_list.h"
#include "platform/file_system.h"
#include "platform/shell.h"

namespace kavo::fileops {

namespace {

constexpr std::string_view kCopyTempLead = ".";
constexpr std::string_view kCopyTempTail = ".kavo-copy";

// For "D:\x\a.txt" this gives "D:\x\.a.txt.kavo-copy", in the same folder, so the final rename
// does not move the file to another folder.
std::string TempBeside(std::string_view to) {
  return ParentFolderOf(to) + "\\" + std::string(kCopyTempLead) + BackupFileName(to) +
         std::string(kCopyTempTail);
}

}  // namespace

std::string ParentFolderOf(std::string_view path) {
  const std::size_t slash = path.rfind('\\');
  // With no '\' in the path the result is empty.
  return std::string(path.substr(0, slash == std::string_view::npos ? 0 : slash));
}

std::string VersionPath(std::string_view folder, int number, std::string_view fileName) {
  return std::string(folder) + "\\" + VersionFileName(number, fileName);
}

bool CopyFileOver(std::string_view from, std::string_view to, std::error_code& ec,
                  std::stop_token stop) {
  const std::string temp = TempBeside(to);
  std::error_code ignored;
  platform::RemoveFile(temp, ignored);  // left by a copy that a crash cut short
  Progress progress(std::move(stop));
  if (!platform::TransferItem(from, temp, platform::TransferMode::kCopy, progress, ec)) {
    // A failed or stopped transfer leaves no partial temp file behind, and `to` has not been
    // touched.
    platform::RemoveFile(temp, ignored);
    return false;
  }
  if (platform::RenameReplacing(temp, to, ec)) return true;
  platform::RemoveFile(temp, ignored);
  return false;
}

bool ShiftVersions(std::string_view folder, std::string_view fileName, int start, int last,
                   std::error_code& ec) {
  // Counting down makes room before filling it. With start 1 and last 3, version 02 moves to 03
  // before 01 moves to 02, so no rename overwrites a version that has not moved yet. A missing
  // number is skipped and leaves a gap.
  for (int k = last - 1; k >= start; --k) {
    const std::string from = VersionPath(folder, k, fileName);
    if (!platform::Exists(from)) continue;
    if (!platform::RenameReplacing(from, VersionPath(folder, k + 1, fileName), ec)) return false;
  }
  return true;
}

void WriteBackupDataFile(std::string_view folder, std::string_view watchedPath) {
  const std::string path = std::string(folder) + "\\" + std::string(kDataFileName);
  const std::string other = std::string(folder) + "\\" + std::string(kDataFileOtherName);
  if (platform::Exists(path) || platform::Exists(other)) return;
  std::error_code ec;
  // The error is not reported; a later ReadBackupDataFile then simply finds nothing.
  platform::ReplaceFile(path, watchedPath, ec);
}

std::optional<std::string> ReadBackupDataFile(std::string_view folder) {
  for (std::string_view name : {kDataFileName, kDataFileOtherName}) {
    std::error_code ec;
    std::string text = platform::ReadWholeFile(std::string(folder) + "\\" + std::string(name), ec);
    // A file that cannot be read, or is empty, falls through to the other spelling.
    if (!ec && !text.empty()) return text;
  }
  return std::nullopt;
}

}  // namespace kavo::fileops
