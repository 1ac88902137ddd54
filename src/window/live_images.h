#pragma once

// Keeps the images of the local disks current while the window runs (also from the tray):
// each fixed drive of the search place list that has an image gets a watch, which rewrites
// the image within seconds of a change on the disk. The watches run on threads of their own;
// what they report reaches the window on its own thread.

#include <QObject>
#include <QString>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "search/image_watch.h"
#include "storage/prompter.h"

namespace kavo::window {

class BrowserWindow;

class LiveImages : public QObject {
  Q_OBJECT

 public:
  explicit LiveImages(BrowserWindow& window);
  ~LiveImages() override;  // stops every watch and waits for it

  // Watches every local disk of the search place list that has an image and no watch yet.
  void Follow();
  void StopAll();
  // The drive roots watched now ("D:\"), in order.
  std::vector<std::string> Watched() const;

 signals:
  void Updated(const QString& root, bool ok);  // GUI thread, after each image

 private:
  void Report(const std::string& root, const search::ImageWatchUpdate& update);

  BrowserWindow& window_;
  SilentPrompter quiet_;  // the builder's questions have no one to answer them here
  std::map<std::string, std::unique_ptr<search::ImageWatch>> watches_;
};

}  // namespace kavo::window
