/*
 * Dropped items are copied or moved on a WorkerRun worker, and each failure is collected in a
 * shared list of problems. The GUI-thread after function reads that list, shows one warning,
 * relists the window and the tree, and emits Finished. CheckDrop runs twice: before the start, to
 * drop items already in the target, and per item on the worker, to refuse a drop onto itself or
 * into its own subtree.
 */
#include "window/transfer_flow.h"

#include <memory>
#include <system_error>
#include <utility>

#include "platform/file_system.h"
#include "platform/shell.h"
#include "tree/folder_tree.h"
#include "window/browser_window.h"
#include "window/core/path_checks.h"
#include "window/worker_run.h"

namespace kavo::window {

namespace {

// Handed to WorkerRun as its delay before the dialog.
constexpr int kDialogDelayMs = 500;  // a transfer that ends sooner shows no progress dialog
constexpr char kTitle[] = "Drag and Drop";

// With no backslash, the whole path is returned.
std::string NameOf(const std::string& path) { return path.substr(path.rfind('\\') + 1); }

bool ReadOnly(const std::string& path) {
  // A path whose attributes cannot be read counts as not read-only.
  const std::optional<std::uint32_t> attributes = platform::Attributes(path);
  return attributes && (*attributes & platform::kAttrReadOnly) != 0;
}

// Why an item could not go; "" when it went or had nothing to do.
std::string ProblemOf(const std::error_code& ec) {
  // Any other error is shown with its system message.
  if (ec == std::errc::file_exists) return "an item of that name exists in the target already";
  return ec.message();
}

// Every other check, kAlreadyThere among them, gives "" and the item goes ahead.
std::string RefusalOf(DropCheck check) {
  switch (check) {
    case DropCheck::kOntoItself:
      return "it is the target itself";
    case DropCheck::kIntoOwnSubtree:
      return "the target lies inside it";
    default:
      return {};
  }
}

}  // namespace

// WorkerRun's Finished is not connected; the after lambda emits this object's Finished once the
// refresh is done.
TransferFlow::TransferFlow(BrowserWindow& window)
    : QObject(&window), window_(window), run_(new WorkerRun(window, this, kDialogDelayMs)) {}

bool TransferFlow::Running() const { return run_->Running(); }
void TransferFlow::Stop() { run_->Stop(); }
QProgressDialog* TransferFlow::ProgressDialog() const { return run_->ProgressDialog(); }

bool TransferFlow::Transfer(std::vector<std::string> sources, const std::string& targetFolder,
                            DropEffect effect) {
  // A running transfer and kNone are refused before any check runs.
  if (run_->Running() || effect == DropEffect::kNone) return false;
  // Items already in the target are dropped, such as a move into their own folder.
  std::erase_if(sources, [&](const std::string& source) {
    return CheckDrop(source, targetFolder, effect) == DropCheck::kAlreadyThere;
  });
  // When every item was dropped, nothing starts and no Finished follows.
  if (sources.empty()) return false;
  auto problems = std::make_shared<std::vector<Problem>>();
  const QString title = tr(effect == DropEffect::kCopy ? "Copying to %1" : "Moving to %1")
                            .arg(QString::fromStdString(NameOf(targetFolder)));
  return run_->Start(
      title,
      [sources, targetFolder, effect, problems](Prompter& prompter, Progress& progress,
                                                WorkerRun::Job&) {
        for (const std::string& source : sources) {
          // A stop is checked before each item; it ends the loop with false, and the remaining
          // items are not tried.
          if (progress.Yield()) return false;
          const std::string refusal = RefusalOf(CheckDrop(source, targetFolder, effect));
          if (!refusal.empty()) {
            problems->push_back({source, refusal});
            continue;
          }
          // A read-only source is copied even when moving, so it stays where it was.
          const bool copy = effect == DropEffect::kCopy || ReadOnly(source);
          // WorkerPrompter puts this into the progress, which WorkerRun shows in the caption and
          // in the dialog label.
          prompter.Status((copy ? "Copying " : "Moving ") + NameOf(source));
          std::error_code ec;
          if (platform::TransferItem(
                  source, TransferTarget(targetFolder, source),
                  copy ? platform::TransferMode::kCopy : platform::TransferMode::kMove, progress,
                  ec)) {
            continue;
          }
          // A cancelled transfer ends the loop without recording a problem.
          if (ec == std::errc::operation_canceled) return false;
          problems->push_back({source, ProblemOf(ec)});
        }
        // A move that ran without problems returns true.
        return problems->empty();
      },
      [this, problems, targetFolder, sources](bool done) {
        // This also runs after a stop, so the problems found so far are still reported.
        AfterTransfer(*problems, targetFolder, sources);
        emit Finished(done);
      });
}

void TransferFlow::AfterTransfer(const std::vector<Problem>& problems,
                                 const std::string& targetFolder,
                                 const std::vector<std::string>& sources) {
  if (!problems.empty()) {
    std::string text = "These items were not transferred to " + targetFolder + ":\n";
    for (const Problem& problem : problems) text += "\n" + problem.source + ": " + problem.reason;
    window_.Ask().Show(Message{text, kTitle, MsgIcon::kWarning, MsgButtons::kOk});
  }
  window_.ListAgain();
  // The tree shows the target's new folders, and a move's sources gone from their folders.
  tree::FolderTree* folders = window_.Folders();
  folders->Relist(QString::fromStdString(targetFolder));
  for (const std::string& source : sources) {
    // Every source's parent is relisted for a copy as well, once per source, even when several
    // share a parent.
    folders->Relist(QString::fromStdString(ParentFolder(source)));
  }
}

}  // namespace kavo::window
