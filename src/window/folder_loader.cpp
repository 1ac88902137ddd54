#include "window/folder_loader.h"

#include <algorithm>
#include <atomic>

#include "storage/prompter.h"

namespace kavo::window {
namespace {

void Count(const std::vector<search::PlaceRow>& batch, ListingSummary& summary) {
  for (const search::PlaceRow& row : batch) {
    if (row.kind != search::RowKind::kFile && row.kind != search::RowKind::kZip) continue;
    ++summary.files;
    summary.fileBytes += row.size.value_or(0);
  }
}

}  // namespace

FolderLoader::FolderLoader(QObject* parent)
    : QObject(parent),
      handed_(
          this, [this](const Handed& handed) { return handed.serial == serial_; },
          [this](Handed& handed) { Take(handed); }) {}

FolderLoader::~FolderLoader() {
  // jthread requests the stop and joins; the workers post to this object, so they must end
  // while it still exists.
  workers_.clear();
}

void FolderLoader::Start(search::Place place, search::PlaceListOptions options) {
  if (!workers_.empty()) workers_.back().thread.request_stop();
  DropFinishedWorkers();
  handed_.Clear();  // an older listing's rows; a late one is still dropped by its number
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

void FolderLoader::Stop() {
  if (!workers_.empty()) workers_.back().thread.request_stop();
  ++serial_;  // what the stopped listing hands over still is dropped by its number
  busy_ = false;
  DropFinishedWorkers();
}

void FolderLoader::DropFinishedWorkers() {
  std::erase_if(workers_, [](const Worker& worker) { return worker.done->load(); });
}

void FolderLoader::Run(std::stop_token stop, std::uint64_t serial, const search::Place& place,
                       const search::PlaceListOptions& options) {
  SilentPrompter prompter;  // an unreadable image lists as empty; nobody to ask on a worker
  ListingSummary summary;
  const search::RowSink sink = [&](std::vector<search::PlaceRow>&& batch) {
    Count(batch, summary);
    if (!stop.stop_requested()) handed_.Hand({serial, std::move(batch), std::nullopt});
  };
  summary.status = search::ListPlaceInto(place, options, prompter, stop, sink, &summary.error);
  // Overtaken: the newer listing owns the list and sends the only Finished.
  if (stop.stop_requested()) return;
  // After the rows, not before: a slow drive must not hold back the first screenful.
  if (place.kind == search::PlaceKind::kFolder && !place.path.empty()) {
    summary.drive = platform::ReadDriveFacts(place.path[0]);
  }
  if (stop.stop_requested()) return;
  handed_.Hand({serial, {}, std::move(summary)});
}

void FolderLoader::Take(Handed& handed) {
  if (!handed.summary) {
    emit RowsArrived(handed.rows);
    return;
  }
  busy_ = false;
  DropFinishedWorkers();
  emit Finished(*handed.summary);
}

}  // namespace kavo::window
