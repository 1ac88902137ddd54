/*
 * Starts one image watch for each drive root found among the refreshed places, and stops them all
 * by clearing the map. The map is keyed by root, so each root gets at most one watch. Watch
 * callbacks are reposted as queued calls on this object. Failures become status text there, and
 * every update is re-emitted as `Updated`.
 */
#include "window/live_images.h"

#include <QMetaObject>

#include "window/browser_window.h"
#include "window/image_controller.h"

namespace kavo::window {

LiveImages::LiveImages(BrowserWindow& window) : QObject(&window), window_(window) {}

LiveImages::~LiveImages() { StopAll(); }

void LiveImages::Follow() {
  for (const std::string& place : RefreshedPlaces(window_, window_.Values().MyComputerName)) {
    const search::WatchedImage image = search::FindWatchedImage(place);
    // Places with no image name are skipped, as are roots already watched, so calling Follow again
    // only adds new drives.
    if (image.imageName.empty() || watches_.contains(image.root)) continue;
    search::ImageWatchOptions options;
    const std::string root = image.root;
    options.onUpdate = [this, root](const search::ImageWatchUpdate& update) {
      QMetaObject::invokeMethod(this, [this, root, update] { Report(root, update); },
                                Qt::QueuedConnection);
    };
    options.onNotice = [this](const std::string& notice) {
      QMetaObject::invokeMethod(
          this, [this, notice] { window_.Ask().Status(notice); }, Qt::QueuedConnection);
    };
    auto watch = std::make_unique<search::ImageWatch>(root, quiet_, std::move(options));
    watch->Start();
    watches_.emplace(root, std::move(watch));
  }
}

void LiveImages::StopAll() { watches_.clear(); }

std::vector<std::string> LiveImages::Watched() const {
  std::vector<std::string> roots;
  for (const auto& entry : watches_) roots.push_back(entry.first);
  return roots;
}

void LiveImages::Report(const std::string& root, const search::ImageWatchUpdate& update) {
  const bool ok = update.outcome == search::ImageBuildOutcome::kDone;
  // A stopped build is not reported as a failure, yet `Updated` is still emitted with ok false.
  if (!ok && update.outcome != search::ImageBuildOutcome::kStopped) {
    window_.Ask().Status("The image of " + root + " could not be kept current: " + update.error);
  }
  emit Updated(QString::fromStdString(root), ok);
}

}  // namespace kavo::window
