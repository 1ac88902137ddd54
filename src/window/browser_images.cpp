// Images made from the window: the disk image entry's caption ("disks"), starting and
// stopping a refresh, and stopping it when the window closes.

#include <QTimer>

#include "platform/drive_facts.h"
#include "storage/text.h"
#include "window/browser_window.h"
#include "window/core/image_build_text.h"
#include "window/image_controller.h"
#include "window/live_images.h"
#include "window/run.h"

namespace kavo::window {
namespace {

// "disks": the caption of the disk image entry for `path` (the selection when empty); no
// caption for a place on no drive.
std::string DiskImageEntry(BrowserWindow& window, const std::string& given) {
  const std::string path = given.empty() ? window.SelPath() : given;
  if (text::EqualsIgnoreCase(path, window.Values().MyComputerName)) {
    return LocalDisksCaption(DriveLetters(RefreshedPlaces(window, path)));
  }
  if (platform::DriveKindValue(path) == 0) return {};
  return DiskImageCaption(path, OnFixedDrive(path), DriveDisplayName(window, path));
}

}  // namespace

void BrowserWindow::MakeImageBuilds(bool liveImages) {
  images_ = new ImageController(this);
  connect(images_, &ImageController::RunningChanged, this, &BrowserWindow::ImageBuildChanged);
  live_ = new LiveImages(*this);
  if (!liveImages) return;
  // Once the window is up, and after each build, since a build may give a disk its first image.
  QTimer::singleShot(0, live_, &LiveImages::Follow);
  connect(images_, &ImageController::RunningChanged, live_, [this](bool running) {
    if (!running && !shuttingDown_) live_->Follow();
  });
}

bool BrowserWindow::StartImageRefresh(const std::string& place) {
  if (Searching() || place.empty()) return false;
  return images_->Start(place);
}

bool BrowserWindow::ImageBuildRunning() const { return images_->Running(); }

void BrowserWindow::StopImageBuild() { images_->Stop(); }

bool BrowserWindow::LastImageBuildWhole() const { return images_->LastBuildWhole(); }

void BrowserWindow::EndImageBuild() { images_->StopAndWait(); }

void RegisterImageWords(RunTable& table) {
  table.Register("disks", [](BrowserWindow& window, std::string& svar, std::string&) {
    return DiskImageEntry(window, svar);
  });
}

}  // namespace kavo::window
