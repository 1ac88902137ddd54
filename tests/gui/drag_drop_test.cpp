// Drag and drop in the window, driven by the events a drag would deliver (a real drag loop
// cannot run offscreen): files dropped onto folders of the tree and the list are moved or
// copied once the person agreed, a clash is asked about, a program runs with the dropped
// file, and a drag out carries the items' real paths as file URLs.

#include <unistd.h>

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "gui/scripted_questions.h"
#include "gui/window_fixture.h"
#include "gui/window_wait.h"
#include "platform/platform_env.h"
#include "search/search_places.h"
#include "storage/ezio.h"
#include "support/scripted_prompter.h"
#include "support/tree_files.h"
#include "support/zip_bytes.h"
#include "tree/folder_tree.h"
#include "window/browser_window.h"
#include "window/selection_update.h"
#include "window/file_operation_flow.h"
#include "window/item_drag.h"
#include "window/item_view.h"

using kavo::MsgAnswer;
using kavo::platform::testing_env::ScopedDrives;
using kavo::testing_support::ItemKeys;
using kavo::testing_support::OpenAndWait;
using kavo::testing_support::ReadFile;
using kavo::testing_support::ScriptedPrompter;
using kavo::testing_support::WriteFile;
using kavo::window::BrowserWindow;
using kavo::window::FileOperationFlow;
using kavo::window::ItemDrag;
namespace fs = std::filesystem;

namespace {

constexpr int kWaitMs = 10000;

QMimeData* UrlsOf(const std::vector<fs::path>& files) {
  auto* data = new QMimeData;
  QList<QUrl> urls;
  for (const fs::path& file : files) urls << QUrl::fromLocalFile(QString::fromStdString(file));
  data->setUrls(urls);
  return data;
}

// Drive D: (the window's) and drive E: (another program's files), and the program folder.
struct TwoDrives {
  TwoDrives()
      : drives("D:=" + d.path().toStdString() + ":HD;E:=" + e.path().toStdString() + ":HD") {
    qputenv("KAVO_HOME", home.path().toUtf8());
  }
  ~TwoDrives() { qunsetenv("KAVO_HOME"); }
  QTemporaryDir home;
  QTemporaryDir d;
  QTemporaryDir e;
  ScopedDrives drives;
};

}  // namespace

class DragDropTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();
  void FileDroppedOnATreeFolderIsMovedOrCopied_data();
  void FileDroppedOnATreeFolderIsMovedOrCopied();
  void FilesOfAnotherProgramDroppedOnEmptySpaceGoIntoTheListedFolder();
  void DeclinedDropLeavesTheItems();
  void ExistingTargetIsAskedAbout_data();
  void ExistingTargetIsAskedAbout();
  void DropOntoAProgramRunsItWithTheFile();
  void DragOverAcceptsFoldersAndProgramsOnly();
  void FolderOntoItselfOrItsChildIsRefused();
  void DriveDroppedOnArchivesGetsItsImageBuilt();
  void DragOutCarriesTheItemsRealPaths();
  void ReadOnlyItemIsOfferedAsACopyOnly();
  void ItemsThatAreNoFilesOnDiskCannotBeDragged();
  void StoppedTransferLeavesNoPartialFile();

 private:
  std::unique_ptr<BrowserWindow> MakeWindow() {
    auto window = std::make_unique<BrowserWindow>(
        kavo::testing_support::TestWindowStart(nullptr, &prompter_));
    window->resize(900, 600);
    window->show();
    return window;
  }
  fs::path D() const { return place_->d.path().toStdString(); }
  fs::path E() const { return place_->e.path().toStdString(); }

  // Sends a drop of `files` at `pos` of `target` (a viewport); whether it was accepted, and
  // waits for the transfer it started, if any.
  static bool DropAt(BrowserWindow& window, QWidget* target, const QPoint& pos,
                     const std::vector<fs::path>& files, Qt::KeyboardModifiers keys = {}) {
    FileOperationFlow* transfers = window.FileOps();
    QSignalSpy finished(transfers, &FileOperationFlow::Finished);
    std::unique_ptr<QMimeData> data(UrlsOf(files));
    // Qt hands a drop to the widget that accepted the drag's entry.
    QDragEnterEvent enter(pos, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, keys);
    QCoreApplication::sendEvent(target, &enter);
    QDropEvent drop(QPointF(pos), Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton,
                    keys);
    QCoreApplication::sendEvent(target, &drop);
    if (transfers->Running() && !finished.wait(kWaitMs)) return false;
    return drop.isAccepted();
  }

  // The action a drag over `pos` of `target` is given; Qt::IgnoreAction when refused.
  static Qt::DropAction OverAt(QWidget* target, const QPoint& pos,
                               const std::vector<fs::path>& files,
                               Qt::KeyboardModifiers keys = {}) {
    std::unique_ptr<QMimeData> data(UrlsOf(files));
    QDragEnterEvent enter(pos, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, keys);
    QCoreApplication::sendEvent(target, &enter);
    QDragMoveEvent move(pos, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, keys);
    QCoreApplication::sendEvent(target, &move);
    return move.isAccepted() ? move.dropAction() : Qt::IgnoreAction;
  }

  // The centre of the tree node for `path`, made to exist and be seen first.
  static QPoint TreeNodeCentre(BrowserWindow& window, const QString& path) {
    kavo::tree::FolderTree* tree = window.Folders();
    // The drives' nodes come from a worker; the path is found below them.
    if (!QTest::qWaitFor([&] { return !window.KnownDrives().empty(); }, 10000)) return {-1, -1};
    tree->AddTr(path, 0);
    QTreeWidgetItem* node = tree->Node(path);
    if (node == nullptr) return {-1, -1};
    tree->scrollToItem(node);
    return tree->visualItemRect(node).center();
  }

  static QPoint ItemCentre(BrowserWindow& window, const QString& key) {
    const std::optional<int> row = window.Items()->RowOfKey(key);
    if (!row) return {-1, -1};
    QTreeView* view = window.DetailsList();
    const QModelIndex index = window.Items()->index(*row, 0);
    view->scrollTo(index);
    return view->visualRect(index).center();
  }

  // A point of the details list below its last item.
  static QPoint EmptySpace(BrowserWindow& window) {
    QWidget* viewport = window.DetailsList()->viewport();
    return {10, viewport->height() - 5};
  }

  std::unique_ptr<TwoDrives> place_;
  ScriptedPrompter prompter_;
};

