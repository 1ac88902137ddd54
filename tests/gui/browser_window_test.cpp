// The browser window's structure and the --screenshot start, offscreen.

#include "window/browser_window.h"

#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QSplitter>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include "window/screenshot.h"
#include "window/window_layout.h"

using kavo::window::BrowserWindow;
using kavo::window::kScreenshotSize;
using kavo::window::SideFrame;

// Checks the window's widget tree, the status bar, the details columns and both screenshot paths,
// all offscreen.
class BrowserWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void CaptionAndFrameHeaders();
  void SplittersSeparateThreePanes();
  void StatusBarHasThreePanels();
  void ItemListShowsFolderColumns();
  void ClosedFramesKeepTheirHeaderVisible();
  void ScreenshotFunctionWritesExactSize();
  void ScreenshotCommandWritesPngAndExits();
  void ScreenshotOfAMissingItemOrPlaceFails();
};

void BrowserWindowTest::CaptionAndFrameHeaders() {
  BrowserWindow window;
  QCOMPARE(window.windowTitle(), QStringLiteral("Kavo Browser"));
  // Each side frame paired with the header text it must show, listed top to bottom.
  const struct {
    SideFrame frame;
    const char* header;
  } kFrames[] = {{SideFrame::kSearch, "Search"},
                 {SideFrame::kFolders, "Folders"},
                 {SideFrame::kAccessories, "Accessories"}};
  // Bottom edge of the frame checked before; -1 lets the first frame start anywhere.
  int previousTop = -1;
  window.show();
  // Geometry is only laid out once the window is shown and exposed.
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  for (const auto& row : kFrames) {
    QLabel* header = window.Side()->Header(row.frame);
    QVERIFY2(header != nullptr, row.header);
    QCOMPARE(header->text(), QString::fromLatin1(row.header));
    QVERIFY(header->isVisible());
    // Stacked top to bottom in this order, none overlapping the next.
    const int top = window.Side()->Frame(row.frame)->geometry().top();
    QVERIFY2(top > previousTop, row.header);
    // The next frame's top must lie below this frame's bottom, so frames never overlap.
    previousTop = window.Side()->Frame(row.frame)->geometry().bottom();
  }
  // Folders is the frame opened in a new window.
  QCOMPARE(window.Side()->OpenedFrame(), SideFrame::kFolders);
}

void BrowserWindowTest::SplittersSeparateThreePanes() {
  BrowserWindow window;
  // Exactly two splitters, each horizontal with two children, nested as shown below.
  const QList<QSplitter*> splitters = window.findChildren<QSplitter*>();
  QCOMPARE(splitters.size(), 2);
  for (QSplitter* splitter : splitters) {
    QCOMPARE(splitter->orientation(), Qt::Horizontal);
    QCOMPARE(splitter->count(), 2);
  }
  // [left panel | item list] | preview panel
  QCOMPARE(window.FirstSplitter()->widget(0), window.Side());
  QCOMPARE(window.FirstSplitter()->widget(1), window.ItemList());
  QCOMPARE(window.SecondSplitter()->widget(0), window.FirstSplitter());
  QCOMPARE(window.SecondSplitter()->widget(1), window.Preview());
  // The handle width comes from kSplitterWidth converted from twips to pixels.
  QCOMPARE(window.FirstSplitter()->handleWidth(),
           kavo::window::TwipsToPixels(kavo::window::kSplitterWidth));
}

void BrowserWindowTest::StatusBarHasThreePanels() {
  BrowserWindow window;
  window.resize(900, 600);
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  // Direct children only, so labels nested deeper inside a panel are not counted.
  const QList<QLabel*> panels =
      window.statusBar()->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
  QCOMPARE(panels.size(), kavo::window::kStatusPanelCount);
  QVERIFY(window.statusBar()->isVisible());
  int right = -1;
  for (int i = 0; i < kavo::window::kStatusPanelCount; ++i) {
    QLabel* panel = window.StatusPanel(i);
    QVERIFY(panels.contains(panel));
    QVERIFY(panel->isVisible());
    // Each panel starts to the right of the previous one's right edge.
    QVERIFY(panel->geometry().left() > right);  // side by side, in order
    right = panel->geometry().right();
  }
}

