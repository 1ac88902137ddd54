// The filter menu of the folder listing in the whole window: the selected item's type, the
// type entries with their counts, Edit and Reset, each changing the listing filter and
// listing the folder again; offscreen.

#include "window/filter_menu.h"

#include <QMenuBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "gui/window_fixture.h"
#include "gui/window_wait.h"
#include "platform/platform_env.h"
#include "support/scripted_prompter.h"
#include "window/browser_window.h"

using kavo::testing_support::OpenAndWait;
using kavo::testing_support::ScriptedPrompter;
using kavo::testing_support::WriteFile;
using kavo::testing_support::ItemKeys;
using kavo::window::BrowserWindow;
using kavo::window::FilterMenu;
using kavo::window::WindowStart;

namespace {

// The keys before the separator of a filtered listing; empty when there is no separator.
QStringList FilesOnTop(const BrowserWindow& window) {
  // A filtered listing puts its matches first, then a "-=-" separator key, then the rest.
  const QStringList keys = ItemKeys(window);
  const int separator = keys.indexOf(QStringLiteral("-=-"));
  if (separator < 0) return {};
  QStringList files;
  for (int i = 0; i < separator; ++i) {
    // The sub folder is listed before the separator too, so it is dropped and only matching files
    // are compared.
    if (keys[i] != QStringLiteral("D:\\docs\\sub")) files << keys[i];
  }
  return files;
}

}  // namespace

class FilterMenuTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();
  void MenuSitsInTheToolsMenu();
  void SelectedTypeNamesTheExtensionAndFiltersByIt();
  void TypeEntriesCountTheListedFilesAndFilter();
  void EditAsksForTheFilterAndResetClearsIt();
  void CancelledEditChangesNothing();

 private:
  // Built but not shown; only CancelledEditChangesNothing shows it, because a keyboard shortcut
  // needs an active window.
  std::unique_ptr<BrowserWindow> MakeWindow() {
    return std::make_unique<BrowserWindow>(
        kavo::testing_support::TestWindowStart(nullptr, &prompter_));
  }
  static FilterMenu* MenuOf(BrowserWindow& window) { return window.findChild<FilterMenu*>(); }
  // Runs `action` and waits for the listing it starts.
  template <typename Action>
  static bool ListedAfter(BrowserWindow& window, Action action) {
    QSignalSpy finished(&window, &BrowserWindow::ListingFinished);
    action();
    return finished.wait(10000);
  }

  std::unique_ptr<kavo::testing_support::HomeAndDriveD> place_;
  ScriptedPrompter prompter_;
};

void FilterMenuTest::init() {
  place_ = std::make_unique<kavo::testing_support::HomeAndDriveD>();
  QVERIFY(place_->Valid());
  const std::filesystem::path root = place_->drive.path().toStdString();
  // Five files of fixed byte sizes. With README, which has no extension, and the folder sub, the
  // unfiltered listing holds 6 items.
  WriteFile(root / "docs" / "letter.txt", 10);
  WriteFile(root / "docs" / "notes.txt", 3000);
  WriteFile(root / "docs" / "photo.jpg", 20);
  WriteFile(root / "docs" / "zebra.jpg", 20);
  WriteFile(root / "docs" / "README", 5);
  std::filesystem::create_directories(root / "docs" / "sub");
  std::filesystem::create_directories(root / "home");
  std::filesystem::create_directories(root / "tmp");
  prompter_ = ScriptedPrompter();
}

void FilterMenuTest::cleanup() {
  place_.reset();
}

void FilterMenuTest::MenuSitsInTheToolsMenu() {
  auto window = MakeWindow();
  FilterMenu* menu = MenuOf(*window);
  QVERIFY(menu != nullptr);
  // The title, the captions and the place in the menu bar are all compared as they appear.
  QCOMPARE(menu->title(), QStringLiteral("Fi&lter Files"));
  QStringList captions;
  for (QAction* action : menu->actions()) {
    if (!action->isSeparator()) captions << action->text();
  }
  QCOMPARE(captions,
           QStringList({"All &Files of Selected Type", "Select Type", "&Edit", "&Reset"}));
  QMenu* tools = nullptr;
  for (QAction* action : window->menuBar()->actions()) {
    // The Tools menu is found by its caption, and must contain the filter menu's own action.
    if (action->text() == QStringLiteral("&Tools")) tools = action->menu();
  }
  QVERIFY(tools != nullptr && tools->actions().contains(menu->menuAction()));
}

void FilterMenuTest::SelectedTypeNamesTheExtensionAndFiltersByIt() {
  auto window = MakeWindow();
  // Opening a file's path lists its folder with that file selected, and the menu takes its type
  // from that selection.
  QVERIFY(OpenAndWait(*window, "D:\\docs\\photo.jpg"));
  FilterMenu* menu = MenuOf(*window);
  // Prepare fills in the entries as showing the menu would.
  menu->Prepare();
  QCOMPARE(menu->SelectedTypeAction()->text(), QStringLiteral("&All .JPG Files"));
  QVERIFY(menu->SelectedTypeAction()->isEnabled());

  QVERIFY(ListedAfter(*window, [&] { menu->SelectedTypeAction()->trigger(); }));
  // The caption shows the extension in capitals, but the filter it sets is lower case.
  QCOMPARE(window->FilterText(), std::string(".jpg"));
  QCOMPARE(FilesOnTop(*window), QStringList({"D:\\docs\\photo.jpg", "D:\\docs\\zebra.jpg"}));

  // A file without extension names no type.
  QVERIFY(OpenAndWait(*window, "D:\\docs\\README"));
  menu->Prepare();
  // With no extension to name, the entry falls back to its general caption and is disabled.
  QCOMPARE(menu->SelectedTypeAction()->text(), QStringLiteral("All &Files of Selected Type"));
  QVERIFY(!menu->SelectedTypeAction()->isEnabled());
}

