// One piece of work at a time on a worker thread, for the window's flows: its questions go to
// the GUI thread through the window's prompter, a timer polls its progress into a dialog with
// a Stop button (shown only when the work outlasts a delay, hidden while a question is open), and a callback takes its result
// back on the GUI thread.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QProgressDialog>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <stop_token>
#include <thread>

#include "platform/progress.h"
#include "storage/prompter.h"

class QTimer;

namespace kavo::window {

class BrowserWindow;

class WorkerRun : public QObject {
  Q_OBJECT

 public:
  struct Job {
    std::stop_source stop;
    Progress progress{stop.get_token()};
    std::atomic<bool> stopAsked{false};  // Stop when it asks first; the work takes it
    std::atomic<bool> ended{false};
    bool stopAsksFirst = false;
    bool quiet = false;
    bool done = false;  // written by the worker before `ended`
    QString title;
    QString captionBefore;
    std::function<void(bool)> after;
    std::jthread thread;  // last: joined before the rest goes
  };
  // Runs on the worker with a prompter whose questions go to the GUI thread.
  using Work = std::function<bool(Prompter&, Progress&, Job&)>;

  WorkerRun(BrowserWindow& window, QObject* parent, int dialogDelayMs);
  ~WorkerRun() override;  // stops a running job and waits for it

  // False when a job runs already (nothing starts); otherwise `after` runs on the GUI thread
  // with the work's result once it has ended, then Finished follows. With `stopAsksFirst` Stop
  // only raises the job's stopAsked for the work to handle.
  bool Start(const QString& title, Work work, std::function<void(bool)> after,
             bool stopAsksFirst = false);
  void Stop();
  // The dialog's text from the job's progress (default: its status text).
  void SetDescriber(std::function<QString(const Progress&)> describe) {
    describe_ = std::move(describe);
  }
  // Quiet jobs show no dialog and leave the caption alone; for the next jobs started.
  void SetQuiet(bool quiet) { quiet_ = quiet; }
  bool Running() const { return job_ != nullptr; }
  bool LastDone() const { return lastDone_; }
  QProgressDialog* ProgressDialog() const { return dialog_; }

 signals:
  void Finished(bool done);

 private:
  void Poll();
  void Finish();

  BrowserWindow& window_;
  const int dialogDelayMs_;
  std::unique_ptr<Job> job_;
  QTimer* timer_ = nullptr;
  QPointer<QProgressDialog> dialog_;
  QElapsedTimer clock_;  // since the job started
  bool lastDone_ = false;
  std::function<QString(const Progress&)> describe_;
  bool quiet_ = false;
};

}  // namespace kavo::window
