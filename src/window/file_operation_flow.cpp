/*
 * Runs copy, move, permanent delete, trash and undo operations on a worker thread through
 * WorkerRun, and brings conflict and error questions back to the GUI thread. The public entry
 * points build an Operation and pass it to Start, which refuses while another one runs. The worker
 * runs Work; when it ends, After records undo state, reports failures, refreshes the list and
 * folder tree, and emits Finished(lastDone_). journal_ keeps the entries of the last undoable
 * operation for Undo. Run with Wait gives callers a blocking form that spins a nested event loop
 * until Finished.
 */
#include "window/file_operation_flow.h"

#include <QEventLoop>
#include <QShortcut>
#include <algorithm>
#include <utility>

#include "platform/file_system.h"
#include "tree/folder_picker.h"
#include "tree/folder_tree.h"
#include "ui/gui_thread_call.h"
#include "window/browser_window.h"
#include "window/conflict_dialog.h"
#include "window/core/drop_rules.h"
#include "window/core/operation_progress_text.h"
#include "window/core/path_checks.h"
#include "window/folder_list_model.h"
#include "window/item_view.h"
#include "window/list_items.h"
#include "window/worker_run.h"

namespace kavo::window {

namespace {

using fileops::ConflictAnswer;
using fileops::ConflictChoice;
using fileops::ErrorChoice;
using fileops::ItemOutcome;
using fileops::OperationResult;

constexpr int kDialogDelayMs = 500;  // an operation that ends sooner shows no progress dialog
constexpr char kTitle[] = "File Operation";
constexpr int kFailed = 1;  // Run's result when something did not go

QString Q(const std::string& text) { return QString::fromStdString(text); }

// rfind gives npos when there is no backslash, and npos + 1 wraps to 0, so the whole text is
// returned. "C:\a\b.txt" gives "b.txt".
std::string NameOf(const std::string& path) { return path.substr(path.rfind('\\') + 1); }

// Why an item failed, as a file manager says it.
std::string ReasonOf(const std::error_code& ec) {
  // Comparing with std::errc goes through error-condition equivalence, so platform error codes
  // match these categories. Any other code falls back to its own message.
  if (ec == std::errc::no_space_on_device) return "There is not enough space on the target.";
  if (ec == std::errc::permission_denied || ec == std::errc::operation_not_permitted ||
      ec == std::errc::read_only_file_system) {
    return "Access is denied.";
  }
  if (ec == std::errc::filename_too_long) return "The name is too long.";
  if (ec == std::errc::device_or_resource_busy || ec == std::errc::text_file_busy) {
    return "The item is in use.";
  }
  if (ec == std::errc::no_such_file_or_directory) return "The item no longer exists.";
  return ec.message();
}

// The worker's questions, asked on the GUI thread through the flow's OperationQuestions.
class GuiConflicts final : public fileops::ConflictAsker {
 public:
  GuiConflicts(QObject* gui, std::stop_token stop, std::function<OperationQuestions&()> questions,
               bool replaceAll)
      : gui_(gui),
        stop_(std::move(stop)),
        questions_(std::move(questions)),
        replaceAll_(replaceAll) {}
  ConflictAnswer Ask(const fileops::Conflict& conflict) override {
    // With replaceAll set no question is asked: a conflict is replaced where that is allowed and
    // skipped otherwise.
    if (replaceAll_) {
      return {conflict.replaceAllowed ? ConflictChoice::kReplace : ConflictChoice::kSkip, false};
    }
    // The lambda holds its own copies of the conflict and of the function that fetches the
    // questions object, so it does not rely on the worker's reference.
    auto ask = [questions = questions_, conflict] { return questions().AskConflict(conflict); };
    // When no answer comes back, the conflict is treated as a stop.
    return ui::CallOnGuiThread<ConflictAnswer>(gui_, stop_, ask)
        .value_or(ConflictAnswer{ConflictChoice::kStop, false});
  }

