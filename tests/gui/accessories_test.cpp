// The Accessories lists in the window: what each lists, drops on My Backups and My Picks, the
// background pass started by the timer, and the lists' pop-up commands.

#include "window/accessories_window.h"

#include <QApplication>
#include <QAbstractItemView>
#include <QComboBox>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidgetItem>
#include <QUrl>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "accessories/memo_store.h"
#include "accessories/pick_store.h"
#include "accessories/wallpaper_settings.h"
#include "fileops/backup_list.h"
#include "fileops/backup_pass.h"
#include "fileops/backup_versions.h"
#include "gui/window_fixture.h"
#include "platform/program_folder.h"
#include "support/scripted_prompter.h"
#include "tree/folder_tree.h"
#include "window/accessories_timer.h"
#include "window/browser_window.h"
#include "window/deferred_actions.h"

using kavo::EzIO;
using kavo::MsgAnswer;
using kavo::testing_support::HomeAndDriveD;
using kavo::testing_support::ItemKeys;
using kavo::testing_support::ScriptedPrompter;
using kavo::window::BrowserWindow;

namespace fs = std::filesystem;
namespace acc = kavo::accessories;
namespace fo = kavo::fileops;

namespace {

// Reads the whole file as bytes. A missing file gives an empty string.
std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Creates the parent folders, then dates the file minutesAgo minutes in the past, so each rewrite
// carries a distinct modification time.
void Write(const fs::path& path, const std::string& text, int minutesAgo) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
  fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::minutes(minutesAgo));
}

QString Q(const std::string& text) { return QString::fromStdString(text); }

// Separators are skipped. Captions keep their '&' marks and any tab-and-shortcut part, so tests
// compare them as shown.
QStringList Captions(const QMenu& menu) {
  QStringList captions;
  for (const QAction* action : menu.actions()) {
    if (!action->isSeparator()) captions << action->text();
  }
  return captions;
}

// Returns the first action whose caption matches exactly, '&' included, or null when there is
// none.
QAction* ActionOf(const QMenu& menu, const QString& caption) {
  for (QAction* action : menu.actions()) {
    if (action->text() == caption) return action;
  }
  return nullptr;
}

}  // namespace

// QtTest runs each private slot as a test, calling init before it and cleanup after it, so every
// test starts with a new environment, store and window.
class AccessoriesTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();
  void EachListShowsItsEntries();
  void EmptyMemoListInvitesANewMemo();
  void DropOnTheTreeAddsToTheList();
  void TimerPassMakesTheFirstVersion();
  void MissingFileIsAskedAboutUntilCancelled();
  void RestoreAndCopyAVersion();
  void RemoveWithAndWithoutCopies();
  void SettingsEditsAskUntilTheAnswerFits();
  void MemoNewShowHideAndDelete();
  void PickRemoveLeavesTheFile();
  void DeferredActionsDoTheirWorkWhenDue();
  void CategoriesAreAddedAndRemovedWithTheirContent();
  void CategoriesAreRenamedWithTheirContent();
  void CurrentFolderGoesToMyPicks();
  void TrayMenuHoldsMemosAndWallpaperSwitches();
  void DrawingMarksTheWallpaperUpdatedForAWhile();

 private:
  // A watched file D:\docs\a.txt with versions "one" (03) "two" (02) "three" (01).
  void MakeThreeVersions();
  // Host path of a file the tests name under D:\, resolved against the environment's root.
  fs::path Drive(const std::string& relative) const { return env_->Root() / relative; }
  // Tree keys are looked up as given; the callers pass them in lower case.
  QTreeWidgetItem* Node(const char* key) const {
    return window_->AccessoriesTree()->Node(QString::fromLatin1(key));
  }
  bool Select(const std::string& key) { return window_->ItemList()->SelectKey(Q(key), false); }
  // The literal "0" means this form holds only for version numbers 1 to 9.
  std::string VersionPath(int number) const {
    return fo::BackupsRoot() + "\\a.txt\\Backup 0" + std::to_string(number) + " of a.txt";
  }

  // Held by pointer so init and cleanup can build and tear down each piece per test.
  std::unique_ptr<HomeAndDriveD> env_;
  std::unique_ptr<ScriptedPrompter> prompter_;
  std::unique_ptr<EzIO> store_;
  std::unique_ptr<BrowserWindow> window_;
};

