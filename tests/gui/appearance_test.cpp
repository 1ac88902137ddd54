// Options > Appearance: a colour or font chosen is applied to the window at once and kept in
// the settings; the same choice again changes nothing; Reset goes back to the defaults; the
// next window starts with what was stored.

#include <QPalette>
#include <QTest>
#include <QTreeView>
#include <memory>

#include "gui/window_fixture.h"
#include "support/scripted_prompter.h"
#include "system/appearance.h"
#include "window/appearance.h"
#include "window/browser_window.h"

using kavo::startup::Appearance;
using kavo::testing_support::ScriptedPrompter;
using kavo::window::AppearanceMenu;
using kavo::window::BrowserWindow;
using kavo::window::ColorOfNumber;

class AppearanceTest : public QObject {
  Q_OBJECT

 private slots:
  void ChosenColoursAndFontAreAppliedAndStored();
  void SameChoiceChangesNothingAndResetRestores();

 private:
  std::unique_ptr<BrowserWindow> MakeWindow(kavo::EzIO& store) {
    return std::make_unique<BrowserWindow>(kavo::testing_support::TestWindowStart(&store, &ask_));
  }
  ScriptedPrompter ask_;
};

void AppearanceTest::ChosenColoursAndFontAreAppliedAndStored() {
  kavo::testing_support::HomeAndDriveD place;
  QVERIFY(place.Valid());
  auto store = kavo::testing_support::StoreSearchingD(ask_);
  QVERIFY(store);
  auto window = MakeWindow(*store);
  auto& menu = *new AppearanceMenu(*window);  // the window owns it
  Appearance chosen;
  chosen.foreColor = 255;         // red text
  chosen.backColor = 0x202020;    // dark grey
  chosen.font = "DejaVu Sans Mono>13>True";
  QVERIFY(menu.Change(chosen));
  const QPalette list = window->DetailsList()->palette();
  QCOMPARE(list.color(QPalette::Text), QColor(255, 0, 0));
  QCOMPARE(list.color(QPalette::Base), QColor(0x20, 0x20, 0x20));
  QCOMPARE(window->DetailsList()->font().pointSizeF(), 13.0);
  QVERIFY(window->DetailsList()->font().bold());
  // Stored: a second settings reader and a new window see them.
  kavo::EzIO reread(ask_, "tester");
  reread.SetStreamAs({}, kavo::kStreamCreate);
  QCOMPARE(reread.GetValue("Cl0", ""), std::string("255"));
  QCOMPARE(reread.GetValue("Cl10", ""), std::to_string(0x202020));
  QCOMPARE(reread.GetValue("fn", ""), chosen.font);
  window.reset();
  auto again = MakeWindow(reread);
  QCOMPARE(again->CurrentAppearance(), chosen);
  QCOMPARE(again->DetailsList()->palette().color(QPalette::Text), QColor(255, 0, 0));
}

void AppearanceTest::SameChoiceChangesNothingAndResetRestores() {
  kavo::testing_support::HomeAndDriveD place;
  QVERIFY(place.Valid());
  auto store = kavo::testing_support::StoreSearchingD(ask_);
  QVERIFY(store);
  auto window = MakeWindow(*store);
  auto& menu = *new AppearanceMenu(*window);  // the window owns it
  const QColor before = window->DetailsList()->palette().color(QPalette::Base);
  QVERIFY(!menu.Change(window->CurrentAppearance()));
  Appearance blue = window->CurrentAppearance();
  blue.backColor = kavo::startup::ColorNumberOf({0, 0, 128});
  QVERIFY(menu.Change(blue));
  QCOMPARE(window->DetailsList()->palette().color(QPalette::Base), ColorOfNumber(blue.backColor));
  menu.Reset();
  QCOMPARE(window->CurrentAppearance(), Appearance());
  QCOMPARE(window->DetailsList()->palette().color(QPalette::Base), before);
  kavo::EzIO reread(ask_, "tester");
  reread.SetStreamAs({}, kavo::kStreamCreate);
  QCOMPARE(reread.GetValue("Cl10", ""), std::to_string(kavo::startup::kDefaultBackColor));
}

QTEST_MAIN(AppearanceTest)
#include "appearance_test.moc"
