// The window's settings: read from the store at construction, written back when it closes.

#include <QGuiApplication>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <string>

#include "storage/ezio.h"
#include "system/window_settings.h"
#include "window/browser_window.h"
#include "window/window_layout.h"

using kavo::EzIO;
using kavo::window::BrowserWindow;
using kavo::window::kTwipsPerPixel;

// Each test gets its own temporary program folder, so a window closed in one block writes settings
// that the next block, and the Stored helper, read back.
class BrowserSettingsTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();
  void ClosedWindowWritesAndNextWindowReads();
  void MaximisedWindowKeepsStoredPlacement();
  void StoredOptionsDriveTheNewWindow();
  void NoStoredSizeInsetsFromTheScreen();
  void FirstWindowTakesMostOfTheScreenCentred_data();
  void FirstWindowTakesMostOfTheScreenCentred();

 private:
  // Opens a store as "tester", sets up its stream and returns the value of key, or "absent" when
  // the key was never written.
  std::string Stored(std::string_view key) {
    EzIO store(prompter_, "tester");
    store.SetStreamAs({}, kavo::kStreamCreate);
    return store.GetValue(key, "absent");
  }

  std::unique_ptr<QTemporaryDir> home_;  // a fresh program folder for every test
  kavo::SilentPrompter prompter_;
};

// KAVO_HOME points the program at the fresh temporary folder, so stores from earlier tests are not
// seen.
void BrowserSettingsTest::init() {
  home_ = std::make_unique<QTemporaryDir>();
  QVERIFY(home_->isValid());
  qputenv("KAVO_HOME", home_->path().toUtf8());
}

// The variable is unset before the folder it names is removed.
void BrowserSettingsTest::cleanup() {
  qunsetenv("KAVO_HOME");
  home_.reset();
}

// Geometry and the left panel's width go out in twips when the window closes and come back in
// pixels in the next window.
void BrowserSettingsTest::ClosedWindowWritesAndNextWindowReads() {
  QRect placed(40, 30, 700, 520);
  int leftPanel = 0;
  {
    EzIO store(prompter_, "tester");
    BrowserWindow window(&store);
    window.show();
    window.setGeometry(placed);
    // The sizes and geometry are read back after being set, because the window system may adjust
    // them; the stored values are compared with what was applied.
    window.FirstSplitter()->setSizes({260, 400});
    leftPanel = window.FirstSplitter()->sizes().value(0);
    placed = window.geometry();
    QVERIFY(window.close());
  }
  // Width is stored in twips: pixels times kTwipsPerPixel.
  QCOMPARE(Stored("W"), std::to_string(placed.width() * kTwipsPerPixel));
  QCOMPARE(Stored("p1"), std::to_string(leftPanel * kTwipsPerPixel));

  EzIO store(prompter_, "tester");
  BrowserWindow next(&store);
  next.show();
  // The next window lands at the very same rectangle.
  QCOMPARE(next.geometry(), placed);
  QCOMPARE(next.FirstSplitter()->sizes().value(0), leftPanel);
}

// A window closed maximised keeps the stored placement keys absent, writes the collapsed panel and
// still writes its options.
void BrowserSettingsTest::MaximisedWindowKeepsStoredPlacement() {
  {
    EzIO store(prompter_, "tester");
    BrowserWindow window(&store);
    window.showMaximized();
    // A zero left size collapses the first splitter's left pane.
    window.FirstSplitter()->setSizes({0, 600});  // collapsed: stored closed
    QVERIFY(window.close());
  }
  QCOMPARE(Stored("L"), std::string("absent"));
  QCOMPARE(Stored("mh"), std::string("absent"));
  // The collapsed panel is stored as this value, compared as it stands.
  QCOMPARE(Stored("p1"), std::string("-97"));
  QCOMPARE(Stored("hf"), std::string("True"));  // options are written in any state
}

// Options written straight into the store before any window exists are what the new window starts
// with.
void BrowserSettingsTest::StoredOptionsDriveTheNewWindow() {
  {
    EzIO store(prompter_, "tester");
    kavo::startup::WriteStatusBarOption(store, false);
    store.Record("hf", "False");
    QVERIFY(store.SaveRecords());
  }
  EzIO store(prompter_, "tester");
  BrowserWindow window(&store);
  window.show();
  QVERIFY(!window.statusBar()->isVisible());
  QVERIFY(!window.Settings().hiddenFiles);
  QVERIFY(window.close());
  // The option is written again at close with the value it was read with.
  QCOMPARE(Stored("hf"), std::string("False"));  // kept through a session that did not touch it
}

// A stored width and height of 0 count as no size: the window fills the available screen less an
// inset on each side.
void BrowserSettingsTest::NoStoredSizeInsetsFromTheScreen() {
  {
    EzIO store(prompter_, "tester");
    store.SetStreamAs({}, kavo::kStreamCreate);
    store.Record("W", "0");
    store.Record("H", "0");
    QVERIFY(store.SaveRecords());
  }
  EzIO store(prompter_, "tester");
  BrowserWindow window(&store);
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  // 1000 twips turned into pixels by integer division, taken off every edge.
  const int inset = 1000 / kTwipsPerPixel;
  QCOMPARE(window.geometry(), screen.adjusted(inset, inset, -inset, -inset));
}

void BrowserSettingsTest::FirstWindowTakesMostOfTheScreenCentred_data() {
  QTest::addColumn<bool>("withStore");
  QTest::newRow("fresh settings store") << true;
  QTest::newRow("no settings store") << false;
}

// Runs once with a fresh store and once with no store at all; both give a centred window three
// quarters of the screen in each direction.
void BrowserSettingsTest::FirstWindowTakesMostOfTheScreenCentred() {
  QFETCH(bool, withStore);
  EzIO store(prompter_, "tester");
  BrowserWindow window(withStore ? &store : nullptr);
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  const QRect placed = window.geometry();
  // Three quarters of each side, give or take the rounding.
  QVERIFY2(qAbs(placed.width() - screen.width() * 3 / 4) <= 1, qPrintable(QString::number(placed.width())));
  QVERIFY2(qAbs(placed.height() - screen.height() * 3 / 4) <= 1,
           qPrintable(QString::number(placed.height())));
  // Both centres agree within one pixel on each axis.
  QVERIFY(qAbs(placed.center().x() - screen.center().x()) <= 1);
  QVERIFY(qAbs(placed.center().y() - screen.center().y()) <= 1);
}

QTEST_MAIN(BrowserSettingsTest)
#include "browser_settings_test.moc"
