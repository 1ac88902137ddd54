// The window's file operations driven as a user drives them: Delete and Shift+Delete on the
// list, Ctrl+Z, Copy to / Move to with the folder picker answered, a rename taken back, the
// words' requests waited for, and the "tfo" transfer of one dropped item.

#include "window/file_operation_flow.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "gui/scripted_questions.h"
#include "platform/posix/shell_seams.h"
#include "gui/window_fixture.h"
#include "gui/window_wait.h"
#include "support/scripted_prompter.h"
#include "support/tree_files.h"
#include "tree/folder_tree.h"
#include "window/browser_window.h"
#include "window/conflict_dialog.h"
#include "window/item_view.h"
#include "window/main_menus.h"

using kavo::FileOperationRequest;
using kavo::MsgAnswer;
using kavo::testing_support::ItemKeys;
using kavo::testing_support::OpenAndWait;
using kavo::testing_support::ReadFile;
using kavo::testing_support::ScriptedPrompter;
using kavo::testing_support::WriteFile;
using kavo::window::BrowserWindow;
using kavo::window::FileOperationFlow;
namespace fs = std::filesystem;

namespace {

// Upper bound in milliseconds for every wait on an operation or listing here, so a stuck operation
// fails the test instead of hanging it.
constexpr int kWaitMs = 10000;

// The Trash of a data folder of the test's own.
struct OwnTrash {
  // Pointing XDG_DATA_HOME at the temporary folder puts the Trash at data/Trash, so deletes never
  // touch the user's own Trash and Files() can check what landed there; the destructor unsets the
  // variable so it does not carry over into later tests.
  OwnTrash() { qputenv("XDG_DATA_HOME", data.path().toUtf8()); }
  ~OwnTrash() { qunsetenv("XDG_DATA_HOME"); }
  fs::path Files() const { return fs::path(data.path().toStdString()) / "Trash" / "files"; }
  QTemporaryDir data;
};

// Answers the folder picker once it shows: `folder` chosen, or cancelled when empty.
void AnswerPicker(const fs::path& folder, QString* title) {
  // The picker runs its own modal loop, so the menu trigger that opens it does not return until it
  // is answered; the answer must therefore come from a timer started before the trigger. It polls
  // every 10 ms and answers only once, because it stops and deletes itself at the first modal
  // QFileDialog it sees.
  auto* poll = new QTimer(qApp);
  poll->setInterval(10);
  QObject::connect(poll, &QTimer::timeout, [poll, folder, title] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
    poll->stop();
    poll->deleteLater();
    *title = dialog->windowTitle();
    // The title is recorded before the answer in both cases, so callers can check it even when the
    // picker is cancelled.
    if (folder.empty()) return dialog->reject();
    // Nothing selected inside it: the folder shown is the one chosen.
    dialog->setDirectory(QString::fromStdString(folder));
    // Clearing the file selection makes accepting take the folder shown, not an item inside it.
    dialog->selectFile(QString());
    // accept is called through QDialog, where it is public; because it is virtual, the file
    // dialog's own accept still runs.
    static_cast<QDialog*>(dialog)->accept();
  });
  poll->start();
}

}  // namespace

