#pragma once

// Runs one search at a time on a worker thread and hands its rows to the GUI thread in
// batches, one batch per turn of the event loop, so typing, painting and Esc are served while
// rows arrive. The worker reads its own settings and images; it talks to the window only
// through the batches, its outcome and its Progress, which the window polls on a timer.

#include <QObject>
#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "platform/progress.h"
#include "search/search_driver.h"
#include "window/hand_over_queue.h"

namespace kavo::window {

class SearchJob : public QObject {
  Q_OBJECT

 public:
  explicit SearchJob(QObject* parent = nullptr);
  ~SearchJob() override;  // stops and waits for the worker

  // Starts a search; the one before must have finished (Finished was emitted).
  void Start(search::SearchRequest request, std::string userName);
  // Asks the search to stop at its next check. Finished still follows, once the worker has
  // returned. With `dropRows` the rows not yet taken are thrown away (a newer search follows).
  void Stop(bool dropRows);
  bool Busy() const { return busy_; }
  // The running search's progress, for polling; nothing between searches.
  const Progress* CurrentProgress() const { return progress_.get(); }

 signals:
  void RowsArrived(const std::vector<search::ResultRow>& batch);  // GUI thread
  void Finished(const kavo::search::SearchOutcome& outcome);      // GUI thread

 private:
  struct Handed {
    std::uint64_t serial = 0;
    std::vector<search::ResultRow> rows;
    std::optional<search::SearchOutcome> outcome;
  };
  class Sink;

  void Take(Handed& handed);  // GUI thread

  std::uint64_t serial_ = 0;
  std::uint64_t droppedSerial_ = 0;  // rows of this search and older ones are not shown
  bool busy_ = false;
  std::shared_ptr<Progress> progress_;
  std::stop_source stop_;
  std::jthread worker_;
  HandOverQueue<Handed> handed_;
};

}  // namespace kavo::window
