// The collection's context-menu entries: the entries of each kind of place, a comment and a
// lender written to an image and shown in its columns, a comment on an entry of a zip kept in
// an image, renaming an image (menu and F2) and a
// category, refusals, adding categories, deleting; offscreen.
#include "window/collection_menu.h"

#include <QAction>
#include <QApplication>
#include <QItemSelectionModel>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "gui/window_fixture.h"
#include "gui/window_wait.h"
#include "search/entry_comments.h"
#include "search/search_places.h"
#include "storage/ezio.h"
#include "support/scripted_prompter.h"
#include "support/zip_bytes.h"
#include "tree/folder_tree.h"
#include "window/browser_window.h"
#include "window/core/toolbar_row.h"
#include "window/folder_list_model.h"
#include "window/item_menus.h"
#include "window/item_tooltip.h"
#include "window/navigation.h"
#include "window/selection_status.h"
#include "window/selection_update.h"

using kavo::MsgAnswer;
using kavo::testing_support::ItemKeys;
using kavo::testing_support::OpenAndWait;
using kavo::testing_support::ScriptedPrompter;
using kavo::window::BrowserWindow;

namespace {

namespace fs = std::filesystem;

// Key of the image of D: inside the kind folder "HD".
constexpr char kImage[] = "Archives\\HD\\D:";

}  // namespace

class CollectionMenuTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();
  void EachPlaceOffersItsEntries();
  void CommentAndLenderShowInTheColumns();
  void AnEntryOfAZipInAnImageTakesAComment();
  void RenamingAnImageMovesAllItsFiles();
  void F2RenamesAnImageTheSameWay();
  void CategoriesAreAddedRenamedAndDeleted();
  void DeletingAnImageFromTheMenu();

 private:
  // The window shares store_ and prompter_, so settings written through the store and answers
  // queued on the prompter reach it.
  std::unique_ptr<BrowserWindow> MakeWindow() {
    return std::make_unique<BrowserWindow>(
        kavo::testing_support::TestWindowStart(store_.get(), &prompter_));
  }
  // The profile folder; the collection lives under Home() / "Archives".
  fs::path Home() const { return place_->home.path().toStdString(); }

  // Selects only the row with the given key in the details list, makes it current without changing
  // the selection again, then flushes the window's selection so menus see it at once.
  static void Select(BrowserWindow& window, const QString& key) {
    QItemSelectionModel* selection = window.DetailsList()->selectionModel();
    selection->clearSelection();
    const std::optional<int> row = window.Items()->RowOfKey(key);
    // A missing key fails here, with the listed keys in the message.
    QVERIFY2(row.has_value(), qPrintable(ItemKeys(window).join('|')));
    const QModelIndex index = window.Items()->index(*row, 0);
    selection->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    selection->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    window.Selection()->Flush();
  }

  // Chooses the Tasks entry `caption` and waits for the listing it starts, if any.
  static bool Choose(BrowserWindow& window, const QString& caption, bool relists = true) {
    // The Tasks menu prepared for the current selection; entries are matched by their exact
    // caption, leading spaces included.
    QMenu* tasks = window.Navigator()->PreparedMenu(kavo::window::kMainToolbarRow, "tasks");
    for (QAction* action : tasks->actions()) {
      if (action->text() != caption) continue;
      if (!action->isEnabled()) return false;
      QSignalSpy finished(&window, &BrowserWindow::ListingFinished);
      action->trigger();
      // True at once when relists is false; otherwise the listing may have finished during
      // trigger, counted by the spy, or is waited for up to ten seconds.
      return !relists || finished.count() > 0 || finished.wait(10000);
    }
    // No entry with that caption was in the menu.
    return false;
  }

  // Text of the column titled title in the row of key, or "?" when the key is not listed, so a
  // missing row never looks like an empty cell.
  static QString Column(BrowserWindow& window, const QString& key, const char* title) {
    const std::optional<int> row = window.Items()->RowOfKey(key);
    return row ? kavo::window::ColumnTextOf(*window.Items(), *row, title) : QStringLiteral("?");
  }

  std::unique_ptr<kavo::testing_support::HomeAndDriveD> place_;
  std::unique_ptr<kavo::EzIO> store_;
  ScriptedPrompter prompter_;
};

