// The window's tools: splitting a file, copying from a damaged medium, locking folders and
// encrypting files. Each runs the core's operation on a worker thread; its questions are asked
// on the GUI thread through the window's prompter, and a timer polls its progress into a dialog
// with a Stop button. One tool runs at a time.
#pragma once

#include <QObject>
#include <QProgressDialog>
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fileops/recovery.h"
#include "platform/progress.h"
#include "storage/prompter.h"
#include "window/worker_run.h"


namespace kavo::window {

class BrowserWindow;


class ToolFlows : public QObject {
  Q_OBJECT

 public:
  // The source a copy from a damaged medium reads; tests give one that stalls or fails.
  using SourceMaker = std::function<std::unique_ptr<fileops::RecoverySource>(const std::string&)>;

  explicit ToolFlows(BrowserWindow& window);
  ~ToolFlows() override;  // stops a running tool and waits for it

  // The entry points, each on a logical path. False when a tool runs already (nothing starts);
  // otherwise Finished follows once the tool has ended, whatever it did.
  bool Split(const std::string& file);
  bool Recover(const std::string& source, const std::string& target);
  // Several copies one after another; a stop ends them all.
  struct Copy {
    std::string source;
    std::string target;
  };
  bool RecoverFiles(std::vector<Copy> copies);
  bool LockFolder(const std::string& folder);
  bool UnlockFolder(const std::string& folder);
  bool Encrypt(const std::string& file);
  bool Decrypt(const std::string& file);

  // The menus' side: the window's selection. A recovery asks for the target file, or with
  // several files selected for the folder they go to.
  void RecoverSelected();
  // The folder a lock acts on (the selected folder, else the one shown) and the file the
  // encryption and the split act on ("" when the selection is no file).
  std::string SelectedFolder() const;
  std::string SelectedFile() const;

  // Stop: a split or an encryption ends and leaves every file as it was; a recovery asks
  // whether to go on (Cancel keeps the target as far as it got, to be resumed).
  void Stop();
  bool Running() const { return run_->Running(); }
  // The last tool's outcome: true when it did its work.
  bool LastDone() const { return run_->LastDone(); }
  QProgressDialog* ProgressDialog() const { return run_->ProgressDialog(); }
  void SetSourceMaker(SourceMaker maker) { sourceMaker_ = std::move(maker); }

 signals:
  void Finished(bool done);

 private:
  using Job = WorkerRun::Job;
  // `work` runs on the worker with a prompter whose questions go to the GUI thread; `after`
  // runs on the GUI thread with its result.
  using Work = WorkerRun::Work;
  bool Start(const QString& title, Work work, std::function<void(bool)> after,
             bool stopAsksFirst = false);
  void AfterMove(const std::string& from, const std::string& to);
  void RecoverOneSelected(const std::string& source);

  BrowserWindow& window_;
  WorkerRun* run_ = nullptr;  // a child
  SourceMaker sourceMaker_;
};

}  // namespace kavo::window