void DragDropTest::init() {
  place_ = std::make_unique<TwoDrives>();
  QVERIFY(place_->home.isValid() && place_->d.isValid() && place_->e.isValid());
  WriteFile(D() / "docs" / "a.txt", "new a");
  WriteFile(D() / "docs" / "b.txt", "b");
  fs::create_directories(D() / "docs" / "sub" / "deeper");
  fs::create_directories(D() / "dest");
  fs::create_directories(D() / "home");
  fs::create_directories(D() / "tmp");
  WriteFile(E() / "other" / "from-e.txt", "from e");
  prompter_ = ScriptedPrompter();
}

void DragDropTest::cleanup() { place_.reset(); }

void DragDropTest::FileDroppedOnATreeFolderIsMovedOrCopied_data() {
  QTest::addColumn<int>("keys");
  QTest::addColumn<bool>("sourceStays");
  QTest::addColumn<QString>("question");
  QTest::newRow("plain drop moves")
      << int(Qt::NoModifier) << false << "Are you sure you want to move 'a.txt' to 'dest'";
  QTest::newRow("Ctrl copies") << int(Qt::ControlModifier) << true
                               << "Are you sure you want to copy 'a.txt' to 'dest'";
  QTest::newRow("Shift moves") << int(Qt::ShiftModifier) << false
                               << "Are you sure you want to move 'a.txt' to 'dest'";
}

void DragDropTest::FileDroppedOnATreeFolderIsMovedOrCopied() {
  QFETCH(int, keys);
  QFETCH(bool, sourceStays);
  QFETCH(QString, question);
  auto window = MakeWindow();
  QVERIFY(OpenAndWait(*window, "D:\\docs"));
  // Dragged from the list, as a user does: the file is the selection when it goes.
  QVERIFY(window->ItemList()->SelectKey("D:\\docs\\a.txt", false));
  window->Selection()->Flush();
  const QPoint node = TreeNodeCentre(*window, "D:\\dest");
  QVERIFY(node.x() >= 0);
  QWidget* tree = window->Folders()->viewport();
  QVERIFY(DropAt(*window, tree, node, {D() / "docs" / "a.txt"}, Qt::KeyboardModifiers(keys)));
  QCOMPARE(ReadFile(D() / "dest" / "a.txt"), std::string("new a"));
  QCOMPARE(fs::exists(D() / "docs" / "a.txt"), sourceStays);
  // The listed folder is listed again: a moved file is gone from it.
  QTRY_COMPARE(ItemKeys(*window).contains("D:\\docs\\a.txt"), sourceStays);
  QCOMPARE(window->CurPath(), std::string("D:\\docs"));
  // One question, answered Yes (the script's default), and nothing else told.
  QCOMPARE(prompter_.shown.size(), std::size_t(1));
  QCOMPARE(QString::fromStdString(prompter_.shown[0].text), question);
}

