// The item list's tooltip (a file's information, a folder's contents, a drive's sizes, a
// missing item) and the folder hint of search results in the address bar; offscreen.

#include "window/item_tooltip.h"

#include <QComboBox>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QTest>
#include <QToolTip>
#include <filesystem>
#include <memory>
#include <string>

#include "gui/window_fixture.h"
#include "gui/window_wait.h"
#include "support/scripted_prompter.h"
#include "window/browser_window.h"
#include "window/selection_status.h"

using kavo::testing_support::OpenAndWait;
using kavo::testing_support::ScriptedPrompter;
using kavo::testing_support::WriteFile;
using kavo::window::BrowserWindow;
using kavo::window::ColumnTextOf;
using kavo::window::ItemTip;

namespace {

// Tests the tips of the item list and the folder hint that search results give in the address bar,
// offscreen. init fills D:\docs with a 2 KiB file and folders made for each kind of tip: names in
// two cases, an empty folder, a folder holding only folders, 40 files too many for the tip's
// width, and 2000 empty files. Most tests ask window->Tips()->TipOf(row) directly and compare the
// title, the text and the missing flag; one sends a real tooltip event, and one hovers a search
// result to watch the address bar. Each test gets a fresh window and ScriptedPrompter.
constexpr std::size_t kKiB = 1024;

// -1 when the key is not listed.
int RowOf(const BrowserWindow& window, const QString& key) {
  const std::optional<int> row = window.Items()->RowOfKey(key);
  return row ? *row : -1;
}

std::optional<ItemTip> TipOfKey(const BrowserWindow& window, const QString& key) {
  return window.Tips()->TipOf(RowOf(window, key));
}

// The text after the last newline, or the whole text when there is none.
QString LastLine(const QString& text) { return text.section('\n', -1); }

}  // namespace

class ItemTooltipTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup() { place_.reset(); }
  void FolderTips_data();
  void FolderTips();
  void FileTipHasTypeDateAndSize();
  void LongTitleIsCut();
  void MissingItemIsMarked();
  void DriveTipInMyComputer();
  void ToolTipEventShowsTheTip();
  void SearchResultShowsItsFolderInTheAddressBar();

 private:
  std::unique_ptr<BrowserWindow> ShownWindow() {
    return kavo::testing_support::ShownTestWindow(prompter_);
  }

  std::filesystem::path docs_;
  std::unique_ptr<kavo::testing_support::HomeAndDriveD> place_;
  ScriptedPrompter prompter_;
};

void ItemTooltipTest::init() {
  place_ = std::make_unique<kavo::testing_support::HomeAndDriveD>();
  QVERIFY(place_->Valid());
  docs_ = place_->Root() / "docs";
  WriteFile(docs_ / "report.txt", 2 * kKiB);
  WriteFile(docs_ / "mixed" / "b.txt", 1);
  WriteFile(docs_ / "mixed" / "A.txt", 1);
  // sub2 is made by writing x inside it; Sub1 is made empty. Ignoring case, they sort as "Sub1,
  // sub2".
  WriteFile(docs_ / "mixed" / "sub2" / "x", 1);
  std::filesystem::create_directories(docs_ / "mixed" / "Sub1");
  std::filesystem::create_directories(docs_ / "empty");
  WriteFile(docs_ / "onlyfolders" / "f" / "x", 1);
  // Forty files, name0 to name39: more than fit in one line of the tip.
  for (int i = 0; i < 40; ++i) WriteFile(docs_ / "wide" / ("name" + std::to_string(i)), 1);
  for (int i = 0; i < 2000; ++i) {
    // 2000 empty files, for the row whose names are not all read.
    WriteFile(docs_ / "huge" / ("n" + std::to_string(i)), 0);
  }
  std::filesystem::create_directories(place_->Root() / "home" / "Desktop");
  std::filesystem::create_directories(place_->Root() / "home" / "Documents");
  prompter_ = ScriptedPrompter();
}

