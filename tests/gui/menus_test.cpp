// The menus follow the selection: a table of selections (a file, a folder, a drive, an image,
// a zip entry, a search result, nothing selected, two items) and what the File menu, the item
// menu's entries, the Tasks list and the caption show for each; the right-click menus; the
// "file" command; offscreen.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "gui/window_fixture.h"
#include "gui/window_wait.h"
#include "search/search_places.h"
#include "storage/ezio.h"
#include "support/scripted_prompter.h"
#include "support/zip_bytes.h"
#include "tree/folder_tree.h"
#include "window/browser_window.h"
#include "window/core/menu_state.h"
#include "window/core/toolbar_row.h"
#include "window/item_menus.h"
#include "window/main_menus.h"
#include "window/navigation.h"
#include "window/selection_update.h"

using kavo::testing_support::OpenAndWait;
using kavo::testing_support::ScriptedPrompter;
using kavo::window::BrowserWindow;
using kavo::window::SearchTrigger;

namespace {

constexpr int kWaitMs = 20000;

void Write(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

QStringList Texts(const QMenu* menu) {
  QStringList texts;
  for (const QAction* action : menu->actions()) {
    if (action->isVisible()) texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
  }
  return texts;
}

// The File entries shown, by index.
QString ShownFileEntries(kavo::window::MainMenus& menus) {
  QStringList shown;
  for (int index = 5; index <= 17; ++index) {
    QAction* entry = menus.Entry("file", index);
    if (entry != nullptr && entry->isVisible()) shown << QString::number(index);
  }
  return shown.join(',');
}

}  // namespace

class MenusTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();
  void MenusFollowEachKindOfSelection();
  void EntriesWaitingForLaterWorkSaySo();
  void RightClickShowsTheMenuOfThePlace();
  void FileCommandShowsAndHidesEntries();

 private:
  std::unique_ptr<BrowserWindow> MakeWindow() {
    return std::make_unique<BrowserWindow>(
        kavo::testing_support::TestWindowStart(store_.get(), &prompter_));
  }

  // Selects `keys` in the list and lets the selection update run.
  static void Select(BrowserWindow& window, const QStringList& keys) {
    QItemSelectionModel* selection = window.DetailsList()->selectionModel();
    selection->clearSelection();
    for (const QString& key : keys) {
      const std::optional<int> row = window.Items()->RowOfKey(key);
      QVERIFY2(row.has_value(), qPrintable(key));
      const QModelIndex index = window.Items()->index(*row, 0);
      selection->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
      selection->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    }
    window.Selection()->Flush();
  }

  static QString Tasks(BrowserWindow& window) {
    QMenu* tasks = window.Navigator()->PreparedMenu(kavo::window::kMainToolbarRow, "tasks");
    return Texts(tasks).join('|');
  }

  std::filesystem::path root_;
  std::unique_ptr<kavo::testing_support::HomeAndDriveD> place_;
  std::unique_ptr<kavo::EzIO> store_;
  ScriptedPrompter prompter_;
};

void MenusTest::init() {
  place_ = std::make_unique<kavo::testing_support::HomeAndDriveD>();
  QVERIFY(place_->Valid());
  root_ = place_->drive.path().toStdString();
  Write(root_ / "docs" / "letter.txt", "dear reader");
  Write(root_ / "docs" / "notes.txt", "notes");
  Write(root_ / "docs" / "sealed.bin", std::string(40, 'x') + "{Cr?pted");
  Write(root_ / "docs" / "songs.zip", kavo::testing_support::ZipBytes({{"tune.txt", "la"}}));
  std::filesystem::create_directories(root_ / "tmp");
  std::filesystem::create_directories(root_ / "home");
  prompter_ = ScriptedPrompter();
  store_ = kavo::testing_support::StoreSearchingD(prompter_);
  QVERIFY(store_ != nullptr);
}

