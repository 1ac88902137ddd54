// Moving between places without the folder tree: the address bar's Enter, keys, typing,
// completion and drops; the toolbar rows with their history and other drop-downs.

#include "window/navigation.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gui/window_wait.h"
#include "platform/platform_env.h"
#include "storage/ezio.h"
#include "support/scripted_prompter.h"
#include "tree/places_drop_down.h"
#include "window/browser_window.h"
#include "window/core/toolbar_row.h"

using kavo::platform::testing_env::ScopedDrives;
using kavo::testing_support::OpenAndWait;
using kavo::testing_support::ScriptedPrompter;
using kavo::window::BrowserWindow;
using kavo::window::Navigation;
using kavo::window::SearchTrigger;
using kavo::window::WindowStart;

namespace {

// Both rows are named by the first argument that Navigation's Action, Button, PreparedMenu,
// SetButtonMenu and Strip take. kMain is the row with Back, Forward and the drop-downs. kGo is the
// strip that shares a parent with the address bar, as GoStripGoesAndListsPicks checks.
constexpr int kMain = kavo::window::kMainToolbarRow;
constexpr int kGo = kavo::window::kAddressToolbarRow;

// Lists every action, hidden ones included, with a separator as "-". Comparisons therefore pin
// where the separators fall. For example, the display menu with one recent file reads {"&Swap
// Panels   F12", "-", "a.txt"}.
QStringList Texts(const QMenu* menu) {
  QStringList texts;
  for (const QAction* action : menu->actions()) {
    texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
  }
  return texts;
}

// Returns the first action whose text matches exactly, or nullptr. The mnemonic "&" is part of the
// text, so "Rename" does not find "&Rename".
QAction* EntryNamed(const QMenu* menu, const QString& text) {
  for (QAction* action : menu->actions()) {
    if (action->text() == text) return action;
  }
  return nullptr;
}

}  // namespace

// Qt Test runs init before each private slot and cleanup after it. Each test therefore starts with
// new temporary home and drive folders, a fresh prompter and empty records of what was opened or
// searched.
class NavigationTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();
  void EnterOpensPathsAndPlaceNames();
  void EnterOnWebAddressGoesToTheOpener();
  void EnterOnOtherWordsSearches();
  void TypingSearchesFromTheThirdCharacterUnlessAPath();
  void TypedWordsReachTheSearchBox();
  void CompletionListsChildrenFoldersFirstInTheirCase();
  void BackMenuListsLeftPlacesAndGoesThatManySteps();
  void BackAndForwardWaitForSomewhereToGo();
  void RefreshKeepsTheHistory();
  void ListKeysLeaveTheAddressOnlyForWords();
  void MainRowIsBuiltFromItsText();
  void AccessoriesAndDisplayMenus();
  void ViewsMenuTicksTheViewAndRulesOutThumbnails();
  void TasksOfferWhatWorksAndSayWhatDoesNot();
  void GoStripGoesAndListsPicks();
  void TiRebuildsTheGoStripWithContextButtons();
  void DropOpensTheFirstFilesFolder();

 private:
  // The store defaults to null; only GoStripGoesAndListsPicks passes one, which must outlive the
  // window. The opener and searcher are replaced so web addresses and searches land in opened_ and
  // searches_ for the tests to check. The opener leaves the error untouched and returns true, so
  // every address counts as opened.
  std::unique_ptr<BrowserWindow> MakeWindow(kavo::EzIO* store = nullptr) {
    WindowStart start;
    start.prompter = &prompter_;
    start.store = store;
    auto window = std::make_unique<BrowserWindow>(std::move(start));
    // Nothing leaves the test: web addresses and searches are recorded.
    window->Navigator()->SetWebOpener([this](const std::string& address, std::error_code&) {
      opened_.push_back(address);
      return true;
    });
    window->Navigator()->SetSearcher([this](const std::string& text, SearchTrigger trigger) {
      searches_.emplace_back(text, trigger);
    });
    return window;
  }

  // Types `text` over the address and presses Enter; waits for a listing when one is due.
  // Keys go to the combo box: its line edit hands the focus to it.
  static bool Enter(BrowserWindow& window, const QString& text, bool listing) {
    // The spy is made before the key is pressed, so a listing that finishes while keyClick runs is
    // still counted.
    QSignalSpy finished(&window, &BrowserWindow::ListingFinished);
    window.AddressBar()->lineEdit()->setText(text);
    QTest::keyClick(window.AddressBar(), Qt::Key_Return);
    // When a listing is due, this is true once ListingFinished arrives within 10 s. Otherwise it
    // is true only if no listing finished at all, as expected for web addresses, searches and
    // unknown places.
    return listing ? finished.wait(10000) : finished.isEmpty();
  }

  // Builds a path under the temporary folder with "/" separators, for file URLs. This is unlike
  // the program's own "D:\..." keys.
  static QString Host(const QTemporaryDir& dir, const char* relative) {
    return dir.path() + QLatin1Char('/') + QLatin1String(relative);
  }

  // home_ and drive_ delete their folders when reset. drives_ maps D: onto drive_ for as long as
  // it lives.
  std::unique_ptr<QTemporaryDir> home_;
  std::unique_ptr<QTemporaryDir> drive_;
  std::unique_ptr<ScopedDrives> drives_;
  ScriptedPrompter prompter_;
  std::vector<std::string> opened_;
  std::vector<std::pair<std::string, SearchTrigger>> searches_;
};

