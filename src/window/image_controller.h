#pragma once

// Creates and refreshes disk images for the window: the build runs on a worker thread while
// a timer shows how far it got (no call per item crosses threads), its questions are asked
// on the GUI thread, and its end is told in the caption, the status bar and, when something
// is missing or went wrong, a message. One build at a time.

#include <QObject>
#include <QString>
#include <QTimer>
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "platform/progress.h"
#include "search/image_refresh.h"

namespace kavo::window {

class BrowserWindow;

// The places a refresh of `place` images: for the window's My Computer the local disks of the
// search place list, else the place itself.
std::vector<std::string> RefreshedPlaces(BrowserWindow& window, const std::string& place);
bool OnFixedDrive(const std::string& place);
// A drive as the folder tree names it ("Local Disk (D:)"), else its letter ("D:"); a place
// on no drive as it is.
std::string DriveDisplayName(const BrowserWindow& window, const std::string& place);

class ImageController : public QObject {
  Q_OBJECT

 public:
  explicit ImageController(BrowserWindow* window);
  ~ImageController() override;  // stops the build and waits for its worker

  // Builds the images a refresh of `place` makes (the window's My Computer name: the local
  // disks); false when a build runs already.
  bool Start(const std::string& place);
  bool Running() const { return run_ != nullptr; }
  // The last build ended with every image made (not stopped, nothing failed).
  bool LastBuildWhole() const { return lastWhole_; }
  // Asks the build to stop; its end (the old images as they were) follows on its own.
  void Stop();
  // Stops and waits, then tells the end: for a window that is closing.
  void StopAndWait();

  // Shown in the caption instead of the place being imaged, until this build ends (a
  // pending power-off).
  void SetCaptionLead(const QString& lead) { lead_ = lead; }

  // How the next builds read folders, made for each build from its stop token; tests hold
  // a walk at a folder of their choosing until the build is asked to stop.
  using ListerMaker = std::function<search::FolderLister(std::stop_token)>;
  void SetFolderLister(ListerMaker maker) { makeLister_ = std::move(maker); }

 signals:
  void RunningChanged(bool running);

 private:
  // One refresh: what it images, its stop and progress, and its result once done.
  struct Run {
    std::vector<std::string> places;
    std::vector<std::string> texts;  // "Refreshing Image for Local Disk (D:)", per place
    std::stop_source stop;
    Progress progress{stop.get_token()};
    std::atomic<std::size_t> current{0};  // the place being imaged
    search::RefreshResult result;         // written by the worker before it posts the end
  };

  void Work(const std::shared_ptr<Run>& run, const search::ImageBuildOptions& options);
  void ShowProgress();
  void Finish(std::shared_ptr<Run> run);  // by value: it drops run_

  BrowserWindow* window_;
  QTimer* poll_;
  ListerMaker makeLister_;
  std::shared_ptr<Run> run_;
  bool lastWhole_ = false;
  QString lead_;
  std::jthread worker_;
};

}  // namespace kavo::window
