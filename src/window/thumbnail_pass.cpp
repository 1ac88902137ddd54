/*
 * Loads thumbnails for the listed pictures on worker threads and hands them to the model. Start
 * queues candidates, in-sight items first, in a Job. Its workers pop tasks under the mutex, load
 * each picture and queue Deliver back to this object's thread, and the last worker out queues End.
 * Every queued call carries the job's serial, so results from a stopped or replaced pass are
 * dropped.
 */
#include "window/thumbnail_pass.h"

#include <QAbstractItemView>
#include <QIcon>
#include <QPixmap>
#include <QShortcut>
#include <algorithm>

#include "platform/paths.h"
#include "window/browser_window.h"
#include "window/folder_list_model.h"
#include "window/item_view.h"
#include "window/list_items.h"

namespace kavo::window {

namespace {

constexpr int kCaptionField = 2;
constexpr unsigned kMostWorkers = 4;
constexpr ui::ThumbnailSize kSize = ui::ThumbnailSize::kNormal;

// hardware_concurrency may report 0, and the clamp turns that into one worker.
unsigned WorkerCount() { return std::clamp(std::thread::hardware_concurrency(), 1u, kMostWorkers); }

}  // namespace

ThumbnailPass::ThumbnailPass(BrowserWindow& window)
    : QObject(&window), window_(window), store_(std::make_shared<ui::ThumbnailStore>()) {
  escape_ = new QShortcut(QKeySequence(Qt::Key_Escape), window_.ItemList(), nullptr, nullptr,
                          Qt::WidgetWithChildrenShortcut);
  escape_->setEnabled(false);
  connect(escape_, &QShortcut::activated, this, [this] { Stop(true); });
  // Another listing or a search empties the list: what the pass was for is gone.
  connect(window_.Items(), &QAbstractItemModel::modelReset, this, [this] { Stop(); });
}

ThumbnailPass::~ThumbnailPass() {
  // Destroying the Job joins the workers, and requesting stop first lets each one end after the
  // picture in hand.
  if (job_) job_->stop.request_stop();
}

std::vector<ThumbnailPass::Task> ThumbnailPass::Candidates() const {
  const FolderListModel& model = *window_.Items();
  const QAbstractItemView* view = window_.ItemList()->Current();
  const QRect sight = view->viewport()->rect();
  std::vector<Task> seen;
  std::vector<Task> rest;
  for (int row = 0; row < model.rowCount(); ++row) {
    const ListItem& item = model.Item(row);
    if (item.iconKey == QLatin1String("fol") || InsideZip(item)) continue;
    if (!ui::IsPictureName(item.key)) continue;
    const std::optional<std::string> host = platform::ToHostPath(item.key.toStdString());
    if (!host) continue;  // an item of a stored image, a place
    Task task{item.key, QString::fromStdString(*host)};
    const bool inSight = view->visualRect(model.index(row, 0)).intersects(sight);
    (inSight ? seen : rest).push_back(std::move(task));
  }
  // In-sight items keep their list order and go first.
  seen.insert(seen.end(), std::make_move_iterator(rest.begin()),
              std::make_move_iterator(rest.end()));
  return seen;
}

void ThumbnailPass::Start() {
  Stop();
  if (window_.ItemList()->View() != kThumbnailsView) return;
  std::vector<Task> tasks = Candidates();
  if (tasks.empty()) return;
  job_ = std::make_unique<Job>();
  Job& job = *job_;
  job.serial = ++serial_;
  job.tasks.assign(std::make_move_iterator(tasks.begin()), std::make_move_iterator(tasks.end()));
  // For example, 8 cores and 3 pictures give 3 workers, and 2 cores and 50 pictures give 2.
  const unsigned workers = std::min<unsigned>(WorkerCount(), unsigned(job.tasks.size()));
  // Set before any worker starts, so a worker that ends early cannot bring it to zero alone.
  job.workersLeft = int(workers);
  // The workers hold a reference into the heap Job; it stays valid because freeing the Job joins
  // them first.
  for (unsigned i = 0; i < workers; ++i) job.workers.emplace_back([this, &job] { Work(job); });
  escape_->setEnabled(true);
  window_.SetCaptionField(kCaptionField, tr(kThumbnailsRunning));
}

void ThumbnailPass::Work(Job& job) {
  const std::stop_token stop = job.stop.get_token();
  // The worker keeps its own reference to the store for the whole loop.
  const std::shared_ptr<ui::ThumbnailStore> store = store_;
  while (!stop.stop_requested()) {
    Task task;
    {
      std::lock_guard lock(job.mutex);
      if (job.tasks.empty()) break;
      task = std::move(job.tasks.front());
      job.tasks.pop_front();
    }
    // Loaded outside the lock so the workers load in parallel.
    QImage image = store->Get(task.path, kSize);
    if (image.isNull() || stop.stop_requested()) continue;
    QMetaObject::invokeMethod(
        this, [this, serial = job.serial, key = task.key, image = std::move(image)] {
          Deliver(serial, key, image);
        },
        Qt::QueuedConnection);
  }
  // Atomic decrement, so only the last worker sees zero and queues End.
  if (--job.workersLeft == 0) {
    QMetaObject::invokeMethod(
        this, [this, serial = job.serial] { End(serial); }, Qt::QueuedConnection);
  }
}

void ThumbnailPass::Deliver(std::uint64_t serial, const QString& key, const QImage& image) {
  // A picture queued before Stop or a newer Start belongs to a pass that is gone.
  if (!job_ || job_->serial != serial) return;
  window_.Items()->SetThumbnail(key, QIcon(QPixmap::fromImage(image)));
}

void ThumbnailPass::End(std::uint64_t serial) {
  if (!job_ || job_->serial != serial) return;
  job_.reset();  // the workers have ended: joined at once
  escape_->setEnabled(false);
  window_.SetCaptionField(kCaptionField, {});
  emit Finished();
}

void ThumbnailPass::Stop(bool byUser) {
  if (!job_) return;
  job_->stop.request_stop();
  job_.reset();  // joins: each worker ends after the picture in hand
  escape_->setEnabled(false);
  // The aborted note shows only after Esc; a reset list or a restart just clears the field.
  window_.SetCaptionField(kCaptionField, byUser ? tr(kThumbnailsAborted) : QString());
  emit Finished();
}

}  // namespace kavo::window