// KAVO_HOME points at the fresh home folder before any window is made. D: then gets five folders,
// one file inside "two", and "B.txt" and "a.txt" at its root. The completion, history and drop
// tests rely on exactly these names.
void NavigationTest::init() {
  home_ = std::make_unique<QTemporaryDir>();
  drive_ = std::make_unique<QTemporaryDir>();
  QVERIFY(home_->isValid() && drive_->isValid());
  qputenv("KAVO_HOME", home_->path().toUtf8());
  drives_ = std::make_unique<ScopedDrives>("D:=" + drive_->path().toStdString());
  const std::filesystem::path root = drive_->path().toStdString();
  // "Zeta" is the only capitalised folder. It shows the case-sensitive order and matching of the
  // completions.
  for (const char* name : {"one", "two", "three", "four", "Zeta"}) {
    std::filesystem::create_directories(root / name);
  }
  // Each ofstream is a temporary, so it writes "x" and closes before the next name.
  for (const char* name : {"two/a.txt", "B.txt", "a.txt"}) std::ofstream(root / name) << "x";
  // Reassigned so queued answers and shown messages from the previous test do not carry over.
  prompter_ = ScriptedPrompter();
  opened_.clear();
  searches_.clear();
}

// Runs in reverse of init: the drive mapping and the environment variable go before the folders
// they refer to are deleted.
void NavigationTest::cleanup() {
  drives_.reset();
  qunsetenv("KAVO_HOME");
  drive_.reset();
  home_.reset();
}

void NavigationTest::EnterOpensPathsAndPlaceNames() {
  auto window = MakeWindow();
  QVERIFY(OpenAndWait(*window, "D:\\one"));
  // Each row gives the typed text, then the expected CurPath and SelPath after Enter.
  const struct {
    const char* typed;
    const char* curPath;
    const char* selPath;
  } kCases[] = {
      {"D:\\two", "D:\\two", "D:\\two"},
      {"  D:\\three\\  ", "D:\\three", "D:\\three"},    // trimmed, the last "\" dropped
      {"D:\\two\\a.txt", "D:\\two", "D:\\two\\a.txt"},  // a file: its folder, selected
      {"D:\\four/ignored", "D:\\four", "D:\\four"},     // cut at the first "/"
      {"my computer", "My Computer", "My Computer"},    // a place's name in any case
  };
  // Every case must cause a listing, because Enter waits for ListingFinished here.
  for (const auto& c : kCases) {
    QVERIFY2(Enter(*window, QString::fromLatin1(c.typed), true), c.typed);
    QCOMPARE(window->CurPath(), std::string(c.curPath));
    QVERIFY2(window->SelPath() == c.selPath, window->SelPath().c_str());
  }
  // In My Computer every text is taken for a place, even words.
  QVERIFY(Enter(*window, QStringLiteral("holiday photos"), false));
  // Polled, because the "no such place" message need not be shown before Enter returns.
  QTRY_VERIFY(!prompter_.shown.empty());  // no such place
  QVERIFY(searches_.empty());
  QVERIFY(opened_.empty());
}

void NavigationTest::EnterOnWebAddressGoesToTheOpener() {
  auto window = MakeWindow();
  QVERIFY(OpenAndWait(*window, "D:\\one"));
  // The first address has a space and a query, the second an upper-case scheme. Both reach the
  // opener exactly as typed.
  for (const char* address : {"https://example.org/a b?x=1", "HTTP://Example.org"}) {
    QVERIFY(Enter(*window, QString::fromLatin1(address), false));
    QCOMPARE(opened_.back(), std::string(address));
  }
  QCOMPARE(opened_.size(), std::size_t(2));
  QCOMPARE(window->CurPath(), std::string("D:\\one"));
  QVERIFY(searches_.empty());
  QVERIFY(prompter_.shown.empty());
}

void NavigationTest::EnterOnOtherWordsSearches() {
  auto window = MakeWindow();
  QVERIFY(OpenAndWait(*window, "D:\\one"));
  // The spaces around the words are trimmed before the search. Its trigger is kEnter, not kTyped.
  QVERIFY(Enter(*window, QStringLiteral("  holiday photos "), false));
  QCOMPARE(searches_.size(), std::size_t(1));
  QCOMPARE(searches_[0].first, std::string("holiday photos"));
  QVERIFY(searches_[0].second == SearchTrigger::kEnter);
  QCOMPARE(window->CurPath(), std::string("D:\\one"));
  QVERIFY(opened_.empty());
  QVERIFY(prompter_.shown.empty());
}