void AccessoriesTest::init() {
  env_ = std::make_unique<HomeAndDriveD>();
  QVERIFY(env_->Valid());
  prompter_ = std::make_unique<ScriptedPrompter>();
  // The store is built on the prompter and checked before the window is given raw pointers to
  // both.
  store_ = kavo::testing_support::StoreSearchingD(*prompter_);
  QVERIFY(store_ != nullptr);
  window_ = std::make_unique<BrowserWindow>(
      kavo::testing_support::TestWindowStart(store_.get(), prompter_.get()));
  window_->Lists()->Timer()->Tick().stop();  // ticks are run by hand
}

void AccessoriesTest::cleanup() {
  // Runs before any reset, while the store and prompter the window points at still exist. The
  // resets then destroy the window first and the environment last, the reverse of creation.
  if (window_) window_->Lists()->Timer()->FinishPass();
  window_.reset();
  store_.reset();
  prompter_.reset();
  env_.reset();
}

// Version 01 always holds the newest content, so after three passes 01 is "three", 02 is "two" and
// 03 is "one".
void AccessoriesTest::MakeThreeVersions() {
  Write(Drive("docs/a.txt"), "one", 30);
  fo::BackupChanges changes;
  changes.shortCount = 3;
  // 60 here is one minute, given that the settings test below reads "10m" back as 600.
  changes.shortDelay = 60;
  QVERIFY(fo::AddToBackupList(*store_, "D:\\docs\\a.txt", std::nullopt, changes).added);
  fo::BackupWatch watch;
  watch.Reload(*store_);
  const auto now = std::chrono::system_clock::now();
  // All three passes get the same now. What differs between passes is the file's content and its
  // backdated modification time, and each pass is expected to copy.
  QCOMPARE(watch.Pass(*store_, *prompter_, now).at(0).outcome, fo::BackupOutcome::kCopied);
  Write(Drive("docs/a.txt"), "two", 20);
  QCOMPARE(watch.Pass(*store_, *prompter_, now).at(0).outcome, fo::BackupOutcome::kCopied);
  Write(Drive("docs/a.txt"), "three", 10);
  QCOMPARE(watch.Pass(*store_, *prompter_, now).at(0).outcome, fo::BackupOutcome::kCopied);
}

void AccessoriesTest::EachListShowsItsEntries() {
  MakeThreeVersions();
  window_->OpenFolder("accessories\\My Backups");
  // The watched file comes first, then its versions in number order.
  QCOMPARE(ItemKeys(*window_), QStringList({"D:\\docs\\a.txt", Q(VersionPath(1)),
                                             Q(VersionPath(2)), Q(VersionPath(3))}));
  // The address bar shows the list's name without the "accessories\" part of its key.
  QCOMPARE(window_->AddressBar()->currentText(), QStringLiteral("My Backups"));

  fs::create_directories(Drive("docs/sub"));
  QVERIFY(acc::AddPick(*store_, acc::kPicksList, "D:\\docs\\a.txt", acc::PickKind::kFile).outcome ==
          acc::PickOutcome::kDone);
  QVERIFY(acc::AddPick(*store_, acc::kPicksList, "D:\\docs\\sub", acc::PickKind::kFolder).outcome ==
          acc::PickOutcome::kDone);
  // RecordLatest puts the file into the Latest sub-list checked below.
  QVERIFY(acc::RecordLatest(*store_, "D:\\docs\\a.txt").outcome == acc::PickOutcome::kDone);
  window_->OpenFolder("accessories\\My Picks");
  // Folders first: Latest (a sub-list, also a tree node), the picked folder; then files.
  QCOMPARE(ItemKeys(*window_), QStringList({"accessories\\My Picks\\Latest", "D:\\docs\\sub",
                                             "D:\\docs\\a.txt"}));
  QCOMPARE(window_->AddressBar()->currentText(), QStringLiteral("My Picks"));
  QVERIFY(Node("accessories\\my picks\\latest") != nullptr);
  window_->OpenFolder("accessories\\My Picks\\Latest");
  QCOMPARE(ItemKeys(*window_), QStringList({"D:\\docs\\a.txt"}));
  QCOMPARE(window_->AddressBar()->currentText(), QStringLiteral("My Picks\\Latest"));

  // Memos live in their own store, reached through the lists rather than store_.
  EzIO* mio = window_->Lists()->Memos();
  acc::AddMemo(*mio, "Call the plumber about the kitchen sink", "2026-12-01 10:00:00");
  acc::AddMemo(*mio, "Milk", "2026-12-01 11:00:00");
  acc::SetMemoShown(*mio, "Milk", false);
  // The bare key "WL" opens the memo list as well.
  window_->OpenFolder("WL");
  QCOMPARE(window_->BrowseMode(), std::string("O"));
  QCOMPARE(window_->AddressBar()->currentText(), QStringLiteral("My Memos"));
  QCOMPARE(window_->Items()->rowCount(), 2);
  QStringList shown;
  for (int row = 0; row < 2; ++row) {
    const auto& item = window_->Items()->Item(row);
    shown << item.text + "=" + item.subItems.value(0);
  }
  shown.sort();
  // A long memo is cut to its first 25 characters plus "...". The sub-item shows Show or Hide from
  // the memo's shown flag. Rows are sorted first because their order is not part of the check.
  QCOMPARE(shown, QStringList({"Call the plumber about th...=Show", "Milk=Hide"}));
}

