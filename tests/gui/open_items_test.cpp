// Opening items from the item list: files go to the desktop's opener, folders, zip files and
// zip entries open in the window; "Open With" offers the desktop's applications for the type
// and starts the chosen one; offscreen, with the opener recorded and a fixture XDG desktop.

#include <sys/stat.h>

#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "gui/window_fixture.h"
#include "gui/window_wait.h"
#include "platform/platform_env.h"
#include "search/search_places.h"
#include "storage/ezio.h"
#include "support/scripted_prompter.h"
#include "support/zip_bytes.h"
#include "window/browser_window.h"
#include "window/item_opener.h"
#include "window/item_view.h"

using kavo::testing_support::OpenAndWait;
using kavo::testing_support::ScriptedPrompter;
using kavo::window::BrowserWindow;
using kavo::window::SearchTrigger;

namespace {

constexpr int kWaitMs = 20000;
const QString kOddFile = QStringLiteral("D:\\docs\\a b 'q' $(x).txt");
const QString kPlainFile = QStringLiteral("D:\\docs\\c.txt");
// Keeps its spaces, single quotes and `$(x)` so the Open With test can check that the name reaches
// the fixture script as one argument, with no shell expanding or splitting it.
const QString kSubFolder = QStringLiteral("D:\\docs\\sub");

// Creates any missing parent folders first, so one call can place a file deep in the fixture tree;
// binary mode writes zip bytes exactly as given.
void Write(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// Reads the whole file byte for byte through its stream buffer, for comparing what the fixture
// script wrote.
std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Entry texts in menu order, so one comparison checks both which applications are offered and
// their order.
QStringList Texts(const QMenu* menu) {
  QStringList texts;
  for (const QAction* action : menu->actions()) texts << action->text();
  return texts;
}

}  // namespace

class OpenItemsTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();
  void EnterAndDoubleClickOnAFileRunTheOpener();
  void FoldersAndZipFilesOpenInTheWindow();
  void EnterOpensEverySelectedFile();
  void AFileThatCannotOpenIsTold();
  void SearchResultsOpenTheSameWay();
  void AFileOfAnImageOpensFromADriveThatHoldsIt();
  void OpenWithListsTheDesktopsApplicationsAndRunsOne();

 private:
  // Builds the window over `store_` and `prompter_`, so it must be called after `init`. The
  // desktop opener is replaced by a recorder that appends each path to `opened_` and reports
  // success, so tests see what would have gone to the desktop without starting anything.
  std::unique_ptr<BrowserWindow> MakeWindow() {
    auto window = std::make_unique<BrowserWindow>(
        kavo::testing_support::TestWindowStart(store_.get(), &prompter_));
    window->Opener()->SetOpener([this](const std::string& path, std::error_code&) {
      opened_.push_back(QString::fromStdString(path));
      return true;
    });
    return window;
  }

  // Returns an invalid index when `key` is not listed; callers check `isValid()` or rely on
  // `visualRect` being empty.
  static QModelIndex IndexOf(const BrowserWindow& window, const QString& key) {
    const std::optional<int> row = window.Items()->RowOfKey(key);
    return row ? window.Items()->index(*row, 0) : QModelIndex();
  }

  // A failing QVERIFY here returns only from this helper, not from the calling test. Return goes
  // to the details list whichever view is shown.
  static void PressEnterOn(BrowserWindow& window, const QString& key) {
    QVERIFY(window.ItemList()->SelectKey(key, true));
    QTest::keyClick(window.DetailsList(), Qt::Key_Return);
  }

  // Enter on `key`, and the listing that follows.
  static bool EnterAndWait(BrowserWindow& window, const QString& key) {
    // The spy exists before the key press, so a listing that finishes during the press is still
    // counted; only otherwise is there a wait.
    QSignalSpy finished(&window, &BrowserWindow::ListingFinished);
    PressEnterOn(window, key);
    return finished.count() > 0 || finished.wait(kWaitMs);
  }

  // Host folder that stands for drive D, so a key like `D:\docs\c.txt` is `root_/docs/c.txt`.
  std::filesystem::path root_;
  std::unique_ptr<kavo::testing_support::HomeAndDriveD> place_;
  // Holds the XDG data and config folders that only the Open With test points the environment at.
  std::unique_ptr<QTemporaryDir> xdg_;
  std::unique_ptr<kavo::EzIO> store_;
  ScriptedPrompter prompter_;
  // Every path the recorder passed to the desktop opener, in call order; cleared by `init`.
  QStringList opened_;
};

