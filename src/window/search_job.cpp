#include "window/search_job.h"

#include "storage/ezio.h"
#include "storage/prompter.h"

namespace kavo::window {

// Each batch the driver lists goes straight into the hand-over queue.
class SearchJob::Sink final : public search::SearchResultSink {
 public:
  Sink(SearchJob& job, std::uint64_t serial) : job_(job), serial_(serial) {}
  void Deliver(std::vector<search::ResultRow> rows) override {
    if (!rows.empty()) job_.handed_.Hand({serial_, std::move(rows), std::nullopt});
  }

 private:
  SearchJob& job_;
  std::uint64_t serial_;
};

SearchJob::SearchJob(QObject* parent)
    : QObject(parent),
      handed_(
          this,
          [this](const Handed& handed) {
            return handed.outcome || handed.serial > droppedSerial_;
          },
          [this](Handed& handed) { Take(handed); }) {}

SearchJob::~SearchJob() {
  // The worker posts to this object: it must end while the object still exists.
  stop_.request_stop();
  if (worker_.joinable()) worker_.join();
}

void SearchJob::Start(search::SearchRequest request, std::string userName) {
  if (worker_.joinable()) worker_.join();  // it has handed over its outcome: it is returning
  const std::uint64_t serial = ++serial_;
  stop_ = std::stop_source();
  progress_ = std::make_shared<Progress>(stop_.get_token());
  busy_ = true;
  worker_ = std::jthread([this, serial, progress = progress_, request = std::move(request),
                          userName = std::move(userName)] {
    SilentPrompter prompter;  // nobody to ask on a worker; a damaged image is in the outcome
    EzIO settings(prompter, userName);
    EzIO sio(prompter, userName);
    Sink sink(*this, serial);
    search::SearchOutcome outcome = search::RunSearch(request, settings, sio, sink, *progress);
    handed_.Hand({serial, {}, std::move(outcome)});
  });
}

void SearchJob::Stop(bool dropRows) {
  stop_.request_stop();
  if (dropRows) droppedSerial_ = serial_;
}

void SearchJob::Take(Handed& handed) {
  if (!handed.outcome) {
    emit RowsArrived(handed.rows);
    return;
  }
  busy_ = false;
  progress_.reset();
  emit Finished(*handed.outcome);
}

}  // namespace kavo::window
