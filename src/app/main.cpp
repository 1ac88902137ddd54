// kavolane: the browser window.

#include <QApplication>
#include <QCommandLineParser>
#include <cstdio>
#include <cstdlib>

#include "window/browser_window.h"
#include "window/screenshot.h"

namespace {

// Without a display the window still works (screenshots, tests) offscreen.
void ChoosePlatformWithoutDisplay() {
  const bool hasDisplay = std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY");
  if (!hasDisplay && std::getenv("QT_QPA_PLATFORM") == nullptr) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  ChoosePlatformWithoutDisplay();
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Kavolane"));

  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("Kavolane file manager"));
  parser.addHelpOption();
  const QCommandLineOption screenshot(
      QStringLiteral("screenshot"),
      QStringLiteral("Save a PNG of the window at 1280x800 to FILE and exit."),
      QStringLiteral("FILE"));
  parser.addOption(screenshot);
  parser.addPositionalArgument(
      QStringLiteral("PLACE"),
      QStringLiteral("Place to open (not yet supported: accepted and ignored)."),
      QStringLiteral("[PLACE]"));
  parser.process(app);

  kavo::window::BrowserWindow window;
  if (parser.isSet(screenshot)) {
    const QString path = parser.value(screenshot);
    if (!kavo::window::SaveScreenshot(window, path)) {
      std::fprintf(stderr, "kavolane: cannot write %s\n", qPrintable(path));
      return 1;
    }
    return 0;
  }
  window.show();
  return app.exec();
}