void FilterMenuTest::TypeEntriesCountTheListedFilesAndFilter() {
  auto window = MakeWindow();
  QVERIFY(OpenAndWait(*window, "D:\\docs\\letter.txt"));
  FilterMenu* menu = MenuOf(*window);
  menu->Prepare();
  const QList<QAction*> entries = menu->TypeMenu()->actions();
  // Only files with an extension get an entry, one per extension.
  QCOMPARE(entries.size(), 2);  // jpg and txt; README has no extension, sub is a folder
  QAction* txt = nullptr;
  for (QAction* entry : entries) {
    // Each entry starts with the number of listed files of its type, padded: here 2 for each type.
    QVERIFY2(entry->text().startsWith(QStringLiteral("   2 ")), qPrintable(entry->text()));
    if (entry->data().toString() == QStringLiteral(".txt")) txt = entry;
  }
  QVERIFY(txt != nullptr);
  QVERIFY(txt->isChecked());  // the selected item's type
  // After the tab comes the total size of the type's files: 4 KB for letter.txt (10 bytes) and
  // notes.txt (3000 bytes).
  QVERIFY2(txt->text().endsWith(QStringLiteral("\t  4 KB")), qPrintable(txt->text()));

  QVERIFY(ListedAfter(*window, [&] { txt->trigger(); }));
  // A type entry sets ".txt*", unlike the ".jpg" set by the selected-type entry.
  QCOMPARE(window->FilterText(), std::string(".txt*"));
  QCOMPARE(FilesOnTop(*window), QStringList({"D:\\docs\\letter.txt", "D:\\docs\\notes.txt"}));
  // The type the filter shows now is ticked and cannot be chosen again.
  QVERIFY(OpenAndWait(*window, "D:\\docs\\photo.jpg"));
  menu->Prepare();
  for (QAction* entry : menu->TypeMenu()->actions()) {
    const bool isTxt = entry->data().toString() == QStringLiteral(".txt");
    QCOMPARE(entry->isEnabled(), !isTxt);
    // The txt entry is ticked by the filter and the jpg entry by the selection; only the entry
    // matching the current filter is disabled.
    QVERIFY(entry->isChecked());  // txt by the filter, jpg by the selection
  }
}

void FilterMenuTest::EditAsksForTheFilterAndResetClearsIt() {
  auto window = MakeWindow();
  // The filter is set before the folder is opened, so the first listing already puts zebra.jpg on
  // top.
  window->SetFilterText("zeb");
  QVERIFY(OpenAndWait(*window, "D:\\docs"));
  QCOMPARE(FilesOnTop(*window), QStringList({"D:\\docs\\zebra.jpg"}));
  FilterMenu* menu = MenuOf(*window);

  // The scripted input is the answer typed into Edit's prompt.
  prompter_.inputs.push_back(std::string("note"));
  QVERIFY(ListedAfter(*window, [&] { menu->Edit(); }));
  QCOMPARE(prompter_.asked.size(), std::size_t{1});
  QCOMPARE(prompter_.asked[0].prompt,
           std::string("Any file matching the expression typed below will be placed on top of "
                       "the file list"));
  QCOMPARE(prompter_.asked[0].title, std::string("Filter"));
  QCOMPARE(prompter_.asked[0].initial, std::string("zeb"));  // what filters now
  QCOMPARE(window->FilterText(), std::string("note"));
  QCOMPARE(FilesOnTop(*window), QStringList({"D:\\docs\\notes.txt"}));

  QVERIFY(ListedAfter(*window, [&] { menu->Reset(); }));
  QCOMPARE(window->FilterText(), std::string());
  QVERIFY(!ItemKeys(*window).contains(QStringLiteral("-=-")));
  // After Reset the listing has no separator and shows all 6 items again.
  QCOMPARE(ItemKeys(*window).size(), 6);  // sub and the five files

  // Choosing the separator line lists the folder without its filter too.
  window->SetFilterText("zeb");
  QVERIFY(OpenAndWait(*window, "D:\\docs"));
  // Selecting the separator starts a new listing, so the spy waits for it.
  QVERIFY(ListedAfter(*window, [&] { window->ItemList()->SelectKey("-=-", false); }));
  QCOMPARE(window->FilterText(), std::string());
  QCOMPARE(ItemKeys(*window).size(), 6);
}

void FilterMenuTest::CancelledEditChangesNothing() {
  auto window = MakeWindow();
  window->SetFilterText(".jpg");
  QVERIFY(OpenAndWait(*window, "D:\\docs"));
  QSignalSpy finished(window.get(), &BrowserWindow::ListingFinished);
  // Shown and activated because the Ctrl+L shortcut only reaches the menu in an active window.
  window->show();
  window->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(window.get()));
  QTest::keyClick(window.get(), Qt::Key_L, Qt::ControlModifier);  // "&Edit"
  QCOMPARE(prompter_.asked.size(), std::size_t{1});  // the script has no answer: cancelled
  QCOMPARE(window->FilterText(), std::string(".jpg"));
  // A cancelled edit starts no new listing, so no listing finishes within 300 ms.
  QVERIFY(!finished.wait(300));
}

QTEST_MAIN(FilterMenuTest)
#include "filter_menu_test.moc"
