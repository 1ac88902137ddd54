// Placeholder until images can be made from the window.

#include "window/browser_window.h"
#include "window/run.h"

namespace kavo::window {

void BrowserWindow::MakeImageBuilds() {}
bool BrowserWindow::StartImageRefresh(const std::string&) { return false; }
bool BrowserWindow::ImageBuildRunning() const { return false; }
void BrowserWindow::StopImageBuild() {}

void RegisterImageWords(RunTable&) {}

}  // namespace kavo::window