void NavigationTest::TypingSearchesFromTheThirdCharacterUnlessAPath() {
  auto window = MakeWindow();
  QVERIFY(OpenAndWait(*window, "D:\\one"));
  QLineEdit* edit = window->AddressBar()->lineEdit();
  edit->clear();
  // keyClicks types one character at a time. "m" and "mp" search nothing, "mp3" searches and
  // "mp3s" searches again, which makes two.
  QTest::keyClicks(window->AddressBar(), QStringLiteral("mp3s"));
  QCOMPARE(searches_.size(), std::size_t(2));
  QCOMPARE(searches_[0].first, std::string("mp3"));
  QCOMPARE(searches_[1].first, std::string("mp3s"));
  QVERIFY(searches_[1].second == SearchTrigger::kTyped);
  // A key typed at the second character leaves the caret there: no search for it.
  edit->setCursorPosition(1);
  QTest::keyClick(window->AddressBar(), Qt::Key_X);
  QCOMPARE(searches_.size(), std::size_t(2));
  // Paths and the names of the program's places are never searched for as they are typed.
  for (const char* typed : {"D:\\on", "my documents", "Desktop stuff", "a/b/c"}) {
    // Each text starts from an empty edit and an empty record, so a search at any of its
    // characters would show up.
    searches_.clear();
    edit->clear();
    QTest::keyClicks(window->AddressBar(), QString::fromLatin1(typed));
    QVERIFY2(searches_.empty(), typed);
  }
  QCOMPARE(window->CurPath(), std::string("D:\\one"));
}

// Passes once the search panel is part of the window: the typed text reaches its box.
void NavigationTest::TypedWordsReachTheSearchBox() {
  WindowStart start;
  start.prompter = &prompter_;
  BrowserWindow window(std::move(start));
  // Skipped rather than failed when the window was built without a search box.
  if (window.SearchBox() == nullptr) QSKIP("this build has no search panel");
  // Whatever the search asks (make an image first?), the answer is no: nothing is walked.
  prompter_.answers.assign(8, kavo::MsgAnswer::kNo);
  QVERIFY(OpenAndWait(window, "D:\\one"));
  QLineEdit* edit = window.AddressBar()->lineEdit();
  edit->clear();
  QTest::keyClicks(window.AddressBar(), QStringLiteral("a.tx"));
  QCOMPARE(window.SearchBox()->currentText(), QStringLiteral("a.tx"));
  // A typed search that is still running is let finish first, so the Enter below starts from a
  // quiet window.
  if (window.Searching()) {
    QSignalSpy finished(&window, &BrowserWindow::SearchFinished);
    QVERIFY(finished.wait(10000));
  }
  // Enter also hands its text to the search box, so the box follows a set text as well as typed
  // keys.
  edit->setText(QStringLiteral("B.txt"));
  QTest::keyClick(window.AddressBar(), Qt::Key_Return);
  QCOMPARE(window.SearchBox()->currentText(), QStringLiteral("B.txt"));
  // Stopped before the window on the stack is destroyed.
  window.StopSearch();
}

void NavigationTest::CompletionListsChildrenFoldersFirstInTheirCase() {
  auto window = MakeWindow();
  QVERIFY(OpenAndWait(*window, "D:\\one"));
  QLineEdit* edit = window->AddressBar()->lineEdit();
  edit->clear();
  QTest::keyClicks(window->AddressBar(), QStringLiteral("D:\\"));
  // Folders come before files, and each group is sorted case-sensitively. So "Zeta" leads the
  // folders and "B.txt" comes before "a.txt".
  const QStringList expected{"D:\\Zeta", "D:\\four",  "D:\\one",  "D:\\three",
                             "D:\\two",  "D:\\B.txt", "D:\\a.txt"};
  QCOMPARE(window->Navigator()->Completions(), expected);
  QCompleter* completer = edit->completer();
  QVERIFY(completer != nullptr);
  // "D:\t" matches "three" and "two", which makes 2. The lower-case "D:\z" matches nothing,
  // because the matching keeps case.
  completer->setCompletionPrefix(QStringLiteral("D:\\t"));
  QCOMPARE(completer->completionCount(), 2);
  completer->setCompletionPrefix(QStringLiteral("D:\\z"));  // "Zeta" only in its own case
  QCOMPARE(completer->completionCount(), 0);
  // A folder further down lists its own children.
  QTest::keyClicks(window->AddressBar(), QStringLiteral("two\\"));
  QCOMPARE(window->Navigator()->Completions(), QStringList{"D:\\two\\a.txt"});
  // Hidden so the popup does not outlive the test.
  if (completer->popup() != nullptr) completer->popup()->hide();
}