void CollectionMenuTest::init() {
  place_ = std::make_unique<kavo::testing_support::HomeAndDriveD>();
  QVERIFY(place_->Valid());
  const fs::path root = place_->drive.path().toStdString();
  fs::create_directories(root / "docs");
  std::ofstream(root / "docs" / "letter.txt") << "dear reader";
  fs::create_directories(root / "tmp");
  fs::create_directories(root / "home");
  prompter_ = ScriptedPrompter();
  store_ = std::make_unique<kavo::EzIO>(prompter_, "tester");
  store_->SetStreamAs({}, kavo::kStreamCreate);
  kavo::search::StoreSearchPlaces(*store_, {{"D:\\", false}});
  QVERIFY(store_->SaveRecords());
  const std::string error = kavo::testing_support::BuildImageOfD(prompter_);
  QVERIFY2(error.empty(), error.c_str());
}

void CollectionMenuTest::cleanup() {
  // The store goes first, while the folders it lives in still exist.
  store_.reset();
  place_.reset();
}

// Each place gives its own right-click menu, compared as one '|'-joined string where "-" is a
// separator.
void CollectionMenuTest::EachPlaceOffersItsEntries() {
  // Adds a category under "HD" and the kind folder "RM" before the window lists them.
  fs::create_directories(Home() / "Archives" / "HD" / "Old disks");
  fs::create_directories(Home() / "Archives" / "RM");
  auto window = MakeWindow();
  QVERIFY(OpenAndWait(*window, "Archives\\HD"));
  QTRY_VERIFY(!window->KnownDrives().empty());  // read on a worker
  const struct {
    const char* place;
    const char* head;
    const char* menu;  // "*" stands for the "Create from" entry of D:
  } kCases[] = {
      {"Archives", "", "*"},
      {"Archives\\HD", "", "*Add a new category|-|"},
      {"Archives\\RM", "", "Add a new category|-|"},  // D: is no removable drive
      {"Archives\\HD\\Old disks", "", "Rename|Delete|"},
      {kImage, "", "Comment...|Lend to...|-|Rename|Delete|"},
      {kImage, "Head|", "Head|Comment...|Lend to...|-|Rename|Delete|"},
      {"Archives\\HD\\D:\\docs", "", " Comment...|"},
      {"accessories\\My Picks\\Latest", "", "Clear All|"},
      {"accessories\\My Picks\\Music", "",
       "Add a new category|Rename this category|"
       "Remove this category|"},
      {"accessories\\My Backups", "", "Add a new category|Open &Main Backup Folder|-|"},
      {"D:\\docs", "", ""},
  };
  std::string create;
  for (const auto& c : kCases) {
    // Selecting by path alone, without a listing, is enough for the menu.
    window->Selection()->Update(c.place);
    QCOMPARE(window->SelPath(), std::string(c.place));
    std::string head = c.head;
    // head is passed in and, when not empty, comes first in the menu, as the two image rows show.
    const std::string menu = window->Run("rclk", head);
    std::string expected = c.menu;
    if (expected.starts_with('*')) {
      // One entry for the fixed drive D:, carrying the drive as its tag.
      const std::size_t end = menu.find(">D:\\|");
      QVERIFY2(menu.starts_with("Create from &") && end != std::string::npos, menu.c_str());
      // Keeps the menu up to and including ">D:\\|", five characters after the match starts, then
      // appends the expected tail after the '*'.
      expected = menu.substr(0, end + 5) + expected.substr(1);
    }
    QVERIFY2(menu == expected, (std::string(c.place) + ": " + menu).c_str());
  }
  // Comment... on a kind folder asks for an image first.
  window->Selection()->Update("Archives\\HD");
  // The action for the key "comme" is fetched directly, with the kind folder selected instead of
  // an image.
  const std::function<void()> comment = kavo::window::CollectionAction(*window, "comme", {});
  QVERIFY(comment);
  comment();
  QVERIFY(!prompter_.shown.empty());
  QCOMPARE(prompter_.shown.back().text, std::string("Please select an item first"));
  // The refusal came before any prompt.
  QVERIFY(prompter_.asked.empty());
}