void AccessoriesTest::EmptyMemoListInvitesANewMemo() {
  window_->OpenFolder("accessories\\WL\\");
  // An empty memo list still shows one row, keyed by a single blank, that carries the invitation.
  QCOMPARE(ItemKeys(*window_), QStringList({" "}));
  QCOMPARE(window_->Items()->Item(0).text, QStringLiteral("Right click to add a new desktop memo"));
}

void AccessoriesTest::DropOnTheTreeAddsToTheList() {
  Write(Drive("docs/b.txt"), "b", 5);
  fs::create_directories(Drive("docs/folder"));
  // The window is shown and exposed so the tree has real item rectangles for the drop position.
  window_->resize(900, 600);
  window_->show();
  QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
  window_->SwitchFoldersAccessories();
  kavo::tree::FolderTree* tree = window_->AccessoriesTree();
  // Sends enter, move and drop events at the node's centre, as a drag would. It returns false when
  // the node is missing or the move is not accepted, which is how a list that takes no drops is
  // detected.
  const auto dropOn = [&](const char* key, const fs::path& file) {
    QTreeWidgetItem* node = Node(key);
    if (node == nullptr) return false;
    // Scrolls first so the node's rectangle lies in the viewport.
    tree->scrollToItem(node);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(file.string()))});
    const QPoint at = tree->visualItemRect(node).center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree->viewport(), &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree->viewport(), &move);
    if (!move.isAccepted()) return false;
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree->viewport(), &drop);
    return true;
  };
  QVERIFY(dropOn("accessories\\my backups", Drive("docs/b.txt")));
  QVERIFY(fo::FindBackupEntry(*store_, "D:\\docs\\b.txt").has_value());
  // The drop also adds the file to the timer's watched set, not just the stored list.
  QCOMPARE(window_->Lists()->Timer()->Watched().size(), std::size_t{1});
  // A folder cannot be backed up: refused with the reason, nothing listed.
  QVERIFY(dropOn("accessories\\my backups", Drive("docs/folder")));
  QCOMPARE(fo::LoadBackupList(*store_).size(), std::size_t{1});
  QVERIFY(!prompter_->shown.empty());
  // The refusal explains itself through a message containing "is a folder".
  QVERIFY(prompter_->shown.back().text.find("is a folder") != std::string::npos);
  // My Picks keeps folders as well as files; the memo list takes no drops.
  QVERIFY(dropOn("accessories\\my picks", Drive("docs/folder")));
  const std::vector<acc::Pick> picks = acc::ListPicks(*store_, acc::kPicksList);
  QCOMPARE(picks.size(), std::size_t{1});
  QCOMPARE(picks[0].path, std::string("D:\\docs\\folder"));
  QVERIFY(picks[0].kind == acc::PickKind::kFolder);
  // The memo list rejects the drag at the move event, so no drop is sent.
  QVERIFY(!dropOn("accessories\\wl\\", Drive("docs/b.txt")));
}