void NavigationTest::BackMenuListsLeftPlacesAndGoesThatManySteps() {
  auto window = MakeWindow();
  for (const char* name : {"one", "two", "three", "four"}) {
    QVERIFY(OpenAndWait(*window, std::string("D:\\") + name));
  }
  Navigation* nav = window->Navigator();
  // After one, two, three, four, the Back list holds the places left, nearest first. Forward is
  // empty.
  QCOMPARE(Texts(nav->PreparedMenu(kMain, "bck")),
           (QStringList{"three", "two", "one"}));  // nearest first
  QCOMPARE(nav->Action(kMain, "bck")->toolTip(), QStringLiteral("Go back to three"));
  QVERIFY(nav->PreparedMenu(kMain, "fwd")->isEmpty());
  // The second entry: two steps back.
  QSignalSpy finished(window.get(), &BrowserWindow::ListingFinished);
  // Entry 1 of the Back list is "two", two steps back. Afterwards Back keeps "one" and Forward
  // holds "three", "four", nearest first.
  nav->PreparedMenu(kMain, "bck")->actions().at(1)->trigger();
  QVERIFY(finished.wait(10000));
  QCOMPARE(window->CurPath(), std::string("D:\\two"));
  QCOMPARE(Texts(nav->PreparedMenu(kMain, "bck")), QStringList{"one"});
  QCOMPARE(Texts(nav->PreparedMenu(kMain, "fwd")), (QStringList{"three", "four"}));
  QCOMPARE(nav->Action(kMain, "bck")->toolTip(), QStringLiteral("Go back to one"));
  QVERIFY(nav->Action(kMain, "fwd")->isEnabled());
  // The forward list's second entry goes two steps forward.
  nav->PreparedMenu(kMain, "fwd")->actions().at(1)->trigger();
  QVERIFY(finished.wait(10000));
  QCOMPARE(window->CurPath(), std::string("D:\\four"));
  // Two steps forward move both places back onto the Back list in their old order.
  QCOMPARE(Texts(nav->PreparedMenu(kMain, "bck")), (QStringList{"three", "two", "one"}));
  // The button itself goes one step; a new place then empties the forward list.
  nav->Action(kMain, "bck")->trigger();
  QVERIFY(finished.wait(10000));
  QCOMPARE(window->CurPath(), std::string("D:\\three"));
  QCOMPARE(Texts(nav->PreparedMenu(kMain, "fwd")), QStringList{"four"});
  // Alt+Right and Alt+Left in the item list step the same way.
  QTest::keyClick(window->ItemList()->Current(), Qt::Key_Right, Qt::AltModifier);
  QVERIFY(finished.wait(10000));
  QCOMPARE(window->CurPath(), std::string("D:\\four"));
  QTest::keyClick(window->ItemList()->Current(), Qt::Key_Left, Qt::AltModifier);
  QVERIFY(finished.wait(10000));
  QCOMPARE(window->CurPath(), std::string("D:\\three"));
  // Going to a new place from three clears Forward and disables its button. Back then names three.
  QVERIFY(Enter(*window, QStringLiteral("D:\\Zeta"), true));
  QVERIFY(nav->PreparedMenu(kMain, "fwd")->isEmpty());
  QVERIFY(!nav->Action(kMain, "fwd")->isEnabled());
  QCOMPARE(nav->Action(kMain, "bck")->toolTip(), QStringLiteral("Go back to three"));
}

void NavigationTest::BackAndForwardWaitForSomewhereToGo() {
  auto window = MakeWindow();
  QVERIFY(OpenAndWait(*window, "D:\\one"));  // the first place leaves nothing behind
  Navigation* nav = window->Navigator();
  QVERIFY(!nav->Action(kMain, "bck")->isEnabled());
  QVERIFY(!nav->Action(kMain, "fwd")->isEnabled());
  QCOMPARE(nav->Action(kMain, "bck")->toolTip(), QStringLiteral("Go Back"));
  // At once, not only when the listing is complete: a slow place must not hold Back up.
  QSignalSpy finished(window.get(), &BrowserWindow::ListingFinished);
  // Back is checked straight after OpenFolder returns, before the listing's signal is awaited.
  QVERIFY(window->OpenFolder("D:\\two"));
  QVERIFY(nav->Action(kMain, "bck")->isEnabled());
  QCOMPARE(nav->Action(kMain, "bck")->toolTip(), QStringLiteral("Go back to one"));
  QVERIFY(finished.wait(10000));
  // Up goes to the parent folder.
  nav->Action(kMain, "up")->trigger();
  QVERIFY(finished.wait(10000));
  QCOMPARE(window->CurPath(), std::string("D:\\"));
  // A drive root left behind is named by its drive.
  QVERIFY(OpenAndWait(*window, "D:\\one"));
  // The root is shown in the Back list and tooltip as "D:", without its backslash.
  QCOMPARE(Texts(nav->PreparedMenu(kMain, "bck")), (QStringList{"D:", "two", "one"}));
  QCOMPARE(nav->Action(kMain, "bck")->toolTip(), QStringLiteral("Go back to D:"));
}