// Comment and lender go into the image and show in their columns; an empty comment is erased only
// when confirmed.
void CollectionMenuTest::CommentAndLenderShowInTheColumns() {
  auto window = MakeWindow();
  QVERIFY(OpenAndWait(*window, "Archives\\HD"));
  const QString image = kImage;
  Select(*window, image);
  // The two queued inputs are taken in order: the comment first, then the lender.
  prompter_.inputs = {std::string("holiday photos"), std::string("Ann")};
  QVERIFY(Choose(*window, "Comment..."));
  // The image is selected anew before the second entry.
  Select(*window, image);
  QVERIFY(Choose(*window, "Lend to..."));
  QCOMPARE(prompter_.asked.size(), std::size_t{2});
  QCOMPARE(prompter_.asked[0].prompt, std::string("Comment"));
  QCOMPARE(prompter_.asked[1].prompt, std::string("Lend this disk to"));
  QCOMPARE(Column(*window, image, "Comment"), QStringLiteral("holiday photos"));
  QCOMPARE(Column(*window, image, "Lent to"), QStringLiteral("Ann"));

  // Emptying asks first: No keeps the text, Yes erases it.
  for (const MsgAnswer answer : {MsgAnswer::kNo, MsgAnswer::kYes}) {
    Select(*window, image);
    prompter_.inputs = {std::string()};
    prompter_.answers = {answer};
    // Only the Yes pass relists; after No the text stays and nothing is waited for.
    QVERIFY(Choose(*window, "Comment...", answer == MsgAnswer::kYes));
    QCOMPARE(prompter_.shown.back().text, std::string("Do you want to erase this comment?"));
    // The prompt opens with the comment stored so far.
    QCOMPARE(prompter_.asked.back().initial, std::string("holiday photos"));
  }
  QCOMPARE(Column(*window, image, "Comment"), QString());
  // Erasing the comment leaves the lender as it was.
  QCOMPARE(Column(*window, image, "Lent to"), QStringLiteral("Ann"));
}

// A comment on one entry of a zip inside the image is stored trimmed, shown in the tooltip, and
// erased from the image when confirmed.
void CollectionMenuTest::AnEntryOfAZipInAnImageTakesAComment() {
  const fs::path root = place_->drive.path().toStdString();
  // A zip with two entries, so the comment can be checked to reach only one of them.
  std::ofstream(root / "docs" / "pack.zip", std::ios::binary)
      << kavo::testing_support::ZipBytes({{"inner.txt", "in"}, {"other.txt", "other"}});
  // Built again so the image includes the zip.
  const std::string error = kavo::testing_support::BuildImageOfD(prompter_);
  QVERIFY2(error.empty(), error.c_str());
  auto window = MakeWindow();
  QVERIFY(OpenAndWait(*window, "Archives\\HD\\D:\\docs\\pack.zip"));
  const QString entry = "Archives\\HD\\D:\\docs\\pack.zip\\inner.txt";
  const QString other = "Archives\\HD\\D:\\docs\\pack.zip\\other.txt";
  Select(*window, entry);
  // Spaces around the text are given so the stored, trimmed text can be checked.
  prompter_.inputs = {std::string("  first note  ")};
  QVERIFY(Choose(*window, " Comment..."));
  QCOMPARE(prompter_.asked.size(), std::size_t{1});
  QCOMPARE(prompter_.asked[0].prompt, std::string("Comment"));
  QCOMPARE(prompter_.asked[0].title, std::string("Comment"));
  QCOMPARE(prompter_.asked[0].initial, std::string());
  QCOMPARE(Column(*window, entry, "Comment"), QStringLiteral("first note"));
  // The other entry of the same zip has no comment.
  QCOMPARE(Column(*window, other, "Comment"), QString());
  // The item's tooltip ends with the comment.
  const std::optional<kavo::window::ItemTip> tip =
      window->Tips()->TipOf(*window->Items()->RowOfKey(entry));
  QVERIFY(tip.has_value());
  QVERIFY2(tip->text.endsWith(QStringLiteral("Comment: first note")), qPrintable(tip->text));

  // Emptying asks first: No keeps the text, Yes erases it.
  for (const MsgAnswer answer : {MsgAnswer::kNo, MsgAnswer::kYes}) {
    Select(*window, entry);
    prompter_.inputs = {std::string()};
    prompter_.answers = {answer};
    QVERIFY(Choose(*window, " Comment...", answer == MsgAnswer::kYes));
    QCOMPARE(prompter_.shown.back().text, std::string("Do you want to erase this comment?"));
    QCOMPARE(prompter_.asked.back().initial, std::string("first note"));
    QCOMPARE(Column(*window, entry, "Comment"),
             answer == MsgAnswer::kNo ? QStringLiteral("first note") : QString());
  }
  // The erased comment is gone from the image, not only from the list.
  QCOMPARE(kavo::search::ReadEntryComment(prompter_, entry.toStdString()), std::string());
}