void AccessoriesTest::TimerPassMakesTheFirstVersion() {
  Write(Drive("docs/c.txt"), "first", 0);
  // Drop returns how many paths it added.
  QCOMPARE(window_->Lists()->Drop(QStringLiteral("accessories\\My Backups"), {"D:\\docs\\c.txt"}),
           1);
  kavo::window::BackgroundTimer* timer = window_->Lists()->Timer();
  // PassFinished's first argument is the number of copies the pass made: 1 for the first version,
  // 0 when a change is still inside its delay.
  QSignalSpy done(timer, &kavo::window::BackgroundTimer::PassFinished);
  timer->RunTick();
  QVERIFY(done.wait(5000));
  QCOMPARE(done.takeFirst().at(0).toInt(), 1);
  const std::string first = fo::BackupsRoot() + "\\c.txt\\Backup 01 of c.txt";
  QVERIFY(kavo::platform::Exists(first));
  // Nothing changed since: the next tick examines nothing and starts no pass.
  timer->RunTick();
  QVERIFY(!timer->PassRunning());
  // A change is noticed through the folder's notification; within the delay it waits.
  Write(Drive("docs/c.txt"), "second", 0);
  // Gives the folder notification time to arrive before the tick.
  QTest::qWait(100);
  timer->RunTick();
  QVERIFY(timer->PassRunning());
  QVERIFY(done.wait(5000));
  QCOMPARE(done.takeFirst().at(0).toInt(), 0);
  QVERIFY(!kavo::platform::Exists(fo::BackupsRoot() + "\\c.txt\\Backup 02 of c.txt"));
}

void AccessoriesTest::MissingFileIsAskedAboutUntilCancelled() {
  MakeThreeVersions();
  // Loads the list made straight in the store into the timer, which otherwise knows nothing of it.
  window_->Lists()->BackupLoad();
  fs::remove(Drive("docs/a.txt"));
  kavo::window::BackgroundTimer* timer = window_->Lists()->Timer();
  QSignalSpy done(timer, &kavo::window::BackgroundTimer::PassFinished);
  // OK to the missing-file question brings back version 01, the newest.
  prompter_->answers = {MsgAnswer::kOk};
  prompter_->shown.clear();
  timer->RunTick();
  QVERIFY(done.wait(5000));
  // OK: version 01 comes back.
  QCOMPARE(Read(Drive("docs/a.txt")), std::string("three"));
  QCOMPARE(prompter_->shown.at(0).text, fo::MissingFileQuestion("D:\\docs\\a.txt").text);

  fs::remove(Drive("docs/a.txt"));
  prompter_->answers = {MsgAnswer::kCancel};
  prompter_->shown.clear();
  timer->RunTick();
  QVERIFY(done.wait(5000));
  QCOMPARE(prompter_->shown.size(), std::size_t{1});
  // After Cancel the file is no longer asked about.
  timer->RunTick();  // silenced: no question, no pass for it
  // A pass may not start at all, so the wait applies only if one is running.
  if (timer->PassRunning()) QVERIFY(done.wait(5000));
  QCOMPARE(prompter_->shown.size(), std::size_t{1});
  QVERIFY(!fs::exists(Drive("docs/a.txt")));
}

void AccessoriesTest::RestoreAndCopyAVersion() {
  MakeThreeVersions();
  window_->OpenFolder("accessories\\My Backups");
  QVERIFY(Select(VersionPath(2)));
  // Restores the selected version over the watched file.
  QVERIFY(window_->Lists()->Command("&rest"));
  QCOMPARE(Read(Drive("docs/a.txt")), std::string("two"));

  QVERIFY(Select(VersionPath(3)));
  // Replaces the save dialog with a fixed answer. The target folder is created next because the
  // copy is not expected to make it.
  window_->Lists()->SetSaveAsker([](const std::string&) {
    return std::optional<std::string>("D:\\copies\\old.txt");
  });
  fs::create_directories(Drive("copies"));
  QVERIFY(window_->Lists()->Command("co&py"));
  QCOMPARE(Read(Drive("copies/old.txt")), std::string("one"));
  // Copying a version writes only to the chosen path.
  QCOMPARE(Read(Drive("docs/a.txt")), std::string("two"));  // the watched file stays
}