void NavigationTest::RefreshKeepsTheHistory() {
  auto window = MakeWindow();
  QVERIFY(OpenAndWait(*window, "D:\\one"));
  QVERIFY(OpenAndWait(*window, "D:\\two"));
  // The history is one then two. Going back leaves Forward holding two and Back empty, and F5 must
  // keep both so.
  QSignalSpy finished(window.get(), &BrowserWindow::ListingFinished);
  window->Navigator()->Action(kMain, "bck")->trigger();
  QVERIFY(finished.wait(10000));
  // A folder made on disk after the listing. Its row appearing shows that F5 really listed again.
  std::filesystem::create_directories(drive_->path().toStdString() + "/one/new");
  QTest::keyClick(window->AddressBar(), Qt::Key_F5);
  QVERIFY(finished.wait(10000));
  QCOMPARE(window->CurPath(), std::string("D:\\one"));
  QVERIFY(window->Items()->RowOfKey(QStringLiteral("D:\\one\\new")).has_value());
  QCOMPARE(window->Visited().Forward().size(), std::size_t(1));  // a refresh is no new place
  QVERIFY(window->Visited().Back().empty());
}

void NavigationTest::ListKeysLeaveTheAddressOnlyForWords() {
  auto window = MakeWindow();
  // Shown and made active, because the focus checks below need a real active window.
  window->show();
  QVERIFY(QTest::qWaitForWindowActive(window.get()));
  QVERIFY(OpenAndWait(*window, "D:\\"));
  QLineEdit* edit = window->AddressBar()->lineEdit();
  QAbstractItemView* list = window->ItemList()->Current();
  list->setFocus();
  QTRY_VERIFY(list->hasFocus());
  edit->deselect();
  edit->setFocus();
  QTRY_VERIFY(edit->hasFocus());
  // Coming into the address bar selects its whole text, a moment later.
  QVERIFY(window->Deferred().Pending(89));
  QTRY_COMPARE(edit->selectedText(), QStringLiteral("D:\\"));
  // Typed at once, the text is not selected from under the typing.
  list->setFocus();
  QTRY_VERIFY(list->hasFocus());
  edit->setFocus();
  QTRY_VERIFY(edit->hasFocus());
  // The caret goes to the end of "D:\" and X is typed at once. The pending entry is dropped, so
  // the text becomes "D:\x" with nothing selected.
  edit->setCursorPosition(3);
  QTest::keyClick(window->AddressBar(), Qt::Key_X);
  QTRY_VERIFY(!window->Deferred().Pending(89));
  QCOMPARE(edit->text(), QStringLiteral("D:\\x"));
  QVERIFY(!edit->hasSelectedText());
  // On a path the keys do nothing.
  edit->setText(QStringLiteral("D:\\"));
  // On a path, Down keeps the focus in the address and selects nothing in the list.
  QTest::keyClick(window->AddressBar(), Qt::Key_Down);
  QVERIFY(edit->hasFocus());
  QVERIFY(window->ItemList()->SelectedKeys().isEmpty());
  // Alt+Down still drops the places list down.
  QTest::keyClick(window->AddressBar(), Qt::Key_Down, Qt::AltModifier);
  QTRY_VERIFY(window->PlacesList()->isVisible());
  window->PlacesList()->hide();
  edit->setFocus();
  QTRY_VERIFY(edit->hasFocus());
  // On words they move into the list, whose current item is selected.
  edit->setText(QStringLiteral("holiday"));
  // On words, Down moves the focus to the list. Exactly one key is selected, the key of the list's
  // current row.
  QTest::keyClick(window->AddressBar(), Qt::Key_Down);
  QTRY_VERIFY(list->hasFocus());
  QCOMPARE(window->ItemList()->SelectedKeys().size(), 1);
  QCOMPARE(window->ItemList()->SelectedKeys().front(),
           window->Items()->Item(list->currentIndex().row()).key);
}

