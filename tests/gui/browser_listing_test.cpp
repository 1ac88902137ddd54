// OpenFolder and the views in the whole window: files selected, images in "Archives", the
// filter separator, refresh in place, hidden files, the four views, the desktop's places,
// the resume file and the column layouts kept per browse mode.

#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStatusBar>
#include <QStackedLayout>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "gui/window_fixture.h"
#include "gui/window_wait.h"
#include "platform/file_system.h"
#include "platform/platform_env.h"
#include "platform/progress.h"
#include "search/image_builder.h"
#include "storage/ezio.h"
#include "storage/utility_command.h"
#include "support/scripted_prompter.h"
#include "tree/folder_tree.h"
#include "tree/tree_nodes.h"
#include "window/browser_window.h"

using kavo::testing_support::OpenAndWait;
using kavo::testing_support::ScriptedPrompter;
using kavo::testing_support::WriteFile;
using kavo::testing_support::ItemKeys;
using kavo::window::BrowserWindow;
using kavo::window::WindowStart;

namespace {

// Reads the cell at (row, column) of the window's item model with the default display role and
// returns it as text, so the tests can check what a column shows by its index.
QString Text(const BrowserWindow& window, int row, int column) {
  const QAbstractItemModel* model = window.Items();
  return model->data(model->index(row, column)).toString();
}

}  // namespace

// Qt Test runs each private slot in turn and calls init before each and cleanup after it, so every
// test starts with a newly written drive D: and a fresh prompter. A slot whose name ends in _data
// supplies the rows for the slot of the same name, which then runs once per row.
class BrowserListingTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();
  void FilePathListsItsFolderWithTheFileSelected();
  void ArchivesListsKindFoldersAndImages();
  void ImageFolderShowsFolderColumnsAndItsFilesStayInTheImage();
  void PlaceThatCannotBeShownIsToldAndTheWindowStays_data();
  void PlaceThatCannotBeShownIsToldAndTheWindowStays();
  void AccessoriesPlacesShowTheirNames_data();
  void AccessoriesPlacesShowTheirNames();
  void FilterPutsMatchingFilesFirstBehindASeparator();
  void ReopeningTheFolderRefreshesInPlace();
  void HiddenFilesAreDimmedOrLeftOut();
  void FourViewsShowTheSameItems();
  void FolderSizesAskFirstAndFillTheSizeColumn();
  void PlaceNamesAndDesktopPlaces();
  void CompletedListingWritesTheResumeFile();
  void LeavingAModeStoresItsColumnsAndIconsRestartAsThumbnails();

 private:
  // A window whose profile, desktop and documents lie on drive D:.
  std::unique_ptr<BrowserWindow> MakeWindow(kavo::EzIO* store = nullptr) {
    // The window gets a pointer to prompter_, so every message it shows and every answer it needs
    // goes through the scripted prompter, and the member must outlive the window.
    return std::make_unique<BrowserWindow>(
        kavo::testing_support::TestWindowStart(store, &prompter_));
  }

  // Builds the disk image of drive D: through the test support and fails the current test with the
  // returned error text whenever that text is not empty.
  void BuildImageOfD() {
    const std::string error = kavo::testing_support::BuildImageOfD(prompter_);
    QVERIFY2(error.empty(), error.c_str());
  }

  // Host folder that the window sees as D:\; a file written at root_ / "docs" / "photo.jpg" is
  // opened as D:\docs\photo.jpg.
  std::filesystem::path root_;
  // Owns the profile folder and the drive folder for one test; init makes it and cleanup drops it.
  std::unique_ptr<kavo::testing_support::HomeAndDriveD> place_;
  // Records every message and prompt the window raises and hands back the answers and inputs
  // queued in it, in order.
  ScriptedPrompter prompter_;
};

