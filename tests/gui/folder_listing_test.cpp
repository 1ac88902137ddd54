// OpenFolder in the window: a fixture folder made into drive D:, listed on a worker.

#include <QComboBox>
#include <QLabel>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "gui/window_fixture.h"
#include "gui/window_wait.h"
#include "platform/platform_env.h"
#include "support/scripted_prompter.h"
#include "window/browser_window.h"
#include "window/folder_list_model.h"

using kavo::platform::testing_env::ScopedDrives;
using kavo::testing_support::OpenAndWait;
using kavo::testing_support::WriteFile;
using kavo::window::BrowserWindow;
using kavo::window::FolderColumn;
using kavo::window::FolderListModel;

namespace {

// The column enum is cast to the model's column number; the display text of that cell is returned,
// empty when the model has nothing there.
QString Cell(const BrowserWindow& window, int row, FolderColumn column) {
  const QAbstractItemModel* model = window.Items();
  return model->data(model->index(row, static_cast<int>(column))).toString();
}

// Names come from the Name column in row order, so they show the listing's sort.
QStringList Names(const BrowserWindow& window) {
  QStringList names;
  for (int row = 0; row < window.Items()->rowCount(); ++row) {
    names << Cell(window, row, FolderColumn::kName);
  }
  return names;
}

// The expected type comes from the system MIME database for a name with that extension, matched by
// extension alone, so the test follows whatever description the platform gives.
QString TypeOfExtension(const char* extension) {
  return QMimeDatabase()
      .mimeTypeForFile(QStringLiteral("x.") + extension, QMimeDatabase::MatchExtension)
      .comment();
}

}  // namespace

class FolderListingTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();
  void FolderListsFoldersFirstIgnoringCase();
  void ColumnsShowSizeTypeAndDate();
  void NewerOpenFolderOvertakesOlder();
  void FirstRowsArriveWithDetailsThenAllRowsOnceInOrder();
  void MyComputerListsTheDriveTable();
  void UnknownPlaceListsNothing();
  void LongNameKeepsTheOtherColumnsInSight();

 private:
  // Each test gets fresh temporary folders: one for KAVO_HOME and one that stands in for drive D:.
  std::unique_ptr<QTemporaryDir> home_;
  std::unique_ptr<QTemporaryDir> drive_;
  std::unique_ptr<ScopedDrives> drives_;
};

// Before each test: the fixture holds folders "beta" and "Alpha" and files zeta.txt (1500 bytes),
// Apple.png (10), mid (0) and Beta.txt (2048).
void FolderListingTest::init() {
  home_ = std::make_unique<QTemporaryDir>();
  drive_ = std::make_unique<QTemporaryDir>();
  QVERIFY(home_->isValid() && drive_->isValid());
  qputenv("KAVO_HOME", home_->path().toUtf8());
  // The drive table maps D: to the temporary folder.
  drives_ = std::make_unique<ScopedDrives>("D:=" + drive_->path().toStdString());
  const std::filesystem::path root = drive_->path().toStdString();
  std::filesystem::create_directories(root / "beta");
  std::filesystem::create_directories(root / "Alpha");
  WriteFile(root / "zeta.txt", 1500);
  WriteFile(root / "Apple.png", 10);
  WriteFile(root / "mid", 0);
  WriteFile(root / "Beta.txt", 2048);
}

// The drive mapping is dropped first, before the folder it points at is deleted.
void FolderListingTest::cleanup() {
  drives_.reset();
  qunsetenv("KAVO_HOME");
  drive_.reset();
  home_.reset();
}

void FolderListingTest::FolderListsFoldersFirstIgnoringCase() {
  BrowserWindow window;
  // A lower-case "d:" is accepted and shown as "D:\"; folders come first, then files, each sorted
  // ignoring case.
  QVERIFY(OpenAndWait(window, "d:"));
  // Files show their names without the extension, which the Type column tells.
  QCOMPARE(Names(window), QStringList({"Alpha", "beta", "Apple", "Beta", "mid", "zeta"}));
  QCOMPARE(window.AddressBar()->currentText(), QStringLiteral("D:\\"));
  // Listing() is expected to be false once the open has been waited for.
  QVERIFY(!window.Listing());
  // Four files, 3,558 bytes; the drive's space after it.
  QCOMPARE(window.StatusPanel(1)->text(), QStringLiteral("Total: 4 Files (3.47 KB)    "));
  QVERIFY(window.StatusPanel(2)->text().startsWith(QStringLiteral("D: ")));
  QVERIFY(window.StatusPanel(2)->text().contains(QStringLiteral(" Free, ")));
}

