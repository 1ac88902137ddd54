/*
 * Each tool is built as a pair of lambdas handed to the one WorkerRun. The work lambda runs a
 * fileops operation on the worker thread with a prompter and a progress. The after lambda runs on
 * the GUI thread with the work's bool result, to report and to refresh the window. State the two
 * lambdas share (a split plan and result, recovery results, a moved folder's new path) sits in
 * shared_ptrs that both capture: the work writes it and the after reads it. The selection helpers
 * turn the window's selection into a file or folder before a tool is started.
 */
#include "window/tool_flows.h"

#include <QFileDialog>
#include <QProgressDialog>
#include <algorithm>
#include <thread>
#include <utility>

#include "fileops/file_crypt.h"
#include "fileops/file_split.h"
#include "fileops/folder_lock.h"
#include "fileops/recovery_source.h"
#include "platform/file_system.h"
#include "platform/paths.h"
#include "storage/gen_run.h"
#include "tree/folder_picker.h"
#include "window/browser_window.h"
#include "window/item_view.h"

namespace kavo::window {

namespace {

// Handed to WorkerRun, which compares it with its own clock before it creates the dialog.
constexpr int kDialogDelayMs = 300;  // a tool that ends sooner shows no progress dialog
// LockFolder compares this with BrowseMode() to set refusals.myComputerMode.
constexpr char kBrowseModeMyComputer[] = "M";

// RecoverSelected shows this with OK and Cancel; any answer but OK ends it before the selection is
// read.
constexpr char kRecoverIntro[] =
    "This feature lets you copy files from any damaged medium such as an old CD.\n\n"
    "Copied files are consequently not error proof and the operation may be lengthy depending "
    "on the file condition and size.\n"
    "You can however pause or end the process by pressing 'Stop'.\n\n"
    "Note that only the files you have selected will be recovered.";
constexpr char kRecoverTitle[] = "Attempt to copy damaged files";

// Counts what the copy handles into the progress the window polls.
class CountingSource final : public fileops::RecoverySource {
 public:
  // Both references must outlive this object; RecoverFiles builds one per copy from a source and
  // the job's progress that do.
  CountingSource(fileops::RecoverySource& inner, Progress& progress)
      : inner_(inner), progress_(progress) {}

  std::optional<std::uint64_t> Open(std::error_code& ec) override {
    const std::optional<std::uint64_t> length = inner_.Open(ec);
    // Only an open that yields a length sets the total; a failed open leaves the progress as it
    // was.
    if (length) progress_.SetTotal(1, *length);
    return length;
  }
  fileops::SourceRead ReadAt(std::uint64_t offset, std::span<char> out,
                             fileops::RecoveryTime deadline) override {
    const fileops::SourceRead read = inner_.ReadAt(offset, out, deadline);
    // Progress advances by the size of the requested span, whatever the read returned.
    progress_.AddDone(0, out.size());
    return read;
  }
  bool Present() override { return inner_.Present(); }

 private:
  fileops::RecoverySource& inner_;
  Progress& progress_;
};

// The Stop button asks the copy whether to go on; closing the window stops it outright.
class StopKeys final : public fileops::RecoveryKeys {
 public:
  StopKeys(std::atomic<bool>& asked, const Progress& progress)
      : asked_(asked), progress_(progress) {}
  // exchange clears the flag WorkerRun::Stop set, so each press of Stop is reported once;
  // otherwise the answer is progress_.Yield().
  bool TakeStopRequest() override { return asked_.exchange(false) || progress_.Yield(); }
  // No key is ever reported held.
  bool SkipHeld() override { return false; }