void BrowserListingTest::init() {
  // A new fixture for every test, so files removed or added by one test never reach the next.
  place_ = std::make_unique<kavo::testing_support::HomeAndDriveD>();
  QVERIFY(place_->Valid());
  root_ = place_->drive.path().toStdString();
  WriteFile(root_ / "docs" / "letter.txt", 10);
  WriteFile(root_ / "docs" / "photo.jpg", 20);
  WriteFile(root_ / "docs" / "notes.txt", 30);
  // Its name starts with a dot, which makes it the hidden file that HiddenFilesAreDimmedOrLeftOut
  // shows dimmed or leaves out.
  WriteFile(root_ / "docs" / ".secret", 5);
  std::filesystem::create_directories(root_ / "docs" / "sub");
  // The desktop folder with one folder of its own, used by PlaceNamesAndDesktopPlaces to check the
  // order of the desktop's items.
  std::filesystem::create_directories(root_ / "home" / "Desktop" / "onDesk");
  std::filesystem::create_directories(root_ / "home" / "Documents");
  // Folder in which CompletedListingWritesTheResumeFile expects the resume file D:\tmp\Q.Ls1.
  std::filesystem::create_directories(root_ / "tmp");
  // Drops the messages and scripted answers left over from the previous test.
  prompter_ = ScriptedPrompter();
}

void BrowserListingTest::cleanup() {
  place_.reset();
}

// A path that names a file lists the file's folder, with that file alone selected.
void BrowserListingTest::FilePathListsItsFolderWithTheFileSelected() {
  auto window = MakeWindow();
  // OpenAndWait fails the test unless it reports success for the opened place.
  QVERIFY(OpenAndWait(*window, "D:\\docs\\photo.jpg"));
  QCOMPARE(window->CurPath(), std::string("D:\\docs"));
  // SelectedKeys holds exactly one key; if the list were not selected in this way the comparison
  // with a one-element list would fail.
  QCOMPARE(window->ItemList()->SelectedKeys(), QStringList{QStringLiteral("D:\\docs\\photo.jpg")});
  QCOMPARE(window->SelPath(), std::string("D:\\docs\\photo.jpg"));
  // The item before it is not selected: only the opened file.
  QVERIFY(ItemKeys(*window).contains(QStringLiteral("D:\\docs\\letter.txt")));
}

// The collection root, a kind folder inside it and an image inside that, each opened in turn.
void BrowserListingTest::ArchivesListsKindFoldersAndImages() {
  // The image must exist before the window is made, so the first listing of "Archives" already
  // holds it.
  BuildImageOfD();
  auto window = MakeWindow();
  QVERIFY(OpenAndWait(*window, "Archives"));
  // The browse mode string is compared as it stands: "G" for the collection root here and "C" for
  // the kind folder below.
  QCOMPARE(window->BrowseMode(), std::string("G"));
  QVERIFY(ItemKeys(*window).contains(QStringLiteral("Archives\\HD")));
  QVERIFY(OpenAndWait(*window, "Archives\\HD"));
  QCOMPARE(window->BrowseMode(), std::string("C"));
  const QAbstractItemModel* model = window->Items();
  // Column 1 of the kind folder reads "File System", not a folder column, so the image columns are
  // in use.
  QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("File System"));
  // An image is listed under the kind folder by the drive's name with its colon, here
  // "Archives\\HD\\D:".
  const int image = ItemKeys(*window).indexOf(QStringLiteral("Archives\\HD\\D:"));
  // On failure the message lists every key joined by '|', so the test output shows what was listed
  // instead.
  QVERIFY2(image >= 0, qPrintable(ItemKeys(*window).join('|')));
  QVERIFY(!Text(*window, image, 2).isEmpty());  // the image's total size
  // Inside the image: the drive's folders as they were when it was made.
  QVERIFY(OpenAndWait(*window, "Archives\\HD\\D:"));
  QVERIFY2(ItemKeys(*window).join('|').contains(QStringLiteral("docs")),
           qPrintable(ItemKeys(*window).join('|')));
}

