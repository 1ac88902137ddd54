// Images made from the window: a refresh runs on a worker with its progress in the caption
// and the status bar; a stop or a closing window leaves the old image as it was; drives that
// are not fixed are labelled through the window's prompter.

#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidgetItem>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>

#include "platform/enumerate.h"
#include "platform/platform_env.h"
#include "platform/power_off.h"
#include "platform/program_folder.h"
#include "search/search_places.h"
#include "support/scripted_prompter.h"
#include "tree/folder_tree.h"
#include "window/browser_window.h"
#include "window/image_controller.h"
#include "window/scan_and_turn_off.h"

using kavo::MsgAnswer;
using kavo::MsgIcon;
using kavo::platform::testing_env::ScopedDrives;
using kavo::testing_support::ScriptedPrompter;
using kavo::window::BrowserWindow;
using kavo::window::ImageController;
using kavo::window::WindowStart;
namespace fs = std::filesystem;

namespace {

// Milliseconds each wait for a build to end may take.
constexpr int kBuildTimeout = 20000;
// The caption suffix expected when a build ends without replacing the image.
constexpr char kDiscarded[] = " - This update has been discarded.";

// Parents are created first, so paths such as "s/c.txt" can be written; binary mode keeps the
// bytes as given.
void WriteFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// Reads the whole file in binary, so two reads can be compared byte for byte.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Holds the walk at one folder until the build is asked to stop, as a slow folder would;
// `reached` says the walk got there.
struct HeldFolder {
  explicit HeldFolder(std::string held) : folder(std::move(held)) {}

  // The maker gets the build's stop token and returns a lister. For every path but the held one it
  // lists normally; at the held path it blocks until stop is requested. The lambdas capture this,
  // so the HeldFolder must outlive the build.
  ImageController::ListerMaker Maker() {
    return [this](std::stop_token stop) -> kavo::search::FolderLister {
      return [this, stop](std::string_view path, std::vector<kavo::platform::FolderEntry>& out,
                          std::chrono::milliseconds deadline, std::error_code& ec) {
        if (path == folder) {
          // Set before blocking, so the test knows the walk has got here.
          reached = true;
          std::mutex mutex;
          std::condition_variable_any never;
          std::unique_lock lock(mutex);
          // Nothing ever notifies and the predicate is always false, so the wait ends only when
          // the stop token is requested.
          never.wait(lock, stop, [] { return false; });
        }
        return kavo::platform::ListFolder(path, out, deadline, ec);
      };
    };
  }

  std::string folder;
  // Written on the worker and read on the test thread, hence atomic.
  std::atomic<bool> reached{false};
};

// Asks to close the window while the label question is open, then answers it: the build
// must end without waiting for the answer.
class ClosingPrompter final : public kavo::Prompter {
 public:
  // Set once the window exists, before any question is asked.
  BrowserWindow* window = nullptr;
  int asked = 0;
  MsgAnswer Show(const kavo::Message&) override { return MsgAnswer::kOk; }
  // Closes the window from inside the question and still returns "Late"; the test checks that no
  // image gets that label.
  std::optional<std::string> Input(const kavo::InputRequest&) override {
    ++asked;
    window->close();
    return "Late";
  }
  void Beep() override {}
  void Status(std::string_view) override {}
};

}  // namespace

// Each slot gets fresh temporary home, fixed-drive and stick folders, with a drive table mapping
// D: to the first and E: to the second; the shared ScriptedPrompter records every message and
// question and hands out scripted answers and inputs.
class ImageRefreshTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();
  void MyComputerRefreshShowsTheEnd();
  void StopInTheMiddleKeepsTheOldImage();
  void ClosingDuringABuildWaitsAndKeepsTheOldImage();
  void RemovableDriveIsLabelledAndShown();
  void ClosingWhileTheLabelIsAskedDoesNotHang();
  void FailuresAreTold_data();
  void FailuresAreTold();
  void DisksCaption();
  void TurnsOffOnlyAfterAWholeRefresh();

 private:
  std::unique_ptr<BrowserWindow> MakeWindow(kavo::Prompter& prompter);
  bool WaitForEnd(BrowserWindow& window);
  fs::path Home() const { return home_->path().toStdString(); }
  fs::path Drive() const { return drive_->path().toStdString(); }
  fs::path Stick() const { return stick_->path().toStdString(); }

  std::unique_ptr<QTemporaryDir> home_;
  std::unique_ptr<QTemporaryDir> drive_;
  std::unique_ptr<QTemporaryDir> stick_;
  std::unique_ptr<ScopedDrives> drives_;
  ScriptedPrompter prompter_;
};

