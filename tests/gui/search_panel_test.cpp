// The search panel in the whole window, on a fixture drive D: whose image is made before the
// window starts: results from the image, typing that restarts the search, Esc, the vague and
// empty outcomes, the remembered list, the options, criteria changes and stored searches.

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "gui/window_fixture.h"
#include "gui/window_wait.h"
#include "platform/platform_env.h"
#include "platform/progress.h"
#include "search/gui/criteria_panel.h"
#include "search/image_builder.h"
#include "search/search_driver.h"
#include "search/search_places.h"
#include "storage/ezio.h"
#include "storage/utility_command.h"
#include "support/scripted_prompter.h"
#include "support/zip_bytes.h"
#include "window/browser_window.h"

using kavo::testing_support::OpenAndWait;
using kavo::testing_support::ScriptedPrompter;
using kavo::testing_support::WriteFile;
using kavo::window::BrowserWindow;
using kavo::window::SearchTrigger;
using kavo::window::WindowStart;

namespace {

// Each wait on a search or image signal gives up after 20 seconds, so a hung search fails the test
// instead of blocking it.
constexpr int kWaitMs = 20000;
// Enough files that a search over them is still running when Esc or a new place arrives, so a
// stopped list must hold fewer rows than this.
constexpr int kBulkFiles = 10000;

// Creates any missing parent folders first, so fixture files can be written in any order into
// folders that do not exist yet. The stream is binary, so the bytes land unchanged, and an
// existing file is overwritten.
void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// Collects the key of every row and sorts them, so comparisons do not depend on the order in which
// results arrive.
QStringList SortedKeys(const BrowserWindow& window) {
  QStringList keys;
  for (int row = 0; row < window.Items()->rowCount(); ++row) {
    keys << window.Items()->Item(row).key;
  }
  keys.sort();
  return keys;
}

// Reads the horizontal header caption of each column in column order. It is used both to find a
// column by its caption and to check which columns the result list has.
QStringList Headers(const BrowserWindow& window) {
  QStringList headers;
  const QAbstractItemModel* model = window.Items();
  for (int column = 0; column < model->columnCount(); ++column) {
    headers << model->headerData(column, Qt::Horizontal).toString();
  }
  return headers;
}

QString Cell(const BrowserWindow& window, const QString& key, const QString& header) {
  const std::optional<int> row = window.Items()->RowOfKey(key);
  const int column = Headers(window).indexOf(header);
  if (!row || column < 0) return QStringLiteral("<none>");
  const QAbstractItemModel* model = window.Items();
  return model->data(model->index(*row, column)).toString();
}

// Looks through every menu under the window and returns the first action whose text equals the
// caption exactly, with ampersands escaped as the action shows them. Returns null when no menu has
// it.
QAction* Option(BrowserWindow& window, const QString& caption) {
  for (QMenu* menu : window.findChildren<QMenu*>()) {
    for (QAction* action : menu->actions()) {
      if (action->text() == caption) return action;
    }
  }
  return nullptr;
}

// The search button, found by its object name; null if the window has none by that name.
QPushButton* Button(BrowserWindow& window) {
  return window.findChild<QPushButton*>(QStringLiteral("searchButton"));
}

// The box lists the filter groups first, one item for each kFilterGroups entry, and the remembered
// searches after them. Starting past that count leaves only the remembered texts, newest first.
QStringList RememberedEntries(const QComboBox& box) {
  QStringList entries;
  for (int i = static_cast<int>(kavo::search::kFilterGroups.size()); i < box.count(); ++i) {
    entries << box.itemText(i);
  }
  return entries;
}

// The sorted keys a search for "report" yields over the fixture: the zip entry, the docs file, the
// notes file and the "reports" folder itself. The archive key sorts first because 'a' comes before
// 'd' and 'n'.
const QStringList kReports = {"D:\\archive.zip\\report-a.txt", "D:\\docs\\report.txt",
                              "D:\\notes\\report-2023.txt", "D:\\notes\\reports"};

}  // namespace