// An empty window has no rows but already has every folder column, titled and sized from
// kFolderColumns.
void BrowserWindowTest::ItemListShowsFolderColumns() {
  BrowserWindow window;
  QTreeView* list = window.DetailsList();
  QVERIFY(list != nullptr);
  QCOMPARE(list->model()->rowCount(), 0);
  const auto& columns = kavo::window::kFolderColumns;
  QCOMPARE(list->model()->columnCount(), int(columns.size()));
  for (int i = 0; i < int(columns.size()); ++i) {
    QCOMPARE(list->model()->headerData(i, Qt::Horizontal).toString(),
             QString::fromUtf8(columns[i].title.data(), columns[i].title.size()));
    // Widths are stored in twips and compared after TwipsToPixels.
    QCOMPARE(list->columnWidth(i), kavo::window::TwipsToPixels(columns[i].widthTwips));
  }
}

// At the minimum size and at the screenshot size, opening each frame in turn must leave every
// header inside its frame.
void BrowserWindowTest::ClosedFramesKeepTheirHeaderVisible() {
  BrowserWindow window;
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  // The smallest window is where frames would start to clip their headers.
  for (QSize size : {window.minimumSize(), kScreenshotSize}) {
    for (SideFrame open : {SideFrame::kSearch, SideFrame::kAccessories, SideFrame::kFolders}) {
      window.resize(size);
      window.Side()->OpenFrame(open);
      // Lets the layout settle after the resize and frame change before geometries are read.
      QApplication::processEvents();
      for (SideFrame frame : {SideFrame::kSearch, SideFrame::kFolders, SideFrame::kAccessories}) {
        // A header must lie wholly inside its frame, never clipped.
        QLabel* header = window.Side()->Header(frame);
        const QRect inFrame = window.Side()->Frame(frame)->rect();
        QVERIFY(inFrame.contains(header->geometry()));
      }
      // The open frame is more than three header heights tall, so it has room beyond its header.
      QVERIFY(window.Side()->Frame(open)->height() > window.Side()->Header(open)->height() * 3);
    }
  }
}

// SaveScreenshot writes a PNG of exactly kScreenshotSize with painted content, and fails for a
// path whose folder does not exist.
void BrowserWindowTest::ScreenshotFunctionWritesExactSize() {
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  const QString path = dir.filePath("window.png");
  BrowserWindow window;
  QVERIFY(kavo::window::SaveScreenshot(window, path));
  QImage image(path);
  QCOMPARE(image.size(), kScreenshotSize);
  // Not a blank image: the window painted its widgets.
  const QRgb corner = image.pixel(0, 0);
  bool varied = false;
  for (int y = 0; y < image.height() && !varied; y += 7) {
    for (int x = 0; x < image.width() && !varied; x += 7) {
      varied = image.pixel(x, y) != corner;
    }
  }
  QVERIFY(varied);
  // No folder "no/such" exists in the temporary folder, so the save must report failure.
  QVERIFY(!kavo::window::SaveScreenshot(window, dir.filePath("no/such/x.png")));
}

// Runs the program binary with --screenshot, a target path and a place; it must exit normally with
// code 0 and leave a PNG of the screenshot size.
void BrowserWindowTest::ScreenshotCommandWritesPngAndExits() {
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  const QString path = dir.filePath("shot.png");
  QProcess process;
  process.start(QStringLiteral(KAVOLANE_BINARY),
                {QStringLiteral("--screenshot"), path, QStringLiteral("C:\\")});
  // Up to a minute for the process to start, draw and exit.
  QVERIFY(process.waitForFinished(60000));
  QCOMPARE(process.exitStatus(), QProcess::NormalExit);
  QCOMPARE(process.exitCode(), 0);
  QImage image(path, "PNG");
  QCOMPARE(image.size(), kScreenshotSize);
}

// A --select naming an item that does not exist, or a missing folder, makes the program exit
// normally with code 1 and name the problem on standard error.
void BrowserWindowTest::ScreenshotOfAMissingItemOrPlaceFails() {
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  const QString path = dir.filePath("shot.png");
  // Each case lists the arguments after "--screenshot path" and text that standard error must
  // contain.
  const struct {
    QStringList arguments;
    QString said;
  } kCases[] = {
      {{"--select", "no-such-item-here", "C:\\"}, "no item named no-such-item-here"},
      {{"C:\\no-such-folder-here"}, "no-such-folder-here"},
  };
  for (const auto& c : kCases) {
    QProcess process;
    process.start(QStringLiteral(KAVOLANE_BINARY), QStringList{"--screenshot", path} + c.arguments);
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 1);
    QVERIFY2(QString::fromLocal8Bit(process.readAllStandardError()).contains(c.said),
             qPrintable(c.said));
  }
}

// Runs every private slot under a QApplication made by QTEST_MAIN.
QTEST_MAIN(BrowserWindowTest)
#include "browser_window_test.moc"
