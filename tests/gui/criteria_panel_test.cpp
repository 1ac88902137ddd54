// The criteria panel: labels switch the criteria and show or hide their boxes, the size boxes
// keep their bounds apart and read as "n KB", the date boxes start at today with a range
// tooltip, the right-click menu sets a date range, Enter asks for a search, and every change
// is told; offscreen.

#include "search/gui/criteria_panel.h"

#include <QApplication>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <memory>

using kavo::search::CriteriaBoxes;
using kavo::search::Criterion;
using kavo::search::gui::CriteriaPanel;

namespace {

QString Today(int daysBack = 0) {
  return QDate::currentDate().addDays(-daysBack).toString(QStringLiteral("dd/MM/yyyy"));
}

// Types into a box as a person does: a click to focus, optionally everything selected first.
void Type(QLineEdit* box, const QString& keys, bool replace = false) {
  box->setFocus();
  if (replace) box->selectAll();
  QTest::keyClicks(box, keys);
}

}  // namespace

// Each private slot is a test function that QtTest runs in turn, with init before and cleanup
// after every function and every data row, so each test starts from a new panel.
class CriteriaPanelTest : public QObject {
  Q_OBJECT

 private slots:
  // Builds, sizes and shows a new panel, then waits until its window is active.
  void init();
  void cleanup() { panel_.reset(); }
  void LabelsSwitchCaptionsAndBoxes_data();
  void LabelsSwitchCaptionsAndBoxes();
  void SwitchingOnEmptiesTheBoxes();
  void SizeBoxesKeepTheirBoundsApart_data();
  void SizeBoxesKeepTheirBoundsApart();
  void SizeBoxReformatsAndKeepsTheCaret();
  void SpinArrowsStepTheSize();
  void DateBoxesStartAtTodayWithARangeTooltip();
  void ClickInADateBoxSelectsItsPart();
  void RightClickMenuSetsTheDateRange();
  void EnterAsksForASearch();
  void EveryChangeIsTold();
  void BoxesGiveWhatWasTyped();

 private:
  // Widgets are found by object name: labels by their own names, and boxes as "box" plus an index
  // (0 and 1 for phrase, 5 and 6 for size, 10 and 11 for date).
  QLabel* Label(const char* name) { return panel_->findChild<QLabel*>(name); }
  QLineEdit* Box(int index) {
    return panel_->findChild<QLineEdit*>(QStringLiteral("box%1").arg(index));
  }
  // The left click lands at the label's centre, which is what switches its criterion on or off.
  void Click(const char* label) { QTest::mouseClick(Label(label), Qt::LeftButton); }

  // Owned here and reset in cleanup, so the panel from one test is destroyed before the next init.
  std::unique_ptr<CriteriaPanel> panel_;
};

void CriteriaPanelTest::init() {
  panel_ = std::make_unique<CriteriaPanel>();
  panel_->resize(300, 400);
  panel_->show();
  panel_->activateWindow();
  // Focus checks such as hasFocus only pass once the window is active, so setup fails here rather
  // than later.
  QVERIFY(QTest::qWaitForWindowActive(panel_.get()));
}

// Each row gives a label's object name, its caption when off and when on, and the indexes of its
// two boxes.
void CriteriaPanelTest::LabelsSwitchCaptionsAndBoxes_data() {
  QTest::addColumn<QString>("label");
  QTest::addColumn<QString>("off");
  QTest::addColumn<QString>("on");
  QTest::addColumn<int>("first");
  QTest::addColumn<int>("second");
  QTest::newRow("phrase") << "phraseLabel"
                          << " Containing a phrase..."
                          << " Containing a phrase" << 0 << 1;
  QTest::newRow("size") << "sizeLabel"
                        << " Size..."
                        << " Size is" << 5 << 6;
  QTest::newRow("date") << "dateLabel"
                        << " Date..."
                        << " Date is" << 10 << 11;
}