// Each slot runs on a fresh drive, store and prompter made by init and dropped by cleanup.
class SearchPanelTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();
  void SearchFromImagesListsRowsAndResultText();
  void TypingRestartsAndEndsWithTheLastText();
  void EscOrAnotherPlaceStopsTheSearch();
  void OneCharacterWaitsAndEnterSaysTooVague();
  void NothingFoundOffersFullSearch();
  void SuccessfulSearchesAreRememberedOnceNewestFirst();
  void SelectedFolderOnlySearchesTheCurrentFolder();
  void ZipSearchOffHidesArchiveEntries();
  void CriteriaChangeRunsTheSearchAgain();
  void StoredSearchRerunsFromHistoryAndIsResumed();
  void NoImageAsksAndOffersAFullScan();
  void NoImageYesMakesItAndSaysSo();
  void ScreenshotPrintsTheSearchOutcome();
  void OptionsMenuAndButtonFollowImagesAndFilter();
  void DamagedImageAndMissingPlaceAreTold();

 private:
  // Builds a window on the current store and the scripted prompter. Its dialogs are therefore
  // answered from prompter_.answers and recorded in prompter_.shown and prompter_.beeps.
  std::unique_ptr<BrowserWindow> MakeWindow() {
    return std::make_unique<BrowserWindow>(
        kavo::testing_support::TestWindowStart(store_.get(), &prompter_));
  }

  // Writes the image of D from the files on disk as they are now. Calling it again after changing
  // files makes later searches see the new image. A non-empty error string fails the test with
  // that text.
  void BuildImageOfD() {
    const std::string error = kavo::testing_support::BuildImageOfD(prompter_);
    QVERIFY2(error.empty(), error.c_str());
  }

  // Starts a search as `trigger` does and waits until the loop has ended.
  bool SearchAndWait(BrowserWindow& window, const std::string& text,
                     SearchTrigger trigger = SearchTrigger::kClick) {
    // The spy is made before the search starts, so a finish that is emitted inside StartSearch is
    // still counted. The count check covers that case; otherwise the spy waits.
    QSignalSpy finished(&window, &BrowserWindow::SearchFinished);
    window.StartSearch(text, trigger);
    return finished.count() > 0 || finished.wait(kWaitMs);
  }

  // The fixture drive's folder on disk, under which init lays out the files the tests search.
  std::filesystem::path root_;
  std::unique_ptr<kavo::testing_support::HomeAndDriveD> place_;
  std::unique_ptr<kavo::EzIO> store_;
  ScriptedPrompter prompter_;
};

// Lays out D: with sized files. report.txt has 100 bytes, report-2023.txt has 3000 (shown as 3
// KB), song.mp3 has 5000, and a zip holds report-a.txt. The "reports" folder makes a folder match
// too.
void SearchPanelTest::init() {
  place_ = std::make_unique<kavo::testing_support::HomeAndDriveD>();
  QVERIFY(place_->Valid());
  root_ = place_->drive.path().toStdString();
  WriteFile(root_ / "docs" / "report.txt", std::string(100, 'r'));
  WriteFile(root_ / "docs" / "tree.txt", "t");
  WriteFile(root_ / "notes" / "report-2023.txt", std::string(3000, 'n'));
  WriteFile(root_ / "notes" / "todo.txt", "todo");
  std::filesystem::create_directories(root_ / "notes" / "reports");
  WriteFile(root_ / "music" / "song.mp3", std::string(5000, 'm'));
  WriteFile(root_ / "archive.zip", kavo::testing_support::ZipBytes({{"report-a.txt", "zz"}}));
  std::filesystem::create_directories(root_ / "tmp");
  std::filesystem::create_directories(root_ / "home");
  // The prompter is reset before the store is made with it, so answers and records from an earlier
  // test do not carry over.
  prompter_ = ScriptedPrompter();
  store_ = kavo::testing_support::StoreSearchingD(prompter_);
  QVERIFY(store_ != nullptr);
}

// Releases the store, then the fixture places, so the next init builds both anew.
void SearchPanelTest::cleanup() {
  store_.reset();
  place_.reset();
}