 private:
  std::atomic<bool>& asked_;
  const Progress& progress_;
};

// With no backslash, npos + 1 wraps to 0 and the whole string is returned; "D:\a\b.txt" gives
// "b.txt" and "D:\" gives "".
std::string LastName(const std::string& path) { return path.substr(path.rfind('\\') + 1); }

// "D:\a\b" -> "D:\a"; "D:\a" -> "D:\".
std::string ParentOf(const std::string& path) {
  const std::size_t cut = path.rfind('\\');
  if (cut == std::string::npos) return path;
  // A cut at index 2 or below keeps the backslash, so a drive root stays "D:\"; "D:\" itself
  // returns "D:\", and a path with no backslash comes back unchanged.
  return cut <= 2 ? path.substr(0, cut + 1) : path.substr(0, cut);
}

std::optional<platform::FileStatus> StatusOf(const std::string& path) {
  std::error_code ec;
  // An empty path gets no status without asking the platform; the error code is dropped, so
  // callers only see whether a status came back.
  return path.empty() ? std::nullopt : platform::Status(path, ec);
}

// Fragment size, plan, confirmation and write happen in that order; any declined or failed step
// returns false, and result stays default unless WriteSplit ran.
bool RunSplit(Prompter& prompter, Progress& progress, const std::string& file,
              const std::string& folder, fileops::SplitPlan& plan, fileops::SplitResult& result) {
  const std::optional<platform::FileStatus> status = StatusOf(file);
  std::int64_t size = 1;  // a folder or a missing file is refused before any question
  if (status && !status->IsDirectory()) {
    const std::optional<std::uint64_t> kb = fileops::AskFragmentKb(prompter, status->size);
    if (!kb) return false;
    // The answer is in kilobytes and is turned into bytes for PlanSplit.
    size = static_cast<std::int64_t>(*kb * fileops::kBytesPerKb);
  }
  if (fileops::PlanSplit(file, size, prompter, plan) != fileops::SplitOutcome::kDone) return false;
  if (!fileops::ConfirmSplit(plan, prompter)) return false;
  // The after lambda of Split reads this result through the shared pointer, also when the write
  // failed.
  result = fileops::WriteSplit(plan, folder, progress);
  return result.outcome == fileops::SplitOutcome::kDone;
}

// A Yes/No question; in Split, Yes opens the folder and No relists the one shown.
Message SplitReport(const fileops::SplitPlan& plan, const fileops::SplitResult& result,
                    const std::string& folder) {
  return Message{std::to_string(result.fragments) + " parts have been created in '" +
                     LastName(folder) + "'\nTo join the files again you must run the file '" +
                     fileops::BatchFileName(plan.fileName) + "' or '" +
                     fileops::ShellFileName(plan.fileName) +
                     "'.\n\nDo you want to open that folder now?",
                 "Split", MsgIcon::kQuestion, MsgButtons::kYesNo};
}

// A line for a copy that could not run; "" for one that ran, stopped or was declined.
std::string RecoveryProblem(const fileops::RecoveryResult& result, const std::string& source,
                            const std::string& target) {
  // Lines from several copies are joined by the caller into one message.
  switch (result.outcome) {
    case fileops::RecoveryOutcome::kSourceFailed:
      return "Cannot read " + source + ": " + result.ec.message() + "\n";
    case fileops::RecoveryOutcome::kTargetFailed:
      return "Cannot write " + target + ": " + result.ec.message() + "\n";
    case fileops::RecoveryOutcome::kSameFile:
      return "The target of " + source + " is the file itself. Please choose another target.\n";
    default:
      return {};
  }
}

}  // namespace

// run_ is a QObject child of this object, so it goes with it; its Finished is forwarded as this
// object's Finished.
ToolFlows::ToolFlows(BrowserWindow& window)
    : QObject(&window), window_(window), run_(new WorkerRun(window, this, kDialogDelayMs)) {
  connect(run_, &WorkerRun::Finished, this, &ToolFlows::Finished);
}

ToolFlows::~ToolFlows() = default;  // the run, a child, stops its job and waits for it

// WorkerRun::Start returns false while a job exists, which keeps to one tool at a time.
bool ToolFlows::Start(const QString& title, Work work, std::function<void(bool)> after,
                      bool stopAsksFirst) {
  return run_->Start(title, std::move(work), std::move(after), stopAsksFirst);
}

void ToolFlows::Stop() { run_->Stop(); }

bool ToolFlows::Split(const std::string& file) {
  const std::string folder = fileops::SplitFolderFor(file);
  auto plan = std::make_shared<fileops::SplitPlan>();
  auto result = std::make_shared<fileops::SplitResult>();
  return Start(
      tr("Splitting %1").arg(QString::fromStdString(LastName(file))),
      [file, folder, plan, result](Prompter& prompter, Progress& progress, Job&) {
        return RunSplit(prompter, progress, file, folder, *plan, *result);
      },
      [this, folder, plan, result](bool done) {
        // A failed write is reported even though done is false, because after runs whatever the
        // work returned.
        if (result->outcome == fileops::SplitOutcome::kFailed) {
          window_.Ask().Show(Message{result->failedPath + ": " + result->error.message() +
                                         "\nThe fragments written are removed.",
                                     "Split", MsgIcon::kCritical, MsgButtons::kOk});
        }
        if (!done) return;
        if (window_.Ask().Show(SplitReport(*plan, *result, folder)) == MsgAnswer::kYes) {
          window_.OpenFolder(folder);
        } else {
          window_.ListAgain();
        }
      });
}

bool ToolFlows::Recover(const std::string& source, const std::string& target) {
  return RecoverFiles({{source, target}});
}

// An empty list returns false without starting anything, so no Finished follows; without a maker
// set, each source is a TimedFileSource.
bool ToolFlows::RecoverFiles(std::vector<Copy> copies) {
  if (copies.empty()) return false;
  SourceMaker maker = sourceMaker_ ? sourceMaker_ : [](const std::string& path) {
    return std::unique_ptr<fileops::RecoverySource>(
        std::make_unique<fileops::TimedFileSource>(path));
  };
  auto results = std::make_shared<std::vector<fileops::RecoveryResult>>();
  // One copy gives "Recovering a.txt"; three give "Recovering 3 files".
  const QString title = tr("Recovering %1")
                            .arg(QString::fromStdString(
                                copies.size() == 1 ? LastName(copies[0].source)
                                                   : std::to_string(copies.size()) + " files"));
  return Start(
      title,
      [copies, maker, results](Prompter& prompter, Progress& progress, Job& job) {
        // all stays true only if every copy reports kComplete.
        bool all = true;
        for (const Copy& copy : copies) {
          // Each copy gets a fresh source, counter, stop keys and clock, so its Open sets the
          // total anew.
          const std::unique_ptr<fileops::RecoverySource> file = maker(copy.source);
          CountingSource counted(*file, progress);
          StopKeys keys(job.stopAsked, progress);
          fileops::SteadyRecoveryClock clock;
          results->push_back(
              fileops::RecoverFile(copy.source, counted, copy.target, {prompter, keys, clock}));
          all = all && results->back().outcome == fileops::RecoveryOutcome::kComplete;
          // A stop ends the loop at once and the remaining copies are not tried, so results can be
          // shorter than copies; the after loop walks results and indexes copies in step.
          if (results->back().outcome == fileops::RecoveryOutcome::kStopped) return false;
        }
        return all;
      },
      [this, copies, results](bool) {
        std::string problems;
        for (std::size_t i = 0; i < results->size(); ++i) {
          problems += RecoveryProblem((*results)[i], copies[i].source, copies[i].target);
        }
        if (!problems.empty()) {
          window_.Ask().Show(Message{problems, kRecoverTitle, MsgIcon::kCritical, MsgButtons::kOk});
        }
        // Only the first copy's target is compared; with several files, RecoverSelected sends
        // every copy to one folder. copies[0] exists since an empty list never started.
        if (ParentOf(copies[0].target) == window_.CurPath()) window_.ListAgain();
      },
      true);
}

bool ToolFlows::LockFolder(const std::string& folder) {
  fileops::LockRefusals refusals = fileops::DefaultLockRefusals();
  refusals.myComputerMode = window_.BrowseMode() == kBrowseModeMyComputer;
  // fileops::LockFolder writes the folder's new location here; AfterMove reads it on the GUI
  // thread.
  auto moved = std::make_shared<std::string>();
  return Start(
      tr("Locking %1").arg(QString::fromStdString(LastName(folder))),
      [folder, refusals, moved](Prompter& prompter, Progress&, Job&) {
        return fileops::LockFolder(prompter, folder, refusals, moved.get()) ==
               fileops::LockResult::kDone;
      },
      [this, folder, moved](bool done) {
        if (!done) return;
        // The beep and the refresh happen only on success.
        window_.Ask().Beep();
        AfterMove(folder, *moved);
      });
}

bool ToolFlows::UnlockFolder(const std::string& folder) {
  auto moved = std::make_shared<std::string>();
  return Start(
      tr("Unlocking %1").arg(QString::fromStdString(LastName(folder))),
      [folder, moved](Prompter& prompter, Progress&, Job&) {
        return fileops::UnlockFolder(prompter, folder, moved.get()) == fileops::LockResult::kDone;
      },
      [this, folder, moved](bool done) {
        if (!done) return;
        window_.Ask().Beep();
        AfterMove(folder, *moved);
      });
}

bool ToolFlows::Encrypt(const std::string& file) {
  const std::string name = LastName(file);
  return Start(
      tr("Encrypting %1").arg(QString::fromStdString(name)),
      [file, name](Prompter& prompter, Progress& progress, Job&) {
        // The file's last name is passed beside its full path.
        return fileops::EncryptFile(prompter, file, name, progress) == fileops::CryptResult::kDone;
      },
      [this](bool done) {
        if (done) window_.ListAgain();
      });
}

bool ToolFlows::Decrypt(const std::string& file) {
  return Start(
      tr("Decrypting %1").arg(QString::fromStdString(LastName(file))),
      [file](Prompter& prompter, Progress& progress, Job&) {
        // A default-constructed LegacyCryptKeys is passed for every decryption.
        return fileops::DecryptFile(prompter, file, fileops::LegacyCryptKeys{}, progress) ==
               fileops::CryptResult::kDone;
      },
      [this](bool done) {
        if (done) window_.ListAgain();
      });
}

// The folder shown is refreshed; when the moved folder was the one shown, its parent is.
void ToolFlows::AfterMove(const std::string& from, const std::string& to) {
  const std::string& shown = window_.CurPath();
  // Appending the backslash keeps "D:\ab" from matching a move of "D:\a". Example: shown "D:\a\b",
  // from "D:\a", to "D:\x\a" opens "D:\x".
  if (shown == from || shown.starts_with(from + "\\")) {
    window_.OpenFolder(ParentOf(to));
  } else {
    window_.ListAgain();
  }
}

std::string ToolFlows::SelectedFolder() const {
  // The selected path is tried first, then the folder shown; the first one that is a directory
  // wins, else "".
  for (const std::string& path : {window_.SelPath(), window_.CurPath()}) {
    const std::optional<platform::FileStatus> status = StatusOf(path);
    if (status && status->IsDirectory()) return path;
  }
  return {};
}

std::string ToolFlows::SelectedFile() const {
  const std::optional<platform::FileStatus> status = StatusOf(window_.SelPath());
  return status && !status->IsDirectory() ? window_.SelPath() : std::string();
}

void ToolFlows::RecoverSelected() {
  Prompter& prompter = window_.Ask();
  if (prompter.Show(Message{kRecoverIntro, kRecoverTitle, MsgIcon::kNone, MsgButtons::kOkCancel}) !=
      MsgAnswer::kOk) {
    return;
  }
  std::vector<std::string> files;
  // Only selected keys that are existing files are kept; folders and paths without a status are
  // dropped.
  for (const QString& key : window_.ItemList()->SelectedKeys()) {
    const std::optional<platform::FileStatus> status = StatusOf(key.toStdString());
    if (status && !status->IsDirectory()) files.push_back(key.toStdString());
  }
  // With zero or one such file, the single selected file is used instead, and that may be "".
  if (files.size() <= 1) files = {SelectedFile()};
  // files always has at least one element here, so files[0] exists.
  if (files[0].empty()) {
    prompter.Show(
        Message{"No source files selected", kRecoverTitle, MsgIcon::kNone, MsgButtons::kOk});
    return;
  }
  // A single file goes to a save dialog instead of a folder picker.
  if (files.size() == 1) return RecoverOneSelected(files[0]);
  const std::optional<std::string> folder =
      tree::PickFolder(&window_, tr("Copy the selected files to"), window_.CurPath());
  if (!folder) return;
  std::vector<Copy> copies;
  for (const std::string& file : files) {
    // The separator is added only when missing: "D:\" with "a.txt" gives "D:\a.txt", and "D:\out"
    // gives "D:\out\a.txt".
    copies.push_back({file, (folder->ends_with('\\') ? *folder : *folder + "\\") + LastName(file)});
  }
  RecoverFiles(std::move(copies));
}

void ToolFlows::RecoverOneSelected(const std::string& source) {
  Prompter& prompter = window_.Ask();
  // When the parent has no host path, the proposal starts with "/Copy of ".
  const std::optional<std::string> folder = platform::ToHostPath(ParentOf(source));
  const QString proposed = QString::fromStdString(folder.value_or(std::string())) +
                           QStringLiteral("/Copy of ") +
                           QString::fromStdString(platform::LogicalNameToHost(LastName(source)));
  // The copy asks itself whether to resume or overwrite a target that exists.
  const QString chosen =
      QFileDialog::getSaveFileName(&window_, tr("Save the recovered file as"), proposed, QString(),
                                   nullptr, QFileDialog::DontConfirmOverwrite);
  // A cancelled dialog returns an empty string.
  if (chosen.isEmpty()) return;
  const std::string target = platform::ToLogicalPath(chosen.toStdString());
  // An empty logical path means the chosen host path lies on no drive.
  if (target.empty()) {
    prompter.Show(Message{chosen.toStdString() + " is on no drive.", kRecoverTitle,
                          MsgIcon::kWarning, MsgButtons::kOk});
    return;
  }
  // Recover's result is dropped; a false means a tool runs already.
  Recover(source, target);
}

}  // namespace kavo::window
