// The Thumbnails view's pass: the listed pictures get their thumbnails from the desktop's
// cache or made on two worker threads, the items in sight first. Esc stops it, and so does
// another listing; the caption's third field says it runs.
#pragma once

#include <QImage>
#include <QObject>
#include <QString>
#include <QVector>
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

#include "ui/thumbnail_store.h"

class QShortcut;

namespace kavo::window {

class BrowserWindow;

// The caption's third field while the pass runs, and after Esc.
inline constexpr char kThumbnailsRunning[] = "Generating thumbnails...(press Esc to abort)";
inline constexpr char kThumbnailsAborted[] = "Thumbnails view aborted";

class ThumbnailPass : public QObject {
  Q_OBJECT

 public:
  explicit ThumbnailPass(BrowserWindow& window);
  ~ThumbnailPass() override;  // stops and waits for the workers

  // In the Thumbnails view: starts over on the listed items (a running pass is stopped).
  void Start();
  void Stop(bool byUser = false);
  bool Running() const { return job_ != nullptr; }
  // Where thumbnails are kept; the desktop's cache unless a test gives another.
  void SetStore(std::shared_ptr<ui::ThumbnailStore> store) { store_ = std::move(store); }

 signals:
  void Finished();

 private:
  struct Task {
    QString key;   // the item's
    QString path;  // on the host
  };
  struct Job {
    std::uint64_t serial = 0;
    std::stop_source stop;
    std::mutex mutex;
    std::deque<Task> tasks;
    std::atomic<int> workersLeft{0};
    std::vector<std::jthread> workers;  // last: joined before the rest goes
  };
  std::vector<Task> Candidates() const;
  void Work(Job& job);
  void Deliver(std::uint64_t serial, const QString& key, const QImage& image);
  void End(std::uint64_t serial);

  BrowserWindow& window_;
  std::shared_ptr<ui::ThumbnailStore> store_;
  std::unique_ptr<Job> job_;
  std::uint64_t serial_ = 0;
  QShortcut* escape_ = nullptr;
};

}  // namespace kavo::window