// Qt Test runs each private slot as a test, calling init before it and cleanup after it, so every
// test starts from fresh folders and a fresh Trash.
class FileOperationFlowTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();
  void DeleteKeyTrashesAndCtrlZBringsItBack();
  void ShiftDeleteDeletesForGoodOnlyAfterYes_data();
  void ShiftDeleteDeletesForGoodOnlyAfterYes();
  void DeleteLeavesThingsThatAreNoFilesAlone();
  void CopyToAsksForTheFolderAndOffersToBrowseIt();
  void MoveToTakesTheTreeNodeWhenTheListHasNoFocus();
  void RenameInPlaceCanBeUndone();
  void FailedItemIsAskedAboutAndSummed();
  void ConflictDialogOffersWhatTheClashAllows();
  void ProgressGivesWayToAQuestion();
  void WordRequestsAreWaitedFor();
  void TransferWordAnswersAsTheDropDid();

 private:
  // Installs ScriptedQuestions over questions_, so clash and error questions take their answers
  // from questions_ and are recorded there. ProgressGivesWayToAQuestion skips this helper so that
  // the real dialogs show.
  std::unique_ptr<BrowserWindow> Shown() {
    auto window = kavo::testing_support::ShownTestWindow(prompter_);
    window->FileOps()->SetQuestions(
        std::make_unique<kavo::testing_support::ScriptedQuestions>(questions_));
    return window;
  }
  // Files written under D() show in the window under "D:\\" keys; for example, D()/docs/a.txt is
  // listed as D:\docs\a.txt.
  fs::path D() const { return place_->Root(); }
  // Selects just `keys` in the list.
  static void Select(BrowserWindow& window, const QStringList& keys) {
    // The selection is replaced, not added to. The final count check fails when a key is missing
    // or listed twice.
    QAbstractItemView* list = window.ItemList()->Current();
    list->clearSelection();
    for (const QString& key : keys) {
      const std::optional<int> row = window.Items()->RowOfKey(key);
      QVERIFY2(row.has_value(), qPrintable(key));
      list->selectionModel()->select(window.Items()->index(*row, 0),
                                     QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    QCOMPARE(window.ItemList()->SelectedKeys().size(), keys.size());
  }
  // Selects `keys` in the list, gives it the focus and sends `key`.
  static void KeyOnItems(BrowserWindow& window, const QStringList& keys, int key,
                         Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    Select(window, keys);
    // The list needs the focus because the key acts on the focused view's selection;
    // MoveToTakesTheTreeNodeWhenTheListHasNoFocus shows the tree taking over when the list lacks
    // it.
    QAbstractItemView* list = window.ItemList()->Current();
    list->setFocus();
    QTest::keyClick(list, Qt::Key(key), modifiers);
  }
  static bool WaitForOperation(BrowserWindow& window, QSignalSpy& finished) {
    // Finished may already have fired during the call that started the work, and wait() only
    // counts new emissions, so an earlier emission is accepted first. Running() must also be
    // false, so the flow has finished its own clean-up.
    return (finished.count() > 0 || finished.wait(kWaitMs)) && !window.FileOps()->Running();
  }

  // Remade in init and dropped in cleanup, so no files carry over between tests.
  std::unique_ptr<kavo::testing_support::HomeAndDriveD> place_;
  std::unique_ptr<OwnTrash> trash_;
  // Queued answers and recorded prompts, beeps and inputs, reset in init so one test's script
  // never answers another's question.
  ScriptedPrompter prompter_;
  kavo::testing_support::ScriptedQuestions::Record questions_;
};

void FileOperationFlowTest::init() {
  place_ = std::make_unique<kavo::testing_support::HomeAndDriveD>();
  trash_ = std::make_unique<OwnTrash>();
  // Later steps write into both folders, so the test stops here if either failed.
  QVERIFY(place_->Valid() && trash_->data.isValid());
  WriteFile(D() / "docs" / "a.txt", "a");
  WriteFile(D() / "docs" / "b.txt", "b");
  WriteFile(D() / "docs" / "c.txt", "c");
  WriteFile(D() / "docs" / "sub" / "inner.txt", "inner");
  fs::create_directories(D() / "dest");
  fs::create_directories(D() / "home");
  fs::create_directories(D() / "tmp");
  // Replaced rather than cleared, so left-over answers, shown prompts and beeps from the previous
  // test are all dropped.
  prompter_ = ScriptedPrompter();
  questions_ = {};
}

void FileOperationFlowTest::cleanup() {
  // Dropping the Trash first unsets XDG_DATA_HOME before its folder goes away.
  trash_.reset();
  place_.reset();
}

void FileOperationFlowTest::DeleteKeyTrashesAndCtrlZBringsItBack() {
  auto window = Shown();
  QVERIFY(OpenAndWait(*window, "D:\\docs"));
  FileOperationFlow* operations = window->FileOps();
  // A freshly shown window has nothing to undo.
  QVERIFY(!operations->CanUndo());
  QSignalSpy finished(operations, &FileOperationFlow::Finished);
  // A file and a folder are deleted together, so the Trash must keep the folder's contents as well
  // as the plain file.
  KeyOnItems(*window, {"D:\\docs\\a.txt", "D:\\docs\\sub"}, Qt::Key_Delete);
  QVERIFY(WaitForOperation(*window, finished));
  // The first argument of Finished is true here because every item went;
  // FailedItemIsAskedAboutAndSummed gets false when one item fails.
  QCOMPARE(finished.at(0).at(0).toBool(), true);
  QVERIFY(!fs::exists(D() / "docs" / "a.txt"));
  QCOMPARE(ReadFile(trash_->Files() / "a.txt"), std::string("a"));
  QVERIFY(fs::exists(trash_->Files() / "sub" / "inner.txt"));
  QVERIFY(prompter_.shown.empty());  // the Trash needs no question
  // QTRY because the listing is refreshed after the operation, not during it.
  QTRY_VERIFY(!ItemKeys(*window).contains("D:\\docs\\a.txt") &&
              !ItemKeys(*window).contains("D:\\docs\\sub") &&
              ItemKeys(*window).contains("D:\\docs\\b.txt"));
  // The menu names what Undo takes back.
  QMenu* pop = window->Menus()->Pop();
  // Emitting aboutToShow by hand lets the menu fill in its Undo entry as it would before a real
  // popup, without the popup's own event loop.
  emit pop->aboutToShow();
  QAction* undo = window->Menus()->Entry("pop", kavo::window::kPopUndo);
  QCOMPARE(undo->text(), QStringLiteral("&Undo Delete"));
  QVERIFY(undo->isEnabled());
  emit pop->aboutToHide();

  // Cleared so that WaitForOperation waits for the Undo's own Finished instead of returning at
  // once on the Delete's.
  finished.clear();
  window->ItemList()->Current()->setFocus();
  QTest::keyClick(window->ItemList()->Current(), Qt::Key_Z, Qt::ControlModifier);
  QVERIFY(WaitForOperation(*window, finished));
  QCOMPARE(ReadFile(D() / "docs" / "a.txt"), std::string("a"));
  QCOMPARE(ReadFile(D() / "docs" / "sub" / "inner.txt"), std::string("inner"));
  QVERIFY(!fs::exists(trash_->Files() / "a.txt"));
  QTRY_VERIFY(ItemKeys(*window).contains("D:\\docs\\a.txt"));
  // Once the Delete is undone, nothing is left to undo, so the entry falls back to a plain,
  // disabled "&Undo".
  QVERIFY(!operations->CanUndo());
  emit pop->aboutToShow();
  QCOMPARE(undo->text(), QStringLiteral("&Undo"));
  QVERIFY(!undo->isEnabled());
}

void FileOperationFlowTest::ShiftDeleteDeletesForGoodOnlyAfterYes_data() {
  // Each row gives the answer to the permanent-delete question and whether b.txt should then be
  // gone.
  QTest::addColumn<int>("answer");
  QTest::addColumn<bool>("gone");
  QTest::newRow("yes") << int(MsgAnswer::kYes) << true;
  QTest::newRow("no") << int(MsgAnswer::kNo) << false;
}

void FileOperationFlowTest::ShiftDeleteDeletesForGoodOnlyAfterYes() {
  QFETCH(int, answer);
  QFETCH(bool, gone);
  auto window = Shown();
  QVERIFY(OpenAndWait(*window, "D:\\docs"));
  // Queued before the key press, because the question is asked while the key is being handled.
  prompter_.answers = {MsgAnswer(answer)};
  QSignalSpy finished(window->FileOps(), &FileOperationFlow::Finished);
  KeyOnItems(*window, {"D:\\docs\\b.txt"}, Qt::Key_Delete, Qt::ShiftModifier);
  // The question has already been shown by the time keyClick returns.
  QCOMPARE(prompter_.shown.size(), std::size_t(1));
  QCOMPARE(prompter_.shown[0].text,
           std::string("Are you sure you want to permanently delete 'b.txt'?"));
  QCOMPARE(prompter_.shown[0].buttons, kavo::MsgButtons::kYesNo);
  // After No, no operation starts and Finished may never come, so the wait is made only for Yes.
  if (gone) QVERIFY(WaitForOperation(*window, finished));
  QCOMPARE(!fs::exists(D() / "docs" / "b.txt"), gone);
  // The test's data folder stays empty, so not even a Trash folder was made.
  QVERIFY(fs::is_empty(trash_->data.path().toStdString()));  // never the Trash
  QTRY_COMPARE(!ItemKeys(*window).contains("D:\\docs\\b.txt"), gone);
  QVERIFY(!window->FileOps()->CanUndo());
}

// A drive, a place and the empty selection are not deleted: a beep, and nothing starts.
void FileOperationFlowTest::DeleteLeavesThingsThatAreNoFilesAlone() {
  auto window = Shown();
  QVERIFY(OpenAndWait(*window, "My Computer"));
  QVERIFY(ItemKeys(*window).contains("D:\\"));
  QSignalSpy finished(window->FileOps(), &FileOperationFlow::Finished);
  // Delete and then Shift+Delete each beep once, giving two beeps, and neither asks a question.
  KeyOnItems(*window, {"D:\\"}, Qt::Key_Delete);
  KeyOnItems(*window, {"D:\\"}, Qt::Key_Delete, Qt::ShiftModifier);
  QVERIFY(!window->FileOps()->Running());
  QCOMPARE(finished.count(), 0);
  QCOMPARE(prompter_.beeps, 2);
  QVERIFY(prompter_.shown.empty());
  QVERIFY(fs::exists(D() / "docs" / "a.txt"));
}

void FileOperationFlowTest::CopyToAsksForTheFolderAndOffersToBrowseIt() {
  auto window = Shown();
  QVERIFY(OpenAndWait(*window, "D:\\docs"));
  Select(*window, {"D:\\docs\\a.txt", "D:\\docs\\b.txt", "D:\\docs\\sub"});
  window->ItemList()->Current()->setFocus();
  QVERIFY(window->ItemList()->Current()->hasFocus());
  // The one Yes answers the question asked after the copy, about browsing the target folder.
  prompter_.answers = {MsgAnswer::kYes};  // browse the target
  QString title;
  // Armed before the trigger, because the trigger blocks inside the picker.
  AnswerPicker(D() / "dest", &title);
  QSignalSpy finished(window->FileOps(), &FileOperationFlow::Finished);
  // Entry 8 of the popup menu is the copy entry, as the picker's title shows.
  window->Menus()->Entry("pop", 8)->trigger();
  QCOMPARE(title, QStringLiteral("Copy the 3 seleted items to..."));
  QVERIFY(WaitForOperation(*window, finished));
  QCOMPARE(ReadFile(D() / "dest" / "a.txt"), std::string("a"));
  QCOMPARE(ReadFile(D() / "dest" / "sub" / "inner.txt"), std::string("inner"));
  QVERIFY(fs::exists(D() / "docs" / "a.txt"));  // a copy: the source stays
  QCOMPARE(prompter_.shown.size(), std::size_t(1));
  QCOMPARE(prompter_.shown[0].text, std::string("Do you want to browse the target folder now?"));
  // Answering Yes opens the target folder in the window.
  QTRY_COMPARE(window->CurPath(), std::string("D:\\dest"));
  QTRY_VERIFY(ItemKeys(*window).contains("D:\\dest\\b.txt"));

  // Cancelled: nothing happens.
  prompter_.shown.clear();
  finished.clear();
  // The picker and the question can leave the window inactive, and without an active window the
  // list cannot take the keyboard focus checked next.
  window->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(window.get()));
  QVERIFY(window->ItemList()->SelectKey("D:\\dest\\a.txt", true));
  window->ItemList()->Current()->setFocus();
  QVERIFY(window->ItemList()->Current()->hasFocus());
  // An empty folder makes AnswerPicker cancel the picker.
  AnswerPicker({}, &title);
  // Entry 9 is the move entry; for one item its title names the file instead of a count.
  window->Menus()->Entry("pop", 9)->trigger();
  QCOMPARE(title, QStringLiteral("Move a.txt to..."));
  // Cancelling starts no operation, so there is no Finished and the file stays in dest.
  QVERIFY(!window->FileOps()->Running());
  QCOMPARE(finished.count(), 0);
  QVERIFY(fs::exists(D() / "dest" / "a.txt"));
}

