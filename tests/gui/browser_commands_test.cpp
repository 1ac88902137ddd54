// The window's command words, its panels, its history and what closing it does.

#include <QSignalSpy>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <memory>
#include <string>

#include "gui/window_wait.h"
#include "platform/platform_env.h"
#include "storage/ezio.h"
#include "support/scripted_prompter.h"
#include "window/browser_window.h"
#include "window/window_layout.h"

using kavo::MsgAnswer;
using kavo::platform::testing_env::ScopedDrives;
using kavo::testing_support::OpenAndWait;
using kavo::testing_support::ScriptedPrompter;
using kavo::window::BrowserWindow;
using kavo::window::SideFrame;
using kavo::window::WindowStart;

// Tests drive a BrowserWindow through its Run command words, its function keys, its back and
// forward history and its close handling, and check the results through the window's accessors,
// the scripted prompter and the settings store. Before each test, init points KAVO_HOME at a fresh
// temporary folder and maps drive D: to a second temporary folder holding four subfolders, so
// navigation and stored settings start out empty. cleanup undoes these steps in reverse order.
// Every window shares prompter_, which records each message shown and hands out queued answers, so
// a test can both script a reply and check what was asked.
class BrowserCommandsTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();
  void WordsIgnoreCaseAndUnknownWordsDoNothing();
  void DeferredActionIsNotScheduledTwice();
  void MessageTakesButtonsAndIconFromStyle();
  void CaptionTellsTheOptionChange();
  void SwapPanelsTwiceReturnsToTheFirstArrangement();
  void SearchKeyOpensCollapsedLeftPanelOnSearchFrame();
  void AccessoriesKeySwitchesFrames();
  void BackAndForwardReturnThroughTheSamePlaces();
  void OnlyWindowHidesInsteadOfClosing();
  void FurtherWindowAsksAndNoKeepsItAlive();

 private:
  // Sets only the prompter and the two close flags and passes no store, unlike
  // OnlyWindowHidesInsteadOfClosing, which builds its own store and hands it to the window.
  std::unique_ptr<BrowserWindow> MakeWindow(bool hideOnClose, bool ask) {
    WindowStart start;
    start.prompter = &prompter_;
    start.hideOnClose = hideOnClose;
    start.askBeforeClosing = ask;
    return std::make_unique<BrowserWindow>(std::move(start));
  }

  std::unique_ptr<QTemporaryDir> home_;
  std::unique_ptr<QTemporaryDir> drive_;
  std::unique_ptr<ScopedDrives> drives_;
  ScriptedPrompter prompter_;
};

// Qt Test runs this before every test slot, so each slot gets new folders and a new drive mapping.
void BrowserCommandsTest::init() {
  home_ = std::make_unique<QTemporaryDir>();
  drive_ = std::make_unique<QTemporaryDir>();
  QVERIFY(home_->isValid() && drive_->isValid());
  // This is set before any window exists, so settings are read from and written to the temporary
  // home.
  qputenv("KAVO_HOME", home_->path().toUtf8());
  // The mapping lasts as long as the ScopedDrives object, so it must be released before the folder
  // it names is removed.
  drives_ = std::make_unique<ScopedDrives>("D:=" + drive_->path().toStdString());
  const std::filesystem::path root = drive_->path().toStdString();
  for (const char* name : {"one", "two", "three", "four"}) {
    std::filesystem::create_directories(root / name);
  }
  // The same test object runs every slot, so recorded messages and unused answers from the
  // previous test would otherwise carry over.
  prompter_ = ScriptedPrompter();
}

void BrowserCommandsTest::cleanup() {
  // The drive mapping is dropped first, while its target folder still exists.
  drives_.reset();
  qunsetenv("KAVO_HOME");
  drive_.reset();
  home_.reset();
}

void BrowserCommandsTest::WordsIgnoreCaseAndUnknownWordsDoNothing() {
  auto window = MakeWindow(false, false);
  const QString before = window->windowTitle();
  QCOMPARE(window->Run("NoSuchWord", "x"), std::string());
  QCOMPARE(window->windowTitle(), before);
  // Words are matched without regard to case, so "LTR" still schedules action 500.
  QCOMPARE(window->Run("LTR", "500"), std::string());
  QVERIFY(window->Deferred().Pending(500));
}

