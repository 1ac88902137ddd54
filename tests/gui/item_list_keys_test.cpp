// The item list's own keys and clicks: sorting by each kind of column with folders first and
// the filter's matches kept in place, type-to-select, F2 renaming on disk with its refusals,
// and the other keys of the list (F4, F5, Shift+F5, Up on the first item, Ctrl+A,
// Shift+Enter); offscreen.

#include "window/item_list_keys.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "gui/window_fixture.h"
#include "gui/window_wait.h"
#include "platform/platform_env.h"
#include "support/scripted_prompter.h"
#include "tree/folder_tree.h"
#include "window/browser_window.h"

using kavo::testing_support::ItemKeys;
using kavo::testing_support::OpenAndWait;
using kavo::testing_support::ScriptedPrompter;
using kavo::testing_support::WriteFile;
using kavo::window::BrowserWindow;

namespace {

// Tests, run offscreen, how the item list reacts to header clicks, typed letters, F2 and its other
// keys and double clicks. init builds D:\docs on a fake drive with three files of 9, 10 and 100
// KiB and two folders, each given a different age, so that name, size and date each give a
// different order. Each test shows a fresh window through ShownWindow, opens a place with
// OpenAndWait, drives it with QTest keys or mouse events, and reads the order back through Names
// or ItemKeys. The ScriptedPrompter records the messages, statuses and beeps the window produces,
// which lets a silent refusal be told apart from a reported one. cleanup drops the fake place
// after every test.
constexpr std::size_t kKiB = 1024;

// Stamps the file about `yearsAgo` years in the past; only the order of the stamps matters.
void SetYearsAgo(const std::filesystem::path& path, int yearsAgo) {
  // Years are counted as 365 days back from the clock's present, so the ages 2 to 6 used in init
  // give each item its own time.
  std::filesystem::last_write_time(
      path, std::filesystem::file_time_type::clock::now() - std::chrono::days(365 * yearsAgo));
}

// The items' last path components, top to bottom, "|" for the separator.
QString Names(const BrowserWindow& window) {
  QStringList names;
  for (const QString& key : ItemKeys(window)) {
    // The separator row's key "-=-" becomes "|"; any other key keeps only the text after its last
    // backslash, so "D:\\docs\\b9.txt" gives "b9.txt".
    names << (key == QLatin1String("-=-") ? QStringLiteral("|") : key.section('\\', -1));
  }
  // Joined with spaces, which gives expected strings such as "alpha Zeta A10.log b9.txt c100.jpg".
  return names.join(' ');
}

// Looks the column up by its horizontal header text, so tests need not know column positions; -1
// when no header has that title.
int ColumnOf(const BrowserWindow& window, const QString& title) {
  const QAbstractItemModel* model = window.Items();
  for (int column = 0; column < model->columnCount(); ++column) {
    if (model->headerData(column, Qt::Horizontal).toString() == title) return column;
  }
  return -1;
}

void ClickHeader(BrowserWindow& window, const QString& title) {
  QHeaderView* header = window.DetailsList()->header();
  const int column = ColumnOf(window, title);
  // A failure here returns only from this helper; the calling test is already marked failed.
  QVERIFY2(column >= 0, qPrintable(title));
  // Clicks the middle of the section; sectionViewportPosition takes the header's scroll offset
  // into account.
  const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                  header->height() / 2);
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}

}  // namespace

class ItemListKeysTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();
  void ColumnsSortByTheirKindWithFoldersFirst();
  void SortIsKeptForTheBrowseModeAcrossListings();
  void FilterMatchesAndSeparatorStayWhereTheyAre();
  void TypedLettersSelectTheNextMatchingItem();
  void F2RenamesOnDiskKeepingExtensionAndCase();
  void F2RefusesBadNames_data();
  void F2RefusesBadNames();
  void F2RefusesDrives();
  void F2DoesNothingWhileThePreviewIsOpen();
  void KeysOfTheList_data();
  void KeysOfTheList();
  void DoubleClickOnEmptySpaceTogglesThePreview();

 private:
  // Each window is wired to prompter_, so anything it says or beeps is recorded for the test to
  // check.
  std::unique_ptr<BrowserWindow> ShownWindow() {
    return kavo::testing_support::ShownTestWindow(prompter_);
  }
  // F2 on the item, the editor's text replaced by `name`, Enter.
  void RenameInPlace(BrowserWindow& window, const QString& key, const QString& name) {
    QVERIFY(window.ItemList()->SelectKey(key, true));
    QTreeView* list = window.DetailsList();
    list->setFocus();
    QTest::keyClick(list, Qt::Key_F2);
    auto* editor = list->viewport()->findChild<QLineEdit*>();
    QVERIFY(editor != nullptr);
    // The editor starts with the list's text for the item, which leaves out a file's extension
    // ("b9" for b9.txt).
    QCOMPARE(editor->text(), window.Items()->Item(*window.Items()->RowOfKey(key)).text);
    editor->setText(name);
    QTest::keyClick(editor, Qt::Key_Return);
    // Waits until the editor is destroyed, so the rename has been handled before the caller checks
    // the disk.
    QTRY_VERIFY(list->viewport()->findChild<QLineEdit*>() == nullptr);  // the editor is gone
  }

  // Real path of the folder shown as D:\docs.
  std::filesystem::path docs_;
  // Owns the fake home and drive D; reset in cleanup, so each test gets a new tree.
  std::unique_ptr<kavo::testing_support::HomeAndDriveD> place_;
  // Records what the window shows through its prompter: messages, statuses and beeps.
  ScriptedPrompter prompter_;
};

void ItemListKeysTest::init() {
  place_ = std::make_unique<kavo::testing_support::HomeAndDriveD>();
  QVERIFY(place_->Valid());
  // The drive's directory on disk stands for D:, so root / "docs" is listed as D:\docs.
  const std::filesystem::path root = place_->drive.path().toStdString();
  docs_ = root / "docs";
  // Texts sort "10 KB" < "100 KB" < "9 KB"; bytes do not.
  WriteFile(docs_ / "b9.txt", 9 * kKiB);
  WriteFile(docs_ / "A10.log", 10 * kKiB);
  WriteFile(docs_ / "c100.jpg", 100 * kKiB);
  // Ages in years: Zeta 6, b9 5, c100 4, A10 3, alpha 2, so an ascending date order gives Zeta
  // alpha b9.txt c100.jpg A10.log.
  SetYearsAgo(docs_ / "b9.txt", 5);
  SetYearsAgo(docs_ / "A10.log", 3);
  SetYearsAgo(docs_ / "c100.jpg", 4);
  std::filesystem::create_directories(docs_ / "Zeta");
  std::filesystem::create_directories(docs_ / "alpha");
  SetYearsAgo(docs_ / "Zeta", 6);
  SetYearsAgo(docs_ / "alpha", 2);
  std::filesystem::create_directories(root / "home" / "Desktop");
  std::filesystem::create_directories(root / "home" / "Documents");
  std::filesystem::create_directories(root / "tmp");
  // A fresh prompter, so no message, status or beep from an earlier test is counted.
  prompter_ = ScriptedPrompter();
}

void ItemListKeysTest::cleanup() { place_.reset(); }

void ItemListKeysTest::ColumnsSortByTheirKindWithFoldersFirst() {
  auto window = ShownWindow();
  QVERIFY(window);
  QVERIFY(OpenAndWait(*window, "D:\\docs"));
  // Default order is name ascending, folders first, ignoring case: "alpha" comes before "Zeta" and
  // "A10" before "b9".
  QCOMPARE(Names(*window), QStringLiteral("alpha Zeta A10.log b9.txt c100.jpg"));

  // Every click flips the order; the selection stays on its item.
  QVERIFY(window->ItemList()->SelectKey("D:\\docs\\b9.txt", false));
  ClickHeader(*window, "Name");
  QCOMPARE(window->ItemList()->SelectedKeys(), QStringList{"D:\\docs\\b9.txt"});
  // Name was already ascending, so this click makes it descending; the folders stay above the
  // files.
  QCOMPARE(Names(*window), QStringLiteral("Zeta alpha c100.jpg b9.txt A10.log"));
  ClickHeader(*window, "Size");
  // First Size click sorts by bytes, 9 < 10 < 100 KiB, giving b9 A10 c100; sorting the texts would
  // give "10 KB" < "100 KB" < "9 KB" instead.
  QCOMPARE(Names(*window), QStringLiteral("alpha Zeta b9.txt A10.log c100.jpg"));
  ClickHeader(*window, "Size");
  QCOMPARE(Names(*window), QStringLiteral("Zeta alpha c100.jpg A10.log b9.txt"));
  ClickHeader(*window, "Date Modified");
  // Dates ascending: the folders Zeta (6 years) then alpha (2 years), then the files b9 (5), c100
  // (4) and A10 (3).
  QCOMPARE(Names(*window), QStringLiteral("Zeta alpha b9.txt c100.jpg A10.log"));
  QCOMPARE(window->DetailsList()->header()->sortIndicatorSection(),
           ColumnOf(*window, "Date Modified"));
  QCOMPARE(window->DetailsList()->header()->sortIndicatorOrder(), Qt::AscendingOrder);

  ClickHeader(*window, "Type");
  const int type = ColumnOf(*window, "Type");
  const QAbstractItemModel* model = window->Items();
  QStringList fileTypes;
  // Starts at row 2 to skip the two folders, which stay first in any order.
  for (int row = 2; row < model->rowCount(); ++row) {
    fileTypes << model->data(model->index(row, type)).toString();
  }
  QVERIFY(Names(*window).startsWith(QStringLiteral("Zeta alpha ")));  // descending
  // Type texts are not hardcoded; the test checks only that each file's type compares, ignoring
  // case, not below the next one.
  for (int i = 1; i < fileTypes.size(); ++i) {
    QVERIFY2(fileTypes[i - 1].compare(fileTypes[i], Qt::CaseInsensitive) >= 0,
             qPrintable(fileTypes.join('|')));
  }
}