void MenusTest::cleanup() {
  store_.reset();
  place_.reset();
}

void MenusTest::MenusFollowEachKindOfSelection() {
  const std::string error = kavo::testing_support::BuildImageOfD(prompter_);
  QVERIFY2(error.empty(), error.c_str());
  auto window = MakeWindow();
  kavo::window::MainMenus& menus = *window->Menus();
  QAction* crypt = menus.Entry("file", kavo::window::kFileCryptOrIcon);
  QAction* lock = menus.Entry("file", kavo::window::kFileLock);
  const QString fileTasks = QStringLiteral(
      "Browse in Explorer|-|&Copy to...|&Move to...|-|&Rename|-|&Edit|&Split|");

  // A file: entries 7, 8, 10, 11, 13, 14 show, 11 encrypts it.
  QVERIFY(OpenAndWait(*window, "D:\\docs"));
  Select(*window, {"D:\\docs\\letter.txt"});
  QCOMPARE(window->SelPath(), std::string("D:\\docs\\letter.txt"));
  QCOMPARE(ShownFileEntries(menus), QStringLiteral("7,8,10,11,13,14,16,17"));
  QCOMPARE(crypt->text(), QStringLiteral("E&ncrypt"));
  QVERIFY(crypt->isEnabled());
  QVERIFY(menus.Entry("Browse", 0)->isEnabled() && menus.Entry("Browse", 1)->isEnabled());
  QCOMPARE(Tasks(*window), fileTasks + "E&ncrypt");

  // An encrypted file: Decrypt, and the caption says so.
  Select(*window, {"D:\\docs\\sealed.bin"});
  QCOMPARE(crypt->text(), QStringLiteral("&Decrypt"));
  QVERIFY(window->windowTitle().contains(QStringLiteral("Encrypted File")));

  // Two items: the File menu stays as the last single item left it; the tasks move or copy.
  Select(*window, {"D:\\docs\\letter.txt", "D:\\docs\\notes.txt"});
  QCOMPARE(crypt->text(), QStringLiteral("&Decrypt"));
  QCOMPARE(Tasks(*window), QStringLiteral("Browse in Explorer|-|&Copy to...|&Move to..."));
  QVERIFY(!window->windowTitle().contains(QStringLiteral("Encrypted File")));

  // Nothing selected in a folder: the folder shown is the selection.
  QVERIFY(OpenAndWait(*window, "D:\\docs"));
  Select(*window, {});
  QCOMPARE(window->SelPath(), std::string("D:\\docs"));
  QCOMPARE(ShownFileEntries(menus), QStringLiteral("7,8,9,10,11,12,13,14,16,17"));
  QCOMPARE(lock->text(), QStringLiteral("&Lock Folder"));
  QCOMPARE(crypt->text(), QStringLiteral("Change Folder &Icon"));
  QVERIFY(!crypt->isEnabled() && !crypt->toolTip().isEmpty());
  QVERIFY(menus.Entry("Browse", 1)->isEnabled());

  // A drive in My Computer: its image entry among the tasks; the File menu is left alone.
  QVERIFY(OpenAndWait(*window, "My Computer"));
  Select(*window, {"D:\\"});
  QVERIFY(!menus.Entry("Browse", 0)->isEnabled() && !menus.Entry("Browse", 1)->isEnabled());
  QCOMPARE(ShownFileEntries(menus), QStringLiteral("7,8,9,10,11,12,13,14,16,17"));
  QVERIFY2(Tasks(*window).contains(QStringLiteral("Image Now")), qPrintable(Tasks(*window)));

  // An image of the collection: its own list menu; only 7 and 10 of the mask show.
  QVERIFY(OpenAndWait(*window, "Archives\\HD"));
  QString image;
  for (const QString& key : kavo::testing_support::ItemKeys(*window)) {
    if (key.endsWith(':')) image = key;
  }
  QVERIFY2(!image.isEmpty(), qPrintable(kavo::testing_support::ItemKeys(*window).join('|')));
  Select(*window, {image});
  // The mask ends at entry 13: 14 keeps what the last file left; 15 exports the image.
  QCOMPARE(ShownFileEntries(menus), QStringLiteral("7,10,14,15,16,17"));
  QCOMPARE(Tasks(*window), QStringLiteral("Comment...|Lend to...|-|Rename|Delete"));
  QVERIFY(!menus.Entry("Browse", 0)->isEnabled());

  // A search result is the file it names.
  QSignalSpy finished(window.get(), &BrowserWindow::SearchFinished);
  window->StartSearch("letter", SearchTrigger::kClick);
  QVERIFY(finished.count() > 0 || finished.wait(kWaitMs));
  Select(*window, {"D:\\docs\\letter.txt"});
  QCOMPARE(window->SelPath(), std::string("D:\\docs\\letter.txt"));
  QCOMPARE(ShownFileEntries(menus), QStringLiteral("7,8,10,11,13,14,16,17"));
  QCOMPARE(Tasks(*window), fileTasks + "E&ncrypt");
  // The address bar names the chosen result; the folder tree follows it to its folder.
  QCOMPARE(window->AddressBar()->currentText(), QStringLiteral("D:\\docs\\letter.txt"));
  const QTreeWidgetItem* node = window->Folders()->currentItem();
  QVERIFY(node != nullptr);
  QVERIFY2(kavo::tree::FolderTree::KeyOfItem(node).compare("D:\\docs", Qt::CaseInsensitive) == 0,
           qPrintable(kavo::tree::FolderTree::KeyOfItem(node)));

  // A result gone from the disk since the image was made says so.
  std::filesystem::remove(root_ / "docs" / "notes.txt");
  finished.clear();
  window->StartSearch("notes", SearchTrigger::kClick);
  QVERIFY(finished.count() > 0 || finished.wait(kWaitMs));
  Select(*window, {"D:\\docs\\notes.txt"});
  QVERIFY2(window->windowTitle().contains(QStringLiteral("This item does not exist anymore")),
           qPrintable(window->windowTitle()));

  // An entry of a zip among the results stands for the zip file itself.
  finished.clear();
  window->StartSearch("tune", SearchTrigger::kClick);
  QVERIFY(finished.count() > 0 || finished.wait(kWaitMs));
  QStringList keys = kavo::testing_support::ItemKeys(*window);
  const qsizetype tune = keys.indexOf(QStringLiteral("D:\\docs\\songs.zip\\tune.txt"));
  QVERIFY2(tune >= 0, qPrintable(keys.join('|')));
  Select(*window, {keys.at(tune)});
  QCOMPARE(window->SelPath(), std::string("D:\\docs\\songs.zip"));
  QCOMPARE(crypt->text(), QStringLiteral("E&ncrypt"));
  QCOMPARE(Tasks(*window), fileTasks + "E&ncrypt");
}