// Renaming an image renames each of its files, is refused when a target name is taken, and a shown
// folder of the image follows the new name.
void CollectionMenuTest::RenamingAnImageMovesAllItsFiles() {
  // An existing "Taken-Preview.nvi" makes "Taken" a name already in use.
  std::ofstream(Home() / "Archives" / "HD" / "Taken-Preview.nvi") << "";
  // Gives the image a preview file, so the rename is seen to move it too.
  std::ofstream(Home() / "Archives" / "HD" / "D-Preview.nvi") << "preview";
  auto window = MakeWindow();
  QVERIFY(OpenAndWait(*window, "Archives\\HD"));
  Select(*window, kImage);

  // A name some other image's file already has is refused, and nothing moves.
  prompter_.inputs = {std::string("Taken")};
  // relists is false because the rename is refused.
  QVERIFY(Choose(*window, "Rename", false));
  QCOMPARE(prompter_.asked.back().prompt,
           std::string("How would you want to rename this archive?"));
  QCOMPARE(prompter_.asked.back().title, std::string("Rename"));
  // The name offered is the image's name without its colon.
  QCOMPARE(prompter_.asked.back().initial, std::string("D"));
  QVERIFY(!prompter_.shown.empty());
  QVERIFY2(prompter_.shown.back().text.find("already exists") != std::string::npos,
           prompter_.shown.back().text.c_str());
  QVERIFY(fs::exists(Home() / "Archives" / "HD" / "D.nvi"));
  QVERIFY(!fs::exists(Home() / "Archives" / "HD" / "Taken.nvi"));

  Select(*window, kImage);
  prompter_.inputs = {std::string("Data disk")};
  QVERIFY(Choose(*window, "Rename"));
  // Each of the three files of the image moves to the new name.
  for (const char* suffix : {".nvi", "-Info.nvi", "-Preview.nvi"}) {
    QVERIFY2(!fs::exists(Home() / "Archives" / "HD" / (std::string("D") + suffix)), suffix);
    QVERIFY2(fs::exists(Home() / "Archives" / "HD" / (std::string("Data disk") + suffix)), suffix);
  }
  const QStringList keys = ItemKeys(*window);
  QVERIFY2(keys.contains("Archives\\HD\\Data disk:") && !keys.contains(kImage),
           qPrintable(keys.join('|')));
  // The renamed image still lists its folders.
  QVERIFY(OpenAndWait(*window, "Archives\\HD\\Data disk:"));
  QVERIFY2(ItemKeys(*window).join('|').contains("docs"), qPrintable(ItemKeys(*window).join('|')));

  // Renamed while its own folder is shown: the window follows it to the new name.
  QVERIFY(OpenAndWait(*window, "Archives\\HD\\Data disk:\\docs"));
  // The image is selected while one of its folders is shown.
  window->Selection()->Update("Archives\\HD\\Data disk:");
  prompter_.inputs = {std::string("Third")};
  QVERIFY(Choose(*window, "Rename"));
  // The shown path moves to the renamed image, with "docs" kept.
  QCOMPARE(window->CurPath(), std::string("Archives\\HD\\Third:\\docs"));
  QVERIFY2(ItemKeys(*window).join('|').contains("letter.txt"),
           qPrintable(ItemKeys(*window).join('|')));
}

// Editing the name cell as the F2 editor would renames the image, with no message shown.
void CollectionMenuTest::F2RenamesAnImageTheSameWay() {
  auto window = MakeWindow();
  QVERIFY(OpenAndWait(*window, "Archives\\HD"));
  Select(*window, kImage);
  const int row = *window->Items()->RowOfKey(kImage);
  QSignalSpy finished(window.get(), &BrowserWindow::ListingFinished);
  // setData on column 0 with the edit role stands for typing the new name in place.
  window->Items()->setData(window->Items()->index(row, 0), QStringLiteral("Second"), Qt::EditRole);
  QVERIFY(finished.wait(10000));
  QVERIFY(fs::exists(Home() / "Archives" / "HD" / "Second-Info.nvi"));
  QVERIFY2(ItemKeys(*window).contains("Archives\\HD\\Second:"),
           qPrintable(ItemKeys(*window).join('|')));
  QVERIFY(prompter_.shown.empty());
}