void FolderListingTest::ColumnsShowSizeTypeAndDate() {
  BrowserWindow window;
  QVERIFY(OpenAndWait(window, "D:\\"));
  // Row 1, the folder "beta", is left out; folders show an empty size.
  const struct {
    int row;
    const char* size;
    QString type;
  } kRows[] = {
      {0, "", QStringLiteral("File Folder")}, {2, "1 KB", TypeOfExtension("png")},
      {3, "2 KB", TypeOfExtension("txt")},  // exactly 2048 bytes
      {4, "0 KB", QStringLiteral("File")},  // no extension
      {5, "2 KB", TypeOfExtension("txt")},  // 1500 bytes round up
  };
  // Dates are expected as year-month-day with a 24-hour time to the second.
  const QRegularExpression dateForm(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"));
  const QAbstractItemModel* model = window.Items();
  for (const auto& c : kRows) {
    const QString name = Cell(window, c.row, FolderColumn::kName);
    QCOMPARE(Cell(window, c.row, FolderColumn::kSize), QString::fromLatin1(c.size));
    // A type that came back empty from the MIME database would make the comparison say nothing, so
    // that case fails first, naming the row.
    QVERIFY2(!c.type.isEmpty(), qPrintable(name));
    QCOMPARE(Cell(window, c.row, FolderColumn::kType), c.type);
    QVERIFY2(dateForm.match(Cell(window, c.row, FolderColumn::kDate)).hasMatch(), qPrintable(name));
    const QVariant icon = model->data(model->index(c.row, 0), Qt::DecorationRole);
    QVERIFY2(!icon.value<QIcon>().isNull(), qPrintable(name));
  }
  // Row 2, column 1 is Apple's size cell, expected to be right-aligned.
  const QVariant sizeAlign = model->data(model->index(2, 1), Qt::TextAlignmentRole);
  QVERIFY(sizeAlign.value<Qt::Alignment>() & Qt::AlignRight);
  QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Size"));
}

void FolderListingTest::NewerOpenFolderOvertakesOlder() {
  const std::filesystem::path root = drive_->path().toStdString();
  std::filesystem::create_directories(root / "big");
  // 20000 empty files make the big folder arrive in many batches.
  for (int i = 0; i < 20000; ++i) std::ofstream(root / "big" / ("f" + std::to_string(i) + ".dat"));
  WriteFile(root / "beta" / "only.txt", 1);

  BrowserWindow window;
  QVERIFY(OpenAndWait(window, "D:\\big"));
  QCOMPARE(window.Items()->rowCount(), 20000);  // many batches, all of them

  // The spy is made after the first open, so only the two opens below count.
  QSignalSpy finished(&window, &BrowserWindow::ListingFinished);
  window.OpenFolder("D:\\big");
  // Opening beta at once, while big is still listing, should cancel big: only beta's listing
  // finishes.
  window.OpenFolder("D:\\beta");
  QVERIFY(finished.wait(10000));
  // Batches of the big folder queued before it was overtaken must not land later either.
  QTest::qWait(300);
  QCOMPARE(finished.count(), 1);
  QCOMPARE(Names(window), QStringList({"only"}));
  QCOMPARE(window.AddressBar()->currentText(), QStringLiteral("D:\\beta"));
  // The one file in beta holds a single byte.
  QCOMPARE(window.StatusPanel(1)->text(), QStringLiteral("Total: 1 Files (1 Bytes)    "));
}

// A large folder shows its first screenful, sizes and dates included, in one insert; the
// rest follow and the list ends with every entry once, in the listing's order.
void FolderListingTest::FirstRowsArriveWithDetailsThenAllRowsOnceInOrder() {
  const std::filesystem::path big = std::filesystem::path(drive_->path().toStdString()) / "big";
  QStringList expected;
  // The folders are made out of order; the expected order is alpha, Mid, Zeta, ignoring case.
  for (const char* folder : {"Zeta", "alpha", "Mid"})
    std::filesystem::create_directories(big / folder);
  expected << "alpha"
           << "Mid"
           << "Zeta";
  constexpr int kFiles = 2450;  // the first batch, one full batch and a short one
  for (int i = 0; i < kFiles; ++i) {
    // Mixed case, written in an order unlike the list's.
    const int n = (i * 7919) % kFiles;
    // Numbers 10000 to 12449 all have five digits, so text order matches number order; even n
    // gives "File", odd gives "file", and the file size is n mod 50.
    const std::string name = (n % 2 == 0 ? "File" : "file") + std::to_string(10000 + n) + ".txt";
    WriteFile(big / name, static_cast<std::size_t>(n % 50));
  }
  for (int n = 0; n < kFiles; ++n) {
    // Here the names carry ".txt", since they are read from the model's rows rather than the Name
    // column.
    expected << (n % 2 == 0 ? "File" : "file") + QString::number(10000 + n) + ".txt";
  }

  BrowserWindow window;
  struct Insert {
    int first;
    int last;
    int withDate;  // inserted rows whose date was already known
  };
  std::vector<Insert> inserts;
  const FolderListModel* model = window.Items();
  // Each insert records its row range and how many of its rows already had a date.
  connect(model, &QAbstractItemModel::rowsInserted, this,
          [&](const QModelIndex&, int first, int last) {
            int withDate = 0;
            for (int row = first; row <= last; ++row) {
              if (!Cell(window, row, FolderColumn::kDate).isEmpty()) ++withDate;
            }
            inserts.push_back({first, last, withDate});
          });
  QVERIFY(OpenAndWait(window, "D:\\big"));

  QVERIFY(!inserts.empty());
  QCOMPARE(inserts.front().first, 0);
  QCOMPARE(inserts.front().last, 199);
  // The first insert is expected to be rows 0 to 199, all with dates.
  QCOMPARE(inserts.front().withDate, 200);
  QStringList names;
  for (int row = 0; row < model->rowCount(); ++row)
    names << QString::fromStdString(model->Row(row).name);
  QCOMPARE(names.size(), expected.size());
  QCOMPARE(names, expected);
  // Inserts follow each other without a gap or an overlap.
  for (std::size_t i = 1; i < inserts.size(); ++i)
    QCOMPARE(inserts[i].first, inserts[i - 1].last + 1);
  // File n = 7 sits at row 3 + 7, after the three folders, and holds 7 bytes; value_or(999) makes
  // a missing size fail.
  const int sizeOfFile7 = 7 % 50;
  QCOMPARE(model->Row(3 + 7).size.value_or(999), static_cast<std::uint64_t>(sizeOfFile7));
}

void FolderListingTest::MyComputerListsTheDriveTable() {
  drives_.reset();
  // E: maps to the same folder with ":RM" appended; the drive row is expected to read "Removable
  // Disk".
  drives_ = std::make_unique<ScopedDrives>("E:=" + drive_->path().toStdString() + ":RM");
  BrowserWindow window;
  QVERIFY(OpenAndWait(window, "my computer"));
  QCOMPARE(window.AddressBar()->currentText(), QStringLiteral("My Computer"));
  const QStringList names = Names(window);
  // The drive row is the one whose name ends in " (E:)".
  const qsizetype stick = names.indexOf(QRegularExpression(QStringLiteral(".* \\(E:\\)$")));
  QVERIFY2(stick >= 0, qPrintable(names.join(QLatin1Char('|'))));
  // My Computer's columns: Name, Enable Search, Type, Total Size, Free Space.
  const QAbstractItemModel* columns = window.Items();
  QCOMPARE(columns->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Type"));
  QCOMPARE(columns->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Total Size"));
  QCOMPARE(Cell(window, stick, FolderColumn::kType), QStringLiteral("Removable Disk"));
  const QString total = columns->data(columns->index(stick, 3)).toString();
  QVERIFY2(total.endsWith(QStringLiteral("B")), qPrintable(total));
  const QAbstractItemModel* model = window.Items();
  QVERIFY(!model->data(model->index(stick, 0), Qt::DecorationRole).value<QIcon>().isNull());
  // The drives, then the collection.
  QVERIFY(names.last().endsWith(QStringLiteral("'s Collection")));
  QVERIFY(window.StatusPanel(1)->text().isEmpty());  // no file totals for My Computer
}

void FolderListingTest::UnknownPlaceListsNothing() {
  kavo::testing_support::ScriptedPrompter prompter;
  // The prompter is given to the window, so messages are recorded instead of shown.
  kavo::window::WindowStart start;
  start.prompter = &prompter;
  BrowserWindow window(std::move(start));
  QVERIFY(OpenAndWait(window, "D:\\"));
  const int rows = window.Items()->rowCount();
  QVERIFY(rows > 0);
  QSignalSpy finished(&window, &BrowserWindow::ListingFinished);
  // OpenFolder returns false at once; one message is expected, and no ListingFinished within 200
  // ms.
  QVERIFY(!window.OpenFolder("Q:\\nowhere"));  // no drive Q: in the table
  // Said at once; the drive's root stays listed and addressed.
  QCOMPARE(prompter.shown.size(), std::size_t{1});
  QCOMPARE(window.Items()->rowCount(), rows);
  QCOMPARE(window.AddressBar()->currentText(), QStringLiteral("D:\\"));
  QVERIFY(!finished.wait(200));
}

// Columns are fitted to what they show, but a very long name must not push the rest away.
void FolderListingTest::LongNameKeepsTheOtherColumnsInSight() {
  const std::filesystem::path root = drive_->path().toStdString();
  // A name of 200 letters plus ".txt" is used to test the column width.
  WriteFile(root / (std::string(200, 'n') + ".txt"), 10);
  BrowserWindow window;
  window.resize(1000, 700);
  window.show();
  QVERIFY(OpenAndWait(window, "D:\\"));
  QTreeView* details = window.DetailsList();
  const int viewport = details->viewport()->width();
  // The name column is expected to take at most a third of the view's width, yet no less than the
  // model's width for that column converted from twips.
  QVERIFY(details->columnWidth(0) <= viewport / 3);
  const int least = kavo::window::TwipsToPixels(window.Items()->Columns()[0].widthTwips);
  QVERIFY(details->columnWidth(0) >= least);
}

QTEST_MAIN(FolderListingTest)
#include "folder_listing_test.moc"
