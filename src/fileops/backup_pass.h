// The backup pass: each watched file is examined, and when it changed a new version is put in
// its backup folder. Short-term versions follow the file at least their delay apart; before
// the oldest short-term version is replaced it is promoted to the long-term versions when the
// file is at least the long-term delay newer than it. A missing file asks whether to restore
// it. Time comes in as a parameter, so callers (and tests) decide what "now" is.
#pragma once

#include <cstddef>
#include <stop_token>
#include <string>
#include <unordered_set>
#include <vector>

#include "fileops/backup_list.h"
#include "platform/file_system.h"
#include "storage/ezio.h"
#include "storage/prompter.h"

namespace kavo::fileops {

enum class BackupOutcome {
  kUnchanged,    // the newest version is the file as it is
  kWaiting,      // changed, but the delay since the newest version has not passed: look again
  kCopied,       // a new version 01 was made
  kDisabled,     // no versions are kept (both counts 0)
  kRestored,     // the file was missing and version 01 was copied back
  kNotRestored,  // the file was missing and could not be restored (the person was told)
  kSilenced,     // missing, and the person said not to ask again this run
  kFailed,       // the copy could not be made; `error` says why
};

struct BackupExamined {
  std::string path;
  BackupOutcome outcome = BackupOutcome::kUnchanged;
  std::string versionFile;  // kCopied: the new version's path
  bool promoted = false;    // kCopied: the replaced short-term version became long-term
  std::string error;
};

// The restore question of a missing file, word for word.
Message MissingFileQuestion(std::string_view path);

// The watched files while the program runs, and the answers given this run.
class BackupWatch {
 public:
  // Rebuilds the table from the list's records. A "do not ask again" stays with its file.
  // Returns the number of files gained (negative when files left the list).
  int Reload(EzIO& store);
  const std::vector<BackupEntry>& Files() const { return files_; }

  // Examines every file in list order. A stop ends the pass after the file being examined;
  // a copy cut short by it leaves that file's versions as they were.
  std::vector<BackupExamined> Pass(EzIO& store, Prompter& prompter, platform::FileTime now,
                                   std::stop_token stop = {});
  // Examines one file of Files() (its folder reported a change).
  BackupExamined Examine(std::size_t index, EzIO& store, Prompter& prompter, platform::FileTime now,
                         std::stop_token stop = {});

 private:
  BackupExamined Missing(const BackupEntry& entry, Prompter& prompter);

  std::vector<BackupEntry> files_;
  std::unordered_set<std::string> silenced_;
};

}  // namespace kavo::fileops