void FileOperationFlowTest::MoveToTakesTheTreeNodeWhenTheListHasNoFocus() {
  auto window = Shown();
  QVERIFY(OpenAndWait(*window, "D:\\docs\\sub"));
  kavo::tree::FolderTree* tree = window->Folders();
  QTRY_VERIFY(tree->Node("D:\\docs\\sub") != nullptr);
  // The tree node is made current and focused, so the move takes the folder from the tree instead
  // of the list's selection.
  tree->setCurrentItem(tree->Node("D:\\docs\\sub"));
  tree->setFocus();
  // No answers the browse question, so the window stays in the moved folder's old parent.
  prompter_.answers = {MsgAnswer::kNo};  // stay where we are
  QString title;
  AnswerPicker(D() / "dest", &title);
  QSignalSpy finished(window->FileOps(), &FileOperationFlow::Finished);
  window->Menus()->Entry("pop", 9)->trigger();
  QCOMPARE(title, QStringLiteral("Move sub to..."));
  QVERIFY(WaitForOperation(*window, finished));
  QCOMPARE(ReadFile(D() / "dest" / "sub" / "inner.txt"), std::string("inner"));
  QVERIFY(!fs::exists(D() / "docs" / "sub"));
  QCOMPARE(prompter_.shown.size(), std::size_t(1));  // browse? No
  // The moved folder's node is gone from the tree.
  QTRY_VERIFY(tree->Node("D:\\docs\\sub") == nullptr);
  // Ctrl+Z in the tree moves it back.
  finished.clear();
  // Reactivated because the picker and the question leave focus elsewhere, and Ctrl+Z must reach
  // the tree.
  window->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(window.get()));
  tree->setFocus();
  QTest::keyClick(tree, Qt::Key_Z, Qt::ControlModifier);
  QVERIFY(WaitForOperation(*window, finished));
  QCOMPARE(ReadFile(D() / "docs" / "sub" / "inner.txt"), std::string("inner"));
  QVERIFY(!fs::exists(D() / "dest" / "sub"));
}