void ImageRefreshTest::init() {
  home_ = std::make_unique<QTemporaryDir>();
  drive_ = std::make_unique<QTemporaryDir>();
  stick_ = std::make_unique<QTemporaryDir>();
  QVERIFY(home_->isValid() && drive_->isValid() && stick_->isValid());
  qputenv("KAVO_HOME", home_->path().toUtf8());
  // Each entry gives a letter, a folder and a kind; HD and RM are also the kind folders seen under
  // Archives.
  drives_ = std::make_unique<ScopedDrives>("D:=" + Drive().string() + ":HD;E:=" + Stick().string() +
                                           ":RM");
  WriteFile(Drive() / "a.txt", "abc");
  WriteFile(Drive() / "s" / "c.txt", "");
  WriteFile(Stick() / "song.mp3", "x");
  // The local disks are the fixed drives of the search places: D: only, never the host's C:.
  kavo::EzIO settings(prompter_, kavo::platform::UserName());
  kavo::search::StoreSearchPlaces(settings, kavo::search::ParseSearchPlaces("D:\\<E:\\"));
  // A fresh prompter, so nothing shown or asked while the places were stored counts in the slots.
  prompter_ = ScriptedPrompter();
}

// Drops the drive table and the environment variable before deleting the folders they name.
void ImageRefreshTest::cleanup() {
  drives_.reset();
  qunsetenv("KAVO_HOME");
  stick_.reset();
  drive_.reset();
  home_.reset();
}

// Only the prompter is set; everything else in WindowStart keeps its default.
std::unique_ptr<BrowserWindow> ImageRefreshTest::MakeWindow(kavo::Prompter& prompter) {
  WindowStart start;
  start.prompter = &prompter;
  return std::make_unique<BrowserWindow>(std::move(start));
}

// qWaitFor runs the event loop while polling, so the worker's finish can be delivered to the
// window.
bool ImageRefreshTest::WaitForEnd(BrowserWindow& window) {
  return QTest::qWaitFor([&] { return !window.ImageBuildRunning(); }, kBuildTimeout);
}

// A "My Computer" refresh images the local disks, here D: only; ImageBuildChanged fires exactly
// twice, true at the start and false at the end.
void ImageRefreshTest::MyComputerRefreshShowsTheEnd() {
  auto window = MakeWindow(prompter_);
  QSignalSpy changed(window.get(), &BrowserWindow::ImageBuildChanged);
  QVERIFY(window->StartImageRefresh("My Computer"));
  QVERIFY(window->ImageBuildRunning());
  QVERIFY(WaitForEnd(*window));
  QCOMPARE(changed.size(), 2);
  QCOMPARE(changed[0][0].toBool(), true);
  QCOMPARE(changed[1][0].toBool(), false);

  // The image for D: goes under Archives\\HD, named after the letter, with an Info file beside it.
  QVERIFY(fs::exists(Home() / "Archives" / "HD" / "D.nvi"));
  QVERIFY(fs::exists(Home() / "Archives" / "HD" / "D-Info.nvi"));
  QVERIFY(!fs::exists(Home() / "Archives" / "RM"));  // the removable drive is no local disk
  // A finished build leaves no temporary image behind.
  QVERIFY(!fs::exists(Home() / "Temp.nvi"));
  QCOMPARE(window->windowTitle(), QStringLiteral("Kavo Browser - Image Ready"));
  QCOMPARE(window->StatusPanel(0)->text(),
           QStringLiteral("Ready, 2 files(0 compressed) & 2 folders processed."));
  QCOMPARE(window->StatusPanel(1)->text(), QString());
  QVERIFY(prompter_.shown.empty());  // nothing missing, nothing to tell
}

