#include "window/folder_loader.h"

#include <algorithm>
#include <atomic>

#include "storage/prompter.h"

namespace kavo::window {
namespace {

ListingSummary Summarise(const search::PlaceListing& listing) {
  ListingSummary summary;
  summary.status = listing.status;
  for (const search::PlaceRow& row : listing.rows) {
    if (row.kind != search::RowKind::kFile && row.kind != search::RowKind::kZip) continue;
    ++summary.files;
    summary.fileBytes += row.size.value_or(0);
  }
  return summary;
}

}  // namespace

FolderLoader::FolderLoader(QObject* parent) : QObject(parent) {}

FolderLoader::~FolderLoader() {
  // jthread requests the stop and joins; the workers post to this object, so they must end
  // while it still exists.
  workers_.clear();
}

void FolderLoader::Start(search::Place place, search::PlaceListOptions options) {
  if (!workers_.empty()) workers_.back().thread.request_stop();
  DropFinishedWorkers();
  const std::uint64_t serial = ++serial_;
  busy_ = true;
  auto done = std::make_shared<std::atomic<bool>>(false);
  std::jthread thread([this, serial, done, place = std::move(place),
                       options = std::move(options)](std::stop_token stop) {
    Run(stop, serial, place, options);
    done->store(true);
  });
  workers_.push_back({std::move(done), std::move(thread)});
}

void FolderLoader::DropFinishedWorkers() {
  std::erase_if(workers_, [](const Worker& worker) { return worker.done->load(); });
}

void FolderLoader::Run(std::stop_token stop, std::uint64_t serial, const search::Place& place,
                       const search::PlaceListOptions& options) {
  SilentPrompter prompter;  // an unreadable image lists as empty; nobody to ask on a worker
  search::PlaceListing listing = search::ListPlace(place, options, prompter);
  ListingSummary summary = Summarise(listing);
  if (place.kind == search::PlaceKind::kFolder && !place.path.empty()) {
    summary.drive = platform::ReadDriveFacts(place.path[0]);
  }
  std::vector<search::PlaceRow>& rows = listing.rows;
  for (std::size_t at = 0; at < rows.size(); at += kListingBatch) {
    if (stop.stop_requested()) return;  // overtaken: the newer listing owns the list
    const std::size_t end = std::min(rows.size(), at + kListingBatch);
    Deliver(serial, std::vector<search::PlaceRow>(std::make_move_iterator(rows.begin() + at),
                                                  std::make_move_iterator(rows.begin() + end)));
  }
  if (stop.stop_requested()) return;
  QMetaObject::invokeMethod(
      this, [this, serial, summary] { Complete(serial, summary); }, Qt::QueuedConnection);
}

void FolderLoader::Deliver(std::uint64_t serial, std::vector<search::PlaceRow> batch) {
  auto shared = std::make_shared<std::vector<search::PlaceRow>>(std::move(batch));
  QMetaObject::invokeMethod(
      this,
      [this, serial, shared] {
        if (serial == serial_) emit RowsArrived(*shared);
      },
      Qt::QueuedConnection);
}

void FolderLoader::Complete(std::uint64_t serial, ListingSummary summary) {
  if (serial != serial_) return;
  busy_ = false;
  DropFinishedWorkers();
  emit Finished(summary);
}

}  // namespace kavo::window
