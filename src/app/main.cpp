// kavolane: the browser window.

#include <QApplication>
#include <QCommandLineParser>
#include <QEventLoop>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "accessories/gui/wallpaper_desktop.h"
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
#include "window/preview_panel.h"
#include "window/preview_web.h"
#include "window/screenshot.h"
#include "window/window_blend.h"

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
constexpr int kSearchWaitMs = 600000;

// Runs the event loop until the window's search has ended.
void WaitForSearch(kavo::window::BrowserWindow& window) {
  if (!window.Searching()) return;
  QEventLoop loop;
  QObject::connect(&window, &kavo::window::BrowserWindow::SearchFinished, &loop, &QEventLoop::quit);
  QTimer::singleShot(kSearchWaitMs, &loop, &QEventLoop::quit);
  loop.exec();
}

// Nobody answers a screenshot run: what would be asked goes to standard error, and the
// answer is the one that changes nothing (No, Cancel).
class ScreenshotPrompter final : public kavo::Prompter {
 public:
  kavo::MsgAnswer Show(const kavo::Message& message) override {
    std::fprintf(stderr, "kavolane: %s\n", message.text.c_str());
    warned = warned || message.icon == kavo::MsgIcon::kWarning ||
             message.icon == kavo::MsgIcon::kCritical;
    switch (message.buttons) {
      case kavo::MsgButtons::kYesNo:
      case kavo::MsgButtons::kYesNoCancel:
        return kavo::MsgAnswer::kNo;
      case kavo::MsgButtons::kOkCancel:
      case kavo::MsgButtons::kRetryCancel:
        return kavo::MsgAnswer::kCancel;
      case kavo::MsgButtons::kAbortRetryIgnore:
        return kavo::MsgAnswer::kAbort;
      case kavo::MsgButtons::kOk:
        break;
    }
    return kavo::MsgAnswer::kOk;
  }
  std::optional<std::string> Input(const kavo::InputRequest&) override { return std::nullopt; }
  void Beep() override {}
  void Status(std::string_view) override {}

  bool warned = false;  // something went wrong: the picture is not what was asked for
};

constexpr int kPreviewWaitMs = 15000;
constexpr int kScreenshotListTwips = 6000;

// Runs the event loop until the open preview panel has shown the selection.
void WaitForPreview(kavo::window::BrowserWindow& window) {
  if (!window.PreviewOpen()) return;
  QEventLoop loop;
  QObject::connect(window.PreviewPane(), &kavo::window::PreviewPanel::Settled, &loop,
                   &QEventLoop::quit);
  QTimer::singleShot(kPreviewWaitMs, &loop, &QEventLoop::quit);
  loop.exec();
}

// The item whose text or last path component is `name`; false when there is none.
bool SelectByName(kavo::window::BrowserWindow& window, const QString& name) {
  for (int row = 0; row < window.Items()->rowCount(); ++row) {
    const kavo::window::ListItem& item = window.Items()->Item(row);
    const QString last = item.key.section(QLatin1Char('\\'), -1);
    if (item.text == name || last == name) {
      window.ItemList()->SelectKey(item.key, true);
      return true;
    }
  }
  std::fprintf(stderr, "kavolane: no item named %s\n", qPrintable(name));
  return false;
}

struct ScreenshotRequest {
  QString path;
  QStringList places;
  int view = -1;
  QString search;
  bool preview = false;
  QString select;
};

void PrintOutcome(kavo::window::BrowserWindow& window) {
  std::printf("caption\t%s\n", qPrintable(window.windowTitle()));
  for (int i = 0; i < kavo::window::kStatusPanelCount; ++i) {
    std::printf("status%d\t%s\n", i + 1, qPrintable(window.StatusPanel(i)->text()));
  }
  std::printf("items\t%d\n", window.Items()->rowCount());
  std::fflush(stdout);
}

