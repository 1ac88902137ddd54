#include "fileops/backup_pass.h"

#include <chrono>

#include "fileops/backup_files.h"
#include "fileops/backup_layout.h"
#include "platform/enumerate.h"
#include "storage/utility_command.h"

namespace kavo::fileops {

namespace {

using platform::FileStatus;
using platform::FileTime;

// What the next copy of one file does.
struct CopyPlan {
  int count = 0;         // versions that follow the file: short-term, or long-term without them
  long long delay = 0;   // seconds at least between two of them
  bool promote = false;  // the short-term version about to be replaced becomes long-term
};

CopyPlan PlanFor(const BackupSettings& settings) {
  CopyPlan plan;
  const bool shortTerm = settings.shortCount > 0;
  plan.count = shortTerm ? settings.shortCount : settings.longCount;
  plan.delay = shortTerm ? settings.shortDelay : settings.longDelay;
  return plan;
}

bool AtLeastApart(FileTime later, FileTime earlier, long long seconds) {
  return later - earlier >= std::chrono::seconds(seconds);
}

// The test runs before the rotation, on the copy the rotation would drop: run after it, it
// would compare the file with the copy just made and never promote anything.
bool PromoteOldestShort(const BackupSettings& settings, std::string_view folder,
                        std::string_view name, const FileStatus& file) {
  if (settings.shortCount == 0 || settings.longCount == 0) return false;
  std::error_code ec;
  const auto oldest = platform::Status(VersionPath(folder, settings.shortCount, name), ec);
  return oldest && AtLeastApart(file.modified, oldest->modified, settings.longDelay);
}

// Whether a copy is due: none yet, or the file differs from the newest version and the delay
// since that version has passed (the delay is a minimum: exactly the delay later is enough).
// A change made inside the delay is copied by the first pass after it, not lost.
BackupOutcome Decide(const BackupEntry& entry, const FileStatus& file, FileTime now,
                     CopyPlan& plan) {
  plan = PlanFor(entry.settings);
  if (plan.count == 0) return BackupOutcome::kDisabled;
  const std::string folder = BackupFolderOf(entry);
  const std::string name = BackupFileName(entry.path);
  std::error_code ec;
  const auto newest = platform::Status(VersionPath(folder, 1, name), ec);
  if (newest) {
    if (newest->modified == file.modified && newest->size == file.size) {
      return BackupOutcome::kUnchanged;
    }
    if (!AtLeastApart(now, newest->modified, plan.delay)) return BackupOutcome::kWaiting;
  }
  plan.promote = PromoteOldestShort(entry.settings, folder, name, file);
  return BackupOutcome::kCopied;
}

std::string Quoted(std::string_view name) { return "\"" + std::string(name) + "\""; }

BackupExamined Failed(const BackupEntry& entry, std::string what, std::error_code ec) {
  return {
      entry.path, BackupOutcome::kFailed, {}, false, std::move(what) + ": " + ErrorDescription(ec)};
}

// The new copy is made whole beside the versions first; only then do they move up, and the
// copy is renamed to 01 last. A failure before that leaves every version where it was.
BackupExamined MakeCopy(const BackupEntry& entry, const CopyPlan& plan, Prompter& prompter,
                        std::stop_token stop) {
  const std::string folder = BackupFolderOf(entry);
  const std::string name = BackupFileName(entry.path);
  prompter.Status(std::string(kProductName) + " - Backing up " + Quoted(name));
  std::error_code ec;
  if (!platform::CreateFolder(folder, ec)) return Failed(entry, "cannot make " + folder, ec);
  const std::string pending = folder + "\\" + std::string(kPendingLead) + name;
  if (!CopyFileOver(entry.path, pending, ec, std::move(stop))) {
    return Failed(entry, "cannot copy the file", ec);
  }
  const int shortCount = entry.settings.shortCount;
  const bool shifted =
      (!plan.promote ||
       ShiftVersions(folder, name, shortCount, shortCount + entry.settings.longCount, ec)) &&
      ShiftVersions(folder, name, 1, plan.count, ec);
  const std::string newest = VersionPath(folder, 1, name);
  if (!shifted || !platform::RenameReplacing(pending, newest, ec)) {
    std::error_code ignored;
    platform::RemoveFile(pending, ignored);
    return Failed(entry, "cannot move the versions of " + name + " up", ec);
  }
  WriteBackupDataFile(folder, entry.path);
  prompter.Status(std::string(kProductName) + " - New backup performed for " + Quoted(name));
  return {entry.path, BackupOutcome::kCopied, newest, plan.promote, {}};
}

// Field 0 of the stored record, re-read first: the settings may have been edited meanwhile,
// and a record removed meanwhile is not brought back.
void NoteCopy(EzIO& store, BackupEntry& entry, FileTime modified) {
  entry.settings.lastCopy = platform::LocalDateTimeText(modified);
  if (!SelectSettings(store, false)) return;
  const std::string key = BackupRecordKey(entry);
  std::optional<BackupSettings> stored = ParseBackupSettings(store.GetValue(key, ""));
  if (!stored) return;
  stored->lastCopy = entry.settings.lastCopy;
  store.Record(key, BackupSettingsText(*stored));
  store.SaveRecords();
}

}  // namespace

Message MissingFileQuestion(std::string_view path) {
  return {"'" + std::string(path) + "' has been erased or moved from its original location." +
              "\r\nClick Ok if you want restore it now.",
          "To disable this message remove this item from the backup list.", MsgIcon::kWarning,
          MsgButtons::kOkCancel};
}

int BackupWatch::Reload(EzIO& store) {
  const auto before = static_cast<int>(files_.size());
  files_ = LoadBackupList(store);
  std::unordered_set<std::string> kept;
  for (const BackupEntry& entry : files_) {
    if (silenced_.contains(entry.path)) kept.insert(entry.path);
  }
  silenced_ = std::move(kept);
  return static_cast<int>(files_.size()) - before;
}

std::vector<BackupExamined> BackupWatch::Pass(EzIO& store, Prompter& prompter, FileTime now,
                                              std::stop_token stop) {
  std::vector<BackupExamined> results;
  for (std::size_t i = 0; i < files_.size() && !stop.stop_requested(); ++i) {
    results.push_back(Examine(i, store, prompter, now, stop));
  }
  return results;
}

BackupExamined BackupWatch::Examine(std::size_t index, EzIO& store, Prompter& prompter,
                                    FileTime now, std::stop_token stop) {
  BackupEntry& entry = files_.at(index);
  std::error_code ec;
  const std::optional<FileStatus> file = platform::Status(entry.path, ec);
  if (!file && ec == std::errc::no_such_file_or_directory) return Missing(entry, prompter);
  if (!file) return Failed(entry, "cannot read " + entry.path, ec);
  if (file->IsDirectory()) {
    return Failed(entry, entry.path + " is a folder",
                  std::make_error_code(std::errc::is_a_directory));
  }
  if (platform::IsSymbolicLink(entry.path)) {  // a copy would be a link to the live file
    return Failed(entry, entry.path + " is a symbolic link",
                  std::make_error_code(std::errc::operation_not_supported));
  }
  CopyPlan plan;
  const BackupOutcome outcome = Decide(entry, *file, now, plan);
  if (outcome != BackupOutcome::kCopied) return {entry.path, outcome, {}, false, {}};
  BackupExamined made = MakeCopy(entry, plan, prompter, std::move(stop));
  if (made.outcome == BackupOutcome::kCopied) NoteCopy(store, entry, file->modified);
  return made;
}

BackupExamined BackupWatch::Missing(const BackupEntry& entry, Prompter& prompter) {
  if (silenced_.contains(entry.path)) return {entry.path, BackupOutcome::kSilenced, {}, false, {}};
  if (prompter.Show(MissingFileQuestion(entry.path)) != MsgAnswer::kOk) {
    silenced_.insert(entry.path);
    return {entry.path, BackupOutcome::kSilenced, {}, false, {}};
  }
  const std::string newest = VersionPath(BackupFolderOf(entry), 1, BackupFileName(entry.path));
  BackupExamined result{entry.path, BackupOutcome::kNotRestored, newest, false, {}};
  if (!platform::Exists(newest)) {
    prompter.Show(
        {"No backup was found for restoration.", "Failure", MsgIcon::kCritical, MsgButtons::kOk});
    result.error = "no backup was found for restoration";
    return result;
  }
  std::error_code ec;
  platform::CreateFolder(ParentFolderOf(entry.path), ec);  // "moved": its folder may be gone too
  if (!CopyFileOver(newest, entry.path, ec)) {
    result.error = "'" + entry.path + "' could not be restored: " + ErrorDescription(ec);
    prompter.Show({result.error, "Failure", MsgIcon::kCritical, MsgButtons::kOk});
    return result;
  }
  result.outcome = BackupOutcome::kRestored;
  return result;
}

}  // namespace kavo::fileops