void AccessoriesTest::RemoveWithAndWithoutCopies() {
  // No keeps the backup copies on removal; Yes deletes them.
  const struct {
    MsgAnswer answer;
    bool copiesStay;
  } cases[] = {{MsgAnswer::kNo, true}, {MsgAnswer::kYes, false}};
  for (const auto& c : cases) {
    MakeThreeVersions();
    window_->Lists()->BackupLoad();
    window_->OpenFolder("accessories\\My Backups");
    QVERIFY(Select("D:\\docs\\a.txt"));
    prompter_->answers = {c.answer};
    QVERIFY(window_->Lists()->Command("remov"));
    QVERIFY(!fo::FindBackupEntry(*store_, "D:\\docs\\a.txt").has_value());
    QVERIFY(window_->Lists()->Timer()->Watched().empty());
    QCOMPARE(kavo::platform::Exists(fo::BackupsRoot() + "\\a.txt"), c.copiesStay);
    QVERIFY(fs::exists(Drive("docs/a.txt")));  // the file itself is never touched
    QVERIFY(ItemKeys(*window_).isEmpty());
    // Clears the My Backups folder under the test home before the next round builds versions
    // again.
    fs::remove_all(env_->home.path().toStdString() + "/My Backups");
  }
}

void AccessoriesTest::SettingsEditsAskUntilTheAnswerFits() {
  MakeThreeVersions();
  window_->OpenFolder("accessories\\My Backups");
  QVERIFY(Select("D:\\docs\\a.txt"));
  // Not a number, then 5; a delay of nothing, then 10 minutes.
  prompter_->inputs = {std::string("many"), std::string("5"), std::string("0"), std::string("10m")};
  QVERIFY(window_->Lists()->Command("short"));
  std::optional<fo::BackupEntry> entry = fo::FindBackupEntry(*store_, "D:\\docs\\a.txt");
  QVERIFY(entry.has_value());
  QCOMPARE(entry->settings.shortCount, 5);
  // "10m" is stored as 600 seconds.
  QCOMPARE(entry->settings.shortDelay, 600LL);
  QCOMPARE(prompter_->asked.size(), std::size_t{4});
  // The delay box's title shows the count just given.
  QCOMPARE(prompter_->asked[2].title, std::string("Time Interval - 5 Copies Queued"));

  // An empty delay drops the edit; a count of 0 asks no delay.
  prompter_->asked.clear();
  prompter_->inputs = {std::string("2"), std::string("")};
  QVERIFY(Select("D:\\docs\\a.txt"));
  QVERIFY(window_->Lists()->Command("long "));
  // The empty delay drops the whole edit, so the long count keeps its earlier value of 1 instead
  // of 2.
  QCOMPARE(fo::FindBackupEntry(*store_, "D:\\docs\\a.txt")->settings.longCount, 1);
  prompter_->inputs = {std::string("0")};
  QVERIFY(Select("D:\\docs\\a.txt"));
  QVERIFY(window_->Lists()->Command("long "));
  QCOMPARE(fo::FindBackupEntry(*store_, "D:\\docs\\a.txt")->settings.longCount, 0);
  // Two boxes for the dropped edit and one for the 0, which asks no delay.
  QCOMPARE(prompter_->asked.size(), std::size_t{3});
}

void AccessoriesTest::MemoNewShowHideAndDelete() {
  window_->OpenFolder("WL");
  // The "<NewLine>" token is stored as a CRLF line break.
  prompter_->inputs = {std::string("Dentist<NewLine>at 9")};
  QVERIFY(window_->Lists()->Command("add &"));
  EzIO* mio = window_->Lists()->Memos();
  std::vector<acc::Memo> memos = acc::ListMemos(*mio);
  QCOMPARE(memos.size(), std::size_t{1});
  QCOMPARE(memos[0].text, std::string("Dentist\r\nat 9"));
  QVERIFY(memos[0].shown);
  // Memo rows are keyed by "WL\" plus the memo's name.
  const std::string key = "WL\\" + memos[0].name;
  QCOMPARE(ItemKeys(*window_), QStringList({Q(key)}));

  QVERIFY(Select(key));
  QVERIFY(window_->Lists()->Command("hide "));
  QVERIFY(!acc::ListMemos(*mio).at(0).shown);
  // The row's sub-item follows the change without the list being reopened.
  QCOMPARE(window_->Items()->Item(0).subItems.value(0), QStringLiteral("Hide"));

  // Cancelling the box of an existing memo asks; No keeps it.
  QVERIFY(Select(key));
  prompter_->inputs = {std::nullopt};
  prompter_->answers = {MsgAnswer::kNo};
  // A nullopt input is a cancelled box. With a memo that already exists, the cancel asks whether
  // to delete it, and No keeps it. Run returns an empty string here.
  QCOMPARE(window_->Run("mem", memos[0].name), std::string());
  QCOMPARE(acc::ListMemos(*mio).size(), std::size_t{1});

  QVERIFY(Select(key));
  QVERIFY(window_->Lists()->Command("&dele"));
  QVERIFY(acc::ListMemos(*mio).empty());
  // Deleting the last memo brings back the single invitation row.
  QCOMPARE(ItemKeys(*window_), QStringList({" "}));
}