void FileOperationFlowTest::RenameInPlaceCanBeUndone() {
  auto window = Shown();
  QVERIFY(OpenAndWait(*window, "D:\\docs"));
  QVERIFY(window->ItemList()->SelectKey("D:\\docs\\c.txt", true));
  QAbstractItemView* list = window->ItemList()->Current();
  list->setFocus();
  // F2 opens an inline QLineEdit in the list's viewport.
  QTest::keyClick(list, Qt::Key_F2);
  auto* editor = list->viewport()->findChild<QLineEdit*>();
  QVERIFY(editor != nullptr);
  // Only the base name is typed, yet renamed.txt results, so the extension is kept.
  editor->setText("renamed");
  QTest::keyClick(editor, Qt::Key_Return);
  // Return commits the edit, and the editor is removed once the rename is done.
  QTRY_VERIFY(list->viewport()->findChild<QLineEdit*>() == nullptr);
  QVERIFY(fs::exists(D() / "docs" / "renamed.txt"));
  // The undo entry names a rename, which Ctrl+Z then reverses.
  QCOMPARE(window->FileOps()->UndoWhat(), QStringLiteral("Rename"));
  QSignalSpy finished(window->FileOps(), &FileOperationFlow::Finished);
  list->setFocus();
  QTest::keyClick(list, Qt::Key_Z, Qt::ControlModifier);
  QVERIFY(WaitForOperation(*window, finished));
  QCOMPARE(ReadFile(D() / "docs" / "c.txt"), std::string("c"));
  QVERIFY(!fs::exists(D() / "docs" / "renamed.txt"));
  QTRY_VERIFY(ItemKeys(*window).contains("D:\\docs\\c.txt"));
}