void SearchPanelTest::SearchFromImagesListsRowsAndResultText() {
  BuildImageOfD();
  auto window = MakeWindow();
  QVERIFY(SearchAndWait(*window, "report"));
  QCOMPARE(SortedKeys(*window), kReports);
  QCOMPARE(Headers(*window),
           QStringList({"Name", "Path", "Folder", "Zipped In", "Size", "Type", "Date Modified"}));
  const QString report = QStringLiteral("D:\\notes\\report-2023.txt");
  QCOMPARE(Cell(*window, report, "Name"), QStringLiteral("report-2023"));
  // The Path cell shows the drive followed by " ..." rather than the full folder path.
  QCOMPARE(Cell(*window, report, "Path"), QStringLiteral("D:\\ ..."));
  QCOMPARE(Cell(*window, report, "Folder"), QStringLiteral("notes"));
  // The size is padded to eleven characters: seven spaces and "3 KB" for the 3000-byte file.
  QCOMPARE(Cell(*window, report, "Size"), QStringLiteral("       3 KB"));
  QVERIFY(!Cell(*window, report, "Date Modified").isEmpty());
  // A folder row has an empty Size cell.
  QCOMPARE(Cell(*window, "D:\\notes\\reports", "Size"), QString());
  QCOMPARE(Cell(*window, "D:\\archive.zip\\report-a.txt", "Zipped In"),
           QStringLiteral("archive.zip"));
  const QString caption = window->windowTitle();
  // The title's count of 4 items matches the four keys in kReports.
  QVERIFY2(caption.contains("My Computer - Image contains 4 items(") &&
               caption.endsWith(") named like report"),
           qPrintable(caption));
  // A search mode reads "Search result for <text>>My Computer><text>": the searched text, the
  // place searched, then the text again.
  QCOMPARE(window->BrowseMode(), std::string("Search result for report>My Computer>report"));
  QVERIFY2(window->StatusPanel(2)->text().startsWith("Searched for ") &&
               window->StatusPanel(2)->text().endsWith(" in 'My Computer'"),
           qPrintable(window->StatusPanel(2)->text()));
  QVERIFY2(window->StatusPanel(1)->text().contains("Total: 4 Items"),
           qPrintable(window->StatusPanel(1)->text()));
  // Once the search has finished, the button reverts from "End Search" to its normal caption.
  QCOMPARE(Button(*window)->text(), QStringLiteral("&Search"));
  QVERIFY(!window->Searching());
}

void SearchPanelTest::TypingRestartsAndEndsWithTheLastText() {
  BuildImageOfD();
  auto window = MakeWindow();
  window->show();
  QVERIFY(OpenAndWait(*window, "D:\\docs"));
  QLineEdit* edit = window->SearchBox()->lineEdit();
  edit->setFocus();
  QTest::keyClicks(edit, "r");  // one character searches nothing
  QVERIFY(!window->Searching());
  // "re" already finds "tree.txt"; the searches of the shorter texts are abandoned.
  QTest::keyClicks(edit, "e");
  // Two characters are enough, so the second key starts a search at once.
  QVERIFY(window->Searching());
  QTest::keyClicks(edit, "port");
  // Polls until the search for the last text has ended, because typing gives no single finished
  // signal to wait on.
  QTRY_VERIFY_WITH_TIMEOUT(!window->Searching(), kWaitMs);
  QCOMPARE(window->BrowseMode(), std::string("Search result for report>My Computer>report"));
  QCOMPARE(SortedKeys(*window), kReports);
  QCOMPARE(edit->text(), QStringLiteral("report"));
  // The folder left for the results is in the history once, however many keys were typed.
  QCOMPARE(window->Visited().Back(), std::vector<std::string>{"docs>D:\\docs>D:\\docs"});
  // Backspace over results clears them and searches nothing.
  QTest::keyClick(edit, Qt::Key_End);
  QTest::keyClick(edit, Qt::Key_Backspace);
  QCOMPARE(edit->text(), QStringLiteral("repor"));
  // The backspace alone empties the list; no search for "repor" follows.
  QCOMPARE(window->Items()->rowCount(), 0);
  QVERIFY(!window->Searching());
}

