// kavolane: the browser window.

#include <QApplication>
#include <QCommandLineParser>
#include <QEventLoop>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

#include "platform/file_system.h"
#include "platform/program_folder.h"
#include "storage/ezio.h"
#include "system/startup_values.h"
#include "system/window_settings.h"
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

constexpr int kListingWaitMs = 10000;

// Runs the event loop until the window's listing is complete, or the wait runs out (a drive
// that does not answer must not keep the screenshot from being taken).
void WaitForListing(kavo::window::BrowserWindow& window) {
  if (!window.Listing()) return;
  QEventLoop loop;
  QObject::connect(&window, &kavo::window::BrowserWindow::ListingFinished, &loop,
                   &QEventLoop::quit);
  QTimer::singleShot(kListingWaitMs, &loop, &QEventLoop::quit);
  loop.exec();
}

int TakeScreenshot(const QString& path, const QStringList& places) {
  kavo::window::BrowserWindow window;  // fixed size: stored settings do not apply
  if (!places.isEmpty()) {
    window.OpenFolder(places.join(QLatin1Char(' ')).toStdString());
    WaitForListing(window);
  }
  if (!kavo::window::SaveScreenshot(window, path)) {
    std::fprintf(stderr, "kavolane: cannot write %s\n", qPrintable(path));
    return 1;
  }
  return 0;
}

// The command line as one text, as the start argument is taken from it.
std::string CommandLine(int argc, char** argv) {
  std::string line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line.push_back(' ');
    line.append(argv[i]);
  }
  return line;
}

// Start, then the window until it closes; the resume file goes with the session.
int RunWindow(QApplication& app, int argc, char** argv) {
  kavo::startup::StartValues values = kavo::startup::ReadStartValues(CommandLine(argc, argv));
  kavo::startup::ApplyResume(values, kavo::platform::FileTime::clock::now());
  kavo::startup::EnsureProgramFolders(kavo::platform::ProgramFolder());
  kavo::SilentPrompter prompter;
  kavo::EzIO settings(prompter, values.User);
  settings.SetStreamAs({}, kavo::kStreamCreate);
  kavo::startup::EnsureAccessoriesRecords(settings);
  kavo::window::BrowserWindow window(&settings, values.MyComputerName);
  window.show();
  window.OpenFolder(kavo::startup::StartPlace(values.StartArg, window.Settings()));
  const int code = app.exec();
  std::error_code ec;
  kavo::platform::RemoveFile(values.ResumeFile(), ec);
  return code;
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
      QStringLiteral("Place to open: a folder, a drive, \"My Computer\" or \"Archives\"."),
      QStringLiteral("[PLACE]"));
  parser.process(app);

  if (parser.isSet(screenshot)) {
    return TakeScreenshot(parser.value(screenshot), parser.positionalArguments());
  }
  return RunWindow(app, argc, argv);
}