// An item that cannot go is asked about (Skip goes on with the rest) and named in the summary.
void FileOperationFlowTest::FailedItemIsAskedAboutAndSummed() {
  auto window = Shown();
  QVERIFY(OpenAndWait(*window, "D:\\docs"));
  // The scripted answer to the error question for gone.txt, which is never written, so the copy
  // fails there.
  questions_.errorAnswers = {kavo::fileops::ErrorChoice::kSkip};
  QSignalSpy finished(window->FileOps(), &FileOperationFlow::Finished);
  // Transfer returns true because the operation started, even though one of its sources is
  // missing.
  QVERIFY(window->FileOps()->Transfer({"D:\\docs\\gone.txt", "D:\\docs\\a.txt"}, "D:\\dest",
                                      kavo::platform::TransferMode::kCopy));
  QVERIFY(WaitForOperation(*window, finished));
  // false reports that not every item was copied.
  QCOMPARE(finished.at(0).at(0).toBool(), false);
  QCOMPARE(ReadFile(D() / "dest" / "a.txt"), std::string("a"));
  QCOMPARE(questions_.errors.size(), std::size_t(1));
  QCOMPARE(questions_.errors[0], std::string("D:\\docs\\gone.txt: The item no longer exists."));
  QCOMPARE(prompter_.shown.size(), std::size_t(1));
  const std::string& summary = prompter_.shown[0].text;
  QVERIFY2(summary.starts_with("These items could not be copied to D:\\dest:"), summary.c_str());
  QVERIFY2(summary.find("D:\\docs\\gone.txt") != std::string::npos, summary.c_str());
  // Only failed items are named in the summary; a.txt was copied, so it is left out.
  QVERIFY2(summary.find("a.txt") == std::string::npos, summary.c_str());
  // Stop ends the operation at the failed item: the rest is not reached.
  prompter_.shown.clear();
  finished.clear();
  // Stop on the first item ends the operation, so b.txt after it is never copied.
  questions_.errorAnswers = {kavo::fileops::ErrorChoice::kStop};
  QVERIFY(window->FileOps()->Transfer({"D:\\docs\\gone.txt", "D:\\docs\\b.txt"}, "D:\\dest",
                                      kavo::platform::TransferMode::kCopy));
  QVERIFY(WaitForOperation(*window, finished));
  QVERIFY(!fs::exists(D() / "dest" / "b.txt"));
}