void SearchPanelTest::EscOrAnotherPlaceStopsTheSearch() {
  // The bulk files are written before the image is built, so the image holds all of them.
  for (int i = 0; i < kBulkFiles; ++i) {
    WriteFile(root_ / "bulk" / ("item-" + std::to_string(i) + ".dat"), "b");
  }
  BuildImageOfD();
  auto window = MakeWindow();
  window->show();
  QSignalSpy finished(window.get(), &BrowserWindow::SearchFinished);
  window->StartSearch("item", SearchTrigger::kEnter);
  // A search started by Enter is still running right after StartSearch returns, so the Esc below
  // arrives mid-search.
  QVERIFY(window->Searching());
  QCOMPARE(Button(*window)->text(), QStringLiteral("End Search"));
  QTest::keyClick(window->SearchBox()->lineEdit(), Qt::Key_Escape);
  QVERIFY(finished.wait(kWaitMs));
  QVERIFY(!window->Searching());
  // Esc in the search box ends the search with "Search Ended" in caption field 1, keeping the rows
  // found so far.
  QCOMPARE(window->CaptionField(1), QStringLiteral("Search Ended"));
  QVERIFY(window->Items()->rowCount() < kBulkFiles);
  QCOMPARE(Button(*window)->text(), QStringLiteral("&Search"));
  // A stopped search is no stored search.
  QVERIFY(window->BrowseMode() == "S");

  // Esc in the item list while results arrive stops as well, with a beep.
  QSignalSpy aborted(window.get(), &BrowserWindow::SearchFinished);
  window->StartSearch("item", SearchTrigger::kEnter);
  QVERIFY(window->Searching());
  window->DetailsList()->setFocus();
  QTest::keyClick(window->DetailsList(), Qt::Key_Escape);
  QVERIFY(aborted.wait(kWaitMs));
  QCOMPARE(window->CaptionField(1), QStringLiteral("Search Aborted By User"));
  // Stopping from the item list beeps once, and the prompter records the beep.
  QCOMPARE(prompter_.beeps, 1);
  QVERIFY(window->Items()->rowCount() < kBulkFiles);
  // Between searches Esc in the list is the list's own: no beep.
  QTest::keyClick(window->DetailsList(), Qt::Key_Escape);
  QCOMPARE(prompter_.beeps, 1);

  // A place opened while a search runs owns the list: no result lands among its items.
  QSignalSpy ended(window.get(), &BrowserWindow::SearchFinished);
  window->StartSearch("item", SearchTrigger::kEnter);
  QVERIFY(window->Searching());
  // Opening another place while the search runs ends that search.
  QVERIFY(OpenAndWait(*window, "D:\\docs"));
  // The finish may already have arrived during OpenAndWait, so the count is checked before
  // waiting.
  QVERIFY(ended.count() > 0 || ended.wait(kWaitMs));
  QCOMPARE(SortedKeys(*window), QStringList({"D:\\docs\\report.txt", "D:\\docs\\tree.txt"}));
  // A plain folder leaves the browse mode empty.
  QCOMPARE(window->BrowseMode(), std::string());
  QVERIFY(window->CaptionField(1) != QStringLiteral("Search Ended"));
}

void SearchPanelTest::OneCharacterWaitsAndEnterSaysTooVague() {
  BuildImageOfD();
  auto window = MakeWindow();
  window->show();
  QLineEdit* edit = window->SearchBox()->lineEdit();
  edit->setFocus();
  QTest::keyClicks(edit, "r");
  QVERIFY(!window->Searching());
  // After one character no search mode is entered: the mode is empty or starts with something
  // other than 'S'.
  QVERIFY(window->BrowseMode().empty() || window->BrowseMode()[0] != 'S');
  QSignalSpy finished(window.get(), &BrowserWindow::SearchFinished);
  QTest::keyClick(edit, Qt::Key_Return);
  QVERIFY(finished.count() > 0 || finished.wait(kWaitMs));
  // The expected caption is built from the constant's data and size, so no terminating character
  // is needed.
  QCOMPARE(window->CaptionField(1), QString::fromUtf8(kavo::search::kTooVagueCaption.data(),
                                                      kavo::search::kTooVagueCaption.size()));
  QCOMPARE(window->Items()->rowCount(), 0);
}

void SearchPanelTest::NothingFoundOffersFullSearch() {
  BuildImageOfD();
  auto window = MakeWindow();
  QVERIFY(SearchAndWait(*window, "zzqq"));
  QCOMPARE(window->Items()->rowCount(), 1);
  // An empty outcome shows one placeholder row with the key "none>" and a message text.
  QCOMPARE(window->Items()->Item(0).key, QStringLiteral("none>"));
  QCOMPARE(window->Items()->Item(0).text, QStringLiteral("Oops...no such items found"));
  // After a click finds nothing, the button offers a full search that walks the disk.
  QCOMPARE(Button(*window)->text(), QStringLiteral("Full Search"));
  QVERIFY2(window->windowTitle().endsWith("no items named like zzqq"),
           qPrintable(window->windowTitle()));
  // "Full Search" walks the disk: a file made after the image is found.
  WriteFile(root_ / "docs" / "zzqq.txt", "new");
  QSignalSpy finished(window.get(), &BrowserWindow::SearchFinished);
  Button(*window)->click();
  QVERIFY(finished.wait(kWaitMs));
  QCOMPARE(SortedKeys(*window), QStringList{"D:\\docs\\zzqq.txt"});
  // Found nothing by Enter: the keys leave the button offering a plain search.
  QVERIFY(SearchAndWait(*window, "qqzz", SearchTrigger::kEnter));
  QCOMPARE(window->Items()->Item(0).key, QStringLiteral("none>"));
  QCOMPARE(Button(*window)->text(), QStringLiteral("&Search"));
}