 private:
  QObject* gui_;
  std::stop_token stop_;
  std::function<OperationQuestions&()> questions_;
  bool replaceAll_;
};

class GuiErrors final : public fileops::ErrorAsker {
 public:
  GuiErrors(QObject* gui, std::stop_token stop, std::function<OperationQuestions&()> questions,
            bool silent)
      : gui_(gui), stop_(std::move(stop)), questions_(std::move(questions)), silent_(silent) {}
  ErrorChoice Ask(std::string_view path, const std::error_code& error) override {
    // Silent mode answers skip-all at once, so no error reaches the GUI.
    if (silent_) return ErrorChoice::kSkipAll;
    // The reason is computed here, and the path is copied into a string because the string_view
    // does not own its characters.
    auto ask = [questions = questions_, item = std::string(path), reason = ReasonOf(error)] {
      return questions().AskError(item, reason);
    };
    return ui::CallOnGuiThread<ErrorChoice>(gui_, stop_, ask).value_or(ErrorChoice::kStop);
  }

 private:
  QObject* gui_;
  std::stop_token stop_;
  std::function<OperationQuestions&()> questions_;
  bool silent_;
};

// Merges one step's result into the total. Counts add up, while stopped and journal.partial stay
// set once any part sets them.
void Append(OperationResult& into, OperationResult&& part) {
  std::ranges::move(part.items, std::back_inserter(into.items));
  into.itemsDone += part.itemsDone;
  into.bytesDone += part.bytesDone;
  into.stopped = into.stopped || part.stopped;
  std::ranges::move(part.journal.entries, std::back_inserter(into.journal.entries));
  into.journal.partial = into.journal.partial || part.journal.partial;
}

// Deletes each item for good, asking about those that fail.
OperationResult DeleteItems(const std::vector<std::string>& items, fileops::ErrorAsker& errors,
                            Progress& progress) {
  OperationResult result;
  // Permanent deletion counts items only, so the byte total is 0.
  progress.SetTotal(items.size(), 0);
  bool skipAll = false;
  for (const std::string& path : items) {
    fileops::ItemResult item{path, {}, ItemOutcome::kNotReached, {}};
    // After a stop, or when progress.Yield reports one, every remaining item is recorded as not
    // reached without being touched. The result therefore holds one entry per input item.
    if (result.stopped || progress.Yield()) {
      result.stopped = true;
      result.items.push_back(std::move(item));
      continue;
    }
    progress.SetStatus(NameOf(path));
    std::error_code ec;
    if (platform::DeletePermanently(path, ec)) {
      item.outcome = ItemOutcome::kDone;
      ++result.itemsDone;
      progress.AddDone(1);
    } else {
      item.outcome = ItemOutcome::kFailed;
      item.message = ReasonOf(ec);
      // After the first skip-all no more questions are asked, because choice stays kSkipAll and
      // keeps skipAll set. Stop ends the loop through result.stopped; any other choice moves on to
      // the next item.
      const ErrorChoice choice = skipAll ? ErrorChoice::kSkipAll : errors.Ask(path, ec);
      skipAll = choice == ErrorChoice::kSkipAll;
      result.stopped = choice == ErrorChoice::kStop;
    }
    result.items.push_back(std::move(item));
  }
  return result;
}

// One item copied or moved to a path of its own choosing; a move can be taken back.
OperationResult TransferRenamed(const std::string& source, const std::string& target,
                                platform::TransferMode mode, bool replace,
                                fileops::ErrorAsker& errors, Progress& progress) {
  OperationResult result;
  fileops::ItemResult item{source, target, ItemOutcome::kNotReached, {}};
  progress.SetStatus(NameOf(source));
  std::error_code ec;
  // With replace set, an existing target is deleted first. If that fails, the item fails with the
  // delete's error and no transfer is tried.
  if (replace && platform::Exists(target) && !platform::DeletePermanently(target, ec)) {
    item.outcome = ItemOutcome::kFailed;
  } else if (platform::TransferItem(source, target, mode, progress, ec)) {
    item.outcome = ItemOutcome::kDone;
    result.itemsDone = 1;
    // Only moves go into the journal, since a copy leaves its source in place.
    if (mode == platform::TransferMode::kMove) {
      result.journal.entries.push_back({fileops::JournalEntry::Kind::kMoved, source, target});
    }
  } else {
    // A cancelled transfer counts as not reached and stops the operation, and no error question is
    // asked for it.
    item.outcome =
        ec == std::errc::operation_canceled ? ItemOutcome::kNotReached : ItemOutcome::kFailed;
    result.stopped = item.outcome == ItemOutcome::kNotReached;
  }
  if (item.outcome == ItemOutcome::kFailed) {
    item.message = ReasonOf(ec);
    // The answer is not used: with a single item, there is nothing left to skip or stop.
    errors.Ask(source, ec);
  }
  result.items.push_back(std::move(item));
  return result;
}

// A move into the folder that holds the item has nothing to do.
void DropThoseAlreadyThere(std::vector<std::string>& sources, const std::string& targetFolder) {
  std::erase_if(sources, [&](const std::string& source) {
    // The check uses the move effect, and only sources already in targetFolder are removed.
    return CheckDrop(source, targetFolder, DropEffect::kMove) == DropCheck::kAlreadyThere;
  });
}

// One failed or not-reached item, or a stop, makes the operation count as not fully done.
bool EveryItemWent(const OperationResult& result) {
  return !result.stopped && std::ranges::none_of(result.items, [](const fileops::ItemResult& i) {
    return i.outcome == ItemOutcome::kFailed || i.outcome == ItemOutcome::kNotReached;
  });
}

}  // namespace

FileOperationFlow::FileOperationFlow(BrowserWindow& window)
    : QObject(&window),
      window_(window),
      run_(new WorkerRun(window, this, kDialogDelayMs)),
      questions_(std::make_unique<DialogQuestions>(&window)) {
  // WorkerRun calls this to get the progress dialog's text.
  run_->SetDescriber([this](const Progress& progress) { return Describe(progress); });
  // The list takes Ctrl+Z with its other keys; the folder tree here.
  auto* undo =
      new QShortcut(QKeySequence::Undo, window_.Folders(), nullptr, nullptr, Qt::WidgetShortcut);
  connect(undo, &QShortcut::activated, this, [this] { Undo(); });
}

// The worker goes before the questions it may be asking.
FileOperationFlow::~FileOperationFlow() { delete run_; }

// Work looks questions_ up at each question, so a replacement also affects questions asked later
// in a running operation.
void FileOperationFlow::SetQuestions(std::unique_ptr<OperationQuestions> questions) {
  questions_ = std::move(questions);
}

bool FileOperationFlow::Running() const { return run_->Running(); }
void FileOperationFlow::Stop() { run_->Stop(); }
bool FileOperationFlow::CanUndo() const { return !journal_.entries.empty(); }

bool FileOperationFlow::Transfer(std::vector<std::string> sources, const std::string& targetFolder,
                                 platform::TransferMode mode) {
  // Only moves drop items already in the target folder; a copy into the same folder is kept.
  if (mode == platform::TransferMode::kMove) DropThoseAlreadyThere(sources, targetFolder);
  // When every source was dropped no operation starts, so Finished will not follow.
  if (sources.empty()) return false;
  Operation operation;
  operation.kind = mode == platform::TransferMode::kCopy ? Kind::kCopy : Kind::kMove;
  operation.target = targetFolder;
  operation.steps.push_back({std::move(sources), mode});
  return Start(std::move(operation));
}

bool FileOperationFlow::TransferMixed(std::vector<std::string> copies,
                                      std::vector<std::string> moves,
                                      const std::string& targetFolder) {
  Operation operation;
  // The kind decides the verb in the title: one move among the items makes it "Moving".
  operation.kind = moves.empty() ? Kind::kCopy : Kind::kMove;
  operation.target = targetFolder;
  // Copies form the first step and moves the second. Empty lists make no step, and with both empty
  // Start refuses.
  for (auto* step : {&copies, &moves}) {
    const bool copy = step == &copies;
    if (step->empty()) continue;
    operation.steps.push_back(
        {std::move(*step), copy ? platform::TransferMode::kCopy : platform::TransferMode::kMove});
  }
  return Start(std::move(operation));
}

FileOperationFlow::DropAnswer FileOperationFlow::ConfirmDrop(const std::string& source,
                                                             const std::string& targetFolder,
                                                             bool copy) {
  // A drop into the item's own folder or onto itself does nothing, whatever effect was asked for.
  const DropCheck check = CheckDrop(source, targetFolder, DropEffect::kMove);
  if (check == DropCheck::kAlreadyThere || check == DropCheck::kOntoItself) {
    return DropAnswer::kNothing;
  }
  const std::optional<std::uint32_t> attributes = platform::Attributes(source);
  // A read-only source is always copied. When its attributes cannot be read, the requested effect
  // stands.
  copy = copy || (attributes && (*attributes & platform::kAttrReadOnly) != 0);
  const DropEffect effect = copy ? DropEffect::kCopy : DropEffect::kMove;
  const Message question{TransferQuestion(source, targetFolder, effect), "Drag and Drop",
                         MsgIcon::kQuestion, MsgButtons::kYesNo};
  // Any answer other than Yes declines the drop.
  if (window_.Ask().Show(question) != MsgAnswer::kYes) return DropAnswer::kDeclined;
  return copy ? DropAnswer::kCopy : DropAnswer::kMove;
}

bool FileOperationFlow::Delete(std::vector<std::string> items, bool toTrash) {
  if (items.empty() || Running()) return false;
  // Sending to the trash asks no question; only permanent deletion asks for confirmation.
  if (!toTrash) {
    // The question names one item as "'b.txt'", and several as "these 3 items".
    const std::string what = items.size() == 1 ? "'" + NameOf(items.front()) + "'"
                                               : "these " + std::to_string(items.size()) + " items";
    const Message question{"Are you sure you want to permanently delete " + what + "?", "Delete",
                           MsgIcon::kWarning, MsgButtons::kYesNo};
    if (window_.Ask().Show(question) != MsgAnswer::kYes) return false;
  }
  Operation operation;
  operation.kind = toTrash ? Kind::kTrash : Kind::kDelete;
  operation.items = std::move(items);
  return Start(std::move(operation));
}

std::vector<std::string> FileOperationFlow::SelectedFiles() const {
  std::vector<std::string> paths;
  for (const QString& key : window_.ItemList()->SelectedKeys()) {
    const std::optional<int> row = window_.Items()->RowOfKey(key);
    if (!row) continue;
    const ListItem& item = window_.Items()->Item(*row);
    if (item.key == QLatin1String(kSeparatorKey)) continue;
    // One selected item inside a zip makes the whole selection unusable, and so does any item
    // checked below. Separators and keys without a row are simply skipped.
    if (InsideZip(item)) return {};
    const std::string path = item.key.toStdString();
    const int check = CheckFolder(path);
    // Each item must exist as a file or folder and must not be a drive root or a collection or
    // other place.
    if ((check & (kExistingFile | kExistingFolder)) == 0 ||
        (check & (kDriveRoot | kCollectionPlace | kOtherPlace)) != 0 || !platform::Exists(path)) {
      return {};
    }
    paths.push_back(path);
  }
  return paths;
}

bool FileOperationFlow::DeleteSelected(bool toTrash) {
  std::vector<std::string> items = SelectedFiles();
  if (items.empty()) {
    window_.Ask().Beep();
    return false;
  }
  return Delete(std::move(items), toTrash);
}

std::vector<std::string> FileOperationFlow::ItemsToSend(bool* fromList) const {
  *fromList =
      window_.Active() == ActiveControl::kItemList || window_.ItemList()->Current()->hasFocus();
  if (*fromList) return SelectedFiles();
  const QTreeWidgetItem* node = window_.Folders()->currentItem();
  if (node == nullptr) return {};
  const std::string path = window_.Folders()->OpenPath(node).toStdString();
  const int check = CheckFolder(path);
  // Unlike the list, the tree may send a drive root, but never a collection or other place.
  if ((check & (kExistingFile | kExistingFolder | kDriveRoot)) == 0 ||
      (check & (kCollectionPlace | kOtherPlace)) != 0) {
    return {};
  }
  return {path};
}

bool FileOperationFlow::TransferToPicked(platform::TransferMode mode) {
  if (Running()) return false;
  bool fromList = false;
  std::vector<std::string> items = ItemsToSend(&fromList);
  if (items.empty()) {
    window_.Ask().Beep();
    return false;
  }
  const bool copy = mode == platform::TransferMode::kCopy;
  // The count appears only for more than one item from the list; otherwise the title shows the
  // first item's name.
  const QString what = fromList && items.size() > 1 ? tr("the %1 seleted items").arg(items.size())
                                                    : Q(NameOf(items.front()));
  const QString title = (copy ? tr("Copy %1 to...") : tr("Move %1 to...")).arg(what);
  const std::optional<std::string> picked = tree::PickFolder(&window_, title, {});
  // A cancelled pick, a one-character path or a folder that no longer exists starts nothing.
  if (!picked || picked->size() <= 1 || !platform::Exists(*picked)) return false;
  const std::string target = *picked;
  if (!Transfer(std::move(items), target, mode)) return false;
  // Finished is emitted later from After, so connecting after Transfer has started still catches
  // it. Focus returns to the list in every case, and the browse offer comes only when every item
  // went.
  connect(
      this, &FileOperationFlow::Finished, this,
      [this, target](bool done) {
        if (done) OfferToBrowse(target);
        window_.ItemList()->Current()->setFocus();
      },
      Qt::SingleShotConnection);
  return true;
}

void FileOperationFlow::OfferToBrowse(const std::string& targetFolder) {
  const Message question{"Do you want to browse the target folder now?", kTitle, MsgIcon::kQuestion,
                         MsgButtons::kYesNo};
  if (window_.Ask().Show(question) == MsgAnswer::kYes) window_.OpenFolder(targetFolder);
}

bool FileOperationFlow::Undo() {
  if (!CanUndo()) return false;
  Operation operation;
  operation.kind = Kind::kUndo;
  operation.journal = journal_;
  return Start(std::move(operation));
}

void FileOperationFlow::RecordRename(const std::string& from, const std::string& to) {
  // A rename replaces the whole journal, so Undo then takes back only the rename.
  journal_ = {};
  journal_.entries.push_back({fileops::JournalEntry::Kind::kMoved, from, to});
  undoWhat_ = tr("Rename");
}

bool FileOperationFlow::Start(Operation operation) {
  if (Running()) return false;
  // An undo needs journal entries. Other operations need items when they have no steps; a step is
  // never added empty, so having steps counts as non-empty.
  const bool empty = operation.kind == Kind::kUndo ? operation.journal.entries.empty()
                     : operation.steps.empty()     ? operation.items.empty()
                                                   : false;
  if (empty) return false;
  static constexpr const char* kVerbs[] = {"Copying", "Moving", "Deleting", "Deleting", "Undoing"};
  // kVerbs is indexed by int(operation.kind), so its order follows Kind; deletion and trashing
  // both read "Deleting".
  verb_ = tr(kVerbs[int(operation.kind)]);
  QString title = verb_;
  // A transfer into "C:\x\b" is titled "Copying to b" or "Moving to b".
  if (!operation.target.empty()) title = tr("%1 to %2").arg(verb_, Q(NameOf(operation.target)));
  run_->SetQuiet(operation.quiet);
  // The clock gives Describe the elapsed time for the progress text.
  clock_.start();
  // The operation and its result are shared between the worker lambda, which fills the result, and
  // the completion lambda, which reads it in After.
  auto result = std::make_shared<OperationResult>();
  auto shared = std::make_shared<const Operation>(std::move(operation));
  return run_->Start(
      title,
      [this, shared, result](Prompter&, Progress& progress, WorkerRun::Job& job) {
        *result = Work(*shared, progress, job.stop.get_token());
        return EveryItemWent(*result);
      },
      [this, shared, result](bool) { After(*shared, *result); });
}

// On the worker: only the questions reach the GUI thread.
OperationResult FileOperationFlow::Work(const Operation& operation, Progress& progress,
                                        const std::stop_token& stop) {
  auto questions = [this]() -> OperationQuestions& { return *questions_; };
  GuiConflicts conflicts(this, stop, questions, operation.replaceAll);
  // replaceAll also makes errors silent, so an unconfirmed Run neither asks about conflicts nor
  // reports errors as they happen.
  GuiErrors errors(this, stop, questions, operation.replaceAll);
  switch (operation.kind) {
    case Kind::kTrash:
      return fileops::TrashItems(operation.items, errors, progress);
    case Kind::kDelete:
      return DeleteItems(operation.items, errors, progress);
    case Kind::kUndo:
      return fileops::UndoOperation(operation.journal, errors, progress);
    case Kind::kCopy:
    case Kind::kMove:
      break;
  }
  // A newPath operation moves or copies only the first source of the first step, under that path.
  if (!operation.newPath.empty()) {
    const Step& step = operation.steps.front();
    return TransferRenamed(step.sources.front(), operation.newPath, step.mode, operation.replaceAll,
                           errors, progress);
  }
  OperationResult result;
  for (const Step& step : operation.steps) {
    // Once a step stops, later steps are not started.
    if (result.stopped) break;
    Append(result, fileops::TransferItems(step.sources, operation.target, step.mode, conflicts,
                                          errors, progress));
  }
  return result;
}

void FileOperationFlow::After(const Operation& operation, const OperationResult& result) {
  // lastDone_ is set before Finished is emitted, so Wait returns this operation's outcome.
  lastDone_ = EveryItemWent(result);
  if (operation.kind == Kind::kUndo) {
    journal_ = {};
    undoWhat_.clear();
  } else if (operation.kind != Kind::kDelete && !result.journal.entries.empty()) {
    journal_ = result.journal;
    static constexpr const char* kWhat[] = {"Copy", "Move", "Delete"};
    undoWhat_ = tr(kWhat[int(operation.kind)]);
  }
  // Quiet operations skip the failure summary, but the list and tree are still refreshed.
  if (!operation.quiet) Summarize(operation, result);
  Refresh(operation, result);
  emit Finished(lastDone_);
}

void FileOperationFlow::Summarize(const Operation& operation, const OperationResult& result) {
  std::string failed;
  for (const fileops::ItemResult& item : result.items) {
    // Only failed items are reported; items not reached after a stop are not listed.
    if (item.outcome == ItemOutcome::kFailed) failed += "\n" + item.source + ": " + item.message;
  }
  if (failed.empty()) return;
  static constexpr const char* kVerbs[] = {"copied", "moved", "deleted", "deleted", "undone"};
  std::string text = std::string("These items could not be ") + kVerbs[int(operation.kind)];
  if (!operation.target.empty()) text += " to " + operation.target;
  window_.Ask().Show(Message{text + ":\n" + failed, kTitle, MsgIcon::kWarning, MsgButtons::kOk});
}

// The list is listed again; the tree loses the nodes of folders that went and relists the
// folders that received or lost items.
void FileOperationFlow::Refresh(const Operation& operation, const OperationResult& result) {
  // A listed folder that went (moved or deleted) gives way to the nearest one still there.
  std::string shown = window_.CurPath();
  // Only a plain listed folder is checked. Walking up from a deleted "C:\a\b" to an existing
  // "C:\a" opens "C:\a"; if no ancestor exists, nothing is opened or relisted.
  if (window_.BrowseMode().empty() && !shown.empty() && !platform::Exists(shown)) {
    while (!shown.empty() && !platform::Exists(shown)) shown = ParentFolder(shown);
    if (!shown.empty()) window_.OpenFolder(shown);
  } else {
    window_.ListAgain();
  }
  tree::FolderTree* folders = window_.Folders();
  std::vector<std::string> touched;
  if (!operation.target.empty()) touched.push_back(operation.target);
  for (const fileops::ItemResult& item : result.items) {
    for (const std::string& path : {item.source, item.target}) {
      if (path.empty()) continue;
      // Tree nodes are removed for sources and targets that no longer exist, such as moved or
      // deleted folders.
      if (!platform::Exists(path)) folders->RemoveNode(Q(path));
      touched.push_back(ParentFolder(path));
    }
  }
  // Sorting and removing duplicates relists each folder once, even when many items share a parent.
  std::ranges::sort(touched);
  touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
  for (const std::string& folder : touched) {
    if (!folder.empty()) folders->Relist(Q(folder));
  }
}

QString FileOperationFlow::Describe(const Progress& progress) const {
  return Q(OperationProgressText({verb_.toStdString(), progress.Status(), progress.ItemsDone(),
                                  progress.TotalItems(), progress.BytesDone(),
                                  progress.TotalBytes(), clock_.elapsed()}));
}

bool FileOperationFlow::Wait() {
  // The nested loop runs until this operation's Finished. When nothing is running, the last
  // outcome is returned at once.
  if (Running()) {
    QEventLoop loop;
    connect(this, &FileOperationFlow::Finished, &loop, &QEventLoop::quit);
    loop.exec();
  }
  return lastDone_;
}

int FileOperationFlow::Run(const FileOperationRequest& request) {
  if (Running()) return kFailed;
  Operation operation;
  // kOpSilent suppresses the failure summary. kOpNoConfirmation answers conflicts and errors
  // without asking.
  operation.quiet = (request.flags & kOpSilent) != 0;
  operation.replaceAll = (request.flags & kOpNoConfirmation) != 0;
  using RequestKind = FileOperationRequest::Kind;
  if (request.kind == RequestKind::kDelete) {
    const bool toTrash = (request.flags & kOpAllowUndo) != 0;
    if (!toTrash && !operation.replaceAll) {
      // A confirmed permanent delete goes through Delete, which asks first; a No answer, or an
      // empty list there, gives kFailed.
      return Delete(request.sources, false) && Wait() ? 0 : kFailed;
    }
    operation.kind = toTrash ? Kind::kTrash : Kind::kDelete;
    operation.items = request.sources;
    // An empty list with trash or no confirmation succeeds without starting anything.
    if (operation.items.empty()) return 0;
  } else {
    const bool copy = request.kind == RequestKind::kCopy;
    operation.kind = copy ? Kind::kCopy : Kind::kMove;
    std::vector<std::string> sources = request.sources;
    if (!copy) DropThoseAlreadyThere(sources, request.target);
    // A move whose sources all lie in the target already succeeds with nothing to do.
    if (sources.empty()) return 0;
    operation.steps.push_back(
        {std::move(sources), copy ? platform::TransferMode::kCopy : platform::TransferMode::kMove});
    const std::optional<platform::FileStatus> target = [&] {
      std::error_code ec;
      return platform::Status(request.target, ec);
    }();
    // An existing folder receives the items. Otherwise a single item is copied or moved to that
    // path, but only when the path is free or replacing is allowed. Two items sent to a path
    // "C:\x.txt" that does not exist give kFailed.
    if (target && target->IsDirectory()) {
      operation.target = request.target;
    } else if (operation.steps.front().sources.size() == 1 && (!target || operation.replaceAll)) {
      operation.newPath = request.target;  // one item under a name of its own
    } else {
      return kFailed;
    }
  }
  // 0 means the operation started and every item went; a refused start or any failed or skipped
  // item gives kFailed.
  return Start(std::move(operation)) && Wait() ? 0 : kFailed;
}

}  // namespace kavo::window