void FileOperationFlowTest::ConflictDialogOffersWhatTheClashAllows() {
  using kavo::fileops::ConflictChoice;
  // Each case sets up a clash and names the button to click, whether "for all" is ticked, what the
  // Replace button should read and whether it is enabled, and the answer expected back.
  const struct {
    const char* what;
    bool sourceFolder;
    bool targetFolder;
    const char* click;
    bool forAll;
    QString replaceCaption;
    bool replaceEnabled;
    ConflictChoice choice;
  } kCases[] = {
      {"two files, keep both for all", false, false, "keepBoth", true, "&Replace", true,
       ConflictChoice::kKeepBoth},
      {"two folders merge", true, true, "replace", false, "&Merge", true, ConflictChoice::kReplace},
      {"file onto folder", false, true, "skip", false, "&Replace", false, ConflictChoice::kSkip},
      {"stop is never for all", false, false, "stop", true, "&Replace", true,
       ConflictChoice::kStop},
  };
  for (const auto& c : kCases) {
    kavo::fileops::Conflict conflict;
    // Folders get size 0 and files a size, so the two sides of a clash differ in both kind and
    // size.
    conflict.source = {"D:\\docs\\x", c.sourceFolder, c.sourceFolder ? 0u : 2048u, {}};
    conflict.target = {"D:\\dest\\x", c.targetFolder, c.targetFolder ? 0u : 10u, {}};
    // Replace is allowed only when both sides are the same kind; for example, a file onto a folder
    // disables it.
    conflict.replaceAllowed = c.sourceFolder == c.targetFolder;
    kavo::window::ConflictDialog dialog(conflict, nullptr);
    auto* replace = dialog.findChild<QPushButton*>("replace");
    QVERIFY2(replace != nullptr, c.what);
    QCOMPARE(replace->text(), c.replaceCaption);
    QCOMPARE(replace->isEnabled(), c.replaceEnabled);
    // Ticks or clears the dialog's one check box, the "for all" choice.
    dialog.findChild<QCheckBox*>()->setChecked(c.forAll);
    dialog.findChild<QPushButton*>(c.click)->click();
    QVERIFY2(dialog.result() == QDialog::Accepted, c.what);
    QVERIFY2(dialog.Answer().choice == c.choice, c.what);
    // "For all" counts only when it is ticked and the choice is not Stop; the last case ticks it
    // and Stop still comes back without it.
    QVERIFY2(dialog.Answer().applyToAll == (c.forAll && c.choice != ConflictChoice::kStop), c.what);
  }
}