// A folder inside an image is listed with the ordinary folder columns, and opening one of its
// files does not leave the folder.
void BrowserListingTest::ImageFolderShowsFolderColumnsAndItsFilesStayInTheImage() {
  BuildImageOfD();
  auto window = MakeWindow();
  const QString folder = QStringLiteral("Archives\\HD\\D:\\docs");
  QVERIFY(OpenAndWait(*window, folder.toStdString()));
  const QAbstractItemModel* model = window->Items();
  QStringList headers;
  // Collects every header so the whole column layout is compared in one step.
  for (int column = 0; column < model->columnCount(); ++column) {
    headers << model->headerData(column, Qt::Horizontal).toString();
  }
  QCOMPARE(headers, QStringList({"Name", "Size", "Type", "Date Modified"}));
  const QStringList keys = ItemKeys(*window);
  const int sub = keys.indexOf(folder + QStringLiteral("\\sub"));
  const int letter = keys.indexOf(folder + QStringLiteral("\\letter.txt"));
  QVERIFY2(sub >= 0 && letter >= 0, qPrintable(keys.join('|')));
  // Folders and files each look like what they are, with their type and date.
  QCOMPARE(window->Items()->Item(sub).iconKey, QStringLiteral("fol"));
  QCOMPARE(window->Items()->Item(letter).iconKey, QStringLiteral("txt"));
  QCOMPARE(Text(*window, sub, 2), QStringLiteral("File Folder"));
  QVERIFY(!Text(*window, letter, 2).isEmpty() && Text(*window, letter, 2) != "File Folder");
  QVERIFY(!Text(*window, letter, 1).isEmpty());
  QVERIFY(!Text(*window, letter, 3).isEmpty());
  // QIcon has no equality, so both icons are rendered at 16 pixels and the images compared.
  const QIcon folderIcon = model->data(model->index(sub, 0), Qt::DecorationRole).value<QIcon>();
  const QIcon fileIcon = model->data(model->index(letter, 0), Qt::DecorationRole).value<QIcon>();
  QVERIFY(folderIcon.pixmap(16).toImage() != fileIcon.pixmap(16).toImage());

  // A file of the image is not a folder: gone from every drive, it is selected and the status
  // bar says where it was.
  std::filesystem::remove(root_ / "docs" / "letter.txt");
  // Emitting Activated stands for opening the item by its key; the file no longer exists on D:, so
  // the window stays on the image folder.
  emit window->ItemList()->Activated(keys[letter]);
  QCOMPARE(window->CurPath(), folder.toStdString());
  // The row count is unchanged, so the activation did not relist the folder either.
  QCOMPARE(window->Items()->rowCount(), keys.size());
  QCOMPARE(window->ItemList()->SelectedKeys(), QStringList{keys[letter]});
  QVERIFY2(window->statusBar()->currentMessage().contains(QStringLiteral("disk image of D:")),
           qPrintable(window->statusBar()->currentMessage()));
  // A folder of the image opens.
  QSignalSpy finished(window.get(), &BrowserWindow::ListingFinished);
  emit window->ItemList()->Activated(keys[sub]);
  // Waits up to ten seconds for the listing, which finishes asynchronously; wait returns false on
  // timeout and fails the test.
  QVERIFY(finished.wait(10000));
  QCOMPARE(window->CurPath(), (folder + QStringLiteral("\\sub")).toStdString());
}

// Four places that cannot be shown: a missing folder, a drive letter that does not exist, a
// missing folder inside the image and an image the kind folder does not hold.
void BrowserListingTest::PlaceThatCannotBeShownIsToldAndTheWindowStays_data() {
  QTest::addColumn<QString>("place");
  QTest::newRow("missing folder") << QStringLiteral("D:\\nope\\missing");
  QTest::newRow("no such drive") << QStringLiteral("Q:\\nowhere");
  QTest::newRow("missing folder of an image") << QStringLiteral("Archives\\HD\\D:\\nope");
  QTest::newRow("missing image") << QStringLiteral("Archives\\HD\\Z:");
}