void ImageRefreshTest::StopInTheMiddleKeepsTheOldImage() {
  auto window = MakeWindow(prompter_);
  QVERIFY(window->StartImageRefresh("D:\\"));
  QVERIFY(WaitForEnd(*window));
  // The first, unheld build makes the image whose bytes the stopped build must leave alone.
  const std::string record = ReadFile(Home() / "Archives" / "HD" / "D.nvi");
  const std::string info = ReadFile(Home() / "Archives" / "HD" / "D-Info.nvi");
  QVERIFY(!record.empty() && !info.empty());

  WriteFile(Drive() / "new.txt", "new");
  // The lister sees folder paths with a trailing backslash, so the hold is on "D:\\s\\".
  HeldFolder held("D:\\s\\");
  window->findChild<ImageController*>()->SetFolderLister(held.Maker());
  QVERIFY(window->StartImageRefresh("D:\\"));
  QTRY_VERIFY(held.reached);
  // While it runs: the progress, and no second build.
  QVERIFY(window->ImageBuildRunning());
  // While a build runs, a second start is refused for either place.
  QVERIFY(!window->StartImageRefresh("D:\\"));
  QVERIFY(!window->StartImageRefresh("My Computer"));
  QTRY_COMPARE(window->StatusPanel(1)->text(), QStringLiteral("3 items listed"));  // D:\ itself
  QVERIFY(window->StatusPanel(0)->text().startsWith(QStringLiteral("Refreshing Image for ")));
  QVERIFY(window->StatusPanel(0)->text().contains(QStringLiteral("D:")));
  QVERIFY(window->windowTitle().endsWith(QStringLiteral(" - 3 items listed")));

  window->StopImageBuild();  // "End Update"
  QVERIFY(WaitForEnd(*window));
  QVERIFY(window->windowTitle().endsWith(QLatin1String(kDiscarded)));
  // The caption's second field does not say "Image Ready".
  QVERIFY(window->CaptionField(1) != QStringLiteral("Image Ready"));
  QVERIFY(window->StatusPanel(0)->text().startsWith(QStringLiteral("Ready, ")));
  // Identical bytes: the stopped build replaced nothing.
  QCOMPARE(ReadFile(Home() / "Archives" / "HD" / "D.nvi"), record);
  QCOMPARE(ReadFile(Home() / "Archives" / "HD" / "D-Info.nvi"), info);
  QVERIFY(!fs::exists(Home() / "Temp.nvi"));
  QVERIFY(!fs::exists(Home() / "Temp-Info.nvi"));
  QVERIFY(prompter_.shown.empty());

  // The next refresh runs again and takes the new file in.
  window->findChild<ImageController*>()->SetFolderLister({});
  QVERIFY(window->StartImageRefresh("D:\\"));
  QVERIFY(WaitForEnd(*window));
  // The unheld refresh takes new.txt into the Info file.
  QVERIFY(ReadFile(Home() / "Archives" / "HD" / "D-Info.nvi").find("new.txt") != std::string::npos);
}

void ImageRefreshTest::ClosingDuringABuildWaitsAndKeepsTheOldImage() {
  auto window = MakeWindow(prompter_);
  window->show();
  QVERIFY(window->StartImageRefresh("D:\\"));
  QVERIFY(WaitForEnd(*window));
  const std::string record = ReadFile(Home() / "Archives" / "HD" / "D.nvi");
  WriteFile(Drive() / "new.txt", "new");
  HeldFolder held("D:\\s\\");
  window->findChild<ImageController*>()->SetFolderLister(held.Maker());
  QVERIFY(window->StartImageRefresh("D:\\"));
  QTRY_VERIFY(held.reached);
  // The held lister returns only once stop is requested, so close returning shows it asked the
  // build to stop.
  QVERIFY(window->close());
  // Closing waited for the worker: nothing runs, and no half image is left.
  QVERIFY(!window->ImageBuildRunning());
  QCOMPARE(ReadFile(Home() / "Archives" / "HD" / "D.nvi"), record);
  QVERIFY(!fs::exists(Home() / "Temp.nvi"));
}

