// Waiting for the window in Qt tests.
#pragma once

#include <QSignalSpy>
#include <QTest>
#include <memory>
#include <string>

#include "gui/window_fixture.h"

#include "window/browser_window.h"

namespace kavo::testing_support {

// Opens `path` and waits until its listing is complete; false when it never completes.
inline bool OpenAndWait(window::BrowserWindow& window, const std::string& path) {
  QSignalSpy finished(&window, &window::BrowserWindow::ListingFinished);
  window.OpenFolder(path);
  return finished.wait(10000);
}

// A window without settings, shown and exposed (keys and tooltips need one); null when it
// never became exposed.
inline std::unique_ptr<window::BrowserWindow> ShownTestWindow(Prompter& prompter) {
  auto window = std::make_unique<window::BrowserWindow>(TestWindowStart(nullptr, &prompter));
  window->show();
  if (!QTest::qWaitForWindowExposed(window.get())) return nullptr;
  return window;
}

}  // namespace kavo::testing_support