void SearchPanelTest::SuccessfulSearchesAreRememberedOnceNewestFirst() {
  BuildImageOfD();
  auto window = MakeWindow();
  QComboBox* box = window->SearchBox();
  // Before any search the box holds only the filter groups.
  QCOMPARE(box->count(), static_cast<int>(kavo::search::kFilterGroups.size()));
  QVERIFY(SearchAndWait(*window, "report"));
  QVERIFY(SearchAndWait(*window, "song"));
  QVERIFY(SearchAndWait(*window, "report"));
  QVERIFY(SearchAndWait(*window, "zzqq"));  // found nothing: not remembered
  // "report" was searched twice but appears once, ahead of "song" because it was searched most
  // recently.
  QCOMPARE(RememberedEntries(*box), QStringList({"report", "song"}));
  // Index 0 is the first filter group, whose caption lists its extensions.
  QCOMPARE(box->itemText(0), QStringLiteral("Web Pages(.htm;.html;.asp) "));
  // A filter group searches its extensions and is never remembered.
  box->setCurrentIndex(2);
  QSignalSpy finished(window.get(), &BrowserWindow::SearchFinished);
  Button(*window)->click();
  QVERIFY(finished.wait(kWaitMs));
  // The group at index 2 finds the fixture's mp3 file.
  QVERIFY(SortedKeys(*window).contains("D:\\music\\song.mp3"));
  QCOMPARE(RememberedEntries(*box), QStringList({"report", "song"}));
  // The settings keep them for the next window.
  const std::vector<std::string> stored = kavo::search::RememberedSearches(*store_);
  QCOMPARE(stored, (std::vector<std::string>{"report", "song"}));
  // The first window is destroyed before the next one is made, so the next one can only get the
  // list from the store.
  window.reset();
  auto next = MakeWindow();
  QCOMPARE(RememberedEntries(*next->SearchBox()), QStringList({"report", "song"}));
  // Typing completes from the list; the completed tail is no part of the search.
  next->show();
  QLineEdit* edit = next->SearchBox()->lineEdit();
  edit->setFocus();
  // Typing "rep" completes to "report" with "ort" selected. The browse mode below shows that the
  // search used only "rep".
  QTest::keyClicks(edit, "rep");
  QCOMPARE(edit->text(), QStringLiteral("report"));
  QCOMPARE(edit->selectedText(), QStringLiteral("ort"));
  QTRY_VERIFY_WITH_TIMEOUT(!next->Searching(), kWaitMs);
  QCOMPARE(next->BrowseMode(), std::string("Search result for rep>My Computer>rep"));
  QCOMPARE(SortedKeys(*next), kReports);
  // The next key replaces the completed tail.
  QTest::keyClicks(edit, "l");
  QCOMPARE(edit->text(), QStringLiteral("repl"));
}

void SearchPanelTest::SelectedFolderOnlySearchesTheCurrentFolder() {
  BuildImageOfD();
  auto window = MakeWindow();
  QVERIFY(OpenAndWait(*window, "D:\\notes"));
  QAction* folderOnly = Option(*window, "Search Within Selected Folder Only");
  QVERIFY(folderOnly != nullptr);
  // Turning the option on shows a message naming the folder that searches will be limited to.
  folderOnly->trigger();
  QVERIFY(!prompter_.shown.empty());
  QVERIFY2(prompter_.shown.back().text.starts_with(
               "Your search span will now be limited to 'D:\\notes' only."),
           prompter_.shown.back().text.c_str());
  QVERIFY(SearchAndWait(*window, "report"));
  // Only the matches inside D:\notes are listed; the docs and archive matches are left out.
  QCOMPARE(SortedKeys(*window), QStringList({"D:\\notes\\report-2023.txt", "D:\\notes\\reports"}));
  QVERIFY2(window->StatusPanel(2)->text().endsWith("in 'D:\\notes'"),
           qPrintable(window->StatusPanel(2)->text()));
  // Either title is accepted, since both report a search limited to the folder.
  QVERIFY2(window->windowTitle().contains("Try searching again from My Computer") ||
               window->windowTitle().contains("notes - Image contains 2 items"),
           qPrintable(window->windowTitle()));
  // "find" searches one place whatever the option says.
  folderOnly->trigger();
  QSignalSpy finished(window.get(), &BrowserWindow::SearchFinished);
  // "find" with a folder searches just that folder: only the docs match is listed.
  window->Run("find", "D:\\docs");
  QVERIFY(finished.wait(kWaitMs));
  QCOMPARE(SortedKeys(*window), QStringList{"D:\\docs\\report.txt"});
}