void ItemListKeysTest::SortIsKeptForTheBrowseModeAcrossListings() {
  auto window = ShownWindow();
  QVERIFY(window);
  QVERIFY(OpenAndWait(*window, "D:\\docs"));
  // Sorting is changed while in D:\docs, then checked after a visit to another place.
  ClickHeader(*window, "Size");  // name ascending flips to descending
  const QString bySize = QStringLiteral("Zeta alpha c100.jpg A10.log b9.txt");
  QCOMPARE(Names(*window), bySize);
  QVERIFY(OpenAndWait(*window, "My Computer"));
  // My Computer has its own order: its listing's.
  QCOMPARE(window->DetailsList()->header()->sortIndicatorSection(), 0);
  QVERIFY(OpenAndWait(*window, "D:\\docs"));
  // Back in D:\docs the size-descending order chosen before comes back without another click.
  QCOMPARE(Names(*window), bySize);
  QCOMPARE(window->DetailsList()->header()->sortIndicatorSection(), ColumnOf(*window, "Size"));
}

void ItemListKeysTest::FilterMatchesAndSeparatorStayWhereTheyAre() {
  auto window = ShownWindow();
  QVERIFY(window);
  // The filter is set before the listing, so the first listing already splits matches from the
  // rest.
  window->SetFilterText("*.log");
  QVERIFY(OpenAndWait(*window, "D:\\docs"));
  // The match A10.log comes right after the folders, then the separator, then the files that do
  // not match.
  QCOMPARE(Names(*window), QStringLiteral("alpha Zeta A10.log | b9.txt c100.jpg"));
  ClickHeader(*window, "Name");
  // Name descending reorders within each group, but the match stays above the separator.
  QCOMPARE(Names(*window), QStringLiteral("Zeta alpha A10.log | c100.jpg b9.txt"));
}

void ItemListKeysTest::TypedLettersSelectTheNextMatchingItem() {
  auto window = ShownWindow();
  QVERIFY(window);
  QVERIFY(OpenAndWait(*window, "D:\\docs"));
  QTreeView* list = window->DetailsList();
  list->setFocus();
  // Both letters arrive within the keyboard interval and form one search, "b9".
  QTest::keyClicks(list, "b9");
  QCOMPARE(window->ItemList()->SelectedKeys(), QStringList{"D:\\docs\\b9.txt"});
  // Waiting longer than keyboardInputInterval makes the next letter start a new search instead of
  // extending "b9".
  QTest::qWait(QApplication::keyboardInputInterval() + 100);
  QTest::keyClicks(list, "z");  // case does not matter
  QCOMPARE(window->ItemList()->SelectedKeys(), QStringList{"D:\\docs\\Zeta"});
  QTest::qWait(QApplication::keyboardInputInterval() + 100);
  // With a new search, "c" selects c100.jpg, the only item starting with c.
  QTest::keyClicks(list, "c");
  QCOMPARE(window->ItemList()->SelectedKeys(), QStringList{"D:\\docs\\c100.jpg"});
}