void AccessoriesTest::PickRemoveLeavesTheFile() {
  Write(Drive("docs/keep.txt"), "keep", 1);
  kavo::fileops::SelectSettings(*store_, true);
  QVERIFY(acc::AddPick(*store_, acc::kPicksList, "D:\\docs\\keep.txt", acc::PickKind::kFile)
              .outcome == acc::PickOutcome::kDone);
  window_->OpenFolder("accessories\\My Picks");
  QVERIFY(Select("D:\\docs\\keep.txt"));
  QVERIFY(window_->Lists()->Command("remov"));
  QVERIFY(acc::ListPicks(*store_, acc::kPicksList).empty());
  QVERIFY(ItemKeys(*window_).isEmpty());
  // Removing a pick leaves the file it pointed to untouched.
  QCOMPARE(Read(Drive("docs/keep.txt")), std::string("keep"));
}

void AccessoriesTest::DeferredActionsDoTheirWorkWhenDue() {
  window_->resize(900, 600);
  window_->show();
  QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
  store_->Record("wUpdated", "2026-12-13");
  window_->AddressBar()->setFocus();
  // An action scheduled by its word fires once its delay has passed.
  QCOMPARE(window_->Run("ltr", "109"), std::string());
  // QTRY polls until focus reaches the item list or a widget inside it.
  QTRY_VERIFY(window_->ItemList()->hasFocus() || window_->ItemList()->isAncestorOf(
                                                      QApplication::focusWidget()));
  // The timer's signal is emitted by hand, so the test need not wait for the delay.
  emit window_->Deferred().Due(3000, {});
  QVERIFY(store_->GetValue("wUpdated", "").empty());
  // A number without a duty does nothing at all.
  window_->AddressBar()->setFocus();
  // Focus stays on the address bar, showing that this number did nothing.
  emit window_->Deferred().Due(4, {});
  QVERIFY(window_->AddressBar()->hasFocus() ||
          window_->AddressBar()->isAncestorOf(QApplication::focusWidget()));
}

void AccessoriesTest::CategoriesAreAddedAndRemovedWithTheirContent() {
  for (const char* list : {"accessories\\My Picks", "accessories\\My Backups"}) {
    const std::string folder = std::string(list) + "\\New Category";
    window_->OpenFolder(list);
    // A cancelled box makes no category.
    prompter_->inputs = {std::nullopt};  // cancelled: nothing made
    QVERIFY(window_->Lists()->Command("add a"));
    QVERIFY(ItemKeys(*window_).isEmpty());
    prompter_->inputs = {std::string("New Category")};
    QVERIFY(window_->Lists()->Command("add a"));
    QCOMPARE(ItemKeys(*window_), QStringList({Q(folder)}));
    // The next proposal is numbered: the first name is taken.
    prompter_->inputs = {std::nullopt};
    prompter_->asked.clear();
    QVERIFY(window_->Lists()->Command("add a"));
    // The first name is taken, so the next proposal gets a number appended.
    QCOMPARE(prompter_->asked.at(0).initial, std::string("New Category1"));

    Write(Drive("docs/in-category.txt"), "x", 1);
    // Dropping onto a category's key files the path inside that category.
    QCOMPARE(window_->Lists()->Drop(Q(folder), {"D:\\docs\\in-category.txt"}), 1);
    window_->OpenFolder(folder);
    QCOMPARE(ItemKeys(*window_), QStringList({"D:\\docs\\in-category.txt"}));

    window_->OpenFolder(list);
    QVERIFY(Select(folder));
    prompter_->answers = {MsgAnswer::kNo};
    // No keeps the category and its content.
    QVERIFY(window_->Lists()->Command("remov"));
    QCOMPARE(ItemKeys(*window_), QStringList({Q(folder)}));
    QVERIFY(Select(folder));
    prompter_->answers = {MsgAnswer::kYes};
    // Yes removes the category with its entries; the file on disk stays.
    QVERIFY(window_->Lists()->Command("remov"));
    QVERIFY(ItemKeys(*window_).isEmpty());
    window_->OpenFolder(folder);
    QVERIFY(ItemKeys(*window_).isEmpty());
    QVERIFY(fs::exists(Drive("docs/in-category.txt")));
  }
  // Removing the backups category also removed the backup entry it held.
  QVERIFY(fo::LoadBackupList(*store_).empty());
}