void CriteriaPanelTest::LabelsSwitchCaptionsAndBoxes() {
  QFETCH(QString, label);
  QFETCH(QString, off);
  QFETCH(QString, on);
  QFETCH(int, first);
  QFETCH(int, second);
  // Label takes a const char*, and the QByteArray converts to one; keeping it in a local keeps
  // that pointer valid for the whole test.
  const QByteArray name = label.toLatin1();
  QCOMPARE(Label(name)->text(), off);
  QVERIFY(!Box(first)->isVisible() && !Box(second)->isVisible());

  Click(name);
  QCOMPARE(Label(name)->text(), on);
  QVERIFY(Box(first)->isVisible() && Box(second)->isVisible());
  // Focus may only move once events are processed, so the check is polled.
  QTRY_VERIFY(Box(first)->hasFocus());
  QVERIFY(panel_->AnyOn());
  // The other criteria stay off with their boxes hidden.
  for (int other : {0, 5, 10}) {
    // Only the first box of each other criterion is checked; that is enough to show the other
    // criteria stayed off.
    if (other != first) QVERIFY(!Box(other)->isVisible());
  }

  Click(name);
  QCOMPARE(Label(name)->text(), off);
  QVERIFY(!panel_->AnyOn());
  QTRY_VERIFY(!Box(first)->isVisible() && !Box(second)->isVisible());  // after the slide
}

// Switching phrase on, typing, off and on again must leave box 0 empty, not holding "invoice".
void CriteriaPanelTest::SwitchingOnEmptiesTheBoxes() {
  Click("phraseLabel");
  Type(Box(0), QStringLiteral("invoice"));
  Click("phraseLabel");
  Click("phraseLabel");
  QVERIFY(Box(0)->isVisible());
  QCOMPARE(Box(0)->text(), QString());
  // Switched on again in the middle of its slide, the frame stays open.
  Click("phraseLabel");
  Click("phraseLabel");
  // The wait runs the event loop long enough for any slide started by the off click to play out
  // before visibility is checked.
  QTest::qWait(400);
  QVERIFY(Box(0)->isVisible());
}

// The keys are typed into box 5, then box 6, then optionally over all of box 6; the last two
// columns are the texts expected in boxes 5 and 6.
void CriteriaPanelTest::SizeBoxesKeepTheirBoundsApart_data() {
  QTest::addColumn<QString>("atLeastKeys");
  QTest::addColumn<QString>("atMostKeys");
  QTest::addColumn<QString>("replaceAtMost");  // typed over box 6 last, "" for nothing
  QTest::addColumn<QString>("atLeast");
  QTest::addColumn<QString>("atMost");
  QTest::newRow("0 empties") << "0"
                             << ""
                             << ""
                             << ""
                             << "";
  QTest::newRow("0 empties at most") << ""
                                     << "0"
                                     << ""
                                     << ""
                                     << "";
  QTest::newRow("grouped") << "1234"
                           << ""
                           << ""
                           << "1,234 KB"
                           << "";
  QTest::newRow("above at least") << "2"
                                  << "30"
                                  << ""
                                  << "2 KB"
                                  << "30 KB";
  // Typed into an empty "at most" box, a first digit below "at least" takes its value.
  QTest::newRow("first digit takes at least") << "10"
                                              << "5"
                                              << ""
                                              << "10 KB"
                                              << "10 KB";
  // Every key is a change: "2" takes "10 KB" with the caret after the "1", and "0" follows.
  QTest::newRow("each key counts") << "10"
                                   << "20"
                                   << ""
                                   << "10 KB"
                                   << "100 KB";
  // A later change below "at least" is copied into it.
  QTest::newRow("lower at most copies") << "100"
                                        << "200"
                                        << "5"
                                        << "5 KB"
                                        << "5 KB";
  // 30 typed over 20 is still above the 1 KB lower bound, so neither box is changed by the other.
  QTest::newRow("higher at most stays") << "1"
                                        << "20"
                                        << "30"
                                        << "1 KB"
                                        << "30 KB";
}

void CriteriaPanelTest::SizeBoxesKeepTheirBoundsApart() {
  QFETCH(QString, atLeastKeys);
  QFETCH(QString, atMostKeys);
  QFETCH(QString, replaceAtMost);
  QFETCH(QString, atLeast);
  QFETCH(QString, atMost);
  Click("sizeLabel");
  Type(Box(5), atLeastKeys);
  Type(Box(6), atMostKeys);
  // An empty replaceAtMost means no third step, because typing nothing over the box would still
  // select and replace its text.
  if (!replaceAtMost.isEmpty()) Type(Box(6), replaceAtMost, true);
  QCOMPARE(Box(5)->text(), atLeast);
  QCOMPARE(Box(6)->text(), atMost);
}