// The progress dialog never covers the clash question: hidden while it is open, back after.
void FileOperationFlowTest::ProgressGivesWayToAQuestion() {
  // An existing dest/b.txt makes the copy of b.txt clash, so the real clash question opens during
  // the operation.
  WriteFile(D() / "dest" / "b.txt", "old b");
  auto window = kavo::testing_support::ShownTestWindow(prompter_);  // the real questions
  QVERIFY(OpenAndWait(*window, "D:\\docs"));
  // The worker waits after a.txt and after c.txt until the test lets it go on.
  std::atomic<int> copied{0};
  std::atomic<int> released{0};
  auto& seams = kavo::platform::posix::Seams();
  // The hook runs on the worker after each file is copied and spins until the test releases it.
  // Tracing it: after a.txt, copied becomes 1 and waits for released 1; b.txt is skipped; after
  // c.txt, copied becomes 2 and waits for released 2.
  seams.afterFileCopied = [&] {
    const int count = ++copied;
    while (released.load() < count) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  };
  // Clears the hook when the test function returns, including on an early return from a failed
  // check, so the hook cannot stall later copies.
  struct Reset {
    ~Reset() { kavo::platform::posix::Seams().afterFileCopied = nullptr; }
  } reset;
  QSignalSpy finished(window->FileOps(), &FileOperationFlow::Finished);
  QVERIFY(window->FileOps()->Transfer({"D:\\docs\\a.txt", "D:\\docs\\b.txt", "D:\\docs\\c.txt"},
                                      "D:\\dest", kavo::platform::TransferMode::kCopy));
  const auto progress = [&] { return window->findChild<QProgressDialog*>(); };
  // The worker is held after a.txt, so the progress dialog has time to show before the clash.
  QTRY_VERIFY_WITH_TIMEOUT(progress() != nullptr && progress()->isVisible(), kWaitMs);
  // The question runs its own event loop: it is looked at and answered from a timer.
  bool hiddenDuringQuestion = false;
  int pollsWithQuestion = 0;
  auto* poll = new QTimer(window.get());
  poll->setInterval(10);
  // The clash question runs its own modal loop, so it is checked and answered from a timer.
  QObject::connect(poll, &QTimer::timeout, [&] {
    auto* question = qobject_cast<kavo::window::ConflictDialog*>(QApplication::activeModalWidget());
    if (question == nullptr) return;
    hiddenDuringQuestion = !progress()->isVisible();
    // If the progress dialog is still visible, up to 50 polls (about half a second) give the
    // window time to hide it; after that, Skip is clicked anyway and the check below fails.
    if (!hiddenDuringQuestion && ++pollsWithQuestion < 50) return;  // the window polls too
    poll->stop();
    question->findChild<QPushButton*>("skip")->click();
  });
  poll->start();
  // Releasing the worker after a.txt lets it reach b.txt, which clashes and opens the question.
  released = 1;  // b.txt clashes: the question opens
  // Reaching 2 means the worker is now held after c.txt, so the operation is still running while
  // the progress dialog is checked to have come back.
  QTRY_COMPARE_WITH_TIMEOUT(copied.load(), 2, kWaitMs);  // waiting after c.txt
  QVERIFY(hiddenDuringQuestion);
  QTRY_VERIFY(progress()->isVisible());
  released = 2;
  QVERIFY(WaitForOperation(*window, finished));
  // Skip left the old b.txt in place.
  QCOMPARE(ReadFile(D() / "dest" / "b.txt"), std::string("old b"));
  QCOMPARE(ReadFile(D() / "dest" / "c.txt"), std::string("c"));
}

