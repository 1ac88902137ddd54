// The window's file commands, offscreen: new folders and documents get the next free name,
// are listed, selected and put into renaming; files on the clipboard (put there by the list
// or by another program) are pasted into the listed folder, copied or moved; the items list
// is saved as an HTML table under the name the save dialog was answered with.

#include "window/file_commands.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <filesystem>
#include <memory>
#include <string>

#include "gui/window_fixture.h"
#include "gui/window_wait.h"
#include "support/scripted_prompter.h"
#include "search/search_index_format.h"
#include "support/tree_files.h"
#include "window/browser_window.h"
#include "window/file_clipboard.h"
#include "window/file_operation_flow.h"
#include "window/item_menus.h"
#include "window/main_menus.h"
#include "window/selection_update.h"

using kavo::testing_support::ItemKeys;
using kavo::testing_support::OpenAndWait;
using kavo::testing_support::ReadFile;
using kavo::testing_support::ScriptedPrompter;
using kavo::testing_support::WriteFile;
using kavo::window::BrowserWindow;
using kavo::window::FileOperationFlow;
namespace fs = std::filesystem;

namespace {

// Upper bound in milliseconds for each signal wait. A listing or transfer that takes longer fails
// the test instead of hanging it.
constexpr int kWaitMs = 10000;

// The entry's menu about to show (its entries are enabled then), and the entry triggered.
bool TriggerPopEntry(BrowserWindow& window, const char* control, int index) {
  // Emitting aboutToShow makes the window set the enabled state of the menu entries. A missing or
  // disabled entry returns false, so the caller's QVERIFY fails instead of silently triggering
  // nothing.
  emit window.Menus()->Pop()->aboutToShow();
  QAction* entry = window.Menus()->Entry(control, index);
  if (entry == nullptr || !entry->isEnabled()) return false;
  entry->trigger();
  return true;
}

// The in-place rename editor is a QLineEdit child of the list's viewport. This returns null when
// no rename is under way, which the tests use to see both the start and the end of editing.
QLineEdit* NameEditor(BrowserWindow& window) {
  return window.DetailsList()->viewport()->findChild<QLineEdit*>();
}

}  // namespace

// Each slot gets a fresh drive tree from init and a fresh ScriptedPrompter. Tests that must not
// ask anything check that prompter_.shown stayed empty.
class FileCommandsTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();
  void NewItemsTakeTheNextFreeNameAndAreRenamed_data();
  void NewItemsTakeTheNextFreeNameAndAreRenamed();
  void NewItemsAndPasteOnlyWhereAFolderIsListed();
  void PasteOfAnotherProgramsUriListCopies();
  void CopiedOrCutItemsArePastedIntoTheListedFolder_data();
  void CopiedOrCutItemsArePastedIntoTheListedFolder();
  void ItemMenuCopiesAndPastesIntoTheFolderClicked();
  void SaveItemsListWritesTheTableUnderTheAnsweredName();
  void ExportDiskImageCopiesTheImagesFilesIntoThePickedFolder();
  void ExitEndsAWindowThatWouldOnlyHideOrAsk();

 private:
  // Builds a shown test window that uses this test's prompter, then gives it a fixed size. The
  // result is null when the window could not be made, and callers verify that first.
  std::unique_ptr<BrowserWindow> MakeWindow() {
    auto window = kavo::testing_support::ShownTestWindow(prompter_);
    if (window) window->resize(900, 600);
    return window;
  }
  // The host directory whose contents the window lists as drive D:. For example, "D:\\docs" in the
  // window is D() / "docs" on disk.
  fs::path D() const { return place_->Root(); }
  // Pastes with Ctrl+V in the list and waits for the transfer; false when none finished.
  static bool PasteWithKeys(BrowserWindow& window) {
    // The spy is made before the key press so that a quick Finished is not missed. The first
    // argument of the first emission is the success flag.
    QSignalSpy finished(window.FileOps(), &FileOperationFlow::Finished);
    window.DetailsList()->setFocus();
    QTest::keyClick(window.DetailsList(), Qt::Key_V, Qt::ControlModifier);
    return finished.wait(kWaitMs) && finished.front().front().toBool();
  }

  // Made in init and reset in cleanup, so no file created by one test is seen by the next.
  std::unique_ptr<kavo::testing_support::HomeAndDriveD> place_;
  ScriptedPrompter prompter_;
};