void ItemTooltipTest::FolderTips_data() {
  QTest::addColumn<QString>("folder");
  QTest::addColumn<QString>("ending");  // the tip's last lines; "..." at the end: a prefix of it
  QTest::newRow("folders and files, each by name") << "mixed"
                                                   << "Folders: Sub1, sub2\nFiles: A.txt, b.txt";
  QTest::newRow("folders only") << "onlyfolders"
                                << "Folders: f";
  QTest::newRow("empty") << "empty"
                         << "Folder is Empty";
  QTest::newRow("too wide for the tip") << "wide"
                                        << "Files: name0, name1, ...";
  QTest::newRow("more names than are read") << "huge"
                                            << "Files: n...";
}

void ItemTooltipTest::FolderTips() {
  QFETCH(QString, folder);
  QFETCH(QString, ending);
  auto window = ShownWindow();
  QVERIFY(window);
  QVERIFY(OpenAndWait(*window, "D:\\docs"));
  const std::optional<ItemTip> tip = TipOfKey(*window, "D:\\docs\\" + folder);
  QVERIFY(tip);
  QCOMPARE(tip->title, folder);
  QVERIFY(tip->text.startsWith("Type: "));
  QVERIFY(!tip->missing);
  // Exact endings are compared with a leading newline, so whole lines must match.
  if (!ending.endsWith("...")) {
    QVERIFY2(tip->text.endsWith("\n" + ending), qPrintable(tip->text));
    return;
  }
  const QString last = LastLine(tip->text);
  // chopped(3) removes the "...", so "Files: n..." only asks the last line to start with "Files:
  // n".
  QVERIFY2(last.startsWith(ending.chopped(3)) && last.endsWith("..."), qPrintable(last));
  // A short line shows the list was cut to the tip's width instead of running through every name.
  QVERIFY2(last.size() < 120, qPrintable(last));  // cut at the tip's width, not at the end
}

void ItemTooltipTest::FileTipHasTypeDateAndSize() {
  auto window = ShownWindow();
  QVERIFY(window);
  QVERIFY(OpenAndWait(*window, "D:\\docs"));
  const int row = RowOf(*window, "D:\\docs\\report.txt");
  const std::optional<ItemTip> tip = window->Tips()->TipOf(row);
  QVERIFY(tip);
  QCOMPARE(tip->title, QStringLiteral("report.txt"));
  const QString type = ColumnTextOf(*window->Items(), row, "Type");
  const QString date = ColumnTextOf(*window->Items(), row, "Date Modified");
  QVERIFY(!type.isEmpty() && !date.isEmpty());
  // 2 KiB is 2048 bytes, shown as "2.00 KB" in the tip.
  QCOMPARE(tip->text, "Type: " + type + "\nDate Modified: " + date + "\nSize: 2.00 KB");
}

void ItemTooltipTest::LongTitleIsCut() {
  // A 120-character name; the title keeps 96 characters and adds "...".
  const std::string name(120, 'n');
  WriteFile(docs_ / name, 1);
  auto window = ShownWindow();
  QVERIFY(window);
  QVERIFY(OpenAndWait(*window, "D:\\docs"));
  const std::optional<ItemTip> tip = TipOfKey(*window, "D:\\docs\\" + QString::fromStdString(name));
  QVERIFY(tip);
  QCOMPARE(tip->title, QString(96, 'n') + "...");
}

void ItemTooltipTest::MissingItemIsMarked() {
  auto window = ShownWindow();
  QVERIFY(window);
  QVERIFY(OpenAndWait(*window, "D:\\docs"));
  // Removed after the listing, so the row is still there when the tip is built.
  std::filesystem::remove(docs_ / "report.txt");
  const std::optional<ItemTip> tip = TipOfKey(*window, "D:\\docs\\report.txt");
  QVERIFY(tip);
  QVERIFY(tip->missing);
  QVERIFY2(tip->text.startsWith("Item Missing. Please refresh the local disks image.\nType: "),
           qPrintable(tip->text));
  // The size comes from the list's own text, "2 KB", not the tip's "2.00 KB" form.
  QVERIFY2(tip->text.endsWith("\nSize: 2 KB"), qPrintable(tip->text));  // from the list
}