// A removable drive is labelled through the prompter, with the stick folder's name offered first,
// and the image is stored under Archives\\RM by that label.
void ImageRefreshTest::RemovableDriveIsLabelledAndShown() {
  auto window = MakeWindow(prompter_);
  prompter_.inputs = {std::string("Holiday")};
  QSignalSpy listed(window.get(), &BrowserWindow::ListingFinished);
  QVERIFY(window->StartImageRefresh("E:\\"));
  // Checked right after the start: a new image says "Creating" where a refresh says "Refreshing".
  QVERIFY(window->StatusPanel(0)->text().startsWith(QStringLiteral("Creating Image for ")));
  QVERIFY(WaitForEnd(*window));
  QCOMPARE(prompter_.asked.size(), std::size_t{1});
  QCOMPARE(prompter_.asked[0].prompt, std::string("How do you want to label this new image?"));
  QCOMPARE(prompter_.asked[0].title, std::string("Snapshot completed"));
  QCOMPARE(prompter_.asked[0].initial, Stick().filename().string());
  QVERIFY(fs::exists(Home() / "Archives" / "RM" / "Holiday.nvi"));
  QCOMPARE(window->CaptionField(1), QStringLiteral("Image Ready"));
  // The new image is shown in its kind folder.
  QVERIFY(listed.wait(10000) || !listed.isEmpty());
  QCOMPARE(QString::fromStdString(window->CurPath()), QStringLiteral("Archives\\RM"));

  // The same label again: No asks again, and an empty label cancels: nothing is replaced.
  const std::string record = ReadFile(Home() / "Archives" / "RM" / "Holiday.nvi");
  WriteFile(Stick() / "more.mp3", "y");
  // Inputs are used in order: the existing label first, then, after the No to overwriting, the
  // empty one that cancels.
  prompter_.inputs = {std::string("Holiday"), std::string("")};
  prompter_.answers = {MsgAnswer::kNo};
  QVERIFY(window->StartImageRefresh("E:\\"));
  QVERIFY(WaitForEnd(*window));
  QCOMPARE(prompter_.shown.back().text,
           std::string("This image already exists, do you want to overwrite it?"));
  QVERIFY(window->windowTitle().endsWith(QLatin1String(kDiscarded)));
  QCOMPARE(ReadFile(Home() / "Archives" / "RM" / "Holiday.nvi"), record);
  QVERIFY(!fs::exists(Home() / "Temp.nvi"));
}

// The slot passes only if the question was reached and the build is no longer running once the
// prompter has returned.
void ImageRefreshTest::ClosingWhileTheLabelIsAskedDoesNotHang() {
  ClosingPrompter closing;
  auto window = MakeWindow(closing);
  closing.window = window.get();
  window->show();
  QVERIFY(window->StartImageRefresh("E:\\"));
  QTRY_COMPARE_WITH_TIMEOUT(closing.asked, 1, kBuildTimeout);
  QVERIFY(!window->ImageBuildRunning());
  QVERIFY(!fs::exists(Home() / "Archives" / "RM" / "Late.nvi"));
  QVERIFY(!fs::exists(Home() / "Temp.nvi"));
}

// Each row gives the place, whether the lister refuses D:\\s\\, the message expected in the dialog
// and in status panel 1, its icon, and whether the caption ends up ready.
void ImageRefreshTest::FailuresAreTold_data() {
  QTest::addColumn<QString>("place");
  QTest::addColumn<bool>("unreadable");
  QTest::addColumn<QString>("message");
  QTest::addColumn<int>("icon");
  QTest::addColumn<bool>("ready");
  QTest::newRow("no such place") << "D:\\nope" << false
                                 << "No image was made of D:\\nope: no such place: D:\\nope"
                                 << int(MsgIcon::kCritical) << false;
  QTest::newRow("no such drive") << "Q:\\" << false
                                 << "No image was made of Q:\\: 'Q:\\' is on no drive"
                                 << int(MsgIcon::kCritical) << false;
  QTest::newRow("unreadable folder")
      << "D:\\" << true << "1 folder could not be read: D:\\s" << int(MsgIcon::kWarning) << true;
}

void ImageRefreshTest::FailuresAreTold() {
  QFETCH(QString, place);
  QFETCH(bool, unreadable);
  QFETCH(QString, message);
  QFETCH(int, icon);
  QFETCH(bool, ready);
  auto window = MakeWindow(prompter_);
  if (unreadable) {
    window->findChild<ImageController*>()->SetFolderLister([](std::stop_token) {
      return [](std::string_view path, std::vector<kavo::platform::FolderEntry>& out,
                std::chrono::milliseconds deadline, std::error_code& ec) {
        // Refuses this one folder without listing it; every other path is listed normally.
        if (path == "D:\\s\\") return kavo::platform::ListResult::kAccessDenied;
        return kavo::platform::ListFolder(path, out, deadline, ec);
      };
    });
  }
  QVERIFY(window->StartImageRefresh(place.toStdString()));
  QVERIFY(WaitForEnd(*window));
  // Each failure is told exactly once.
  QCOMPARE(prompter_.shown.size(), std::size_t{1});
  QCOMPARE(QString::fromStdString(prompter_.shown[0].text), message);
  QCOMPARE(int(prompter_.shown[0].icon), icon);
  QCOMPARE(window->StatusPanel(1)->text(), message);
  QCOMPARE(window->CaptionField(1) == QStringLiteral("Image Ready"), ready);
  if (!ready) QVERIFY(window->windowTitle().endsWith(QStringLiteral(" - No image was made.")));
}