// Every test starts with docs/letter.txt (10 bytes), src/"a b é.txt" (20 bytes, name in UTF-8),
// home/Desktop and tmp.
void FileCommandsTest::init() {
  place_ = std::make_unique<kavo::testing_support::HomeAndDriveD>();
  QVERIFY(place_->Valid());
  WriteFile(D() / "docs" / "letter.txt", 10);
  WriteFile(D() / "src" / "a b \xc3\xa9.txt", 20);
  fs::create_directories(D() / "home" / "Desktop");
  fs::create_directories(D() / "tmp");
  // Resetting the prompter empties shown, so each test sees only its own prompts.
  prompter_ = ScriptedPrompter();
  // Clearing the clipboard stops files copied or cut in one test from being pasted in the next.
  QApplication::clipboard()->clear();
}

void FileCommandsTest::cleanup() { place_.reset(); }

// entry is the position in the "newD" submenu (1 folder, 2 text document, 3 rich text document).
// names lists the names expected from triggering that entry again and again.
void FileCommandsTest::NewItemsTakeTheNextFreeNameAndAreRenamed_data() {
  QTest::addColumn<int>("entry");
  QTest::addColumn<QStringList>("names");
  QTest::addColumn<QString>("brokenLink");  // a link to nothing, made first
  // Folders number the next name as " (1)"; text documents append the digit straight before the
  // extension, as in "New Text Document1.txt".
  QTest::newRow("folder") << 1
                          << QStringList{QStringLiteral("New Folder"),
                                         QStringLiteral("New Folder (1)")}
                          << QString();
  QTest::newRow("text document") << 2
                                 << QStringList{QStringLiteral("New Text Document.txt"),
                                                QStringLiteral("New Text Document1.txt")}
                                 << QString();
  QTest::newRow("rich text document")
      << 3 << QStringList{QStringLiteral("New Rich Text Document.rtf")} << QString();
  // A link to nothing holds its name: the link is neither replaced nor an error.
  QTest::newRow("folder beside a broken link")
      << 1 << QStringList{QStringLiteral("New Folder (1)")} << QStringLiteral("New Folder");
  QTest::newRow("document beside a broken link")
      << 2 << QStringList{QStringLiteral("New Text Document1.txt")}
      << QStringLiteral("New Text Document.txt");
}

// The link is made before the window opens, so the first listing already holds the name it takes.
void FileCommandsTest::NewItemsTakeTheNextFreeNameAndAreRenamed() {
  QFETCH(int, entry);
  QFETCH(QStringList, names);
  QFETCH(QString, brokenLink);
  if (!brokenLink.isEmpty()) {
    fs::create_symlink(D() / "nowhere", D() / "docs" / brokenLink.toStdString());
  }
  auto window = MakeWindow();
  QVERIFY(window);
  QVERIFY(OpenAndWait(*window, "D:\\docs"));
  for (const QString& name : names) {
    // A new spy for each pass, so the wait is for the listing that follows this creation and not
    // an earlier one.
    QSignalSpy listed(window.get(), &BrowserWindow::ListingFinished);
    QVERIFY(TriggerPopEntry(*window, "newD", entry));
    QVERIFY(listed.wait(kWaitMs));
    const fs::path made = D() / "docs" / name.toStdString();
    // Entry 1 must make a folder and the others a regular file, and every document starts empty.
    QVERIFY2(entry == 1 ? fs::is_directory(made) : fs::is_regular_file(made), qPrintable(name));
    if (entry != 1) QCOMPARE(fs::file_size(made), std::uintmax_t{0});
    const QString key = QStringLiteral("D:\\docs\\") + name;
    QVERIFY(ItemKeys(*window).contains(key));
    QCOMPARE(window->ItemList()->SelectedKeys(), QStringList{key});
    QLineEdit* editor = NameEditor(*window);
    QVERIFY2(editor != nullptr, "the new item's name is not being edited");
    // Only the part before the first '.' is checked. For "New Text Document1.txt" that is "New
    // Text Document1", so the editor may show the name with or without its extension.
    QVERIFY(editor->text().startsWith(name.section('.', 0, 0)));
    // Escape ends the rename without changing the name. The QTRY waits until the editor is gone,
    // so the next pass starts with no editor open.
    QTest::keyClick(editor, Qt::Key_Escape);
    QTRY_VERIFY(NameEditor(*window) == nullptr);
  }
  QVERIFY(prompter_.shown.empty());
  if (!brokenLink.isEmpty()) QVERIFY(fs::is_symlink(D() / "docs" / brokenLink.toStdString()));
}

