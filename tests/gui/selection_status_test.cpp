// The first status panel follows the item list's selection: one item's size and date, several
// items' count and total, only the current item in a long list, and the Size column's
// kilobytes where the list is not read from the disk; offscreen.

#include "window/selection_status.h"

#include <QLabel>
#include <QTest>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "gui/window_fixture.h"
#include "gui/window_wait.h"
#include "support/scripted_prompter.h"
#include "window/browser_window.h"

using kavo::testing_support::OpenAndWait;
using kavo::testing_support::ScriptedPrompter;
using kavo::testing_support::WriteFile;
using kavo::window::BrowserWindow;
using kavo::window::ColumnTextOf;

namespace {

constexpr std::size_t kKiB = 1024;

QString Panel(const BrowserWindow& window) { return window.StatusPanel(0)->text(); }

QString DateOf(const BrowserWindow& window, const QString& key) {
  return ColumnTextOf(*window.Items(), *window.Items()->RowOfKey(key), "Date Modified");
}

// Selects exactly these keys, as a Ctrl+click would one by one.
void SelectKeys(BrowserWindow& window, const QStringList& keys) {
  window.DetailsList()->clearSelection();
  for (const QString& key : keys) {
    const int row = *window.Items()->RowOfKey(key);
    window.DetailsList()->selectionModel()->setCurrentIndex(
        window.Items()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }
}

}  // namespace

class SelectionStatusTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup() { place_.reset(); }
  void SelectionInAFolder_data();
  void SelectionInAFolder();
  void LongListCountsOnlyTheCurrentItem();
  void SearchResultsReadTheSizeColumn();
  void AnotherPlaceClearsThePanel();

 private:
  std::unique_ptr<BrowserWindow> ShownWindow() {
    return kavo::testing_support::ShownTestWindow(prompter_);
  }

  std::unique_ptr<kavo::testing_support::HomeAndDriveD> place_;
  ScriptedPrompter prompter_;
};

void SelectionStatusTest::init() {
  place_ = std::make_unique<kavo::testing_support::HomeAndDriveD>();
  QVERIFY(place_->Valid());
  const std::filesystem::path docs = place_->Root() / "docs";
  WriteFile(docs / "two.txt", 2 * kKiB);
  WriteFile(docs / "one.txt", kKiB);
  WriteFile(docs / "big.bin", 5'000'000);
  std::filesystem::create_directories(docs / "sub");
  WriteFile(docs / "sub" / "inside.txt", 9 * kKiB);  // a folder's contents do not count
  std::filesystem::create_directories(place_->Root() / "home" / "Desktop");
  std::filesystem::create_directories(place_->Root() / "home" / "Documents");
  prompter_ = ScriptedPrompter();
}

void SelectionStatusTest::SelectionInAFolder_data() {
  QTest::addColumn<QStringList>("names");
  QTest::addColumn<QString>("expected");  // "<date>" stands for the one item's date column
  QTest::newRow("one file: size and date") << QStringList{"two.txt"} << "2.00 KB   <date>";
  QTest::newRow("one large file") << QStringList{"big.bin"} << "4.77 MB   <date>";
  QTest::newRow("a folder alone: its date") << QStringList{"sub"} << "<date>";
  QTest::newRow("several files: count and total")
      << QStringList{"two.txt", "one.txt"} << "2 Items Selected (3.00 KB)";
  QTest::newRow("a folder adds to the count, not the size")
      << QStringList{"sub", "one.txt"} << "2 Items Selected (1.00 KB)";
  QTest::newRow("nothing selected") << QStringList{} << "";
}

void SelectionStatusTest::SelectionInAFolder() {
  QFETCH(QStringList, names);
  QFETCH(QString, expected);
  auto window = ShownWindow();
  QVERIFY(window);
  QVERIFY(OpenAndWait(*window, "D:\\docs"));
  SelectKeys(*window, {"D:\\docs\\two.txt"});  // so that clearing it is a change too
  QStringList keys;
  for (const QString& name : names) keys << "D:\\docs\\" + name;
  SelectKeys(*window, keys);
  if (keys.size() == 1) {
    const QString date = DateOf(*window, keys.front());
    QVERIFY(!date.isEmpty());
    expected.replace("<date>", date);
  }
  QCOMPARE(Panel(*window), expected);
}

void SelectionStatusTest::AnotherPlaceClearsThePanel() {
  auto window = ShownWindow();
  QVERIFY(window);
  QVERIFY(OpenAndWait(*window, "D:\\docs"));
  SelectKeys(*window, {"D:\\docs\\two.txt"});
  QVERIFY(!Panel(*window).isEmpty());
  QVERIFY(OpenAndWait(*window, "D:\\"));
  QCOMPARE(Panel(*window), QString());  // nothing of the folder left is selected here
}

void SelectionStatusTest::LongListCountsOnlyTheCurrentItem() {
  const std::filesystem::path many = place_->Root() / "many";
  for (int i = 0; i < 1001; ++i) WriteFile(many / ("f" + std::to_string(i) + ".txt"), 1);
  WriteFile(many / "z.bin", 3 * kKiB);
  auto window = ShownWindow();
  QVERIFY(window);
  QVERIFY(OpenAndWait(*window, "D:\\many"));
  QCOMPARE(window->Items()->rowCount(), 1002);
  // All selected, z.bin current: only it counts, and its size is the column's kilobytes.
  const int last = *window->Items()->RowOfKey("D:\\many\\z.bin");
  window->DetailsList()->selectionModel()->setCurrentIndex(window->Items()->index(last, 0),
                                                           QItemSelectionModel::NoUpdate);
  window->DetailsList()->selectAll();
  QCOMPARE(window->ItemList()->SelectedKeys().size(), 1002);
  QCOMPARE(Panel(*window), "3.00 KB   " + DateOf(*window, "D:\\many\\z.bin"));
}

void SelectionStatusTest::SearchResultsReadTheSizeColumn() {
  auto window = ShownWindow();
  QVERIFY(window);
  QVERIFY(OpenAndWait(*window, "D:\\docs"));
  window->ChangeBrowseMode("S");
  const std::vector<kavo::window::Column>& columns = window->Items()->Columns();
  // The files hold 2 KB and 1 KB; the results say otherwise, and the results are shown.
  const auto result = [&](const QString& key, const QString& size) {
    kavo::window::ListItem item;
    item.key = key;
    item.text = key.section('\\', -1);
    for (std::size_t column = 1; column < columns.size(); ++column) {
      item.subItems << (columns[column].title == " Size" ? size : QString());
    }
    return item;
  };
  window->Items()->AppendItems(
      {result("D:\\docs\\two.txt", "1,200 KB"), result("D:\\docs\\one.txt", "10 KB")});
  QCOMPARE(ColumnTextOf(*window->Items(), 0, " Size"), QStringLiteral("1,200 KB"));
  SelectKeys(*window, {"D:\\docs\\two.txt", "D:\\docs\\one.txt"});
  QCOMPARE(Panel(*window), QStringLiteral("2 Items Selected (1.18 MB)"));
}

QTEST_MAIN(SelectionStatusTest)
#include "selection_status_test.moc"