void CriteriaPanelTest::SizeBoxReformatsAndKeepsTheCaret() {
  Click("sizeLabel");
  QLineEdit* box = Box(5);
  Type(box, QStringLiteral("5"));
  QCOMPARE(box->text(), QStringLiteral("5 KB"));
  QCOMPARE(box->cursorPosition(), 1);  // the first digit stays in front of " KB"
  QTest::keyClicks(box, QStringLiteral("123"));
  QCOMPARE(box->text(), QStringLiteral("5,123 KB"));
  // With "5,123 KB" the caret sits at 5, after the last digit and before " KB"; the comma counts
  // as a character.
  QCOMPARE(box->cursorPosition(), 5);
  // A digit typed in the middle: the caret keeps its distance from the end.
  box->setCursorPosition(1);
  QTest::keyClicks(box, QStringLiteral("0"));
  QCOMPARE(box->text(), QStringLiteral("50,123 KB"));
  // Before the key, "5,123 KB" had 8 characters with the caret at 1, which is 7 from the end.
  // After it, "50,123 KB" has 9, so keeping 7 from the end puts the caret at 2.
  QCOMPARE(box->cursorPosition(), 2);
  QTest::keyClick(box, Qt::Key_Backspace);
  QCOMPARE(box->text(), QStringLiteral("5,123 KB"));
  // Backspace takes out the 0, giving 8 characters again with the caret at 1, still 7 from the
  // end.
  QCOMPARE(box->cursorPosition(), 1);
}

void CriteriaPanelTest::SpinArrowsStepTheSize() {
  Click("sizeLabel");
  Type(Box(5), QStringLiteral("100"));
  // The spy is made after the typing, so it counts only the three arrow clicks checked below.
  QSignalSpy changed(panel_.get(), &CriteriaPanel::Changed);
  auto* up = panel_->findChild<QToolButton*>(QStringLiteral("spin5Up"));
  auto* down = panel_->findChild<QToolButton*>(QStringLiteral("spin5Down"));
  QVERIFY(up != nullptr && down != nullptr);
  QTest::mouseClick(up, Qt::LeftButton);
  QCOMPARE(Box(5)->text(), QStringLiteral("111 KB"));
  QTest::mouseClick(down, Qt::LeftButton);
  QTest::mouseClick(down, Qt::LeftButton);
  QCOMPARE(Box(5)->text(), QStringLiteral("88 KB"));  // 111 -> 99 -> 88: 10 % of each value
  QCOMPARE(changed.count(), 3);
  // Down from nothing stays at nothing.
  Type(Box(5), QStringLiteral("0"), true);
  QCOMPARE(Box(5)->text(), QString());
  QTest::mouseClick(down, Qt::LeftButton);
  QCOMPARE(Box(5)->text(), QString());
  // Large values step in hundreds.
  Type(Box(6), QStringLiteral("5000"));
  QTest::mouseClick(panel_->findChild<QToolButton*>(QStringLiteral("spin6Up")), Qt::LeftButton);
  QCOMPARE(Box(6)->text(), QStringLiteral("5,500 KB"));
}

void CriteriaPanelTest::DateBoxesStartAtTodayWithARangeTooltip() {
  Click("dateLabel");
  // Switching the date criterion on fills both boxes with today in dd/MM/yyyy.
  QCOMPARE(Box(10)->text(), Today());
  QCOMPARE(Box(11)->text(), Today());
  const QString tip = Box(10)->toolTip();
  QVERIFY2(tip.startsWith(QStringLiteral("Between ")) && tip.contains(QStringLiteral(" And ")),
           qPrintable(tip));
  // The range in the tooltip is built from the box dates, so today's year must appear in it.
  QVERIFY2(tip.contains(QString::number(QDate::currentDate().year())), qPrintable(tip));
  // After one box changes to a 2003 date, the tooltips of both boxes and of the label must all
  // follow it.
  Type(Box(10), QStringLiteral("01/02/2003"), true);
  for (QWidget* widget : {static_cast<QWidget*>(Box(10)), static_cast<QWidget*>(Box(11)),
                          static_cast<QWidget*>(Label("dateLabel"))}) {
    QVERIFY2(widget->toolTip().startsWith(QStringLiteral("Between ")) &&
                 widget->toolTip().contains(QStringLiteral("2003")),
             qPrintable(widget->toolTip()));
  }
  QCOMPARE(Box(11)->toolTip(), Box(10)->toolTip());
}