// No leaves the item where it was; a No ends a drop of several items there.
void DragDropTest::DeclinedDropLeavesTheItems() {
  auto window = MakeWindow();
  QVERIFY(OpenAndWait(*window, "D:\\docs"));
  const QPoint node = TreeNodeCentre(*window, "D:\\dest");
  QVERIFY(node.x() >= 0);
  prompter_.answers = {MsgAnswer::kYes, MsgAnswer::kNo};
  QVERIFY(DropAt(*window, window->Folders()->viewport(), node,
                 {D() / "docs" / "a.txt", D() / "docs" / "b.txt", D() / "docs" / "sub"}));
  QVERIFY(fs::exists(D() / "dest" / "a.txt"));
  QVERIFY(!fs::exists(D() / "dest" / "b.txt"));
  QCOMPARE(ReadFile(D() / "docs" / "b.txt"), std::string("b"));
  QVERIFY(fs::exists(D() / "docs" / "sub"));
  QCOMPARE(prompter_.shown.size(), std::size_t(2));  // the third item was never asked about
}

// Files from another drive are copied unless Shift asks for a move.
void DragDropTest::FilesOfAnotherProgramDroppedOnEmptySpaceGoIntoTheListedFolder() {
  WriteFile(E() / "other" / "moved.txt", "moved");
  auto window = MakeWindow();
  QVERIFY(OpenAndWait(*window, "D:\\dest"));
  QWidget* list = window->DetailsList()->viewport();
  QVERIFY(
      DropAt(*window, list, EmptySpace(*window), {E() / "other" / "moved.txt"}, Qt::ShiftModifier));
  QCOMPARE(ReadFile(D() / "dest" / "moved.txt"), std::string("moved"));
  QVERIFY(!fs::exists(E() / "other" / "moved.txt"));
  QVERIFY(DropAt(*window, list, EmptySpace(*window), {E() / "other" / "from-e.txt"}));
  QCOMPARE(ReadFile(D() / "dest" / "from-e.txt"), std::string("from e"));
  QVERIFY(fs::exists(E() / "other" / "from-e.txt"));
  QTRY_VERIFY(ItemKeys(*window).contains("D:\\dest\\from-e.txt"));
  QVERIFY(ItemKeys(*window).contains("D:\\dest\\moved.txt"));
  QCOMPARE(prompter_.shown.size(), std::size_t(2));  // one question per drop
  QCOMPARE(prompter_.shown[1].text,
           std::string("Are you sure you want to copy 'from-e.txt' to 'dest'"));
}

// The clash is asked about through the flow's questions; the answer decides.
void DragDropTest::ExistingTargetIsAskedAbout_data() {
  QTest::addColumn<int>("choice");
  QTest::addColumn<QString>("inDest");
  QTest::addColumn<bool>("sourceStays");
  QTest::addColumn<bool>("keptBoth");
  using kavo::fileops::ConflictChoice;
  QTest::newRow("skip") << int(ConflictChoice::kSkip) << "old a" << true << false;
  QTest::newRow("replace") << int(ConflictChoice::kReplace) << "new a" << false << false;
  QTest::newRow("keep both") << int(ConflictChoice::kKeepBoth) << "old a" << false << true;
}

