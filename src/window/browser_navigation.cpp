// Placeholder until the rest of navigation lands.

#include "window/browser_window.h"
#include "window/run.h"

namespace kavo::window {

void BrowserWindow::MakeNavigation() {}

void RegisterToolbarWords(RunTable&) {}

}  // namespace kavo::window
