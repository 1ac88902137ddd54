// Files dropped onto a folder: each item is copied or moved into it on a worker, with a
// progress dialog and Stop once the work takes a while. An item whose name exists in the
// target already is left alone; what was skipped or failed is told in one message at the end.
#pragma once

#include <QObject>
#include <QProgressDialog>
#include <string>
#include <vector>

#include "window/core/drop_rules.h"

namespace kavo::window {

class BrowserWindow;
class WorkerRun;

class TransferFlow : public QObject {
  Q_OBJECT

 public:
  explicit TransferFlow(BrowserWindow& window);

  // Copies or moves each logical path of `sources` into `targetFolder`; a read-only item is
  // always copied. False when a transfer runs already or none of the items has anything to
  // do (a move into its own folder); otherwise Finished follows.
  bool Transfer(std::vector<std::string> sources, const std::string& targetFolder,
                DropEffect effect);
  bool Running() const;
  void Stop();
  QProgressDialog* ProgressDialog() const;

 signals:
  // After the message and the refresh of the list and the tree; `done` when every item went.
  void Finished(bool done);

 private:
  struct Problem {
    std::string source;
    std::string reason;
  };
  void AfterTransfer(const std::vector<Problem>& problems, const std::string& targetFolder,
                     const std::vector<std::string>& sources);

  BrowserWindow& window_;
  WorkerRun* run_ = nullptr;  // a child
};

}  // namespace kavo::window