// Each row types its place into the address bar and expects one "Cannot find" message, with the
// window left on D:\docs exactly as before.
void BrowserListingTest::PlaceThatCannotBeShownIsToldAndTheWindowStays() {
  QFETCH(QString, place);
  BuildImageOfD();
  auto window = MakeWindow();
  // Two openings leave D:\home in the history, so the Back list has an entry to compare
  // afterwards.
  QVERIFY(OpenAndWait(*window, "D:\\home"));
  QVERIFY(OpenAndWait(*window, "D:\\docs"));
  const QStringList keys = ItemKeys(*window);
  // The Back list as it was before the failed attempt; it must come out unchanged.
  const std::vector<std::string> back = window->Visited().Back();
  // Clears the messages of the earlier openings, so the count checked below belongs to this
  // attempt alone.
  prompter_.shown.clear();
  QSignalSpy finished(window.get(), &BrowserWindow::ListingFinished);
  // Typed in the address bar and Enter pressed: the combo box has the focus and hands the
  // key to its field.
  window->AddressBar()->setEditText(place);
  QTest::keyClick(window->AddressBar(), Qt::Key_Return);
  // When no listing is running the refusal has already happened synchronously, and waiting would
  // only time out.
  if (window->Listing()) QVERIFY(finished.wait(10000));  // only images are looked into later
  QVERIFY(!window->Listing());
  std::string all;
  // All messages joined with " | " make the failure text of the next check.
  for (const kavo::Message& message : prompter_.shown) all += message.text + " | ";
  // Exactly one message: a second one would mean the refusal was reported twice.
  QVERIFY2(prompter_.shown.size() == 1, all.c_str());
  const std::string told = prompter_.shown.front().text;
  QVERIFY2(told.find("Cannot find") != std::string::npos, told.c_str());
  QVERIFY2(window->statusBar()->currentMessage().contains(QStringLiteral("Cannot find")),
           qPrintable(window->statusBar()->currentMessage()));
  // The place shown before is still there: its items, its address, its history.
  QCOMPARE(window->CurPath(), std::string("D:\\docs"));
  QCOMPARE(window->AddressBar()->currentText(), QStringLiteral("D:\\docs"));
  QCOMPARE(ItemKeys(*window), keys);
  QCOMPARE(window->Visited().Back(), back);
  // Nor does the folder tree keep a node for it.
  const QString missingKey = kavo::tree::KeyOf(kavo::tree::FixedPath(place));
  QVERIFY2(window->Folders()->Node(missingKey) == nullptr, qPrintable(missingKey));
}

// Each row pairs an accessories path with the name the address bar must show; the memos row ends
// with a backslash and its path part "WL" is shown as "My Memos".
void BrowserListingTest::AccessoriesPlacesShowTheirNames_data() {
  QTest::addColumn<QString>("place");
  QTest::addColumn<QString>("shown");
  QTest::newRow("memos") << QStringLiteral("accessories\\WL\\") << QStringLiteral("My Memos");
  QTest::newRow("backups") << QStringLiteral("accessories\\My Backups")
                           << QStringLiteral("My Backups");
  QTest::newRow("picks") << QStringLiteral("accessories\\My Picks") << QStringLiteral("My Picks");
}

void BrowserListingTest::AccessoriesPlacesShowTheirNames() {
  QFETCH(QString, place);
  QFETCH(QString, shown);
  auto window = MakeWindow();
  QVERIFY(OpenAndWait(*window, "D:\\docs"));
  // Called directly instead of through OpenAndWait, because these places are checked to leave no
  // listing running.
  window->OpenFolder(place.toStdString());
  QCOMPARE(window->AddressBar()->currentText(), shown);
  QVERIFY(!window->Listing());
  QVERIFY(prompter_.shown.empty());  // nothing to complain about: it is a place of its own
  // CurPath keeps the path exactly as given, trailing backslash included.
  QCOMPARE(window->CurPath(), place.toStdString());
}