// The words hand their requests to the window and get the result once the work is done.
void FileOperationFlowTest::WordRequestsAreWaitedFor() {
  WriteFile(D() / "dest" / "b.txt", "old b");
  auto window = Shown();
  QVERIFY(OpenAndWait(*window, "D:\\docs"));
  // Run handles each request in full before it returns, as the Running check right after it shows.
  // A result of 0 is success and 1 is failure.
  kavo::FileOperationSink& sink = *window->FileOps();
  using Kind = FileOperationRequest::Kind;
  struct Case {
    const char* what;
    FileOperationRequest request;
    int result;
    fs::path made;
    std::string text;
  };
  // The cases run in order and build on each other; for example, the Trash case deletes the
  // dest/a.txt that the first case copied.
  const Case cases[] = {
      {"copy into a folder",
       {Kind::kCopy, {"D:\\docs\\a.txt"}, "D:\\dest", 0},
       0,
       D() / "dest" / "a.txt",
       "a"},
      {"no questions: a clash is replaced",
       {Kind::kCopy, {"D:\\docs\\b.txt"}, "D:\\dest", kavo::kOpNoConfirmation},
       0,
       D() / "dest" / "b.txt",
       "b"},
      {"a move into its own folder: nothing to do",
       {Kind::kMove, {"D:\\docs\\b.txt"}, "D:\\docs", 0},
       0,
       D() / "docs" / "b.txt",
       "b"},
      {"one item under a new name",
       {Kind::kMove, {"D:\\docs\\c.txt"}, "D:\\dest\\c2.txt", 0},
       0,
       D() / "dest" / "c2.txt",
       "c"},
      {"allow undo: to the Trash",
       {Kind::kDelete, {"D:\\dest\\a.txt"}, {}, kavo::kOpAllowUndo},
       0,
       trash_->Files() / "a.txt",
       "a"},
      {"a missing source fails; no progress, no questions",
       {Kind::kCopy, {"D:\\docs\\none.txt"}, "D:\\dest", kavo::kOpSilent | kavo::kOpNoConfirmation},
       1,
       {},
       {}},
  };
  for (const Case& c : cases) {
    QCOMPARE(sink.Run(c.request), c.result);
    QVERIFY2(!window->FileOps()->Running(), c.what);
    if (!c.made.empty()) QVERIFY2(ReadFile(c.made) == c.text, c.what);
  }
  // c.txt went to dest as c2.txt, so it is gone from docs.
  QVERIFY(!fs::exists(D() / "docs" / "c.txt"));
  QVERIFY(questions_.conflicts.empty());
  QVERIFY(questions_.errors.empty());
  QVERIFY(prompter_.shown.empty());  // the failure is the result: no summary
}

void FileOperationFlowTest::TransferWordAnswersAsTheDropDid() {
  auto window = Shown();
  QVERIFY(OpenAndWait(*window, "D:\\docs"));
  // Each case gives the word's source and target strings, the answer to the drop question, the
  // text the word should return and whether a question was shown.
  struct Case {
    const char* what;
    std::string source;
    std::string target;
    MsgAnswer answer;
    std::string result;
    bool asked;
  };
  const Case cases[] = {
      {"copy", "D:\\docs\\a.txt>1", "D:\\dest", MsgAnswer::kYes, "1", true},
      {"move", "D:\\docs\\b.txt>2", "D:\\dest>tag", MsgAnswer::kYes, "", true},
      {"declined", "D:\\docs\\c.txt", "D:\\dest", MsgAnswer::kNo, "100", true},
      {"into its own folder", "D:\\docs\\c.txt", "D:\\docs", MsgAnswer::kYes, "0", false},
  };
  for (const Case& c : cases) {
    prompter_.shown.clear();
    prompter_.answers = {c.answer};
    // Copied before the call because Run takes the strings as modifiable references.
    std::string source = c.source;
    std::string target = c.target;
    QCOMPARE(window->Run("TFO", source, target), c.result);
    QVERIFY2(prompter_.shown.size() == (c.asked ? 1u : 0u), c.what);
  }
  // As a result, a.txt was copied, b.txt was moved, and c.txt stayed where it was, first because
  // the move was declined and then because it was a move into its own folder.
  QVERIFY(fs::exists(D() / "docs" / "a.txt") && fs::exists(D() / "dest" / "a.txt"));
  QVERIFY(!fs::exists(D() / "docs" / "b.txt") && fs::exists(D() / "dest" / "b.txt"));
  QVERIFY(fs::exists(D() / "docs" / "c.txt") && !fs::exists(D() / "dest" / "c.txt"));
  // "lfo" is the same word; its clash is asked about like any other.
  std::string source = "D:\\docs\\a.txt";
  std::string target = "D:\\dest";
  // The Yes answers the drop question, and the conflict answer chooses Keep both, not for all, for
  // the clash with the a.txt copied in the first case.
  prompter_.answers = {MsgAnswer::kYes};
  questions_.conflictAnswers = {{kavo::fileops::ConflictChoice::kKeepBoth, false}};
  QCOMPARE(window->Run("lfo", source, target), std::string(""));
  QCOMPARE(questions_.conflicts.size(), std::size_t(1));
  // Keep both writes the copy under the name "a (2).txt".
  QCOMPARE(ReadFile(D() / "dest" / "a (2).txt"), std::string("a"));
}

// Generates main(), which makes the QApplication and runs every test slot.
QTEST_MAIN(FileOperationFlowTest)
#include "file_operation_flow_test.moc"