// Each test gets a fresh drive D: docs with the odd, plain and report files, a sub folder with one
// file, and a zip with the single entry `report-a.txt`.
void OpenItemsTest::init() {
  place_ = std::make_unique<kavo::testing_support::HomeAndDriveD>();
  xdg_ = std::make_unique<QTemporaryDir>();
  QVERIFY(place_->Valid() && xdg_->isValid());
  root_ = place_->drive.path().toStdString();
  Write(root_ / "docs" / "a b 'q' $(x).txt", "odd");
  Write(root_ / "docs" / "c.txt", "plain");
  Write(root_ / "docs" / "report.txt", "report");
  Write(root_ / "docs" / "sub" / "inner.txt", "inner");
  Write(root_ / "archive.zip", kavo::testing_support::ZipBytes({{"report-a.txt", "zz"}}));
  std::filesystem::create_directories(root_ / "tmp");
  std::filesystem::create_directories(root_ / "home");
  // The prompter is reset before the store is made from it, so no script left by an earlier test
  // reaches the new store.
  prompter_ = ScriptedPrompter();
  store_ = kavo::testing_support::StoreSearchingD(prompter_);
  QVERIFY(store_ != nullptr);
  opened_.clear();
}

// The XDG variables are unset so the Open With fixture cannot leak into later tests; the store is
// dropped before the temporary folders it was set up over are removed.
void OpenItemsTest::cleanup() {
  for (const char* name :
       {"XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS"}) {
    qunsetenv(name);
  }
  store_.reset();
  place_.reset();
  xdg_.reset();
}

void OpenItemsTest::EnterAndDoubleClickOnAFileRunTheOpener() {
  auto window = MakeWindow();
  window->show();
  QVERIFY(OpenAndWait(*window, "D:\\docs"));
  // Enter on a file hands its key to the opener unchanged, quotes and `$(x)` included.
  PressEnterOn(*window, kOddFile);
  QCOMPARE(opened_, QStringList{kOddFile});

  // The details view is needed for a cell whose on-screen rectangle can be clicked.
  window->SetView(kavo::window::kDetailsView);
  QTreeView* details = window->DetailsList();
  QVERIFY(QTest::qWaitForWindowExposed(window.get()));
  QSignalSpy doubleClicked(details, &QAbstractItemView::doubleClicked);
  // Retried because after the view switch the row may not be laid out yet, and until then its
  // rectangle is invalid.
  QTRY_VERIFY(details->isVisible() && details->visualRect(IndexOf(*window, kPlainFile)).isValid());
  const QRect cell = details->visualRect(IndexOf(*window, kPlainFile));
  // A double click arrives after the press and release of its first click.
  QTest::mouseClick(details->viewport(), Qt::LeftButton, {}, cell.center());
  QTest::mouseDClick(details->viewport(), Qt::LeftButton, {}, cell.center());
  // One double click, so the opener is called exactly once more, for the plain file.
  QCOMPARE(doubleClicked.count(), 1);
  QCOMPARE(opened_, QStringList({kOddFile, kPlainFile}));
  // The window stays where it was.
  QCOMPARE(window->CurPath(), std::string("D:\\docs"));
}

void OpenItemsTest::FoldersAndZipFilesOpenInTheWindow() {
  auto window = MakeWindow();
  QVERIFY(OpenAndWait(*window, "D:\\docs"));
  // Enter on a folder lists that folder in the window instead of calling the opener.
  QVERIFY(EnterAndWait(*window, kSubFolder));
  QCOMPARE(window->CurPath(), kSubFolder.toStdString());
  QVERIFY(kavo::testing_support::ItemKeys(*window).contains("D:\\docs\\sub\\inner.txt"));

  // A zip file is the window's to show, never the desktop opener's.
  QVERIFY(OpenAndWait(*window, "D:\\"));
  // The zip is not handed to the desktop, so Enter must list it in the window.
  QVERIFY(!window->Opener()->OpensWithDesktop("D:\\archive.zip"));
  QVERIFY(EnterAndWait(*window, "D:\\archive.zip"));
  QCOMPARE(window->SelPath(), std::string("D:\\archive.zip"));
  // Neither the folder nor the zip reached the opener.
  QVERIFY(opened_.isEmpty());
}

