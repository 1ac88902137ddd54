/*
 * Carries out the person's actions on a watched file's versions: listing what its backup folder
 * holds, copying a version back over the file or to another place, and removing the file from the
 * list with or without that folder. Every copy goes through CopyOrSay, which checks that the
 * version exists and turns a failure into error text. Restores also show a success message through
 * the prompter. Listing and restoring both build paths with BackupFolderOf and VersionPath, so
 * they look in the same folder.
 */
#include "fileops/backup_versions.h"

#include "fileops/backup_files.h"
#include "fileops/backup_layout.h"
#include "platform/shell.h"
#include "storage/utility_command.h"

namespace kavo::fileops {

namespace {

bool IsFolder(std::string_view path) {
  std::error_code ec;
  const auto status = platform::Status(path, ec);
  return status && status->IsDirectory();
}

// A copy's target: `target` itself, or a file of the watched file's name inside it when it is
// a folder.
std::string TargetFile(std::string_view target, std::string_view watchedPath) {
  // A target that is not an existing folder, including one that does not exist yet, is used as the
  // file path itself.
  if (!IsFolder(target)) return std::string(target);
  std::string folder(target);
  while (folder.ends_with('\\')) folder.pop_back();
  return folder + "\\" + BackupFileName(watchedPath);
}

std::optional<std::string> CopyOrSay(std::string_view version, std::string_view target) {
  // Checked first so that a missing version is reported as such rather than as a copy error.
  if (!platform::Exists(version)) return "no backup '" + std::string(version) + "'";
  std::error_code ec;
  if (CopyFileOver(version, target, ec)) return std::nullopt;
  return "cannot copy '" + std::string(version) + "' to '" + std::string(target) +
         "': " + ErrorDescription(ec);
}

std::optional<std::string> RestoreTo(std::string_view version, std::string_view target,
                                     Prompter& prompter) {
  if (auto error = CopyOrSay(version, target)) return error;
  // The message names the folder the target sits in, not the file.
  prompter.Show(
      {"The selected backup has been successfully restored to \r\n" + ParentFolderOf(target), "",
       MsgIcon::kInformation, MsgButtons::kOk});
  return std::nullopt;
}

}  // namespace

std::vector<BackupVersion> ListVersions(const BackupEntry& entry) {
  const std::string folder = BackupFolderOf(entry);
  const std::string name = BackupFileName(entry.path);
  std::vector<BackupVersion> versions;
  // Every number up to kMaxVersionNumber is probed, so a missing number is skipped without ending
  // the scan.
  for (int number = 1; number <= kMaxVersionNumber; ++number) {
    std::string path = VersionPath(folder, number, name);
    std::error_code ec;
    const std::optional<platform::FileStatus> status = platform::Status(path, ec);
    if (!status || status->IsDirectory()) continue;
    // With a shortCount of 3, versions 4 and above are marked long-term.
    versions.push_back({number, number > entry.settings.shortCount, status->size, status->modified,
                        std::move(path)});
  }
  return versions;
}

std::optional<std::string> RestoreVersion(const BackupEntry& entry, int number,
                                          std::string_view target, Prompter& prompter) {
  const std::string version =
      VersionPath(BackupFolderOf(entry), number, BackupFileName(entry.path));
  const std::string to = target.empty() ? entry.path : TargetFile(target, entry.path);
  return RestoreTo(version, to, prompter);
}

std::optional<std::string> RestoreVersionFile(std::string_view versionPath, Prompter& prompter) {
  // The watched path comes from the data file in the version's folder, not from the list's
  // records.
  const std::optional<std::string> watched = ReadBackupDataFile(ParentFolderOf(versionPath));
  if (!watched) {
    return "the backup folder of '" + std::string(versionPath) + "' does not name its file";
  }
  return RestoreTo(versionPath, *watched, prompter);
}

std::optional<std::string> CopyVersion(std::string_view versionPath, std::string_view target) {
  return CopyOrSay(versionPath, target);
}

bool AskDeleteCopies(Prompter& prompter) {
  return prompter.Show({"Do you want to delete all associated backup files as well?", "",
                        MsgIcon::kQuestion, MsgButtons::kYesNo}) == MsgAnswer::kYes;
}

std::optional<std::string> RemoveFromBackupList(EzIO& store, const BackupEntry& entry,
                                                bool deleteCopies, Prompter& prompter) {
  // The record goes first, so a failed write leaves the backup folder untouched.
  if (!DeleteBackupRecord(store, entry)) return "could not write " + store.DataPath();
  const std::string folder = BackupFolderOf(entry);
  if (!deleteCopies || !platform::Exists(folder)) return std::nullopt;
  std::error_code ec;
  if (platform::DeletePermanently(folder, ec)) return std::nullopt;
  const std::string reason = ErrorDescription(ec);
  prompter.Show({reason + "\r\nThis item cannot be deleted at this time. It might be in use by " +
                     "another program.",
                 "", MsgIcon::kCritical, MsgButtons::kOk});
  return "cannot delete '" + folder + "': " + reason;
}

}  // namespace kavo::fileops