void ItemTooltipTest::DriveTipInMyComputer() {
  auto window = ShownWindow();
  QVERIFY(window);
  QVERIFY(OpenAndWait(*window, "My Computer"));
  int drive = -1;
  for (int row = 0; row < window->Items()->rowCount(); ++row) {
    // Keeps the last row whose key starts with "D:".
    if (window->Items()->Item(row).key.startsWith("D:")) drive = row;
  }
  QVERIFY(drive >= 0);
  const std::optional<ItemTip> tip = window->Tips()->TipOf(drive);
  QVERIFY(tip);
  const QStringList lines = tip->text.split('\n');
  QCOMPARE(lines.size(), 3);
  // "Total Size: " is 12 characters, so a longer line has a value after it; "File System: " below
  // is 13.
  QVERIFY2(lines[0].startsWith("Total Size: ") && lines[0].size() > 12, qPrintable(tip->text));
  QVERIFY2(lines[1].startsWith("Free Space: ") && lines[1].size() > 12, qPrintable(tip->text));
  QVERIFY2(lines[2].startsWith("File System: ") && lines[2].size() > 13, qPrintable(tip->text));
}

void ItemTooltipTest::ToolTipEventShowsTheTip() {
  auto window = ShownWindow();
  QVERIFY(window);
  QVERIFY(OpenAndWait(*window, "D:\\docs"));
  QTreeView* list = window->DetailsList();
  const QRect cell = list->visualRect(window->Items()->index(RowOf(*window, "D:\\docs\\empty"), 0));
  QVERIFY(cell.isValid());
  // The tooltip event carries the cell's centre in viewport and global coordinates and is
  // delivered at once by sendEvent.
  QHelpEvent help(QEvent::ToolTip, cell.center(), list->viewport()->mapToGlobal(cell.center()));
  QApplication::sendEvent(list->viewport(), &help);
  QTRY_VERIFY(QToolTip::isVisible());
  QVERIFY2(QToolTip::text().contains("Folder is Empty"), qPrintable(QToolTip::text()));
  // Hidden again so the tip does not stay up for a later test.
  QToolTip::hideText();
}

void ItemTooltipTest::SearchResultShowsItsFolderInTheAddressBar() {
  auto window = ShownWindow();
  QVERIFY(window);
  QVERIFY(OpenAndWait(*window, "D:\\docs"));
  window->SetView(3);
  window->ChangeBrowseMode("S");
  kavo::window::ListItem result;
  result.key = "D:\\docs\\mixed\\A.txt";
  result.text = "A";
  // One empty text for each column after the first, so the row has as many cells as the model has
  // columns.
  result.subItems = QStringList(window->Items()->columnCount() - 1, QString());
  window->Items()->AppendItems({result});
  // Text typed in the address bar, which the hover hint replaces and leaving the list must bring
  // back.
  window->AddressBar()->setEditText("typed words");
  QTreeView* list = window->DetailsList();
  const QRect cell = list->visualRect(window->Items()->index(0, 0));
  QTest::mouseMove(list->viewport(), cell.center());
  // Hovering the result shows its folder: the key without its last component.
  QTRY_COMPARE(window->AddressBar()->currentText(), QStringLiteral("D:\\docs\\mixed"));
  QEvent leave(QEvent::Leave);
  // Leaving the viewport brings back the typed text.
  QApplication::sendEvent(list->viewport(), &leave);
  QCOMPARE(window->AddressBar()->currentText(), QStringLiteral("typed words"));

  // A selected result is named in the address bar; hovering it shows no folder hint.
  list->selectionModel()->select(window->Items()->index(0, 0),
                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
  // A selected result shows its full key in the address bar.
  QTRY_COMPARE(window->AddressBar()->currentText(), QStringLiteral("D:\\docs\\mixed\\A.txt"));
  // Moved by one pixel so the hover is seen again; after 50 ms the full key must still be there,
  // not the folder.
  QTest::mouseMove(list->viewport(), cell.center() + QPoint(1, 0));
  QTest::qWait(50);
  QCOMPARE(window->AddressBar()->currentText(), QStringLiteral("D:\\docs\\mixed\\A.txt"));
}

QTEST_MAIN(ItemTooltipTest)
#include "item_tooltip_test.moc"