// A filter sorts the matching files above a separator row and leaves folders at the top; clearing
// it removes the separator.
void BrowserListingTest::FilterPutsMatchingFilesFirstBehindASeparator() {
  auto window = MakeWindow();
  // Set before the first opening, so the very first listing of D:\docs is filtered.
  window->SetFilterText("*.jpg");
  QVERIFY(OpenAndWait(*window, "D:\\docs"));
  const QStringList keys = ItemKeys(*window);
  const int photo = keys.indexOf(QStringLiteral("D:\\docs\\photo.jpg"));
  // "-=-" is the key of the separator row.
  const int separator = keys.indexOf(QStringLiteral("-=-"));
  const int letter = keys.indexOf(QStringLiteral("D:\\docs\\letter.txt"));
  // photo.jpg sits right before the separator and letter.txt, which does not match "*.jpg", comes
  // after it.
  QVERIFY2(photo >= 0 && separator == photo + 1 && letter > separator, qPrintable(keys.join('|')));
  QVERIFY(keys.indexOf(QStringLiteral("D:\\docs\\sub")) < photo);  // folders stay first
  // Status panel 1 tells that the listing is filtered.
  QVERIFY(window->StatusPanel(1)->text().contains(QStringLiteral("Filtered")));

  // The filter is cleared before the folder is listed again.
  window->SetFilterText("");
  QVERIFY(OpenAndWait(*window, "D:\\"));
  QVERIFY(OpenAndWait(*window, "D:\\docs"));
  // Without a filter there is no separator row.
  QVERIFY(!ItemKeys(*window).contains(QStringLiteral("-=-")));
}

// Opening the folder already shown updates the model row by row instead of resetting it.
void BrowserListingTest::ReopeningTheFolderRefreshesInPlace() {
  auto window = MakeWindow();
  QVERIFY(OpenAndWait(*window, "D:\\docs"));
  const QStringList before = ItemKeys(*window);
  std::filesystem::remove(root_ / "docs" / "notes.txt");
  WriteFile(root_ / "docs" / "zz.txt", 1);
  // Both spies are attached after the first listing, so they only see the second one.
  QSignalSpy removed(window->Items(), &QAbstractItemModel::rowsRemoved);
  QSignalSpy reset(window->Items(), &QAbstractItemModel::modelReset);
  QVERIFY(OpenAndWait(*window, "D:\\docs"));
  const QStringList after = ItemKeys(*window);
  QVERIFY(!after.contains(QStringLiteral("D:\\docs\\notes.txt")));
  QVERIFY(after.contains(QStringLiteral("D:\\docs\\zz.txt")));
  QVERIFY(after.contains(QStringLiteral("D:\\docs\\letter.txt")));
  // The removed notes.txt leaves as rowsRemoved; none would mean the model was rebuilt another
  // way.
  QVERIFY(!removed.isEmpty());
  QCOMPARE(reset.count(), 0);  // the items that stayed were never dropped
}

// With hidden files on, the dot file is listed in a different foreground colour; turning the
// option off relists the folder without it.
void BrowserListingTest::HiddenFilesAreDimmedOrLeftOut() {
  auto window = MakeWindow();
  window->SetHiddenFiles(true);
  QVERIFY(OpenAndWait(*window, "D:\\docs"));
  const int secret = ItemKeys(*window).indexOf(QStringLiteral("D:\\docs\\.secret"));
  QVERIFY(secret >= 0);
  const QAbstractItemModel* model = window->Items();
  const int normal = ItemKeys(*window).indexOf(QStringLiteral("D:\\docs\\letter.txt"));
  // The foreground role differs between the hidden file and an ordinary one in the same column.
  QVERIFY(model->data(model->index(secret, 0), Qt::ForegroundRole) !=
          model->data(model->index(normal, 0), Qt::ForegroundRole));

  // The spy comes first because turning the option off starts the relisting.
  QSignalSpy finished(window.get(), &BrowserWindow::ListingFinished);
  window->SetHiddenFiles(false);
  QVERIFY(finished.wait(10000));
  QVERIFY(!ItemKeys(*window).contains(QStringLiteral("D:\\docs\\.secret")));
  QVERIFY(ItemKeys(*window).contains(QStringLiteral("D:\\docs\\letter.txt")));
  // The view action at index 6 follows the option and is unchecked after it is turned off.
  QVERIFY(!window->ViewAction(6)->isChecked());
}