void SearchPanelTest::ZipSearchOffHidesArchiveEntries() {
  BuildImageOfD();
  auto window = MakeWindow();
  QVERIFY(SearchAndWait(*window, "report"));
  QVERIFY(SortedKeys(*window).contains("D:\\archive.zip\\report-a.txt"));
  QAction* zip = Option(*window, "Search Within Zip Files");
  QVERIFY(zip != nullptr && zip->isChecked());
  QSignalSpy finished(window.get(), &BrowserWindow::SearchFinished);
  zip->trigger();  // the last search runs again
  QVERIFY(finished.wait(kWaitMs));
  QCOMPARE(SortedKeys(*window), QStringList({"D:\\docs\\report.txt", "D:\\notes\\report-2023.txt",
                                             "D:\\notes\\reports"}));
  // With zip search off, the "Zipped In" column disappears along with the archive rows.
  QVERIFY(!Headers(*window).contains("Zipped In"));
  // The title count drops from 4 to 3 items.
  QVERIFY2(window->windowTitle().contains("3 items("), qPrintable(window->windowTitle()));
}

void SearchPanelTest::CriteriaChangeRunsTheSearchAgain() {
  BuildImageOfD();
  auto window = MakeWindow();
  QVERIFY(SearchAndWait(*window, "report"));
  // The image changed meanwhile: the rerun shows what the new image holds.
  std::filesystem::remove(root_ / "docs" / "report.txt");
  BuildImageOfD();
  auto* criteria = window->findChild<kavo::search::gui::CriteriaPanel*>();
  QVERIFY(criteria != nullptr);
  QSignalSpy finished(window.get(), &BrowserWindow::SearchFinished);
  // The signal is emitted by hand, as a change in the criteria panel would.
  emit criteria->Changed();
  // The rerun starts at once, before control returns to the event loop.
  QVERIFY(window->Searching());
  QVERIFY(finished.wait(kWaitMs));
  QVERIFY(!SortedKeys(*window).contains("D:\\docs\\report.txt"));
  // Three of the four matches remain after the docs file is gone from the image.
  QCOMPARE(SortedKeys(*window).size(), 3);
}

void SearchPanelTest::StoredSearchRerunsFromHistoryAndIsResumed() {
  BuildImageOfD();
  auto window = MakeWindow();
  QVERIFY(OpenAndWait(*window, "D:\\docs"));
  QVERIFY(SearchAndWait(*window, "report"));
  const std::string stored = "Search result for report>My Computer>report";
  QCOMPARE(window->BrowseMode(), stored);
  // The resume file names the stored search, so the next start shows it again.
  std::ifstream resume(root_ / "tmp" / "Q.Ls1", std::ios::binary);
  // Reads the whole file, so the stored mode can be found anywhere in it.
  const std::string resumed((std::istreambuf_iterator<char>(resume)), {});
  QVERIFY2(resumed.find(stored) != std::string::npos, resumed.c_str());

  QVERIFY(OpenAndWait(*window, "D:\\notes"));
  QCOMPARE(window->Items()->RowOfKey("D:\\notes\\todo.txt").has_value(), true);
  QSignalSpy finished(window.get(), &BrowserWindow::SearchFinished);
  // The "fbb" command with "1" brings back the stored search from the history and runs it again,
  // as the mode and keys checked below show.
  window->Run("fbb", "1");
  QVERIFY(finished.wait(kWaitMs));
  QCOMPARE(window->BrowseMode(), stored);
  QCOMPARE(SortedKeys(*window), kReports);
  // And back from there: the folder before the search.
  QVERIFY(OpenAndWait(*window, "D:\\music"));
  QSignalSpy again(window.get(), &BrowserWindow::SearchFinished);
  // Opening the stored search's mode string as a folder reruns that search.
  QVERIFY(window->OpenFolder(stored));
  QVERIFY(again.wait(kWaitMs));
  QCOMPARE(SortedKeys(*window), kReports);
}