void MenusTest::EntriesWaitingForLaterWorkSaySo() {
  auto window = MakeWindow();
  kavo::window::MainMenus& menus = *window->Menus();
  QVERIFY(OpenAndWait(*window, "D:\\docs"));
  Select(*window, {"D:\\docs\\letter.txt"});
  const struct {
    const char* control;
    int index;
  } kLater[] = {{"HDrv", 0}, {"About", 0}};
  for (const auto& later : kLater) {
    QAction* entry = menus.Entry(later.control, later.index);
    QVERIFY2(entry != nullptr, later.control);
    QVERIFY2(!entry->isEnabled(), later.control);
    QVERIFY2(entry->toolTip().startsWith(QStringLiteral("Not yet available")), later.control);
  }
  // The bar's menus are those of the window, in order.
  QStringList bar;
  for (QAction* action : window->menuBar()->actions()) bar << action->text();
  QCOMPARE(bar, QStringList({"&File", "&Search", "&View", "&Tools", "&Options", "&Help"}));
}

void MenusTest::RightClickShowsTheMenuOfThePlace() {
  auto window = MakeWindow();
  window->resize(900, 600);
  kavo::window::ItemMenus* itemMenus = window->findChild<kavo::window::ItemMenus*>();
  QVERIFY(itemMenus != nullptr);
  QVERIFY(OpenAndWait(*window, "D:\\docs"));
  QTreeView* list = window->DetailsList();

  // On a file: the desktop's entries for it and ours.
  Select(*window, {"D:\\docs\\letter.txt"});
  const QRect rect = list->visualRect(window->Items()->index(*window->Items()->RowOfKey(
                                                                 "D:\\docs\\letter.txt"),
                                                             0));
  QMenu* menu = itemMenus->ShowAt(list, rect.center());
  QVERIFY(menu != nullptr);
  const QStringList texts = Texts(menu);
  QVERIFY2(texts.mid(0, 3) == QStringList({"&Open", "Open &With", "Browse with E&xplorer"}),
           qPrintable(texts.join('|')));
  QVERIFY(texts.contains(QStringLiteral("Rena&me")));
  menu->hide();

  // The Menu key shows the same menu for the current item, wherever it is.
  Select(*window, {"D:\\docs\\notes.txt"});
  QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(1, 1), list->mapToGlobal(QPoint(1, 1)));
  QApplication::sendEvent(list, &key);
  QMenu* keyed = nullptr;
  for (QMenu* candidate : window->findChildren<QMenu*>()) {
    if (candidate->isVisible()) keyed = candidate;
  }
  QVERIFY(keyed != nullptr && keyed->isVisible());
  QCOMPARE(Texts(keyed).first(), QStringLiteral("&Open"));
  QCOMPARE(window->SelPath(), std::string("D:\\docs\\notes.txt"));
  keyed->hide();

  // On empty space: the list's menu, naming the folder as the path it copies.
  Select(*window, {});
  menu = itemMenus->ShowAt(list, QPoint(5, list->viewport()->height() - 5));
  QCOMPARE(menu, window->Menus()->Pop());
  QCOMPARE(window->Menus()->Entry("pop", 4)->text(), QStringLiteral("&Copy Folder Path"));
  window->Menus()->Entry("pop", 4)->trigger();
  QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("D:\\docs"));
  QCOMPARE(Texts(menu).first(), QStringLiteral("&Browse With"));
  menu->hide();

  // A right press on empty space keeps the selection: the menu copies the item's path.
  Select(*window, {"D:\\docs\\letter.txt"});
  const QPoint space(5, list->viewport()->height() - 5);
  QTest::mousePress(list->viewport(), Qt::RightButton, {}, space);
  QTest::mouseRelease(list->viewport(), Qt::RightButton, {}, space);
  menu = itemMenus->ShowAt(list, space);
  QCOMPARE(window->ItemList()->SelectedKeys(), QStringList{"D:\\docs\\letter.txt"});
  QCOMPARE(window->Menus()->Entry("pop", 4)->text(), QStringLiteral("&Copy Selected Item Path"));
  window->Menus()->Entry("pop", 4)->trigger();
  QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("D:\\docs\\letter.txt"));
  menu->hide();
}

void MenusTest::FileCommandShowsAndHidesEntries() {
  auto window = MakeWindow();
  std::string mask = ",.";  // 5 shown, 6 hidden; the rest as they were
  window->Run("file", mask);
  QVERIFY(window->Menus()->Entry("file", 5)->isVisible());
  QVERIFY(!window->Menus()->Entry("file", 6)->isVisible());
  QVERIFY(window->Menus()->Entry("file", 7)->isVisible());
  QVERIFY(!window->Menus()->Entry("file", 12)->isVisible());
}

QTEST_MAIN(MenusTest)
#include "menus_test.moc"