void DragDropTest::ExistingTargetIsAskedAbout() {
  QFETCH(int, choice);
  QFETCH(QString, inDest);
  QFETCH(bool, sourceStays);
  QFETCH(bool, keptBoth);
  WriteFile(D() / "dest" / "a.txt", "old a");
  auto window = MakeWindow();
  kavo::testing_support::ScriptedQuestions::Record record;
  record.conflictAnswers = {{kavo::fileops::ConflictChoice(choice), false}};
  window->FileOps()->SetQuestions(
      std::make_unique<kavo::testing_support::ScriptedQuestions>(record));
  QVERIFY(OpenAndWait(*window, "D:\\docs"));
  const QPoint node = TreeNodeCentre(*window, "D:\\dest");
  QVERIFY(DropAt(*window, window->Folders()->viewport(), node,
                 {D() / "docs" / "a.txt", D() / "docs" / "b.txt"}));
  QCOMPARE(record.conflicts.size(), std::size_t(1));
  QCOMPARE(QString::fromStdString(record.conflicts[0].source.path), "D:\\docs\\a.txt");
  // The tree gives its drive letter in either case.
  QCOMPARE(QString::fromStdString(record.conflicts[0].target.path).mid(1), ":\\dest\\a.txt");
  QCOMPARE(QString::fromStdString(ReadFile(D() / "dest" / "a.txt")), inDest);
  QCOMPARE(fs::exists(D() / "docs" / "a.txt"), sourceStays);
  QCOMPARE(fs::exists(D() / "dest" / "a (2).txt"), keptBoth);
  if (keptBoth) QCOMPARE(ReadFile(D() / "dest" / "a (2).txt"), std::string("new a"));
  // The other item went whatever the answer; only the two drop questions were shown.
  QCOMPARE(ReadFile(D() / "dest" / "b.txt"), std::string("b"));
  QCOMPARE(prompter_.shown.size(), std::size_t(2));
  QVERIFY(!window->FileOps()->Running());
}

void DragDropTest::DropOntoAProgramRunsItWithTheFile() {
  const fs::path marker = E() / "marker.txt";
  const fs::path script = D() / "tools" / "take.sh";
  WriteFile(script, "#!/bin/sh\nprintf '%s' \"$1\" > '" + marker.string() + ".part' && mv '" +
                        marker.string() + ".part' '" + marker.string() + "'\n");
  fs::permissions(script, fs::perms::owner_all);
  auto window = MakeWindow();
  QVERIFY(OpenAndWait(*window, "D:\\tools"));
  const QPoint item = ItemCentre(*window, "D:\\tools\\take.sh");
  const fs::path dropped = E() / "other" / "from-e.txt";
  QVERIFY(DropAt(*window, window->DetailsList()->viewport(), item, {dropped}));
  QTRY_VERIFY_WITH_TIMEOUT(fs::exists(marker), kWaitMs);
  QCOMPARE(ReadFile(marker), dropped.string());
  QVERIFY(fs::exists(dropped));  // the program got the file; nothing moved it
}

void DragDropTest::DragOverAcceptsFoldersAndProgramsOnly() {
  WriteFile(D() / "docs" / "run.sh", "#!/bin/sh\n");
  fs::permissions(D() / "docs" / "run.sh", fs::perms::owner_all);
  auto window = MakeWindow();
  QVERIFY(OpenAndWait(*window, "D:\\docs"));
  QWidget* list = window->DetailsList()->viewport();
  const std::vector<fs::path> fromE = {E() / "other" / "from-e.txt"};
  const std::vector<fs::path> fromD = {D() / "docs" / "b.txt"};
  const QPoint sub = ItemCentre(*window, "D:\\docs\\sub");
  struct Case {
    const char* what;
    QPoint pos;
    std::vector<fs::path> files;
    Qt::KeyboardModifiers keys;
    Qt::DropAction expected;
  };
  const Case cases[] = {
      {"folder, same drive", sub, fromD, Qt::NoModifier, Qt::MoveAction},
      {"folder, same drive, Ctrl", sub, fromD, Qt::ControlModifier, Qt::CopyAction},
      {"folder, other drive", sub, fromE, Qt::NoModifier, Qt::CopyAction},
      {"folder, other drive, Shift", sub, fromE, Qt::ShiftModifier, Qt::MoveAction},
      {"program", ItemCentre(*window, "D:\\docs\\run.sh"), fromE, Qt::NoModifier, Qt::CopyAction},
      {"plain file", ItemCentre(*window, "D:\\docs\\a.txt"), fromE, Qt::NoModifier,
       Qt::IgnoreAction},
      {"the item itself",
       ItemCentre(*window, "D:\\docs\\sub"),
       {D() / "docs" / "sub"},
       Qt::NoModifier,
       Qt::IgnoreAction},
      {"empty space", EmptySpace(*window), fromE, Qt::NoModifier, Qt::CopyAction},
  };
  for (const Case& c : cases) {
    QVERIFY2(c.pos.x() >= 0, c.what);
    QVERIFY2(OverAt(list, c.pos, c.files, c.keys) == c.expected, c.what);
  }
  // Data that holds no files is refused everywhere.
  QCOMPARE(OverAt(list, EmptySpace(*window), {}), Qt::IgnoreAction);
}