void NavigationTest::MainRowIsBuiltFromItsText() {
  auto window = MakeWindow();
  window->show();  // the panels have their sizes only on screen
  QVERIFY(QTest::qWaitForWindowExposed(window.get()));
  Navigation* nav = window->Navigator();
  QStringList keys;
  // Records each action's objectName, with "-" for separators, so the order and grouping of the
  // row are checked at once.
  for (QAction* action : window->ToolbarStrip()->actions()) {
    keys << (action->isSeparator() ? QStringLiteral("-") : action->objectName());
  }
  QCOMPARE(keys, (QStringList{"bck", "fwd", "up", "-", "folders", "search", "fav", "-", "tasks",
                              "view", "-", "disp"}));
  // Each row gives a button's expected popup mode and whether its default action carries a menu.
  // "up" has DelayedPopup and no menu.
  const struct {
    const char* key;
    QToolButton::ToolButtonPopupMode mode;
    bool menu;
  } kButtons[] = {
      {"bck", QToolButton::MenuButtonPopup, true}, {"fwd", QToolButton::MenuButtonPopup, true},
      {"fav", QToolButton::MenuButtonPopup, true}, {"tasks", QToolButton::InstantPopup, true},
      {"view", QToolButton::InstantPopup, true},   {"disp", QToolButton::MenuButtonPopup, true},
      {"up", QToolButton::DelayedPopup, false}};
  for (const auto& b : kButtons) {
    QToolButton* button = nav->Button(kMain, b.key);
    QVERIFY2(button != nullptr, b.key);
    QCOMPARE(button->popupMode(), b.mode);
    QCOMPARE(button->defaultAction()->menu() != nullptr, b.menu);
  }
  QCOMPARE(nav->Action(kMain, "search")->toolTip(), QStringLiteral("Find Files and Folders - F8"));
  QCOMPARE(nav->Action(kMain, "fav")->text(), QStringLiteral("Accessories"));
  // The panel buttons: Folders closes and opens the left panel, Search opens its frame.
  const bool leftOpen = window->LeftPanelOpen();
  nav->Action(kMain, "folders")->trigger();
  QCOMPARE(window->LeftPanelOpen(), !leftOpen);
  nav->Action(kMain, "search")->trigger();
  QVERIFY(window->LeftPanelOpen());
  QCOMPARE(window->Side()->OpenedFrame(), kavo::window::SideFrame::kSearch);
  // Its right button swaps the left panel for the preview.
  QVERIFY(!window->PreviewOpen());
  // A right click on Folders closes the left panel and opens the preview instead.
  QTest::mouseClick(nav->Button(kMain, "folders"), Qt::RightButton);
  QVERIFY(!window->LeftPanelOpen());
  QVERIFY(window->PreviewOpen());
}

void NavigationTest::AccessoriesAndDisplayMenus() {
  auto window = MakeWindow();
  QVERIFY(OpenAndWait(*window, "D:\\one"));
  Navigation* nav = window->Navigator();
  // Picking "My Picks" opens the accessories place and opens the left panel on its accessories
  // frame. For "My Memos" only the address text is checked.
  QMenu* accessories = nav->PreparedMenu(kMain, "fav");
  QCOMPARE(Texts(accessories), (QStringList{"My Backups", "My Picks", "My Memos"}));
  EntryNamed(accessories, QStringLiteral("My Picks"))->trigger();
  QCOMPARE(window->CurPath(), std::string("accessories\\My Picks"));
  QVERIFY(window->LeftPanelOpen());
  QCOMPARE(window->Side()->OpenedFrame(), kavo::window::SideFrame::kAccessories);
  EntryNamed(nav->PreparedMenu(kMain, "fav"), QStringLiteral("My Memos"))->trigger();
  QCOMPARE(window->AddressBar()->currentText(), QStringLiteral("My Memos"));

  // Recently previewed files follow the swap entry; each opens its folder with it selected.
  nav->SetButtonMenu(kMain, "disp", "a.txt>:D:\\two\\a.txt|");
  QMenu* display = nav->PreparedMenu(kMain, "disp");
  QCOMPARE(Texts(display), (QStringList{"&Swap Panels   F12", "-", "a.txt"}));
  QSignalSpy finished(window.get(), &BrowserWindow::ListingFinished);
  EntryNamed(display, QStringLiteral("a.txt"))->trigger();
  QVERIFY(finished.wait(10000));
  QCOMPARE(window->CurPath(), std::string("D:\\two"));
  QCOMPARE(window->SelPath(), std::string("D:\\two\\a.txt"));
  display = nav->PreparedMenu(kMain, "disp");
  const bool previewOpen = window->PreviewOpen();
  const bool leftOpen = window->LeftPanelOpen();
  // The first entry is Swap. Its effect is checked only as a change in either panel.
  display->actions().front()->trigger();
  QVERIFY(window->PreviewOpen() != previewOpen || window->LeftPanelOpen() != leftOpen);
}

void NavigationTest::ViewsMenuTicksTheViewAndRulesOutThumbnails() {
  auto window = MakeWindow();
  QVERIFY(OpenAndWait(*window, "D:\\one"));
  Navigation* nav = window->Navigator();
  // The menu order is Thumbnails, Icons, List, Details, so Details is index 3. Picking index 2
  // switches the list to List view and moves the tick.
  window->SetView(kavo::window::kDetailsView);
  QMenu* views = nav->PreparedMenu(kMain, "view");
  QCOMPARE(Texts(views), (QStringList{"&Thumbnails", "&Icons", "&List", "&Details"}));
  QVERIFY(views->actions().at(3)->isChecked());
  QVERIFY(!views->actions().at(2)->isChecked());
  QVERIFY(views->actions().at(0)->isEnabled());  // a folder shows thumbnails
  views->actions().at(2)->trigger();
  QCOMPARE(window->ItemList()->View(), int(kavo::window::kListView));
  QVERIFY(nav->PreparedMenu(kMain, "view")->actions().at(2)->isChecked());
  // My Computer has nothing to show as a thumbnail.
  QVERIFY(OpenAndWait(*window, "My Computer"));
  views = nav->PreparedMenu(kMain, "view");
  // In My Computer, Thumbnails is disabled while Icons stays enabled.
  QVERIFY(!views->actions().at(0)->isEnabled());
  QVERIFY(views->actions().at(1)->isEnabled());
}

