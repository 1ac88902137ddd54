// Waiting for the window in Qt tests.
#pragma once

#include <QSignalSpy>
#include <string>

#include "window/browser_window.h"

namespace kavo::testing_support {

// Opens `path` and waits until its listing is complete; false when it never completes.
inline bool OpenAndWait(window::BrowserWindow& window, const std::string& path) {
  QSignalSpy finished(&window, &window::BrowserWindow::ListingFinished);
  window.OpenFolder(path);
  return finished.wait(10000);
}

}  // namespace kavo::testing_support