// In "My Computer" both the menu entries and the direct calls to NewItem and Paste must refuse.
void FileCommandsTest::NewItemsAndPasteOnlyWhereAFolderIsListed() {
  auto window = MakeWindow();
  QVERIFY(window);
  // A file is put on the clipboard first, so the disabled Paste below is due to the location and
  // not to an empty clipboard.
  QApplication::clipboard()->setMimeData(
      kavo::window::MimeForFiles({(D() / "docs" / "letter.txt").string()}, false));
  QVERIFY(OpenAndWait(*window, "My Computer"));
  emit window->Menus()->Pop()->aboutToShow();
  for (int entry = 1; entry <= 3; ++entry) {
    QVERIFY(!window->Menus()->Entry("newD", entry)->isEnabled());
  }
  // Entry 11 of "pop" is the Paste entry that the other tests trigger.
  QVERIFY(!window->Menus()->Entry("pop", 11)->isEnabled());
  QVERIFY(!window->Commands()->NewItem(kavo::window::NewItemKind::kFolder));
  QVERIFY(!window->Commands()->Paste());
  // In a folder, Paste waits for files on the clipboard: text is not enough.
  QVERIFY(OpenAndWait(*window, "D:\\src"));
  emit window->Menus()->Pop()->aboutToShow();
  QVERIFY(window->Menus()->Entry("newD", 1)->isEnabled());
  QVERIFY(window->Menus()->Entry("pop", 11)->isEnabled());
  // Replacing the files with text and showing the menu again makes the same entry disabled.
  QApplication::clipboard()->setText(QStringLiteral("just some words"));
  emit window->Menus()->Pop()->aboutToShow();
  QVERIFY(!window->Menus()->Entry("pop", 11)->isEnabled());
  QVERIFY(!fs::exists(D() / "New Folder"));
}

// Pastes a clipboard that holds only a text/uri-list, the way another program would write it, and
// expects a copy.
void FileCommandsTest::PasteOfAnotherProgramsUriListCopies() {
  auto window = MakeWindow();
  QVERIFY(window);
  // What another file manager puts there: percent-encoded URLs, CR LF line ends.
  const QByteArray url =
      QUrl::fromLocalFile(QString::fromStdString((D() / "src" / "a b \xc3\xa9.txt").string()))
          .toEncoded();
  // Checks that the URL really is percent-encoded, so the paste must decode it to find the source.
  QVERIFY(url.contains("%20") && url.contains("%C3%A9"));
  auto* data = new QMimeData;
  data->setData(QStringLiteral("text/uri-list"), url + "\r\n");
  // QClipboard takes ownership of the QMimeData, so it is not deleted here.
  QApplication::clipboard()->setMimeData(data);
  QVERIFY(OpenAndWait(*window, "D:\\docs"));
  QSignalSpy finished(window->FileOps(), &FileOperationFlow::Finished);
  QVERIFY(TriggerPopEntry(*window, "pop", 11));
  QVERIFY(finished.wait(kWaitMs));
  QVERIFY(finished.front().front().toBool());
  QCOMPARE(ReadFile(D() / "docs" / "a b \xc3\xa9.txt"), std::string(20, 'x'));
  // The source is still there: a uri-list with no cut marker is a copy.
  QVERIFY(fs::exists(D() / "src" / "a b \xc3\xa9.txt"));
  // The listing refreshes after the transfer ends, so the new row is waited for instead of checked
  // at once.
  QTRY_VERIFY(ItemKeys(*window).contains(QStringLiteral("D:\\docs\\a b \u00e9.txt")));
}

void FileCommandsTest::CopiedOrCutItemsArePastedIntoTheListedFolder_data() {
  QTest::addColumn<bool>("cut");
  QTest::newRow("copy") << false;
  QTest::newRow("cut") << true;
}