void SearchPanelTest::NoImageAsksAndOffersAFullScan() {
  auto window = MakeWindow();
  // The first answer declines making an image; the second accepts a full scan instead.
  prompter_.answers = {kavo::MsgAnswer::kNo, kavo::MsgAnswer::kYes};
  QSignalSpy finished(window.get(), &BrowserWindow::SearchFinished);
  window->StartSearch("report", SearchTrigger::kClick);
  QVERIFY(finished.wait(kWaitMs));
  QCOMPARE(prompter_.shown.size(), std::size_t{2});
  QVERIFY(prompter_.shown[0].text.starts_with(
      "To beneficiate from instant search results an image of your local disks"));
  QCOMPARE(prompter_.shown[1].text,
           std::string("Do you prefer a full scan for this item instead?"));
  // The full scan walks the disk and lists no archive entry, so only three keys are found.
  QCOMPARE(SortedKeys(*window), QStringList({"D:\\docs\\report.txt", "D:\\notes\\report-2023.txt",
                                             "D:\\notes\\reports"}));
  // Typing never asks: the search just finds nothing to read.
  prompter_.shown.clear();
  QVERIFY(SearchAndWait(*window, "report", SearchTrigger::kEnter));
  QVERIFY(prompter_.shown.empty());
}

void SearchPanelTest::NoImageYesMakesItAndSaysSo() {
  auto window = MakeWindow();
  // The answers accept making the image, then acknowledge the message that says it was made.
  prompter_.answers = {kavo::MsgAnswer::kYes, kavo::MsgAnswer::kOk};
  QSignalSpy builds(window.get(), &BrowserWindow::ImageBuildChanged);
  window->StartSearch("report", SearchTrigger::kClick);
  QTRY_VERIFY_WITH_TIMEOUT(builds.count() == 2, kWaitMs);  // started, then ended
  // The image is written under the home folder's Archives/HD.
  QVERIFY(std::filesystem::exists(place_->home.filePath("Archives/HD/D.nvi").toStdString()));
  QCOMPARE(prompter_.shown.size(), std::size_t{2});
  QCOMPARE(prompter_.shown[1].text,
           std::string("A snapshot of your local disks has been successfully created."));
}

void SearchPanelTest::ScreenshotPrintsTheSearchOutcome() {
  BuildImageOfD();
  QTemporaryDir out;
  const QString png = out.filePath("search.png");
  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // The offscreen platform lets the program draw without a display.
  env.insert("QT_QPA_PLATFORM", "offscreen");
  process.setProcessEnvironment(env);
  // The program renders a screenshot to png after searching "report" in My Computer, then prints
  // the outcome.
  process.start(KAVOLANE_BINARY, {"--screenshot", png, "--search", "report", "My Computer"});
  // Waits up to 60 seconds, because the process has to start and search from scratch.
  QVERIFY(process.waitForFinished(60000));
  const QString output = QString::fromUtf8(process.readAllStandardOutput());
  // On a non-zero exit code the program's error output becomes the failure message.
  QVERIFY2(process.exitCode() == 0, qPrintable(process.readAllStandardError()));
  QVERIFY(QFileInfo::exists(png));
  // Each output line is a name, a tab and a value; SkipEmptyParts drops the empty piece after the
  // final newline.
  const QStringList lines = output.split('\n', Qt::SkipEmptyParts);
  // Five lines: the caption, three status panels and the item count.
  QCOMPARE(lines.size(), 5);
  QVERIFY2(lines[0].startsWith("caption\t") && lines[0].contains("Image contains 4 items("),
           qPrintable(lines[0]));
  QVERIFY2(lines[1].startsWith("status1\t"), qPrintable(lines[1]));
  QVERIFY2(lines[2].startsWith("status2\tTotal: 4 Items"), qPrintable(lines[2]));
  QVERIFY2(lines[3].startsWith("status3\tSearched for ") && lines[3].endsWith("'My Computer'"),
           qPrintable(lines[3]));
  QCOMPARE(lines[4], QStringLiteral("items\t4"));
}