void BrowserCommandsTest::DeferredActionIsNotScheduledTwice() {
  auto window = MakeWindow(false, false);
  std::string action = "12";
  std::string argument = "first";
  QCOMPARE(window->Run("ltr", action, argument), std::string());
  // The interval kept for action 12 is kLeastDelayMs, the shortest allowed.
  QCOMPARE(window->Deferred().IntervalOf(12), kavo::window::kLeastDelayMs);  // never below 40
  argument = "second";
  // A second "ltr" for an action that is still pending is refused with "-1" and leaves the first
  // schedule in place.
  QCOMPARE(window->Run("ltr", action, argument), std::string("-1"));
  QCOMPARE(window->Run("ltr1", action, argument), std::string());  // restarts it
  QSignalSpy due(&window->Deferred(), &kavo::window::DeferredActions::Due);
  // Only one Due arrives, carrying the argument from the "ltr1" restart, "second", and not the
  // first schedule's "first".
  QVERIFY(due.wait(2000));
  QCOMPARE(due.size(), 1);
  QCOMPARE(due.at(0).at(0).toInt(), 12);
  QCOMPARE(due.at(0).at(1).toString(), QStringLiteral("second"));
  // Once fired, action 12 is no longer pending, which is why the next "ltr" is accepted.
  QVERIFY(!window->Deferred().Pending(12));
  QCOMPARE(window->Run("ltr", action, argument), std::string());  // fired: may be scheduled again
}

void BrowserCommandsTest::MessageTakesButtonsAndIconFromStyle() {
  auto window = MakeWindow(false, false);
  // Each row pairs a style string with the buttons and icon the prompter must receive; for example
  // "36" gives Yes and No with a question icon.
  const struct {
    const char* style;
    kavo::MsgButtons buttons;
    kavo::MsgIcon icon;
  } kCases[] = {{"0", kavo::MsgButtons::kOk, kavo::MsgIcon::kNone},
                {"36", kavo::MsgButtons::kYesNo, kavo::MsgIcon::kQuestion},
                {"48", kavo::MsgButtons::kOk, kavo::MsgIcon::kWarning},
                {"17", kavo::MsgButtons::kOkCancel, kavo::MsgIcon::kCritical},
                {"64", kavo::MsgButtons::kOk, kavo::MsgIcon::kInformation}};
  for (const auto& row : kCases) {
    std::string text = std::string("text ") + row.style;
    std::string style = row.style;
    window->Run("msg", text, style);
    // shown.back() is the message this pass just produced, because every row adds one.
    QCOMPARE(prompter_.shown.back().text, text);
    QVERIFY2(prompter_.shown.back().buttons == row.buttons, row.style);
    QVERIFY2(prompter_.shown.back().icon == row.icon, row.style);
  }
}

void BrowserCommandsTest::CaptionTellsTheOptionChange() {
  auto window = MakeWindow(false, false);
  // The ampersand is dropped from the caption, and "True" or "False" becomes Enabled or Disabled
  // in the title.
  std::string caption = "&Grid Lines";
  std::string state = "True";
  window->Run("cap", caption, state);
  QCOMPARE(window->windowTitle(), QStringLiteral("Kavo Browser - Grid Lines Enabled"));
  state = "False";
  window->Run("Cap", caption, state);
  QCOMPARE(window->CaptionField(1), QStringLiteral("Grid Lines Disabled"));
}

void BrowserCommandsTest::SwapPanelsTwiceReturnsToTheFirstArrangement() {
  auto window = MakeWindow(false, false);
  // Key clicks reach only the active window, so the test shows and activates it first; the size
  // leaves room for both side panels.
  window->resize(1200, 700);
  window->show();
  window->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(window.get()));
  // At start the left panel is open and the preview closed: exactly one side panel open.
  QVERIFY(window->LeftPanelOpen());
  QVERIFY(!window->PreviewOpen());
  // F12 swaps which side panel is open, so pressing it twice restores the start.
  QTest::keyClick(window.get(), Qt::Key_F12);
  QVERIFY(!window->LeftPanelOpen());
  QVERIFY(window->PreviewOpen());
  QTest::keyClick(window.get(), Qt::Key_F12);
  QVERIFY(window->LeftPanelOpen());
  QVERIFY(!window->PreviewOpen());
  // "v1" with "2" does the same with the roles reversed; "v2" toggles the preview alone.
  window->Run("v2");
  QVERIFY(window->PreviewOpen());
  window->Run("v2");
  QVERIFY(!window->PreviewOpen());
}

void BrowserCommandsTest::SearchKeyOpensCollapsedLeftPanelOnSearchFrame() {
  auto window = MakeWindow(false, false);
  window->resize(1200, 700);
  window->show();
  window->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(window.get()));
  // "v1" closes the left panel here, so F8 must reopen it.
  window->Run("v1");
  QVERIFY(!window->LeftPanelOpen());
  QTest::keyClick(window.get(), Qt::Key_F8);
  QVERIFY(window->LeftPanelOpen());
  QCOMPARE(window->Side()->OpenedFrame(), SideFrame::kSearch);
  // The panel came back at its remembered width, not at a sliver.
  QVERIFY(window->FirstSplitter()->sizes().value(0) >= kavo::window::TwipsToPixels(2000));
}

