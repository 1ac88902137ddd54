// "Refresh Local Disks Image && Turn PC Off" (Ctrl+F4): after a question, the images of the
// local disks are refreshed, and when the refresh ends whole the window goes to the tray and
// a countdown the person can cancel precedes turning the computer off. A stopped or failed
// refresh turns nothing off.
#pragma once

#include <QObject>

#include "accessories/gui/power_off_dialog.h"
#include "platform/process.h"

class QAction;

namespace kavo::window {

class BrowserWindow;

class ScanAndTurnOff : public QObject {
  Q_OBJECT

 public:
  ScanAndTurnOff(BrowserWindow& window, QAction& entry);

  void Start();
  bool Pending() const { return pending_; }
  // Tests turn nothing off and count down quicker.
  void SetRunner(platform::ProgramRunner run) { run_ = std::move(run); }
  void SetCountdown(int seconds) { seconds_ = seconds; }

 private:
  void BuildChanged(bool running);
  void SetCaptionLead(const QString& lead);

  BrowserWindow& window_;
  QAction& entry_;
  platform::ProgramRunner run_ = platform::RunProgram;
  int seconds_ = accessories::kPowerOffSeconds;
  bool pending_ = false;
};

}  // namespace kavo::window
