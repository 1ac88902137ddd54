/*
 * Works out each requested folder's total with search::FolderTotalSize on a jthread of its own and
 * posts each result back with a queued call to this object. Each Start raises serial_ and asks the
 * previous worker to stop; every queued call compares its serial with serial_ on the GUI thread,
 * so only the newest request emits SizeReady and Finished. Workers whose done flag is set are
 * removed on a later Start or Finished.
 */
#include "window/folder_size_job.h"

#include "search/folder_size.h"

namespace kavo::window {

FolderSizeJob::FolderSizeJob(QObject* parent) : QObject(parent) {}

FolderSizeJob::~FolderSizeJob() {
  // The workers post to this object: they must end while it still exists.
  workers_.clear();
}

void FolderSizeJob::Start(std::vector<std::string> folderKeys) {
  // The old worker is only asked to stop, not joined, so Start does not wait for a slow walk to
  // end.
  if (!workers_.empty()) workers_.back().thread.request_stop();
  DropFinishedWorkers();
  const std::uint64_t serial = ++serial_;
  busy_ = true;
  auto done = std::make_shared<std::atomic<bool>>(false);
  std::jthread thread([this, serial, done, keys = std::move(folderKeys)](std::stop_token stop) {
    Run(stop, serial, keys);
    done->store(true);
  });
  workers_.push_back({std::move(done), std::move(thread)});
}

void FolderSizeJob::DropFinishedWorkers() {
  std::erase_if(workers_, [](const Worker& worker) { return worker.done->load(); });
}

void FolderSizeJob::Run(std::stop_token stop, std::uint64_t serial,
                        const std::vector<std::string>& keys) {
  for (const std::string& key : keys) {
    const std::optional<std::uint64_t> bytes = search::FolderTotalSize(key, stop);
    if (stop.stop_requested()) return;
    if (!bytes) continue;
    QMetaObject::invokeMethod(
        this,
        [this, serial, key = QString::fromStdString(key), bytes = *bytes] {
          // serial_ is read here on the GUI thread, where the queued lambda runs, so no lock is
          // needed.
          if (serial == serial_) emit SizeReady(key, bytes);
        },
        Qt::QueuedConnection);
  }
  QMetaObject::invokeMethod(
      this,
      [this, serial] {
        if (serial != serial_) return;
        busy_ = false;
        DropFinishedWorkers();
        emit Finished();
      },
      Qt::QueuedConnection);
}

}  // namespace kavo::window