// The nested folder shows that pasting a folder copies or moves everything under it.
void FileCommandsTest::CopiedOrCutItemsArePastedIntoTheListedFolder() {
  QFETCH(bool, cut);
  fs::create_directories(D() / "src" / "tree" / "inner");
  WriteFile(D() / "src" / "tree" / "inner" / "deep.txt", 5);
  auto window = MakeWindow();
  QVERIFY(window);
  QVERIFY(OpenAndWait(*window, "D:\\src"));
  QTreeView* list = window->DetailsList();
  QVERIFY(window->ItemList()->SelectKey(QStringLiteral("D:\\src\\tree"), false));
  list->setFocus();
  QTest::keyClick(list, cut ? Qt::Key_X : Qt::Key_C, Qt::ControlModifier);
  // The clipboard is read back with the same FilesIn that reads other programs' data, so the
  // window's own write is checked in that form too.
  const kavo::window::ClipboardFiles onClipboard =
      kavo::window::FilesIn(QApplication::clipboard()->mimeData());
  QCOMPARE(onClipboard.hostPaths, std::vector<std::string>{(D() / "src" / "tree").string()});
  QCOMPARE(onClipboard.cut, cut);
  QVERIFY(OpenAndWait(*window, "D:\\docs"));
  QVERIFY(PasteWithKeys(*window));
  QCOMPARE(ReadFile(D() / "docs" / "tree" / "inner" / "deep.txt"), std::string(5, 'x'));
  // The source folder remains only when it was copied.
  QCOMPARE(fs::exists(D() / "src" / "tree"), !cut);
  QTRY_VERIFY(ItemKeys(*window).contains(QStringLiteral("D:\\docs\\tree")));
  // Moved files are gone from where the clipboard points: it is cleared; a copy stays.
  QCOMPARE(kavo::window::FilesIn(QApplication::clipboard()->mimeData()).hostPaths.empty(), cut);
}

// Copy from a file's item menu, then paste into a different folder than the one listed, chosen by
// opening the menu on that folder.
void FileCommandsTest::ItemMenuCopiesAndPastesIntoTheFolderClicked() {
  fs::create_directories(D() / "src" / "into");
  auto window = MakeWindow();
  QVERIFY(window);
  auto* itemMenus = window->findChild<kavo::window::ItemMenus*>();
  QVERIFY(itemMenus != nullptr);
  QVERIFY(OpenAndWait(*window, "D:\\src"));
  QTreeView* list = window->DetailsList();
  // Selects the item, flushes pending selection updates so the menu is built for it, and opens the
  // item menu at the centre of its row. Returns null when the key is not listed or cannot be
  // selected.
  const auto menuOn = [&](const QString& key) -> QMenu* {
    const std::optional<int> row = window->Items()->RowOfKey(key);
    if (!row || !window->ItemList()->SelectKey(key, true)) return nullptr;
    window->Selection()->Flush();
    return itemMenus->ShowAt(list, list->visualRect(window->Items()->index(*row, 0)).center());
  };
  // Matches the action text exactly, '&' mnemonic included, and returns null when there is no such
  // entry.
  const auto entry = [](QMenu* menu, const QString& text) -> QAction* {
    for (QAction* action : menu->actions()) {
      if (action->text() == text) return action;
    }
    return nullptr;
  };
  QMenu* onFile = menuOn(QStringLiteral("D:\\src\\a b \u00e9.txt"));
  QVERIFY(onFile != nullptr);
  QVERIFY(entry(onFile, QStringLiteral("&Paste")) == nullptr);  // only a folder takes files
  QAction* copy = entry(onFile, QStringLiteral("&Copy"));
  QVERIFY(copy != nullptr && copy->isEnabled());
  copy->trigger();
  // The menu is hidden before the next one opens, so only one item menu is up at a time.
  onFile->hide();
  QMenu* onFolder = menuOn(QStringLiteral("D:\\src\\into"));
  QVERIFY(onFolder != nullptr);
  QAction* paste = entry(onFolder, QStringLiteral("&Paste"));
  QVERIFY(paste != nullptr && paste->isEnabled());
  QSignalSpy finished(window->FileOps(), &FileOperationFlow::Finished);
  paste->trigger();
  onFolder->hide();
  QVERIFY(finished.wait(kWaitMs));
  // The file lands in the folder that was clicked, "into", not in the listed folder src, and the
  // original stays where it was.
  QCOMPARE(ReadFile(D() / "src" / "into" / "a b \xc3\xa9.txt"), std::string(20, 'x'));
  QVERIFY(fs::exists(D() / "src" / "a b \xc3\xa9.txt"));
}