void NavigationTest::TasksOfferWhatWorksAndSayWhatDoesNot() {
  auto window = MakeWindow();
  QVERIFY(OpenAndWait(*window, "D:\\two"));
  Navigation* nav = window->Navigator();
  // The file is selected through the item list, and the menu is then rebuilt from that selection.
  QVERIFY(window->ItemList()->SelectKey(QStringLiteral("D:\\two\\a.txt"), false));
  QMenu* tasks = nav->PreparedMenu(kMain, "tasks");
  QCOMPARE(Texts(tasks), (QStringList{"Browse in Explorer", "-", "&Copy to...", "&Move to...", "-",
                                      "&Rename", "-", "&Edit", "&Split", "E&ncrypt"}));
  QVERIFY(EntryNamed(tasks, QStringLiteral("Browse in Explorer"))->isEnabled());
  for (const char* working : {"&Rename", "&Split", "E&ncrypt"}) {
    QVERIFY2(EntryNamed(tasks, QString::fromLatin1(working))->isEnabled(), working);
  }
  // These entries are present but disabled. Each has a non-empty tooltip that says why.
  for (const char* later : {"&Copy to...", "&Edit"}) {
    QAction* entry = EntryNamed(tasks, QString::fromLatin1(later));
    QVERIFY2(!entry->isEnabled(), later);
    QVERIFY2(!entry->toolTip().isEmpty(), later);
  }
  // A folder has its own tasks.
  QVERIFY(OpenAndWait(*window, "D:\\"));
  QVERIFY(window->ItemList()->SelectKey(QStringLiteral("D:\\one"), false));
  tasks = nav->PreparedMenu(kMain, "tasks");
  QVERIFY(EntryNamed(tasks, QStringLiteral("Change Folder &Icon")) != nullptr);
  QVERIFY(EntryNamed(tasks, QStringLiteral("&Lock Folder")) != nullptr);
  QVERIFY(EntryNamed(tasks, QStringLiteral("Map Network Drive")) != nullptr);
  // The accessories' own tasks are not here yet: said so, nothing pretends.
  window->OpenFolder("accessories\\My Picks");
  window->ItemList()->SelectKey(QString(), false);
  tasks = nav->PreparedMenu(kMain, "tasks");
  QCOMPARE(tasks->actions().size(), 1);
  QVERIFY(!tasks->actions().front()->isEnabled());
  // A list the menu state wrote is shown as it is.
  nav->SetButtonMenu(kMain, "tasks", "|-|Browse in Explorer|-||-|/&Rename|");
  tasks = nav->PreparedMenu(kMain, "tasks");
  QCOMPARE(Texts(tasks), (QStringList{"Browse in Explorer", "-", "&Rename"}));
  QVERIFY(!tasks->actions().at(2)->isEnabled());
}

void NavigationTest::GoStripGoesAndListsPicks() {
  // The store has its own prompter and two recorded picks under My Picks. Each pick is shown by
  // the part of its key after the last "?", so "D:?one" shows as "one".
  ScriptedPrompter storePrompter;
  kavo::EzIO store(storePrompter, "tester");
  store.SetStreamAs({}, kavo::kStreamCreate);
  store.Record("accessories\\My Picks\\D:?one", "False");
  store.Record("accessories\\My Picks\\D:?two?a&b.txt", "x");
  // The window is declared after the store, so it is destroyed first while the store is still
  // alive.
  auto window = MakeWindow(&store);
  QVERIFY(OpenAndWait(*window, "D:\\two"));
  Navigation* nav = window->Navigator();
  QToolBar* strip = nav->Strip(kGo);
  QVERIFY(strip->parentWidget() == window->AddressBar()->parentWidget());
  QCOMPARE(nav->Action(kGo, "go")->text(), QStringLiteral("Go"));
  QCOMPARE(nav->Action(kGo, "go")->toolTip(), QStringLiteral("Goto"));
  QCOMPARE(nav->Button(kGo, "go")->popupMode(), QToolButton::MenuButtonPopup);

  QMenu* go = nav->PreparedMenu(kGo, "go");
  QStringList texts = Texts(go);
  // The first three entries are fixed. The picks follow in an order the test does not pin, so they
  // are sorted before comparing.
  QCOMPARE(texts.mid(0, 3), (QStringList{"&Customize Picks", "&Add this Folder to My Picks", "-"}));
  QStringList picks = texts.mid(3);
  picks.sort();
  // The "&" is doubled so Qt shows it as text and not as a mnemonic.
  QCOMPARE(picks, (QStringList{"a&&b.txt", "one"}));  // names: an "&" is shown as it is
  QAction* add = EntryNamed(go, QStringLiteral("&Add this Folder to My Picks"));
  // With D:\two open, "Add this Folder" is disabled. Its tooltip names My Picks.
  QVERIFY(!add->isEnabled());
  QVERIFY(add->toolTip().contains(QStringLiteral("My Picks")));
  QSignalSpy finished(window.get(), &BrowserWindow::ListingFinished);
  EntryNamed(go, QStringLiteral("one"))->trigger();
  QVERIFY(finished.wait(10000));
  QCOMPARE(window->CurPath(), std::string("D:\\one"));
  EntryNamed(nav->PreparedMenu(kGo, "go"), QStringLiteral("&Customize Picks"))->trigger();
  QCOMPARE(window->CurPath(), std::string("accessories\\My Picks"));
  // The button goes to the address text.
  window->AddressBar()->lineEdit()->setText(QStringLiteral("D:\\Zeta"));
  // The Go button itself opens whatever the address text holds, here D:\Zeta.
  nav->Action(kGo, "go")->trigger();
  QVERIFY(finished.wait(10000));
  QCOMPARE(window->CurPath(), std::string("D:\\Zeta"));
}