void ItemListKeysTest::F2RenamesOnDiskKeepingExtensionAndCase() {
  auto window = ShownWindow();
  QVERIFY(window);
  QVERIFY(OpenAndWait(*window, "D:\\docs"));
  // The spaces around the name are trimmed and the old extension .txt is put back, giving
  // Summary.txt.
  RenameInPlace(*window, "D:\\docs\\b9.txt", "  Summary ");
  QVERIFY(std::filesystem::exists(docs_ / "Summary.txt"));
  QVERIFY(!std::filesystem::exists(docs_ / "b9.txt"));
  QVERIFY(ItemKeys(*window).contains("D:\\docs\\Summary.txt"));
  // The list shows the new name without its extension.
  QCOMPARE(window->Items()->Item(*window->Items()->RowOfKey("D:\\docs\\Summary.txt")).text,
           QStringLiteral("Summary"));

  // Only the case changes: a different name on Linux.
  RenameInPlace(*window, "D:\\docs\\A10.log", "a10");
  QVERIFY(std::filesystem::exists(docs_ / "a10.log"));
  QVERIFY(!std::filesystem::exists(docs_ / "A10.log"));

  // The folder tree knows Zeta before the rename, so the checks below show the tree follows the
  // rename.
  QVERIFY(window->Folders()->Node("D:\\docs\\Zeta") != nullptr);
  // For a folder the dot stays part of the name; no extension is kept or added.
  RenameInPlace(*window, "D:\\docs\\Zeta", "Omega.d");
  QVERIFY(std::filesystem::is_directory(docs_ / "Omega.d"));
  QVERIFY(ItemKeys(*window).contains("D:\\docs\\Omega.d"));
  QVERIFY(window->Folders()->Node("D:\\docs\\Zeta") == nullptr);
  QVERIFY(window->Folders()->Node("D:\\docs\\Omega.d") != nullptr);
  // Gives a queued message time to arrive before checking that nothing was shown.
  QTest::qWait(20);
  QVERIFY(prompter_.shown.empty());
}

void ItemListKeysTest::F2RefusesBadNames_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("message");  // a part of it; empty: nothing is said
  // "c100" gets the .txt extension back and collides with the c100.txt the test writes.
  QTest::newRow("exists") << "c100"
                          << "already exists";
  QTest::newRow("forbidden character") << "a:b"
                                       << "cannot contain";
  QTest::newRow("separator") << "x\\y"
                             << "cannot contain";
  // Only spaces: trimmed to nothing, refused without a message.
  QTest::newRow("empty") << "   "
                         << "";
  // The same name as now: nothing to do and nothing said.
  QTest::newRow("unchanged") << "b9"
                             << "";
}

void ItemListKeysTest::F2RefusesBadNames() {
  QFETCH(QString, name);
  QFETCH(QString, message);
  // A 1-byte c100.txt is written for the "exists" row; its size is checked later to show it was
  // not overwritten.
  WriteFile(docs_ / "c100.txt", 1);
  auto window = ShownWindow();
  QVERIFY(window);
  QVERIFY(OpenAndWait(*window, "D:\\docs"));
  RenameInPlace(*window, "D:\\docs\\b9.txt", name);
  QVERIFY(std::filesystem::exists(docs_ / "b9.txt"));
  QCOMPARE(std::filesystem::file_size(docs_ / "c100.txt"), 1u);
  QVERIFY(ItemKeys(*window).contains("D:\\docs\\b9.txt"));
  if (message.isEmpty()) {
    QTest::qWait(20);
    QVERIFY(prompter_.shown.empty());
    return;
  }
  // Exactly one message, and it must contain the row's fragment.
  QTRY_COMPARE(prompter_.shown.size(), std::size_t{1});
  QVERIFY2(QString::fromStdString(prompter_.shown[0].text).contains(message),
           prompter_.shown[0].text.c_str());
}

void ItemListKeysTest::F2RefusesDrives() {
  auto window = ShownWindow();
  QVERIFY(window);
  QVERIFY(OpenAndWait(*window, "My Computer"));
  QVERIFY(window->Items()->rowCount() > 0);
  // The first item of My Computer is a drive, which F2 refuses.
  QVERIFY(window->ItemList()->SelectKey(window->Items()->Item(0).key, true));
  QTest::keyClick(window->DetailsList(), Qt::Key_F2);
  // No editor is opened; the refusal is one message and one beep.
  QVERIFY(window->DetailsList()->viewport()->findChild<QLineEdit*>() == nullptr);
  QTRY_COMPARE(prompter_.shown.size(), std::size_t{1});
  QCOMPARE(prompter_.beeps, 1);
}

