#pragma once

// Lists places on a worker thread and hands the rows to the GUI thread in batches as the
// listing makes them (a small first batch, then larger ones). The GUI thread takes one batch
// per turn of its event loop, so timers, paints and input run between two batches even when
// the worker is far ahead. Only the newest listing counts: starting one stops the one before
// (its worker ends between two entries, and what it already handed over is dropped by its
// listing number).

#include <QObject>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <stop_token>
#include <thread>
#include <vector>

#include "platform/drive_facts.h"
#include "search/place_listing.h"
#include "window/hand_over_queue.h"

namespace kavo::window {

// What a finished listing reports besides its rows.
struct ListingSummary {
  search::ListStatus status = search::ListStatus::kFailed;
  std::uint64_t files = 0;      // rows that are files (zip archives too)
  std::uint64_t fileBytes = 0;  // their total size
  // Real folders: the facts of their drive, read on the worker since a drive may be slow.
  std::optional<platform::DriveFacts> drive;
  std::string error;  // what went wrong when the status is not kListed
};

class FolderLoader : public QObject {
  Q_OBJECT

 public:
  explicit FolderLoader(QObject* parent = nullptr);
  ~FolderLoader() override;  // stops and waits for every worker

  // Stops the running listing and starts one of `place`.
  void Start(search::Place place, search::PlaceListOptions options);
  // Stops the running listing; nothing of it arrives any more, not even Finished.
  void Stop();
  bool Busy() const { return busy_; }

 signals:
  void RowsArrived(const std::vector<search::PlaceRow>& batch);  // GUI thread
  void Finished(const kavo::window::ListingSummary& summary);    // GUI thread, not when overtaken

 private:
  // A batch of rows, or (with a summary) the end of a listing, waiting for the GUI thread.
  struct Handed {
    std::uint64_t serial = 0;
    std::vector<search::PlaceRow> rows;
    std::optional<ListingSummary> summary;
  };

  void Run(std::stop_token stop, std::uint64_t serial, const search::Place& place,
           const search::PlaceListOptions& options);
  void Take(Handed& handed);  // GUI thread
  void DropFinishedWorkers();

  struct Worker {
    std::shared_ptr<std::atomic<bool>> done;
    std::jthread thread;
  };
  std::vector<Worker> workers_;  // the last one is the current listing
  std::uint64_t serial_ = 0;     // the listing token: GUI thread only
  bool busy_ = false;
  HandOverQueue<Handed> handed_;
};

}  // namespace kavo::window
