// kavolane: the browser window.

#include <QApplication>
#include <QCommandLineParser>
#include <QEventLoop>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

#include "fileops/folder_lock.h"
#include "platform/file_system.h"
#include "platform/program_folder.h"
#include "platform/single_instance.h"
#include "storage/ezio.h"
#include "storage/gen_run.h"
#include "system/startup_values.h"
#include "system/window_settings.h"
#include "ui/dialog_prompter.h"
#include "window/browser_window.h"
#include "window/core/first_use.h"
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

// Lets the work that follows a listing (the trees' own listings, the drives) land.
void Settle(int milliseconds) {
  QEventLoop loop;
  QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
  loop.exec();
}

constexpr int kSettleMs = 700;

int TakeScreenshot(const QString& path, const QStringList& places, int view) {
  kavo::window::WindowStart start;  // no settings store: fixed size, stored options ignored
  start.values = kavo::startup::ReadStartValues("");
  kavo::window::BrowserWindow window(std::move(start));
  if (view >= 0) window.SetView(view);
  if (!places.isEmpty()) {
    window.OpenFolder(places.join(QLatin1Char(' ')).toStdString());
    WaitForListing(window);
  }
  Settle(kSettleMs);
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

// A start with "/Startup" (run at logon) keeps the window in the tray until it is asked for.
bool BackgroundStart(std::string& startArg) {
  if (startArg.find("/Startup") == std::string::npos) return false;
  startArg.clear();
  return true;
}

constexpr std::string_view kInstanceName = "kavolane";

// Start, then the window until it closes; the resume file goes with the session.
int RunWindow(QApplication& app, int argc, char** argv) {
  kavo::startup::StartValues values = kavo::startup::ReadStartValues(CommandLine(argc, argv));
  // A locked folder opened from the desktop: its password unlocks it, and the program ends.
  if (values.StartArg.find(kavo::kLockSuffix) != std::string::npos) {
    kavo::ui::DialogPrompter prompter(nullptr);
    kavo::fileops::UnlockFolder(prompter, values.StartArg);
    prompter.Show({values.StartArg + " Like " + std::string(kavo::kLockSuffix.substr(1)), "",
                   kavo::MsgIcon::kNone, kavo::MsgButtons::kOk});
    return 0;
  }
  const bool background = BackgroundStart(values.StartArg);
  // One plain window per user (the one started at logon counts): a start without an argument
  // wakes the running one instead.
  std::unique_ptr<kavo::platform::SingleInstance> instance;
  if (values.StartArg.size() < 2) {
    if (kavo::platform::SingleInstance::SendToRunning(kInstanceName, "")) return 0;
    std::error_code ec;
    instance = kavo::platform::SingleInstance::Claim(kInstanceName, ec);
  }
  kavo::startup::ApplyResume(values, kavo::platform::FileTime::clock::now());
  kavo::startup::EnsureProgramFolders(kavo::platform::ProgramFolder());
  kavo::SilentPrompter quiet;
  kavo::EzIO settings(quiet, values.User);
  settings.SetStreamAs({}, kavo::kStreamCreate);
  kavo::startup::EnsureAccessoriesRecords(settings);

  kavo::window::WindowStart start;
  start.store = &settings;
  start.values = values;
  start.hideOnClose = instance != nullptr;
  start.askBeforeClosing = instance == nullptr;
  kavo::window::BrowserWindow window(std::move(start));
  if (instance != nullptr) {
    instance->OnMessage([&window](std::string argument) {
      QMetaObject::invokeMethod(
          &window, [&window, argument] { window.Reopen(argument); }, Qt::QueuedConnection);
    });
  }
  if (background) {
    window.KeepInTray();
  } else {
    window.show();
  }
  window.OpenFolder(kavo::startup::StartPlace(values.StartArg, window.Settings()));
  if (!background) kavo::window::AskFirstUse(settings, window.Ask());
  return app.exec();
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
  const QCommandLineOption view(
      QStringLiteral("view"),
      QStringLiteral("With --screenshot: the view, 0 Thumbnails, 1 Icons, 2 List, 3 Details."),
      QStringLiteral("N"));
  parser.addOption(view);
  parser.addPositionalArgument(
      QStringLiteral("PLACE"),
      QStringLiteral("Place to open: a folder, a drive, \"My Computer\" or \"Archives\"."),
      QStringLiteral("[PLACE]"));
  parser.process(app);

  if (parser.isSet(screenshot)) {
    const int chosen = parser.isSet(view) ? parser.value(view).toInt() : -1;
    return TakeScreenshot(parser.value(screenshot), parser.positionalArguments(), chosen);
  }
  return RunWindow(app, argc, argv);
}
