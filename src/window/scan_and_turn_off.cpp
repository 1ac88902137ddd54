#include "window/scan_and_turn_off.h"

#include <QAction>

#include "window/browser_window.h"
#include "window/image_controller.h"

namespace kavo::window {
namespace {

constexpr char kQuestion[] =
    "This will turn off your pc after making full scan of your local disks. \n"
    "Please save any unsaved information before leaving your pc.";
constexpr char kTitle[] = "Scan & Turn Off";
constexpr char kBuildCaption[] = "Updating Image & Turning Off...";
constexpr char kNotStarted[] = "The images of the local disks could not be refreshed now.";

}  // namespace

ScanAndTurnOff::ScanAndTurnOff(BrowserWindow& window, QAction& entry)
    : QObject(&window), window_(window), entry_(entry) {
  entry_.setCheckable(true);
  connect(&entry_, &QAction::triggered, this, [this] { Start(); });
  connect(&window_, &BrowserWindow::ImageBuildChanged, this, &ScanAndTurnOff::BuildChanged);
}

void ScanAndTurnOff::Start() {
  entry_.setChecked(pending_);
  if (pending_) return;
  const std::string myComputer = window_.Values().MyComputerName;
  window_.OpenFolder(myComputer);
  if (window_.Ask().Show({kQuestion, kTitle, MsgIcon::kWarning, MsgButtons::kOkCancel}) !=
      MsgAnswer::kOk) {
    return;
  }
  pending_ = true;
  entry_.setChecked(true);
  SetCaptionLead(QString::fromLatin1(kBuildCaption));
  if (!window_.StartImageRefresh(myComputer)) {
    SetCaptionLead({});
    pending_ = false;
    entry_.setChecked(false);
    window_.Ask().Show({kNotStarted, kTitle, MsgIcon::kWarning, MsgButtons::kOk});
  }
}

// The image controller is the window's own; found rather than handed through the window.
void ScanAndTurnOff::SetCaptionLead(const QString& lead) {
  if (auto* images = window_.findChild<ImageController*>()) images->SetCaptionLead(lead);
}

void ScanAndTurnOff::BuildChanged(bool running) {
  if (running || !pending_) return;
  pending_ = false;
  entry_.setChecked(false);
  // "End Update" or a failure: the person is still here, or something went wrong.
  if (!window_.LastImageBuildWhole()) return;
  window_.hide();
  window_.KeepInTray();  // minimised instead where the desktop has no tray
  accessories::PowerOffAfterCountdown(nullptr, run_, seconds_);
}

}  // namespace kavo::window