// Each of the four views, picked through its view action, shows the same keys from the same model.
void BrowserListingTest::FourViewsShowTheSameItems() {
  auto window = MakeWindow();
  // Shown so that isVisible below reports on the actual view; widgets of a hidden window are never
  // visible.
  window->show();
  QVERIFY(OpenAndWait(*window, "D:\\docs"));
  const QStringList listed = ItemKeys(*window);
  for (int view : {0, 1, 2, 3}) {
    QSignalSpy finished(window.get(), &BrowserWindow::ListingFinished);
    // Triggering a view relists the folder, so each pass waits for ListingFinished.
    window->ViewAction(view)->trigger();
    QVERIFY(finished.wait(10000));
    QCOMPARE(window->ItemList()->View(), view);
    QVERIFY(window->ViewAction(view)->isChecked());
    QVERIFY(window->ItemList()->Current()->isVisible());
    // Every view is set on the single item model of the window, not on a copy.
    QCOMPARE(window->ItemList()->Current()->model(), window->Items());
    QCOMPARE(ItemKeys(*window), listed);
  }
  // Details shows the columns, the icon views do not.
  QCOMPARE(window->ItemList()->Current(), window->DetailsList());
}

// Turning folder sizes on asks first; No leaves the option off and the Size cell empty, Yes fills
// the folder's size after the listing.
void BrowserListingTest::FolderSizesAskFirstAndFillTheSizeColumn() {
  // The only file under sub lies one folder deeper, in inner, so the size shown for sub comes from
  // a nested file.
  WriteFile(root_ / "docs" / "sub" / "inner" / "big.bin", 4096);
  auto window = MakeWindow();
  QVERIFY(OpenAndWait(*window, "D:\\docs"));
  const int sub = ItemKeys(*window).indexOf(QStringLiteral("D:\\docs\\sub"));
  QVERIFY(sub >= 0);
  // No leaves the option off and the listing as it was.
  prompter_.answers = {kavo::MsgAnswer::kNo};
  // SetFolderSizes returns false when the warning is answered No.
  QVERIFY(!window->SetFolderSizes(true));
  QVERIFY(!window->ViewAction(7)->isChecked());
  QCOMPARE(prompter_.shown.back().title, std::string("Warning"));
  // Column 1 is the Size column; sub's cell stays empty after the refusal.
  QCOMPARE(Text(*window, sub, 1), QString());

  prompter_.answers = {kavo::MsgAnswer::kYes};
  // Yes is the next queued answer, so the same call now succeeds and checks the action.
  QVERIFY(window->SetFolderSizes(true));
  QVERIFY(window->ViewAction(7)->isChecked());
  // Worked out on a worker after the listing: 4,096 bytes are 4 KB.
  QTRY_COMPARE_WITH_TIMEOUT(
      Text(*window, ItemKeys(*window).indexOf(QStringLiteral("D:\\docs\\sub")), 1).trimmed(),
      QStringLiteral("4 KB"), 10000);
}