void AccessoriesTest::CategoriesAreRenamedWithTheirContent() {
  Write(Drive("docs/kept.txt"), "x", 1);
  for (const std::string list : {"accessories\\My Picks", "accessories\\My Backups"}) {
    window_->OpenFolder(list);
    prompter_->inputs = {std::string("Work")};
    QVERIFY(window_->Lists()->Command("add a"));
    // Puts a file in the new category so the rename can be shown to carry it along.
    QCOMPARE(window_->Lists()->Drop(Q(list + "\\Work"), {"D:\\docs\\kept.txt"}), 1);

    // The selected category, from the list above it.
    QVERIFY(Select(list + "\\Work"));
    prompter_->inputs = {std::string("Home")};
    prompter_->asked.clear();
    QVERIFY(window_->Lists()->Command("renam"));
    // The rename box's prompt and title are fixed, and the current name is offered as the starting
    // text.
    QCOMPARE(prompter_->asked.at(0).prompt, std::string("Please type in the new name for this category"));
    QCOMPARE(prompter_->asked.at(0).title, std::string("Rename"));
    QCOMPARE(prompter_->asked.at(0).initial, std::string("Work"));
    QCOMPARE(ItemKeys(*window_), QStringList({Q(list + "\\Home")}));

    // The category shown: its own menu offers it, and the window follows the new name.
    window_->OpenFolder(list + "\\Home");
    QCOMPARE(ItemKeys(*window_), QStringList({"D:\\docs\\kept.txt"}));
    window_->ItemList()->Current()->clearSelection();
    QMenu menu;
    // With nothing selected, the menu is built for the category being shown.
    window_->Lists()->FillMenu(menu, false);
    QVERIFY(Captions(menu).contains("Rename this category"));
    QVERIFY(Captions(menu).contains("Remove this category"));
    prompter_->inputs = {std::string("a:b")};  // refused with the reason, nothing renamed
    prompter_->shown.clear();
    QVERIFY(window_->Lists()->Command("renam"));
    QCOMPARE(prompter_->shown.size(), std::size_t{1});
    // The refused name leaves the window on the old path.
    QCOMPARE(Q(window_->CurPath()), Q(list + "\\Home"));
    prompter_->inputs = {std::string("Jobs")};
    QVERIFY(window_->Lists()->Command("renam"));
    // After the rename the window follows the new path and still lists the file.
    QCOMPARE(Q(window_->CurPath()), Q(list + "\\Jobs"));
    QCOMPARE(ItemKeys(*window_), QStringList({"D:\\docs\\kept.txt"}));

    // A list root is no category.
    window_->OpenFolder(list);
    window_->ItemList()->Current()->clearSelection();
    QMenu rootMenu;
    // At a list's root, with nothing selected, neither category command is offered.
    window_->Lists()->FillMenu(rootMenu, false);
    QVERIFY(!Captions(rootMenu).contains("Rename this category"));
    QVERIFY(!Captions(rootMenu).contains("Remove this category"));
  }
  // Latest is cleared, never renamed.
  window_->Lists()->RecordOpened("D:\\docs\\kept.txt");
  window_->OpenFolder("accessories\\My Picks");
  QVERIFY(Select("accessories\\My Picks\\Latest"));
  QMenu latestMenu;
  window_->Lists()->FillMenu(latestMenu, true);
  QVERIFY(!Captions(latestMenu).contains("Rename this category"));
  prompter_->asked.clear();
  QVERIFY(window_->Lists()->Command("renam"));
  // Selecting Latest and renaming asks nothing.
  QVERIFY(prompter_->asked.empty());
  const std::vector<fo::BackupEntry> watched = fo::LoadBackupList(*store_);
  QCOMPARE(watched.size(), std::size_t{1});
  // The backup entry now carries the category name Jobs, from the rename inside My Backups.
  QCOMPARE(Q(watched[0].category), QStringLiteral("Jobs"));
}