void BrowserCommandsTest::AccessoriesKeySwitchesFrames() {
  auto window = MakeWindow(false, false);
  window->show();
  window->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(window.get()));
  // Folders is the frame at start; PanelAction(1) names the frame the panel would switch to.
  QCOMPARE(window->Side()->OpenedFrame(), SideFrame::kFolders);
  QTest::keyClick(window.get(), Qt::Key_F9);
  QCOMPARE(window->Side()->OpenedFrame(), SideFrame::kAccessories);
  QCOMPARE(window->PanelAction(1)->text(), QStringLiteral("Folders"));
  window->Run("FAV");
  QCOMPARE(window->Side()->OpenedFrame(), SideFrame::kFolders);
  QCOMPARE(window->PanelAction(1)->text(), QStringLiteral("Accessories"));
}

void BrowserCommandsTest::BackAndForwardReturnThroughTheSamePlaces() {
  auto window = MakeWindow(false, false);
  for (const char* name : {"one", "two", "three", "four"}) {
    // OpenAndWait returns true once the listing finishes; after four opens, "one", "two" and
    // "three" are in the back list, with "three" nearest.
    QVERIFY(OpenAndWait(*window, std::string("D:\\") + name));
  }
  QCOMPARE(window->Visited().Back().size(), std::size_t(3));
  QVERIFY(window->Visited().BackTooltip().starts_with("Go back to three"));
  // Three steps back at once: "one" is opened; "two", "three" and the current "four" lie ahead.
  std::string steps = "3";
  std::string unused;
  // The spy is attached before Run, so a listing that finishes quickly is still caught.
  QSignalSpy finished(window.get(), &BrowserWindow::ListingFinished);
  window->Run("fbb", steps, unused);
  QVERIFY(finished.wait(10000));
  QCOMPARE(window->CurPath(), std::string("D:\\one"));
  QCOMPARE(window->Visited().Forward().size(), std::size_t(3));
  // Nearest first: "two" lies one step ahead of "one".
  QVERIFY(window->Visited().Forward().front().find("D:\\two") != std::string::npos);
  QVERIFY(window->Visited().Forward().at(1).find("D:\\three") != std::string::npos);
  QVERIFY(window->Visited().Forward().back().find("D:\\four") != std::string::npos);
  // "one" was the first place opened, so nothing lies behind it.
  QVERIFY(window->Visited().Back().empty());
  // Opening a new place empties the forward list.
  QVERIFY(OpenAndWait(*window, "D:\\three"));
  QVERIFY(window->Visited().Forward().empty());
  // The back list holds only "one", the place that was open before "three".
  QCOMPARE(window->Visited().Back().size(), std::size_t(1));
}

void BrowserCommandsTest::OnlyWindowHidesInsteadOfClosing() {
  kavo::EzIO store(prompter_, "tester");
  WindowStart start;
  start.store = &store;
  start.prompter = &prompter_;
  start.hideOnClose = true;
  BrowserWindow window(std::move(start));
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  // With hideOnClose set, the close is refused and the window is hidden or minimized, and no
  // question is asked.
  QVERIFY(!window.close());  // refused
  QVERIFY(!window.isVisible() || window.isMinimized());
  QVERIFY(prompter_.shown.empty());
  // Nothing was saved: the window lives on.
  kavo::EzIO reader(prompter_, "tester");
  // A second reader opens the same "tester" store; getting the default "absent" back shows that no
  // "lv" value was written.
  reader.SetStreamAs({}, kavo::kStreamCreate);
  QCOMPARE(reader.GetValue("lv", "absent"), std::string("absent"));
}

void BrowserCommandsTest::FurtherWindowAsksAndNoKeepsItAlive() {
  auto window = MakeWindow(false, true);
  window->show();
  QVERIFY(QTest::qWaitForWindowExposed(window.get()));
  // A single No is queued for the question that close will ask.
  prompter_.answers = {MsgAnswer::kNo};
  QVERIFY(!window->close());
  QCOMPARE(prompter_.shown.size(), std::size_t(1));
  QCOMPARE(prompter_.shown[0].text, std::string("Do you want to close this window?"));
  // Having said No once, later requests hide without asking.
  window->show();
  // The second close is refused again, and the count of messages shown stays at one, so no new
  // question was asked.
  QVERIFY(!window->close());
  QCOMPARE(prompter_.shown.size(), std::size_t(1));

  // A new window has not yet been answered No, so it asks again; a Yes lets close return true.
  auto second = MakeWindow(false, true);
  second->show();
  prompter_.answers = {MsgAnswer::kYes};
  QVERIFY(second->close());
}

QTEST_MAIN(BrowserCommandsTest)
#include "browser_commands_test.moc"