void CriteriaPanelTest::ClickInADateBoxSelectsItsPart() {
  Click("dateLabel");
  QLineEdit* box = Box(10);
  box->setText(QStringLiteral("05/11/2024"));
  // Scans each x at mid-height for a pixel whose caret position is the wanted one, and clicks
  // there. It returns false if no pixel maps to it, so the QVERIFY fails instead of clicking the
  // wrong place.
  const auto clickAt = [box](int caret) {
    for (int x = 0; x < box->width(); ++x) {
      const QPoint point(x, box->height() / 2);
      if (box->cursorPositionAt(point) == caret) {
        QTest::mouseClick(box, Qt::LeftButton, {}, point);
        return true;
      }
    }
    return false;
  };
  struct Part {
    int caret;
    const char* selected;
  };
  // In "05/11/2024" the caret at 4 falls inside "11", at 1 and at 0 inside "05", and at 8 inside
  // "2024". The check is that a click selects the whole part around the caret.
  for (const Part part : {Part{4, "11"}, Part{1, "05"}, Part{8, "2024"}, Part{0, "05"}}) {
    QVERIFY(clickAt(part.caret));
    QCOMPARE(box->selectedText(), QString::fromLatin1(part.selected));
  }
}

void CriteriaPanelTest::RightClickMenuSetsTheDateRange() {
  QString captionWhileOpen;
  // The right click opens the menu in a nested event loop. This zero-delay timer fires inside that
  // loop while the popup is open, so it can read the captions, trigger an entry and close the
  // menu.
  QTimer::singleShot(0, this, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(menu != nullptr);
    captionWhileOpen = Label("phraseLabel")->text();
    QStringList captions;
    for (QAction* action : menu->actions()) captions << action->text();
    QCOMPARE(captions,
             QStringList({"Modified Within a Day From Now", "Modified Within a Week From Now",
                          "Modified Within a Year From Now"}));
    // Entry 1 is the week entry, which is why box 10 is expected to read Today(7).
    menu->actions().at(1)->trigger();
    menu->close();
  });
  QSignalSpy anyOn(panel_.get(), &CriteriaPanel::AnyOnChanged);
  QTest::mouseClick(Label("phraseLabel"), Qt::RightButton);
  QCOMPARE(captionWhileOpen, QStringLiteral(" Containing a phrase"));  // the bare heading
  QCOMPARE(Label("phraseLabel")->text(), QStringLiteral(" Containing a phrase..."));
  QVERIFY(panel_->Active(Criterion::kDate));
  QCOMPARE(Label("dateLabel")->text(), QStringLiteral(" Date is"));
  QCOMPARE(Box(10)->text(), Today(7));
  QCOMPARE(Box(11)->text(), Today());
  // There is one AnyOnChanged, because the date criterion went on while every criterion had been
  // off.
  QCOMPARE(anyOn.count(), 1);
  QVERIFY(Box(10)->toolTip().startsWith(QStringLiteral("Between ")));

  // Called directly, each span moves only the start box. The end box stays today.
  panel_->SetModifiedWithin(kavo::search::gui::RecentSpan::kDay);
  QCOMPARE(Box(10)->text(), Today(1));
  panel_->SetModifiedWithin(kavo::search::gui::RecentSpan::kYear);
  // addYears is used rather than 365 days, so the expected date is right across a leap day.
  const QDate yearAgo = QDate::currentDate().addYears(-1);
  QCOMPARE(Box(10)->text(), yearAgo.toString(QStringLiteral("dd/MM/yyyy")));
}

void CriteriaPanelTest::EnterAsksForASearch() {
  Click("phraseLabel");
  Click("sizeLabel");
  QSignalSpy requested(panel_.get(), &CriteriaPanel::SearchRequested);
  // The signal's first argument is false for plain Return and true when Shift is held, whether
  // with keypad Enter or Return, and from any box.
  QTest::keyClick(Box(0), Qt::Key_Return);
  QTest::keyClick(Box(6), Qt::Key_Enter, Qt::ShiftModifier);
  QTest::keyClick(Box(1), Qt::Key_Return, Qt::ShiftModifier);
  QCOMPARE(requested.count(), 3);
  QCOMPARE(requested.at(0).at(0).toBool(), false);
  QCOMPARE(requested.at(1).at(0).toBool(), true);
  QCOMPARE(requested.at(2).at(0).toBool(), true);
}