// A file name with '<' and '&' checks that item names are escaped in the HTML.
void FileCommandsTest::SaveItemsListWritesTheTableUnderTheAnsweredName() {
  WriteFile(D() / "docs" / "a<b&c.txt", 3);
  fs::create_directories(D() / "lists");
  const fs::path target = D() / "lists" / "chosen.htm";
  auto window = MakeWindow();
  QVERIFY(window);
  QVERIFY(OpenAndWait(*window, "D:\\docs"));
  QString proposed;
  bool answered = false;
  // The single-shot timer fires inside the modal dialog's event loop. The object name check makes
  // sure it answers only the save-list dialog. It records the proposed file name, then accepts it
  // with the chosen path.
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr || dialog->objectName() != kavo::window::kSaveItemsListDialog) return;
    proposed = dialog->selectedFiles().value(0).section('/', -1);
    dialog->selectFile(QString::fromStdString(target.string()));
    static_cast<QDialog*>(dialog)->accept();
    answered = true;
  });
  // SaveItemsList blocks in the dialog until the timer above answers it.
  QVERIFY(window->Commands()->SaveItemsList());
  QVERIFY(answered);
  QCOMPARE(proposed, QStringLiteral("Item list for docs.htm"));
  const std::string html = ReadFile(target);
  // Every item row starts with CR LF, names are HTML-escaped, and the file ends with the closing
  // tags and CR LF.
  QVERIFY2(html.starts_with("<html><body><table border=1><tr><th>Name</th><th>"), html.c_str());
  QVERIFY2(html.find("\r\n<tr><td>a&lt;b&amp;c") != std::string::npos, html.c_str());
  QVERIFY2(html.find("\r\n<tr><td>letter") != std::string::npos, html.c_str());
  QVERIFY(html.ends_with("</tr>\r\n</table></body></html>\r\n"));
}

void FileCommandsTest::ExportDiskImageCopiesTheImagesFilesIntoThePickedFolder() {
  // Returns an empty string when the image of D was built, and otherwise the error text, which the
  // failure message then shows.
  const std::string built = kavo::testing_support::BuildImageOfD(prompter_);
  QVERIFY2(built.empty(), built.c_str());
  fs::create_directories(D() / "export");
  auto window = MakeWindow();
  QVERIFY(window);
  QVERIFY(OpenAndWait(*window, "Archives\\HD"));
  QVERIFY(window->ItemList()->SelectKey(QStringLiteral("Archives\\HD\\D:"), false));
  window->Selection()->Flush();
  // With the drive image selected, the File menu's export entry must be both visible and enabled.
  QAction* entry = window->Menus()->Entry("file", kavo::window::kFileExport);
  QVERIFY(entry->isVisible() && entry->isEnabled());
  // Answers the folder dialog with the export folder once it opens.
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
    dialog->selectFile(QString::fromStdString((D() / "export").string()));
    static_cast<QDialog*>(dialog)->accept();
  });
  QSignalSpy finished(window->FileOps(), &FileOperationFlow::Finished);
  entry->trigger();
  QVERIFY(finished.wait(kWaitMs));
  QVERIFY(finished.front().front().toBool());
  // The images are read from home/Archives/HD, which is where they are compared against their
  // copies.
  const fs::path images = fs::path(place_->home.path().toStdString()) / "Archives" / "HD";
  int exported = 0;
  // Every file except the search index must have a byte-identical copy in the export folder.
  for (const fs::directory_entry& file : fs::directory_iterator(images)) {
    // The search index beside an image is the searches' own: made again where it is missing.
    if (file.path().string().ends_with(kavo::search::index_format::kFileSuffix)) continue;
    const fs::path copy = D() / "export" / file.path().filename();
    QVERIFY2(fs::exists(copy), copy.c_str());
    QCOMPARE(ReadFile(copy), ReadFile(file.path()));
    ++exported;
  }
  QVERIFY(exported >= 2);  // the record and info files at least
}

void FileCommandsTest::ExitEndsAWindowThatWouldOnlyHideOrAsk() {
  // Runs once with hide-on-close set and once with ask-before-closing set. Exit must end the
  // window in both cases, without hiding it and without a prompt.
  for (const bool hide : {true, false}) {
    kavo::window::WindowStart start = kavo::testing_support::TestWindowStart(nullptr, &prompter_);
    start.hideOnClose = hide;
    start.askBeforeClosing = !hide;
    // The window lives on the stack, so each pass destroys it before the next one starts.
    BrowserWindow window(start);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.Menus()->Entry("file", kavo::window::kFileExit)->trigger();
    QTRY_VERIFY(!window.isVisible());
    QVERIFY(!window.isMinimized());
    QCOMPARE(window.BrowseMode(), std::string("X"));  // shut down, not hidden to the tray
    QVERIFY(prompter_.shown.empty());
  }
}

// The tests show real widgets, so they need a full QApplication instead of the GUI-less main used
// for the clipboard tests.
QTEST_MAIN(FileCommandsTest)
#include "file_commands_test.moc"