void DragDropTest::FolderOntoItselfOrItsChildIsRefused() {
  auto window = MakeWindow();
  QVERIFY(OpenAndWait(*window, "D:\\docs"));
  QWidget* tree = window->Folders()->viewport();
  const std::vector<fs::path> docs = {D() / "docs"};
  // Another folder takes it; the folder itself and those below it do not.
  QCOMPARE(OverAt(tree, TreeNodeCentre(*window, "D:\\dest"), docs), Qt::MoveAction);
  for (const QString& target : {QStringLiteral("D:\\docs"), QStringLiteral("D:\\docs\\sub"),
                                QStringLiteral("D:\\docs\\sub\\deeper")}) {
    const QPoint node = TreeNodeCentre(*window, target);
    QVERIFY2(node.x() >= 0, qPrintable(target));
    QCOMPARE(OverAt(tree, node, docs), Qt::IgnoreAction);
    QVERIFY2(!DropAt(*window, tree, node, docs), qPrintable(target));
  }
  QVERIFY(fs::exists(D() / "docs" / "a.txt"));
  QVERIFY(!fs::exists(D() / "docs" / "sub" / "docs"));
  // A file moved onto the folder it is in has nothing to do: no transfer, nothing told.
  QSignalSpy finished(window->FileOps(), &FileOperationFlow::Finished);
  DropAt(*window, window->DetailsList()->viewport(), EmptySpace(*window), {D() / "docs" / "a.txt"});
  QCOMPARE(finished.count(), 0);
  QCOMPARE(ReadFile(D() / "docs" / "a.txt"), std::string("new a"));
  QVERIFY(prompter_.shown.empty());
}

void DragDropTest::DriveDroppedOnArchivesGetsItsImageBuilt() {
  auto window = MakeWindow();
  QVERIFY(OpenAndWait(*window, "D:\\docs"));
  const QPoint archives = TreeNodeCentre(*window, "Archives");
  QVERIFY(archives.x() >= 0);
  QWidget* tree = window->Folders()->viewport();
  QCOMPARE(OverAt(tree, archives, {D() / "docs"}), Qt::IgnoreAction);  // no drive
  QSignalSpy building(window.get(), &BrowserWindow::ImageBuildChanged);
  QVERIFY(DropAt(*window, tree, archives, {D()}));
  QVERIFY(!building.isEmpty());
  QCOMPARE(building.at(0).at(0).toBool(), true);
  QTRY_VERIFY_WITH_TIMEOUT(!window->ImageBuildRunning(), kWaitMs);
  QVERIFY(window->LastImageBuildWhole());
  // The drive itself is never moved or copied anywhere.
  QVERIFY(fs::exists(D() / "docs" / "a.txt"));
}

