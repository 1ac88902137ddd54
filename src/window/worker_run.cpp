#include "window/worker_run.h"

#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <utility>

#include "ui/gui_thread_prompter.h"
#include "window/browser_window.h"

namespace kavo::window {

namespace {

constexpr int kPollMs = 100;

// The worker's prompter: questions go to the GUI thread, status texts into the progress that
// the window polls.
class WorkerPrompter final : public Prompter {
 public:
  WorkerPrompter(Prompter& asker, Progress& progress) : asker_(asker), progress_(progress) {}
  MsgAnswer Show(const Message& message) override { return asker_.Show(message); }
  std::optional<std::string> Input(const InputRequest& request) override {
    return asker_.Input(request);
  }
  void Beep() override { asker_.Beep(); }
  void Status(std::string_view text) override { progress_.SetStatus(text); }

 private:
  Prompter& asker_;
  Progress& progress_;
};

// A question of the work (or any other modal box) is open: the progress dialog would cover it.
bool QuestionOpen(const QWidget* progressDialog) {
  const QWidget* modal = QApplication::activeModalWidget();
  return modal != nullptr && modal != progressDialog;
}

}  // namespace

WorkerRun::WorkerRun(BrowserWindow& window, QObject* parent, int dialogDelayMs)
    : QObject(parent), window_(window), dialogDelayMs_(dialogDelayMs), timer_(new QTimer(this)) {
  timer_->setInterval(kPollMs);
  connect(timer_, &QTimer::timeout, this, &WorkerRun::Poll);
}

WorkerRun::~WorkerRun() {
  if (!job_) return;
  job_->stop.request_stop();  // a pending question is cancelled, the work ends between items
  job_.reset();
}

bool WorkerRun::Start(const QString& title, Work work, std::function<void(bool)> after,
                      bool stopAsksFirst) {
  if (job_) return false;
  job_ = std::make_unique<Job>();
  Job& job = *job_;
  job.title = title;
  job.after = std::move(after);
  job.stopAsksFirst = stopAsksFirst;
  job.quiet = quiet_;
  job.captionBefore = window_.CaptionField(1);
  Prompter& target = window_.Ask();
  job.thread = std::jthread([this, &job, &target, work = std::move(work)] {
    ui::GuiThreadPrompter asker(target, this, job.stop.get_token());
    WorkerPrompter prompter(asker, job.progress);
    job.done = work(prompter, job.progress, job);
    job.ended.store(true, std::memory_order_release);
  });
  clock_.start();
  timer_->start();
  return true;
}

void WorkerRun::Poll() {
  if (!job_) return timer_->stop();
  if (job_->ended.load(std::memory_order_acquire)) return Finish();
  const Progress& progress = job_->progress;
  const std::string status = progress.Status();
  if (status.empty() && progress.TotalBytes() == 0) return;  // still asking its questions
  if (job_->quiet) return;
  if (!status.empty()) window_.SetCaptionField(1, QString::fromStdString(status));
  if (QuestionOpen(dialog_)) {
    if (dialog_) dialog_->hide();  // back once the question is answered
    return;
  }
  if (!dialog_) {
    if (clock_.elapsed() < dialogDelayMs_) return;
    dialog_ = new QProgressDialog(job_->title, tr("&Stop"), 0, 100, &window_);
    dialog_->setWindowTitle(job_->title);
    dialog_->setAutoClose(false);
    dialog_->setAutoReset(false);
    dialog_->setMinimumDuration(0);  // the delay is ours: it must not show over a question
    connect(dialog_, &QProgressDialog::canceled, this, &WorkerRun::Stop);
  }
  if (dialog_->wasCanceled()) return;
  if (!dialog_->isVisible()) dialog_->show();
  if (describe_) {
    dialog_->setLabelText(describe_(progress));
  } else if (!status.empty()) {
    dialog_->setLabelText(QString::fromStdString(status));
  }
  const std::uint64_t total = progress.TotalBytes();
  if (total == 0) {
    dialog_->setRange(0, 0);  // busy: the work does not say how far it is
    return;
  }
  dialog_->setRange(0, 100);
  dialog_->setValue(int(std::min<std::uint64_t>(100, progress.BytesDone() * 100 / total)));
}

void WorkerRun::Finish() {
  timer_->stop();
  std::unique_ptr<Job> job = std::move(job_);
  job->thread.join();
  if (dialog_) dialog_->deleteLater();
  dialog_ = nullptr;
  // A job that asks before stopping (a recovery) leaves its last title, saying where it
  // stopped; others put the caption back.
  const std::string status = job->progress.Status();
  window_.SetCaptionField(1, job->stopAsksFirst && !status.empty() ? QString::fromStdString(status)
                                                                   : job->captionBefore);
  lastDone_ = job->done;
  if (job->after) job->after(job->done);
  emit Finished(job->done);
}

void WorkerRun::Stop() {
  if (!job_) return;
  if (job_->stopAsksFirst) {
    job_->stopAsked = true;
  } else {
    job_->stop.request_stop();
  }
}

}  // namespace kavo::window