// The "disks" command's caption depends on the current path; an archive folder gives none. The e:
// node appears only after the drives are filled in, so the test waits for it.
void ImageRefreshTest::DisksCaption() {
  auto window = MakeWindow(prompter_);
  QTRY_VERIFY(window->Folders()->Node(QStringLiteral("e:")) != nullptr);
  const QString stick = window->Folders()->Node(QStringLiteral("e:"))->text(0);
  const struct {
    const char* path;
    QString caption;
  } kCases[] = {
      {"My Computer", QStringLiteral("Refresh Local &Disks (D) Image Now")},
      {"D:\\s", QStringLiteral("Refresh Local &Disk (D:) Image Now")},
      {"E:\\", QStringLiteral("Create New &Disk Image for ") + stick},
      {"Archives\\HD", QString()},
  };
  for (const auto& c : kCases) {
    QCOMPARE(QString::fromStdString(window->Run("disks", c.path)), c.caption);
  }
  // The removable caption uses the node's text, which ends with the drive letter.
  QVERIFY(stick.endsWith(QStringLiteral("(E:)")));
}

// The runner is replaced, so nothing is really turned off; it records each argv and reports a
// clean start. The countdown is cut to 1 so the last phase ends quickly.
void ImageRefreshTest::TurnsOffOnlyAfterAWholeRefresh() {
  auto window = MakeWindow(prompter_);
  window->show();
  auto* flow = window->findChild<kavo::window::ScanAndTurnOff*>();
  QVERIFY(flow != nullptr);
  std::vector<std::vector<std::string>> ran;
  flow->SetRunner([&ran](const std::vector<std::string>& argv) {
    ran.push_back(argv);
    kavo::platform::ProgramRun run;
    run.started = true;
    run.exitCode = 0;
    return run;
  });
  flow->SetCountdown(1);
  // Cancel: no refresh, nothing turned off.
  prompter_.answers.push_back(MsgAnswer::kCancel);
  flow->Start();
  QCOMPARE(prompter_.shown.back().title, std::string("Scan & Turn Off"));
  QVERIFY(!window->ImageBuildRunning());
  // Stopped with "End Update": nothing turned off, the window stays.
  HeldFolder held("D:\\s\\");
  window->findChild<ImageController*>()->SetFolderLister(held.Maker());
  prompter_.answers.push_back(MsgAnswer::kOk);
  flow->Start();
  // Pending right after Start, while the refresh runs.
  QVERIFY(flow->Pending());
  QTRY_VERIFY(held.reached);
  QTRY_VERIFY(window->windowTitle().contains("Updating Image & Turning Off..."));
  window->StopImageBuild();
  QVERIFY(WaitForEnd(*window));
  QVERIFY(!flow->Pending());
  QVERIFY(!window->windowTitle().contains("Turning Off"));
  // The runner was never called, so no command went out.
  QVERIFY(ran.empty());
  QVERIFY(window->isVisible());
  // A whole refresh: the window goes to the tray, the countdown runs out, the computer is
  // turned off through logind.
  window->findChild<ImageController*>()->SetFolderLister({});
  prompter_.answers.push_back(MsgAnswer::kOk);
  flow->Start();
  QVERIFY(WaitForEnd(*window));
  QTRY_COMPARE_WITH_TIMEOUT(ran.size(), std::size_t{1}, 10000);
  // Exactly the platform's power-off command, run once.
  QCOMPARE(ran.front(), kavo::platform::PowerOffCommand());
  // Either hidden in the tray or minimized.
  QVERIFY(!window->isVisible() || window->isMinimized());
}

QTEST_MAIN(ImageRefreshTest)
#include "image_refresh_test.moc"