void SearchPanelTest::OptionsMenuAndButtonFollowImagesAndFilter() {
  auto window = MakeWindow();
  // The doubled ampersand is how the action text escapes the literal "&".
  QAction* powerOff = Option(*window, "Refresh Local Disks Image && Turn PC Off");
  QVERIFY(powerOff != nullptr);
  // Ticked only while a refresh that ends in turning off runs.
  QVERIFY(powerOff->isEnabled());
  QVERIFY(powerOff->isCheckable() && !powerOff->isChecked());
  // The disk image entry asks first; Cancel starts nothing.
  QAction* diskImage = Option(*window, "Refresh Local Disks Image");
  QVERIFY(diskImage != nullptr);
  // Cancel on the confirmation leaves no image build running.
  prompter_.answers = {kavo::MsgAnswer::kCancel};
  diskImage->trigger();
  QCOMPARE(prompter_.shown.size(), std::size_t{1});
  QVERIFY2(prompter_.shown[0].text.starts_with(
               "You are about to refresh the local disks image for My Computer."),
           prompter_.shown[0].text.c_str());
  QVERIFY(!window->ImageBuildRunning());
  // A drive is named as the folder tree shows it, never left blank.
  QVERIFY(OpenAndWait(*window, "D:\\"));
  prompter_.answers = {kavo::MsgAnswer::kCancel};
  diskImage->trigger();
  QCOMPARE(prompter_.shown.size(), std::size_t{2});
  // (the tree's name once its drives are read, "D:" before)
  QVERIFY2(prompter_.shown[1].text.find("D:") != std::string::npos &&
               prompter_.shown[1].text.find("image for .") == std::string::npos,
           prompter_.shown[1].text.c_str());
  // While an image is built the button offers to end it and a busy bar shows; afterwards
  // the button searches again.
  auto* progress = window->findChild<QWidget*>("imageBuildProgress");
  QVERIFY(progress != nullptr && progress->isHidden());
  // Emitting the signal by hand switches the button and the bar as a real build would, without
  // building anything.
  emit window->ImageBuildChanged(true);
  QCOMPARE(Button(*window)->text(), QStringLiteral("End Update"));
  QVERIFY(!progress->isHidden());
  emit window->ImageBuildChanged(false);
  QCOMPARE(Button(*window)->text(), QStringLiteral("&Search"));
  QVERIFY(progress->isHidden());
  // With a criterion on, archives cannot be searched: their option is disabled.
  auto* criteria = window->findChild<kavo::search::gui::CriteriaPanel*>();
  QAction* zip = Option(*window, "Search Within Zip Files");
  // Any criterion turned on disables the zip option, and turning all criteria off enables it
  // again.
  emit criteria->AnyOnChanged(true);
  QVERIFY(!zip->isEnabled());
  emit criteria->AnyOnChanged(false);
  QVERIFY(zip->isEnabled());
}

void SearchPanelTest::DamagedImageAndMissingPlaceAreTold() {
  BuildImageOfD();
  // The image's info file, which sits next to D.nvi under Archives/HD.
  const std::filesystem::path info = place_->home.filePath("Archives/HD/D-Info.nvi").toStdString();
  // Cutting 10 bytes from the end leaves the file truncated, so the image reads as damaged.
  std::filesystem::resize_file(info, std::filesystem::file_size(info) - 10);
  auto window = MakeWindow();
  QVERIFY(SearchAndWait(*window, "report"));
  const std::string message = "The disk image of D: is damaged. Refresh it to search it again.";
  QCOMPARE(prompter_.shown.size(), std::size_t{1});
  QCOMPARE(prompter_.shown[0].text, message);
  // The same message is shown in a dialog and on the status bar.
  QCOMPARE(window->statusBar()->currentMessage().toStdString(), message);
  // The title then reports that the image has no matching items.
  QVERIFY2(window->windowTitle().contains("Image contains no items named like report"),
           qPrintable(window->windowTitle()));

  prompter_.shown.clear();
  QSignalSpy finished(window.get(), &BrowserWindow::SearchFinished);
  // "find" on a folder that does not exist leaves the list empty and shows one message naming the
  // folder.
  window->Run("find", "D:\\nowhere");
  QVERIFY(finished.wait(kWaitMs));
  QCOMPARE(prompter_.shown.size(), std::size_t{1});
  QVERIFY2(prompter_.shown[0].text.find("nowhere") != std::string::npos,
           prompter_.shown[0].text.c_str());
  QCOMPARE(window->Items()->rowCount(), 0);
}

// Makes the application object and runs each private slot, calling init before it and cleanup
// after it.
QTEST_MAIN(SearchPanelTest)
#include "search_panel_test.moc"