void NavigationTest::TiRebuildsTheGoStripWithContextButtons() {
  auto window = MakeWindow();
  Navigation* nav = window->Navigator();
  std::string buttons = "Rotate,rot,,Rotate_Left,,rl";
  std::string row = "1";
  // Worked example: after TI, the Go strip holds go, a separator and "rl". Its tooltip reads
  // "Rotate Left", with the underscore shown as a space.
  window->Run("TI", buttons, row);
  QStringList keys;
  for (QAction* action : nav->Strip(kGo)->actions()) {
    keys << (action->isSeparator() ? QStringLiteral("-") : action->objectName());
  }
  QCOMPARE(keys, (QStringList{"go", "-", "rl"}));
  QCOMPARE(nav->Action(kGo, "rl")->toolTip(), QStringLiteral("Rotate Left"));
  // Triggering the new button emits PreviewCommand with its key "rl" and lists nothing.
  QSignalSpy pressed(nav, &Navigation::PreviewCommand);
  nav->Action(kGo, "rl")->trigger();
  QCOMPARE(pressed.size(), 1);
  QCOMPARE(pressed.at(0).at(0).toString(), QStringLiteral("rl"));
  // Built again without them: only Go stays; the main row is untouched.
  buttons.clear();
  // The lower-case "ti" with no buttons rebuilds the strip. Only Go is left, and the main row's
  // actions remain.
  window->Run("ti", buttons, row);
  QCOMPARE(nav->Action(kGo, "rl"), nullptr);
  QVERIFY(nav->Action(kGo, "go") != nullptr);
  QVERIFY(nav->Action(kMain, "bck") != nullptr);
}

void NavigationTest::DropOpensTheFirstFilesFolder() {
  auto window = MakeWindow();
  QVERIFY(OpenAndWait(*window, "D:\\one"));
  QLineEdit* edit = window->AddressBar()->lineEdit();
  // As a drag does it: the drop goes to the widget that took the drag's entry.
  auto drop = [edit](QMimeData& data) {
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(edit, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent event(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(edit, &event);
  };
  QMimeData files;
  // Two files are dropped. Only the first decides the place: D:\two opens with a.txt selected, and
  // B.txt is ignored.
  files.setUrls({QUrl::fromLocalFile(Host(*drive_, "two/a.txt")),
                 QUrl::fromLocalFile(Host(*drive_, "B.txt"))});
  QSignalSpy finished(window.get(), &BrowserWindow::ListingFinished);
  drop(files);
  // On a timeout, caption field 1 is printed as the failure message.
  QVERIFY2(finished.wait(10000), qPrintable(window->CaptionField(1)));
  QCOMPARE(window->CurPath(), std::string("D:\\two"));
  QCOMPARE(window->SelPath(), std::string("D:\\two\\a.txt"));
  QCOMPARE(window->ItemList()->SelectedKeys(), QStringList{"D:\\two\\a.txt"});
  QVERIFY(window->CaptionField(1).isEmpty());
  // No files: the caption says so and the place stays.
  QMimeData text;
  // Plain text carries no files. Caption field 1 reports it, the place stays, and the edit's own
  // text drop does not happen.
  text.setText(QStringLiteral("D:\\one"));
  drop(text);
  QVERIFY(!window->CaptionField(1).isEmpty());
  QCOMPARE(window->CurPath(), std::string("D:\\two"));
  QCOMPARE(edit->text(), QStringLiteral("D:\\two"));  // nothing was put into the text
}

QTEST_MAIN(NavigationTest)
#include "navigation_test.moc"