// Place names are matched in any case, the desktop lists its places before its own folders, and
// "Desktop\\..." paths resolve inside the profile.
void BrowserListingTest::PlaceNamesAndDesktopPlaces() {
  auto window = MakeWindow();
  // A place's display name in any case opens that place.
  QVERIFY(OpenAndWait(*window, "my collection"));
  QCOMPARE(window->CurPath(), std::string("Archives"));
  // The desktop lists the places the tree holds under it first, then its own folders.
  QVERIFY(OpenAndWait(*window, "D:\\home\\Desktop"));
  const QStringList keys = ItemKeys(*window);
  const int myComputer = keys.indexOf(QStringLiteral("My Computer"));
  const int own = keys.indexOf(QStringLiteral("D:\\home\\Desktop\\onDesk"));
  QVERIFY2(myComputer >= 0 && own > myComputer, qPrintable(keys.join('|')));
  // Column 2 is the Type column, which reads "System Folder" for "My Computer".
  QCOMPARE(Text(*window, myComputer, 2), QStringLiteral("System Folder"));
  // A path made of the desktop's name and a folder in it is taken inside the profile.
  QVERIFY(OpenAndWait(*window, "Desktop\\onDesk"));
  // "Desktop\\onDesk" resolves to the profile's desktop, which in this fixture lies at
  // D:\home\Desktop.
  QCOMPARE(window->CurPath(), std::string("D:\\home\\Desktop\\onDesk"));
}

// After a listing completes, the resume file holds the listed path; closing the window removes the
// file.
void BrowserListingTest::CompletedListingWritesTheResumeFile() {
  auto window = MakeWindow();
  QVERIFY(OpenAndWait(*window, "D:\\docs"));
  // The error_code form of the read, so a missing file shows up as a failed comparison instead of
  // an exception.
  std::error_code ec;
  QCOMPARE(kavo::platform::ReadWholeFile("D:\\tmp\\Q.Ls1", ec), std::string("D:\\docs"));
  window->close();  // shutting down deletes it
  // The same path checked through the platform layer, as the window sees it.
  QVERIFY(!kavo::platform::Exists("D:\\tmp\\Q.Ls1"));
}

// Column widths are stored per browse mode when a mode is left, and the view stored for the next
// window is 0 even though Icons was chosen.
void BrowserListingTest::LeavingAModeStoresItsColumnsAndIconsRestartAsThumbnails() {
  {
    // A store opened under the name "tester"; a second store with the same name below reads what
    // this one wrote.
    kavo::EzIO store(prompter_, "tester");
    auto window = MakeWindow(&store);
    QVERIFY(OpenAndWait(*window, "D:\\docs"));
    // Column 2 of the details list is the Type column, widened to 300 pixels.
    window->DetailsList()->setColumnWidth(2, 300);
    // Moving to mode "M" leaves mode "C", which stores that mode's layout.
    QVERIFY(OpenAndWait(*window, "My Computer"));
    QCOMPARE(window->BrowseMode(), std::string("M"));
    // Action 1 is Icons, chosen while in mode "M".
    window->ViewAction(1)->trigger();  // Icons
    // Closing writes the settings, so the store must still be alive here; the block ends after the
    // close.
    QVERIFY(window->close());
  }
  // A separate store reads back what the first window wrote when it closed.
  kavo::EzIO store(prompter_, "tester");
  // The stream is set up the same way before any GetValue, as Stored does in the settings tests.
  store.SetStreamAs({}, kavo::kStreamCreate);
  // The ordinary folder's layout, with the width the person gave the Type column (300 pixels
  // are 4,500 twips, stored in tens).
  const std::string layout = store.GetValue("C\\C", "");
  // A substring check, so the other columns in the layout string do not matter.
  QVERIFY2(layout.find("Type,450,") != std::string::npos, layout.c_str());
  QVERIFY(!store.GetValue("C\\CM", "").empty());  // stored again when the window closed
  // The stored view is "0" even though action 1 was the one triggered last.
  QCOMPARE(store.GetValue("lv", ""), std::string("0"));
  auto next = MakeWindow(&store);
  // The next window starts with action 0 checked, following the stored "0".
  QVERIFY(next->ViewAction(0)->isChecked());
}

// QTEST_MAIN makes the application and runs every private slot; the moc include supplies the
// meta-object code for a Q_OBJECT class declared in a .cpp file.
QTEST_MAIN(BrowserListingTest)
#include "browser_listing_test.moc"