void AccessoriesTest::CurrentFolderGoesToMyPicks() {
  fs::create_directories(Drive("music"));
  window_->OpenFolder("D:\\music");
  // Adds the folder currently open in the window to My Picks.
  QVERIFY(window_->Lists()->Command("&add "));
  window_->OpenFolder("My Computer");  // not a folder: nothing added
  QVERIFY(window_->Lists()->Command("&add "));
  fo::SelectSettings(*store_, false);
  const std::vector<acc::Pick> picks = acc::ListPicks(*store_, acc::kPicksList);
  QCOMPARE(picks.size(), std::size_t{1});
  QCOMPARE(Q(picks[0].path), QStringLiteral("D:\\music"));
  QVERIFY(picks[0].kind == acc::PickKind::kFolder);
}

void AccessoriesTest::TrayMenuHoldsMemosAndWallpaperSwitches() {
  prompter_->inputs = {std::string("Dentist at 3")};
  // Empty arguments make a new memo from the queued input.
  window_->Lists()->EditMemo({});
  QMenu menu;
  window_->Lists()->Timer()->FillTrayMenu(menu);
  // The memo's text becomes a menu entry among the fixed commands.
  QCOMPARE(Captions(menu), QStringList({"Add &New Memo", "Dentist at 3", "Show &Calendar",
                                        "Show &Memos", "&Open\tAlt-X", "New", "E&xit"}));
  ActionOf(menu, "Show &Calendar")->trigger();
  // Showing the calendar stores a single blank under WPS, and the next menu offers Hide instead.
  QCOMPARE(Q(store_->GetValue("WPS", "-")), QStringLiteral(" "));
  QMenu again;
  window_->Lists()->Timer()->FillTrayMenu(again);
  QVERIFY(Captions(again).contains("Hide &Calendar"));
  // Choosing a memo edits it.
  prompter_->inputs = {std::string("Dentist at 4")};
  // Choosing the memo's entry reopens it for editing, and the new text replaces the old.
  ActionOf(again, "Dentist at 3")->trigger();
  EzIO* memos = window_->Lists()->Memos();
  QVERIFY(memos != nullptr);
  QCOMPARE(acc::ListMemos(*memos).size(), std::size_t{1});
  QCOMPARE(Q(acc::ListMemos(*memos)[0].text), QStringLiteral("Dentist at 4"));
}

void AccessoriesTest::DrawingMarksTheWallpaperUpdatedForAWhile() {
  kavo::accessories::WriteWallpaperSwitches(*store_, {true, false});
  std::string uri;
  // A fake desktop command: any "get" is answered with the last value set, in single quotes with a
  // newline, and a picture-uri "set" stores its value, so a read after a write sees the new
  // picture.
  const kavo::platform::ProgramRunner gnome = [&uri](const kavo::platform::Argv& argv) {
    kavo::platform::ProgramRun run{true, 0, {}, {}};
    if (argv.size() >= 4 && argv[1] == "get") run.output = "'" + uri + "'\n";
    if (argv.size() >= 5 && argv[1] == "set" && argv[3] == "picture-uri") uri = argv[4];
    return run;
  };
  // The refresh should set a picture and mark wUpdated as Y.
  kavo::window::RefreshWallpaper(*window_, gnome, kavo::platform::Desktop::kGnome);
  QVERIFY(!uri.empty());
  QCOMPARE(Q(store_->GetValue("wUpdated", "")), QStringLiteral("Y"));
  // The mark is cleared by a deferred action scheduled with a 3000 interval, and QTRY waits up to
  // 6 s for that to happen.
  QVERIFY(window_->Deferred().Pending(3000));
  QCOMPARE(window_->Deferred().IntervalOf(3000), 3000);
  QTRY_VERIFY_WITH_TIMEOUT(store_->GetValue("wUpdated", "").empty(), 6000);
  // A desktop that refuses the picture marks nothing.
  const kavo::platform::ProgramRunner refusing = [](const kavo::platform::Argv&) {
    // Its second field is 1 instead of the 0 used above; the refresh then schedules nothing.
    return kavo::platform::ProgramRun{true, 1, {}, {}};
  };
  kavo::window::RefreshWallpaper(*window_, refusing, kavo::platform::Desktop::kGnome);
  QVERIFY(!window_->Deferred().Pending(3000));
}

// QTEST_MAIN supplies main with a QApplication, which the tests need to show widgets. The moc
// include follows because the Q_OBJECT class is declared in this file.
QTEST_MAIN(AccessoriesTest)
#include "accessories_test.moc"
