// The window's file operations: copies, moves and deletes run on a worker with a progress
// dialog (once they take a while), questions about name clashes and failed items on the GUI
// thread, a summary of what did not go, the list and tree brought up to date afterwards, and
// the last operation kept so that it can be undone.
#pragma once

#include <QObject>
#include <string>
#include <vector>

#include "platform/shell.h"
#include "storage/utility_command.h"

namespace kavo::window {

class BrowserWindow;

class FileOperationFlow : public QObject, public FileOperationSink {
  Q_OBJECT

 public:
  explicit FileOperationFlow(BrowserWindow& window);

  // Copies or moves each logical path of `sources` into `targetFolder`. False when an
  // operation runs already or nothing is to be done; otherwise Finished follows.
  bool Transfer(std::vector<std::string> sources, const std::string& targetFolder,
                platform::TransferMode mode);
  // Moves the items to the Trash, or, without `toTrash`, deletes them for good once the
  // person agreed. False when nothing starts; otherwise Finished follows.
  bool Delete(std::vector<std::string> items, bool toTrash);
  // Takes back the last copy, move, rename or delete to the Trash.
  bool Undo();
  bool CanUndo() const;
  bool Running() const;

  // The words' operations, waited for (the window stays responsive meanwhile).
  int Run(const FileOperationRequest& request) override;

 signals:
  // After the summary and the refresh of the list and the tree; `done` when every item went.
  void Finished(bool done);

 private:
  BrowserWindow& window_;
};

}  // namespace kavo::window