// Expected running totals: 1 for the phrase switch, plus 3 for "abc" and 1 for "x" makes 5, plus 1
// switch and 2 keys makes 8, plus 1 date switch makes 9, plus 1 typed key makes 10, plus 3
// switches off makes 13.
void CriteriaPanelTest::EveryChangeIsTold() {
  QSignalSpy changed(panel_.get(), &CriteriaPanel::Changed);
  QSignalSpy anyOn(panel_.get(), &CriteriaPanel::AnyOnChanged);
  Click("phraseLabel");
  QCOMPARE(changed.count(), 1);
  Type(Box(0), QStringLiteral("abc"));
  Type(Box(1), QStringLiteral("x"));
  QCOMPARE(changed.count(), 5);
  Click("sizeLabel");
  Type(Box(5), QStringLiteral("12"));
  QCOMPARE(changed.count(), 8);
  Click("dateLabel");  // filled with today: one change for the switch
  QCOMPARE(changed.count(), 9);
  Type(Box(11), QStringLiteral("1"), true);
  QCOMPARE(changed.count(), 10);
  Click("phraseLabel");
  Click("sizeLabel");
  // The date criterion is still on, so switching phrase and size off does not report "none on".
  QCOMPARE(anyOn.count(), 1);  // on once, still on while one criterion is
  Click("dateLabel");
  QCOMPARE(changed.count(), 13);
  QCOMPARE(anyOn.count(), 2);
  QCOMPARE(anyOn.at(0).at(0).toBool(), true);
  QCOMPARE(anyOn.at(1).at(0).toBool(), false);
}

void CriteriaPanelTest::BoxesGiveWhatWasTyped() {
  Click("phraseLabel");
  Click("sizeLabel");
  Click("dateLabel");
  Type(Box(0), QStringLiteral("alpha;beta"));
  Type(Box(1), QStringLiteral("draft"));
  Type(Box(6), QStringLiteral("2000"));
  // Box 6 is typed first. Typed the other way round, the first "2" in an empty box 6 would take
  // "10 KB", as in the "each key counts" row.
  Type(Box(5), QStringLiteral("10"));
  Type(Box(10), QStringLiteral("01/01/2020"), true);
  const CriteriaBoxes boxes = panel_->Boxes();
  QVERIFY(boxes.phraseOn && boxes.sizeOn && boxes.dateOn);
  QCOMPARE(QString::fromStdString(boxes.orWord), QStringLiteral("alpha;beta"));
  QCOMPARE(QString::fromStdString(boxes.andExcluding), QStringLiteral("draft"));
  QCOMPARE(QString::fromStdString(boxes.atLeast), QStringLiteral("10 KB"));
  QCOMPARE(QString::fromStdString(boxes.atMost), QStringLiteral("2,000 KB"));
  QCOMPARE(QString::fromStdString(boxes.between), QStringLiteral("01/01/2020"));
  QCOMPARE(QString::fromStdString(boxes.andDate), Today().toStdString().c_str());
  // As criteria: the size bounds in bytes.
  const kavo::search::SearchCriteria criteria = kavo::search::CriteriaFromBoxes(boxes);
  // The size bounds come out in bytes: 10 KB is 10 × 1024 = 10240 and 2,000 KB is 2000 × 1024 =
  // 2048000.
  QCOMPARE(criteria.minBytes.value_or(0), std::uint64_t{10240});
  QCOMPARE(criteria.maxBytes.value_or(0), std::uint64_t{2048000});
  QVERIFY(criteria.after.has_value() && criteria.before.has_value());
  // Switching size off again must show at once in sizeOn from Boxes().
  Click("sizeLabel");
  QVERIFY(!panel_->Boxes().sizeOn);
}

// QTEST_MAIN creates the QApplication the widgets need. The moc include supplies the Q_OBJECT code
// for a class declared in a .cpp file.
QTEST_MAIN(CriteriaPanelTest)
#include "criteria_panel_test.moc"