void ItemListKeysTest::F2DoesNothingWhileThePreviewIsOpen() {
  auto window = ShownWindow();
  QVERIFY(window);
  QVERIFY(OpenAndWait(*window, "D:\\docs"));
  window->TogglePreview(3000);
  QVERIFY(window->PreviewOpen());
  QVERIFY(window->ItemList()->SelectKey("D:\\docs\\b9.txt", true));
  QTest::keyClick(window->DetailsList(), Qt::Key_F2);
  QVERIFY(window->DetailsList()->viewport()->findChild<QLineEdit*>() == nullptr);
  // Instead of an editor, F2 leaves exactly one status message.
  QCOMPARE(prompter_.statuses.size(), std::size_t{1});
  // Once the preview is closed, the same F2 opens the editor.
  window->TogglePreview(0);
  QTest::keyClick(window->DetailsList(), Qt::Key_F2);
  QVERIFY(window->DetailsList()->viewport()->findChild<QLineEdit*>() != nullptr);
}

namespace {

// What a key of the list is expected to have done.
enum class KeyEffect {
  kAddressFocused,   // the address bar has the focus, its text not selected
  kAddressSelected,  // the address bar has the focus and its whole text is selected
  kListKeepsFocus,   // nothing moved to the address bar
  // Every row of the list is selected.
  kAllSelected,
  // The preview's open state is the opposite of what it was before the key.
  kPreviewToggled,
  kOpenedSelected,  // the selected folder is the place shown
  kListedAgain,     // a file made after the listing is there, the selection kept
};

// The id the test waits on with Deferred().Pending before it moves the focus itself.
constexpr int kFocusAddressAction = 89;

// True also when the focus is on a child of the address bar, such as its line edit.
bool AddressHasFocus(const BrowserWindow& window) {
  QWidget* focus = window.focusWidget();
  return focus == window.AddressBar() || window.AddressBar()->isAncestorOf(focus);
}

}  // namespace

void ItemListKeysTest::KeysOfTheList_data() {
  QTest::addColumn<int>("key");
  QTest::addColumn<int>("modifiers");
  QTest::addColumn<QString>("selected");
  QTest::addColumn<int>("effect");
  // The QTest columns are declared as int, so the key, the modifiers and the effect are stored as
  // ints and cast back in KeysOfTheList.
  const auto row = [](const char* name, Qt::Key key, Qt::KeyboardModifiers modifiers,
                      const char* selected, KeyEffect effect) {
    QTest::newRow(name) << int(key) << int(modifiers) << QString::fromLatin1(selected)
                        << int(effect);
  };
  row("F4", Qt::Key_F4, Qt::NoModifier, "D:\\docs\\b9.txt", KeyEffect::kAddressFocused);
  // alpha is the first item (folders first, name ascending), so Up from it leaves the list for the
  // address bar.
  row("Up on the first item", Qt::Key_Up, Qt::NoModifier, "D:\\docs\\alpha",
      KeyEffect::kAddressSelected);
  // From b9.txt, Up moves to the item above, A10.log, and the focus stays in the list.
  row("Up further down", Qt::Key_Up, Qt::NoModifier, "D:\\docs\\b9.txt",
      KeyEffect::kListKeepsFocus);
  row("Ctrl+A", Qt::Key_A, Qt::ControlModifier, "D:\\docs\\b9.txt", KeyEffect::kAllSelected);
  row("Shift+Enter", Qt::Key_Return, Qt::ShiftModifier, "D:\\docs\\b9.txt",
      KeyEffect::kPreviewToggled);
  row("Shift+F5 on a folder", Qt::Key_F5, Qt::ShiftModifier, "D:\\docs\\alpha",
      KeyEffect::kOpenedSelected);
  row("F5", Qt::Key_F5, Qt::NoModifier, "D:\\docs\\b9.txt", KeyEffect::kListedAgain);
}