int TakeScreenshot(const ScreenshotRequest& request) {
  ScreenshotPrompter prompter;
  kavo::window::WindowStart start;  // no settings store: fixed size, stored options ignored
  start.values = kavo::startup::ReadStartValues("");
  start.prompter = &prompter;
  kavo::window::BrowserWindow window(std::move(start));
  if (request.view >= 0) window.SetView(request.view);
  const std::string place = request.places.isEmpty()
                                ? window.Values().MyComputerName
                                : request.places.join(QLatin1Char(' ')).toStdString();
  window.OpenFolder(place);
  WaitForListing(window);
  if (!request.search.isEmpty()) {
    window.OpenSearchFrame();  // the text is typed into the search box there
    window.StartSearch(request.search.toStdString(), kavo::window::SearchTrigger::kClick);
    WaitForSearch(window);
  }
  if (request.preview) {
    // Laid out at the picture's size first: the preview takes what the list leaves.
    window.setFixedSize(kavo::window::kScreenshotSize);
    window.show();
    QApplication::processEvents();
    window.TogglePreview(kScreenshotListTwips);
  }
  const bool selected = request.select.isEmpty() || SelectByName(window, request.select);
  WaitForPreview(window);
  Settle(kSettleMs);
  if (!kavo::window::SaveScreenshot(window, request.path)) {
    std::fprintf(stderr, "kavolane: cannot write %s\n", qPrintable(request.path));
    return 1;
  }
  PrintOutcome(window);
  // The picture is kept for a look, but a missing place or item is no success.
  return selected && !prompter.warned ? 0 : 1;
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
  start.liveImages = instance != nullptr;  // one watcher per user, not one per window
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
    kavo::window::ShowBlending(window);
  }
  window.OpenFolder(kavo::startup::StartPlace(values.StartArg, window.Settings()));
  if (!background) kavo::window::AskFirstUse(settings, window.Ask());
  return app.exec();
}

}  // namespace

int main(int argc, char** argv) {
  ChoosePlatformWithoutDisplay();
  kavo::window::PrepareWebEngine();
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
  const QCommandLineOption search(
      QStringLiteral("search"),
      QStringLiteral("With --screenshot: search TEXT as the Search button does, and wait."),
      QStringLiteral("TEXT"));
  parser.addOption(search);
  const QCommandLineOption select(QStringLiteral("select"),
                                  QStringLiteral("With --screenshot: select the item NAME."),
                                  QStringLiteral("NAME"));
  parser.addOption(select);
  const QCommandLineOption preview(
      QStringLiteral("preview"),
      QStringLiteral("With --screenshot: open the preview panel (it shows the --select item)."));
  parser.addOption(preview);
  const QCommandLineOption renderWallpaper(
      QStringLiteral("render-wallpaper"),
      QStringLiteral("Write the wallpaper with the calendar and memos to FILE (PNG) and exit."),
      QStringLiteral("FILE"));
  parser.addOption(renderWallpaper);
  const QCommandLineOption month(QStringLiteral("month"),
                                 QStringLiteral("With --render-wallpaper: the month, YYYY-MM."),
                                 QStringLiteral("YYYY-MM"));
  parser.addOption(month);
  parser.addPositionalArgument(
      QStringLiteral("PLACE"),
      QStringLiteral("Place to open: a folder, a drive, \"My Computer\" or \"Archives\"."),
      QStringLiteral("[PLACE]"));
  parser.process(app);

  if (parser.isSet(renderWallpaper)) {
    return kavo::accessories::RenderWallpaperFile(parser.value(renderWallpaper),
                                                  parser.value(month));
  }
  if (parser.isSet(screenshot)) {
    ScreenshotRequest request;
    request.path = parser.value(screenshot);
    request.places = parser.positionalArguments();
    request.view = parser.isSet(view) ? parser.value(view).toInt() : -1;
    request.search = parser.value(search);
    request.select = parser.value(select);
    request.preview = parser.isSet(preview);
    return TakeScreenshot(request);
  }
  return RunWindow(app, argc, argv);
}