// Categories are added with a suggested name, refused a name already taken, renamed and deleted,
// with the folder tree following each change.
void CollectionMenuTest::CategoriesAreAddedRenamedAndDeleted() {
  auto window = MakeWindow();
  QVERIFY(OpenAndWait(*window, "Archives\\HD"));
  const fs::path kind = Home() / "Archives" / "HD";
  for (const char* name : {"New Category", "New Category 2"}) {
    window->Selection()->Flush();
    prompter_.inputs = {std::string(name)};
    QVERIFY(Choose(*window, "Add a new category"));
    QCOMPARE(prompter_.asked.back().prompt, std::string("Please enter a category name"));
    // The suggestion equals the name typed: "New Category" first, then "New Category 2" once the
    // first exists.
    QCOMPARE(prompter_.asked.back().initial, std::string(name));
    QVERIFY2(fs::is_directory(kind / name), name);
  }
  // The tree is updated asynchronously, so the node is waited for.
  QTRY_VERIFY_WITH_TIMEOUT(window->Folders()->Node("Archives\\HD\\New Category 2") != nullptr,
                           10000);

  window->Selection()->Update("Archives\\HD\\New Category");
  prompter_.inputs = {std::string("New Category 2")};
  // "New Category 2" already exists, so the rename is refused and nothing relists.
  QVERIFY(Choose(*window, "Rename", false));
  QCOMPARE(prompter_.asked.back().prompt,
           std::string("How would you want to rename this category?"));
  QVERIFY(fs::is_directory(kind / "New Category"));

  window->Selection()->Update("Archives\\HD\\New Category");
  prompter_.inputs = {std::string("Old disks")};
  QVERIFY(Choose(*window, "Rename"));
  QVERIFY(fs::is_directory(kind / "Old disks"));
  QVERIFY(!fs::exists(kind / "New Category"));
  QTRY_VERIFY_WITH_TIMEOUT(window->Folders()->Node("Archives\\HD\\Old disks") != nullptr, 10000);
  // The old node is gone from the tree once the new one is there.
  QVERIFY(window->Folders()->Node("Archives\\HD\\New Category") == nullptr);

  window->Selection()->Update("Archives\\HD\\Old disks");
  prompter_.answers = {MsgAnswer::kYes};
  // Deleting asks first, and Yes is queued.
  QVERIFY(Choose(*window, "Delete"));
  QCOMPARE(prompter_.shown.back().text,
           std::string("Are you sure you want to delete this category?"));
  QVERIFY(!fs::exists(kind / "Old disks"));
  QVERIFY(window->Folders()->Node("Archives\\HD\\Old disks") == nullptr);
}

// Through the right-click menu of the image's row.
void CollectionMenuTest::DeletingAnImageFromTheMenu() {
  auto window = MakeWindow();
  // Sized so the image's row has a visual rectangle to open the menu at.
  window->resize(900, 600);
  kavo::window::ItemMenus* itemMenus = window->findChild<kavo::window::ItemMenus*>();
  QVERIFY(itemMenus != nullptr);
  QVERIFY(OpenAndWait(*window, "Archives\\HD"));
  QTreeView* list = window->DetailsList();
  // Selects the image, opens its right-click menu at the row's centre, finds the enabled "Delete"
  // entry, hides the menu and triggers the entry directly.
  const auto chooseDelete = [&] {
    Select(*window, kImage);
    const QRect rect =
        list->visualRect(window->Items()->index(*window->Items()->RowOfKey(kImage), 0));
    QMenu* menu = itemMenus->ShowAt(list, rect.center());
    QVERIFY(menu != nullptr);
    QAction* remove = nullptr;
    for (QAction* action : menu->actions()) {
      if (action->text() == QStringLiteral("Delete")) remove = action;
    }
    QVERIFY(remove != nullptr && remove->isEnabled());
    menu->hide();
    remove->trigger();
  };
  // No keeps the image's file and its row.
  prompter_.answers = {MsgAnswer::kNo};
  chooseDelete();
  QVERIFY(fs::exists(Home() / "Archives" / "HD" / "D.nvi"));
  QVERIFY(ItemKeys(*window).contains(kImage));

  QSignalSpy finished(window.get(), &BrowserWindow::ListingFinished);
  prompter_.answers = {MsgAnswer::kYes};
  chooseDelete();
  // The listing may already have finished during the trigger, so the spy's count is checked before
  // waiting.
  QVERIFY(finished.count() > 0 || finished.wait(10000));
  QCOMPARE(prompter_.shown.back().text,
           std::string("Are you sure you want to delete this image file?"));
  // Both the image file and its info file are removed.
  for (const char* suffix : {".nvi", "-Info.nvi"}) {
    QVERIFY2(!fs::exists(Home() / "Archives" / "HD" / (std::string("D") + suffix)), suffix);
  }
  QVERIFY(!ItemKeys(*window).contains(kImage));
}

// Runs every private slot under a QApplication made by QTEST_MAIN.
QTEST_MAIN(CollectionMenuTest)
#include "collection_menu_test.moc"