void DragDropTest::DragOutCarriesTheItemsRealPaths() {
  auto window = MakeWindow();
  QVERIFY(OpenAndWait(*window, "D:\\docs"));
  ItemDrag* drags = window->Drags();
  QVERIFY(window->ItemList()->SelectKey("D:\\docs\\a.txt", false));
  QItemSelectionModel* selection = window->DetailsList()->selectionModel();
  const std::optional<int> sub = window->Items()->RowOfKey("D:\\docs\\sub");
  QVERIFY(sub);
  selection->select(window->Items()->index(*sub, 0),
                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
  // In list order: folders first.
  const QList<QUrl> expected = {
      QUrl::fromLocalFile(QString::fromStdString(D() / "docs" / "sub")),
      QUrl::fromLocalFile(QString::fromStdString(D() / "docs" / "a.txt"))};
  ItemDrag::Offer offer = drags->ListOffer(false);
  QCOMPARE(offer.urls, expected);
  QCOMPARE(offer.actions, Qt::CopyAction | Qt::MoveAction);
  QCOMPARE(offer.preferred, Qt::MoveAction);
  std::unique_ptr<QMimeData> data(ItemDrag::MimeFor(offer));
  QVERIFY(data->hasFormat("text/uri-list"));
  QCOMPARE(data->urls(), expected);
  offer = drags->ListOffer(true);  // Ctrl held
  QCOMPARE(offer.urls, expected);
  QCOMPARE(offer.actions, Qt::DropActions(Qt::CopyAction));
}

void DragDropTest::ReadOnlyItemIsOfferedAsACopyOnly() {
  if (geteuid() == 0) QSKIP("permission bits do not stop root: nothing is read-only");
  WriteFile(D() / "docs" / "fixed.txt", "ro");
  fs::permissions(D() / "docs" / "fixed.txt", fs::perms::owner_read);
  auto window = MakeWindow();
  QVERIFY(OpenAndWait(*window, "D:\\docs"));
  QVERIFY(window->ItemList()->SelectKey("D:\\docs\\fixed.txt", false));
  const ItemDrag::Offer offer = window->Drags()->ListOffer(false);
  fs::permissions(D() / "docs" / "fixed.txt", fs::perms::owner_all);
  QCOMPARE(offer.urls.size(), 1);
  QCOMPARE(offer.actions, Qt::DropActions(Qt::CopyAction));
  QCOMPARE(offer.preferred, Qt::CopyAction);
}

// A zip's entry is found by a search in the image of D:.
void DragDropTest::ItemsThatAreNoFilesOnDiskCannotBeDragged() {
  WriteFile(D() / "archive.zip", kavo::testing_support::ZipBytes({{"report-a.txt", "zz"}}));
  const std::string error = kavo::testing_support::BuildImageOfD(prompter_);
  QVERIFY2(error.empty(), error.c_str());
  kavo::EzIO store(prompter_, "tester");
  store.SetStreamAs({}, kavo::kStreamCreate);
  kavo::search::StoreSearchPlaces(store, {{"D:\\", false}});
  QVERIFY(store.SaveRecords());
  auto window =
      std::make_unique<BrowserWindow>(kavo::testing_support::TestWindowStart(&store, &prompter_));
  QSignalSpy searched(window.get(), &BrowserWindow::SearchFinished);
  window->StartSearch("report", kavo::window::SearchTrigger::kClick);
  QVERIFY(searched.count() > 0 || searched.wait(kWaitMs));
  const QString zipped = QStringLiteral("D:\\archive.zip\\report-a.txt");
  QVERIFY2(window->ItemList()->SelectKey(zipped, false), qPrintable(ItemKeys(*window).join('|')));
  ItemDrag::Offer offer = window->Drags()->ListOffer(false);
  QVERIFY(offer.urls.isEmpty());
  QVERIFY(offer.refusal.startsWith("Items contained in compressed folders cannot be dragged"));
  // Tree places that are no folders, and paths that do not exist, carry nothing.
  for (const std::string& path : {std::string("My Computer"), std::string("Archives"),
                                  std::string("Archives\\HD"), std::string("D:\\missing.txt")}) {
    offer = window->Drags()->PathsOffer({path}, false);
    QVERIFY2(offer.urls.isEmpty(), path.c_str());
    QVERIFY2(offer.refusal.isEmpty(), path.c_str());
  }
  // A drive root goes, as a copy only.
  offer = window->Drags()->PathsOffer({"D:\\"}, false);
  QCOMPARE(offer.urls.size(), 1);
  QCOMPARE(offer.actions, Qt::DropActions(Qt::CopyAction));
}

// The platform writes a copy under a hidden name first: a stopped copy leaves nothing under
// the final name.
void DragDropTest::StoppedTransferLeavesNoPartialFile() {
  constexpr std::size_t kBig = 512u * 1024 * 1024;
  {
    std::ofstream out(D() / "docs" / "big.bin", std::ios::binary);
    out.seekp(std::streamoff(kBig - 1));
    out.put('x');
  }
  auto window = MakeWindow();
  QVERIFY(OpenAndWait(*window, "D:\\docs"));
  FileOperationFlow* transfers = window->FileOps();
  QSignalSpy finished(transfers, &FileOperationFlow::Finished);
  QVERIFY(transfers->Transfer({"D:\\docs\\big.bin"}, "E:\\", kavo::platform::TransferMode::kCopy));
  QTest::qWait(50);
  transfers->Stop();
  QVERIFY(finished.count() > 0 || finished.wait(kWaitMs));
  if (fs::exists(E() / "big.bin")) {
    QCOMPARE(fs::file_size(E() / "big.bin"), kBig);  // it ended before the stop: whole
  } else {
    QCOMPARE(finished.at(0).at(0).toBool(), false);
  }
  for (const fs::directory_entry& entry : fs::directory_iterator(E())) {
    QVERIFY2(entry.path().filename() == "big.bin" || entry.path().filename() == "other",
             entry.path().c_str());
  }
}

QTEST_MAIN(DragDropTest)
#include "drag_drop_test.moc"