void ItemListKeysTest::KeysOfTheList() {
  QFETCH(int, key);
  QFETCH(int, modifiers);
  QFETCH(QString, selected);
  QFETCH(int, effect);
  auto window = ShownWindow();
  QVERIFY(window);
  QVERIFY(OpenAndWait(*window, "D:\\docs"));
  QVERIFY(window->ItemList()->SelectKey(selected, true));
  // The address bar had the focus at start: its deferred selection must not count here.
  QTRY_VERIFY(!window->Deferred().Pending(kFocusAddressAction));
  QTreeView* list = window->DetailsList();
  list->setFocus();
  // Makes sure the focus really moved to the list before the key is sent.
  QVERIFY(window->focusWidget() == list);
  const bool previewWasOpen = window->PreviewOpen();
  // late.txt is written after the listing and before the key, so only a key that lists the folder
  // again shows it.
  WriteFile(docs_ / "late.txt", 1);
  QTest::keyClick(list, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
  switch (KeyEffect(effect)) {
    // Checked at once, with no waiting, unlike Up on the first item.
    case KeyEffect::kAddressFocused:
      QVERIFY(AddressHasFocus(*window));
      break;
    case KeyEffect::kAddressSelected:
      // QTRY because the focus and the selection of the text may arrive later.
      QTRY_VERIFY(AddressHasFocus(*window));
      QVERIFY(!window->AddressBar()->currentText().isEmpty());
      QTRY_COMPARE(window->AddressBar()->lineEdit()->selectedText(),
                   window->AddressBar()->currentText());
      break;
    case KeyEffect::kListKeepsFocus:
      // Waits long enough for a later move of the focus to have happened.
      QTest::qWait(200);
      QVERIFY(window->focusWidget() == list);
      QCOMPARE(window->ItemList()->SelectedKeys(), QStringList{"D:\\docs\\A10.log"});
      break;
    case KeyEffect::kAllSelected:
      QCOMPARE(window->ItemList()->SelectedKeys().size(), window->Items()->rowCount());
      // Five rows: the original items; late.txt has not been listed.
      QCOMPARE(window->Items()->rowCount(), 5);
      break;
    case KeyEffect::kPreviewToggled:
      QCOMPARE(window->PreviewOpen(), !previewWasOpen);
      QCOMPARE(std::filesystem::exists(docs_ / "b9.txt"), true);  // not opened or moved
      break;
    case KeyEffect::kOpenedSelected:
      // Shift+F5 opens the selected folder instead of listing the current one again.
      QTRY_COMPARE(window->CurPath(), std::string("D:\\docs\\alpha"));
      break;
    case KeyEffect::kListedAgain:
      // F5 lists the folder again: late.txt appears, the place is unchanged and b9.txt stays
      // selected.
      QTRY_VERIFY(ItemKeys(*window).contains("D:\\docs\\late.txt"));
      QCOMPARE(window->CurPath(), std::string("D:\\docs"));
      QCOMPARE(window->ItemList()->SelectedKeys(), QStringList{"D:\\docs\\b9.txt"});
      break;
  }
}

void ItemListKeysTest::DoubleClickOnEmptySpaceTogglesThePreview() {
  auto window = ShownWindow();
  QVERIFY(window);
  QVERIFY(OpenAndWait(*window, "D:\\docs"));
  QTreeView* list = window->DetailsList();
  // Five pixels above the bottom of the viewport, below the five rows, so no item is there; the
  // next line checks it.
  const QPoint space(list->viewport()->width() / 2, list->viewport()->height() - 5);
  QVERIFY(!list->indexAt(space).isValid());
  QVERIFY(!window->PreviewOpen());
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, space);
  QVERIFY(window->PreviewOpen());
  // Its edge lies where the pointer was.
  const int edge = window->SecondSplitter()->sizes().value(0);
  const int pointer = list->viewport()->mapTo(window->SecondSplitter(), space).x();
  // Allows 4 pixels between the splitter's edge and the pointer.
  QVERIFY2(std::abs(edge - pointer) <= 4, qPrintable(QString("%1 %2").arg(edge).arg(pointer)));
  // A second double click on empty space, near the left edge, closes the preview.
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, QPoint(5, space.y()));
  QVERIFY(!window->PreviewOpen());
  // On an item the double click opens the item instead.
  const std::optional<int> row = window->Items()->RowOfKey("D:\\docs\\alpha");
  QVERIFY(row.has_value());
  // The spy is made before the clicks, so a listing that finishes during them is still counted.
  QSignalSpy listed(window.get(), &BrowserWindow::ListingFinished);
  const QPoint item = list->visualRect(window->Items()->index(*row, 0)).center();
  // A single click first selects the item; the double click then opens it.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item);
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, item);
  // count() covers a listing already finished; otherwise waits up to 10 seconds for one.
  QVERIFY(listed.count() > 0 || listed.wait(10000));
  QCOMPARE(window->CurPath(), std::string("D:\\docs\\alpha"));
  QVERIFY(!window->PreviewOpen());
}

QTEST_MAIN(ItemListKeysTest)
#include "item_list_keys_test.moc"