void OpenItemsTest::EnterOpensEverySelectedFile() {
  auto window = MakeWindow();
  QVERIFY(OpenAndWait(*window, "D:\\docs"));
  // Three rows are selected by hand: the folder and both files.
  QItemSelectionModel* selection = window->DetailsList()->selectionModel();
  for (const QString& key : {kSubFolder, kOddFile, kPlainFile}) {
    selection->select(IndexOf(*window, key),
                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }
  // `NoUpdate` moves the current row to the last file without changing the selection.
  selection->setCurrentIndex(IndexOf(*window, kPlainFile), QItemSelectionModel::NoUpdate);
  QTest::keyClick(window->DetailsList(), Qt::Key_Return);
  // Every file in list order; the folder among them does not take the window away.
  QCOMPARE(opened_, QStringList({kOddFile, kPlainFile}));
  QCOMPARE(window->CurPath(), std::string("D:\\docs"));
}

void OpenItemsTest::AFileThatCannotOpenIsTold() {
  auto window = MakeWindow();
  // This opener fails and fills in an error, as a missing file would.
  window->Opener()->SetOpener([](const std::string&, std::error_code& ec) {
    ec = std::make_error_code(std::errc::no_such_file_or_directory);
    return false;
  });
  QVERIFY(OpenAndWait(*window, "D:\\docs"));
  PressEnterOn(*window, kPlainFile);
  // On failure the actual status message is printed.
  QVERIFY2(window->statusBar()->currentMessage().startsWith("Unable to open " + kPlainFile),
           qPrintable(window->statusBar()->currentMessage()));
}

void OpenItemsTest::SearchResultsOpenTheSameWay() {
  // The search reads an image of D, so one is built first; an empty string means it was built.
  const std::string error = kavo::testing_support::BuildImageOfD(prompter_);
  QVERIFY2(error.empty(), error.c_str());
  auto window = MakeWindow();
  QSignalSpy finished(window.get(), &BrowserWindow::SearchFinished);
  // "report" matches both the host file and the entry inside the zip.
  window->StartSearch("report", SearchTrigger::kClick);
  QVERIFY(finished.count() > 0 || finished.wait(kWaitMs));
  const QString report = QStringLiteral("D:\\docs\\report.txt");
  const QString zipped = QStringLiteral("D:\\archive.zip\\report-a.txt");
  QVERIFY2(IndexOf(*window, report).isValid(),
           qPrintable(kavo::testing_support::ItemKeys(*window).join('|')));
  QVERIFY(IndexOf(*window, zipped).isValid());
  // An entry of a zip is marked: its own icon, with the zip's in the lower-right corner.
  const auto iconOf = [&window](const QString& key) {
    // Each icon is rendered at 32 pixels so the two can be compared pixel by pixel.
    return qvariant_cast<QIcon>(IndexOf(*window, key).data(Qt::DecorationRole)).pixmap(32).toImage();
  };
  QCOMPARE(window->Items()->Item(IndexOf(*window, zipped).row()).iconKey, QStringLiteral("zipvZtxt"));
  const QImage plain = iconOf(report);
  const QImage marked = iconOf(zipped);
  QVERIFY(!plain.isNull() && marked.size() == plain.size());
  // The upper-left quarter is the same in both, and the lower-right quarter differs: that is the
  // zip mark.
  QCOMPARE(marked.copy(0, 0, 16, 16), plain.copy(0, 0, 16, 16));
  QVERIFY(marked.copy(16, 16, 16, 16) != plain.copy(16, 16, 16, 16));
  // A result that is a host file goes to the opener just as it would from a listing.
  PressEnterOn(*window, report);
  QCOMPARE(opened_, QStringList{report});
  // An entry of a zip file is no host file: the window shows it, the opener is not asked.
  QVERIFY(!window->Opener()->OpensWithDesktop(zipped));
  PressEnterOn(*window, zipped);
  QCOMPARE(opened_, QStringList{report});
}

void OpenItemsTest::AFileOfAnImageOpensFromADriveThatHoldsIt() {
  const std::string error = kavo::testing_support::BuildImageOfD(prompter_);
  QVERIFY2(error.empty(), error.c_str());
  auto window = MakeWindow();
  // A listing inside the image of D, not the drive itself.
  QVERIFY(OpenAndWait(*window, "Archives\\HD\\D:\\docs"));
  PressEnterOn(*window, QStringLiteral("Archives\\HD\\D:\\docs\\c.txt"));
  // The opener gets the drive path `D:\docs\c.txt`, not the key inside the image.
  QCOMPARE(opened_, QStringList{kPlainFile});
  // Gone from the drive: the image still shows where it was, nothing is opened.
  std::filesystem::remove(root_ / "docs" / "report.txt");
  PressEnterOn(*window, QStringLiteral("Archives\\HD\\D:\\docs\\report.txt"));
  // The missing file does not reach the opener; the status bar names it instead.
  QCOMPARE(opened_, QStringList{kPlainFile});
  QVERIFY2(window->statusBar()->currentMessage().contains(QStringLiteral("report")),
           qPrintable(window->statusBar()->currentMessage()));
}

// The fixture application is a script that writes its arguments, one per line.
void OpenItemsTest::OpenWithListsTheDesktopsApplicationsAndRunsOne() {
  // All four XDG variables point into the temporary folder, so the lookup sees only the fixture
  // entries and defaults written below.
  const std::filesystem::path xdg = xdg_->path().toStdString();
  qputenv("XDG_DATA_HOME", (xdg / "data").string().c_str());
  qputenv("XDG_DATA_DIRS", (xdg / "system").string().c_str());
  qputenv("XDG_CONFIG_HOME", (xdg / "config").string().c_str());
  qputenv("XDG_CONFIG_DIRS", (xdg / "system-config").string().c_str());
  const std::filesystem::path out = xdg / "argv.out";
  const std::filesystem::path script = xdg / "fixture app.sh";
  // The script writes to a `.part` file and then renames it, so `out` exists only once it is
  // complete and the wait below never reads half a file.
  Write(script, "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + out.string() + ".part' && mv '" +
                    out.string() + ".part' '" + out.string() + "'\n");
  // `chmod` returns 0 on success; the script must be executable to be run.
  QCOMPARE(chmod(script.c_str(), 0755), 0);
  const std::filesystem::path apps = xdg / "data" / "applications";
  // The Exec path is quoted because the script's name holds a space; `--from-menu` shows the
  // entry's own arguments are passed on.
  Write(apps / "fixture.desktop",
        "[Desktop Entry]\nType=Application\nName=Fixture Viewer\nExec=\"" + script.string() +
            "\" --from-menu %f\nMimeType=text/plain;\n");
  Write(apps / "other.desktop",
        "[Desktop Entry]\nType=Application\nName=Other Editor\nExec=other %F\n"
        "MimeType=text/plain;\n");
  // Marked NoDisplay, so it must not appear in the menu.
  Write(apps / "quiet.desktop",
        "[Desktop Entry]\nType=Application\nName=Quiet\nExec=quiet %f\nMimeType=text/plain;\n"
        "NoDisplay=true\n");
  // Named the default for plain text, so it is expected first in the menu.
  Write(xdg / "config" / "mimeapps.list", "[Default Applications]\ntext/plain=other.desktop;\n");

  auto window = MakeWindow();
  QVERIFY(OpenAndWait(*window, "D:\\docs"));
  // Emitting `aboutToShow` directly fills the menu without popping it up.
  auto* menu = window->findChild<QMenu*>("openWithMenu");
  QVERIFY(menu != nullptr);
  emit menu->aboutToShow();
  // With nothing selected there is one disabled placeholder.
  QCOMPARE(Texts(menu), QStringList{"(Select a file)"});
  QVERIFY(!menu->actions().front()->isEnabled());

  QVERIFY(window->ItemList()->SelectKey(kOddFile, true));
  emit menu->aboutToShow();
  QCOMPARE(Texts(menu), QStringList({"Other Editor", "Fixture Viewer"}));
  // Index 1 is Fixture Viewer, the non-default entry.
  menu->actions().at(1)->trigger();
  QTRY_VERIFY_WITH_TIMEOUT(std::filesystem::exists(out), kWaitMs);
  // The script got the extra argument and then the file's host path as one argument, spaces,
  // quotes and `$(x)` intact.
  QCOMPARE(QString::fromStdString(ReadAll(out)),
           "--from-menu\n" + place_->drive.path() + "/docs/a b 'q' $(x).txt\n");
  // Open With does not go through the desktop opener.
  QVERIFY(opened_.isEmpty());
}

QTEST_MAIN(OpenItemsTest)
#include "open_items_test.moc"
