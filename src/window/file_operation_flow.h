// The window's file operations: copies, moves and deletes run on a worker with a progress
// dialog (once they take a while), questions about name clashes and failed items on the GUI
// thread, a summary of what did not go, the list and tree brought up to date afterwards, and
// the last operation kept so that it can be undone.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "fileops/file_operations.h"
#include "platform/shell.h"
#include "storage/utility_command.h"
#include "window/operation_questions.h"

namespace kavo::window {

class BrowserWindow;
class WorkerRun;

class FileOperationFlow : public QObject, public FileOperationSink {
  Q_OBJECT

 public:
  explicit FileOperationFlow(BrowserWindow& window);
  ~FileOperationFlow() override;

  // Copies or moves each logical path of `sources` into `targetFolder`. False when an
  // operation runs already or nothing is to be done; otherwise Finished follows.
  bool Transfer(std::vector<std::string> sources, const std::string& targetFolder,
                platform::TransferMode mode);
  // Copies some items and moves others into one folder as one operation (a drop whose
  // read-only items are copied while the rest move).
  bool TransferMixed(std::vector<std::string> copies, std::vector<std::string> moves,
                     const std::string& targetFolder);
  // A dropped item, asked about: nothing to do (moved into the folder that holds it, or onto
  // itself), declined, or the way it goes once the person said Yes (a read-only item is
  // always copied).
  enum class DropAnswer { kNothing, kDeclined, kCopy, kMove };
  DropAnswer ConfirmDrop(const std::string& source, const std::string& targetFolder, bool copy);
  // Moves the items to the Trash, or, without `toTrash`, deletes them for good once the
  // person agreed. False when nothing starts; otherwise Finished follows.
  bool Delete(std::vector<std::string> items, bool toTrash);
  // The list's selected items when each is a file or folder on disk; none when any is not
  // (a drive, a place, an entry of an image or of a zip).
  std::vector<std::string> SelectedFiles() const;
  // Delete (to the Trash) and Shift+Delete (for good, once agreed) of the selected items.
  bool DeleteSelected(bool toTrash);
  // "Copy to..." / "Move to...": the list's selected items when the list has the focus, else
  // the tree's node, into a folder the person picks; afterwards the target can be browsed.
  bool TransferToPicked(platform::TransferMode mode);
  // Takes back the last copy, move, rename or delete to the Trash.
  bool Undo();
  bool CanUndo() const;
  // "Copy", "Move", "Delete", "Rename": what Undo takes back ("" when nothing).
  const QString& UndoWhat() const { return undoWhat_; }
  // A rename done elsewhere (in place in the list), kept as the operation Undo takes back.
  void RecordRename(const std::string& from, const std::string& to);
  bool Running() const;
  void Stop();
  // Waits, the window responsive, until the running operation has ended; its result.
  bool Wait();

  // The words' operations, waited for (the window stays responsive meanwhile).
  int Run(const FileOperationRequest& request) override;

  // Who answers clashes and failed items; the window's dialogs unless replaced.
  void SetQuestions(std::unique_ptr<OperationQuestions> questions);

 signals:
  // After the summary and the refresh of the list and the tree; `done` when every item went.
  void Finished(bool done);

 private:
  enum class Kind { kCopy, kMove, kTrash, kDelete, kUndo };
  struct Step {
    std::vector<std::string> sources;
    platform::TransferMode mode = platform::TransferMode::kCopy;
  };
  struct Operation {
    Kind kind = Kind::kCopy;
    std::vector<Step> steps;         // copies and moves
    std::string target;              // their target folder
    std::string newPath;             // one item copied or moved under a new name
    std::vector<std::string> items;  // deletes
    fileops::Journal journal;        // undo
    bool quiet = false;              // no progress dialog, no summary
    bool replaceAll = false;         // clashes replaced without a question
  };
  bool Start(Operation operation);
  fileops::OperationResult Work(const Operation& operation, Progress& progress,
                                const std::stop_token& stop);
  void After(const Operation& operation, const fileops::OperationResult& result);
  void Summarize(const Operation& operation, const fileops::OperationResult& result);
  void Refresh(const Operation& operation, const fileops::OperationResult& result);
  QString Describe(const Progress& progress) const;
  std::vector<std::string> ItemsToSend(bool* fromList) const;
  void OfferToBrowse(const std::string& targetFolder);

  BrowserWindow& window_;
  WorkerRun* run_ = nullptr;  // a child
  std::unique_ptr<OperationQuestions> questions_;
  fileops::Journal journal_;  // the last operation's, for Undo
  QString undoWhat_;
  QString verb_;  // "Copying", "Moving", ... of the running operation
  QElapsedTimer clock_;
  bool lastDone_ = false;
};

}  // namespace kavo::window
