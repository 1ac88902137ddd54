// The places in the folder tree and the drop-down, drive texts, the drop-down's choices, the
// folder picker and deleting entries of My Collection.

#include "tree/places.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/paths.h"
#include "platform/platform_env.h"
#include "support/scripted_prompter.h"
#include "tree/collection_delete.h"
#include "tree/folder_picker.h"
#include "tree/folder_tree.h"
#include "tree/places_drop_down.h"

using kavo::MsgAnswer;
using kavo::MsgIcon;
using kavo::platform::DriveFacts;
using kavo::platform::DriveKind;
using kavo::platform::testing_env::ScopedDrives;
using kavo::platform::testing_env::ScopedEnv;
using kavo::platform::testing_env::TempFolder;
using kavo::testing_support::ScriptedPrompter;
using kavo::tree::FolderTree;
using kavo::tree::PlacesDropDown;
using kavo::tree::PlaceSources;

namespace fs = std::filesystem;

namespace {

// Builds drive facts whose free space is always half the total, so a total of 100 gives 100 and
// 50, which is where the "^100^50" parts of the expected tags below come from.
DriveFacts Drive(char letter, DriveKind kind, bool ready, std::uint64_t total, const char* label) {
  DriveFacts facts;
  facts.letter = letter;
  facts.kind = kind;
  facts.ready = ready;
  facts.totalBytes = total;
  facts.freeBytes = total / 2;
  facts.volumeName = label;
  return facts;
}

// Collects the first-column texts of the item's children. The null check sits in the loop
// condition, so a missing node gives an empty list and the comparison fails instead of crashing.
QStringList ChildTexts(const QTreeWidgetItem* item) {
  QStringList texts;
  for (int i = 0; item != nullptr && i < item->childCount(); ++i) texts << item->child(i)->text(0);
  return texts;
}

// Collects the first-column texts of the top-level items, in tree order.
QStringList TopTexts(const QTreeWidget& tree) {
  QStringList texts;
  for (int i = 0; i < tree.topLevelItemCount(); ++i) texts << tree.topLevelItem(i)->text(0);
  return texts;
}

// Creates any missing parent folders first, then writes a single "x" so the file exists and is not
// empty.
void Touch(const fs::path& path) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << "x";
}

}  // namespace

// init and cleanup run around every slot, so each test gets a fresh temporary home folder and a
// fresh folder standing as drive D:.
class PlacesTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();
  void RootsAreMadeOnceAndDrivesListedAgain();
  void DriveTextsShowLabelOrType();
  void RemovableDrivesAreReadOnlyWhenForced();
  void ProfilesWithSendToListTheirDocuments();
  void PlaceKeyForTextIgnoresCase();
  void ChoosingAPlaceHidesAndNamesIt();
  void BrowseAddsThePickedFolder();
  void PickerReturnsALogicalPath();
  void DeletingCollectionEntriesAsksFirst();
  void FailedCategoryDeletionKeepsTheNode();

 private:
  // Both places point into D:\me, which init creates under the temporary drive folder. The
  // profiles folder stays at its default here, so only the profiles test gets profile documents.
  PlaceSources Sources() const {
    PlaceSources sources;
    sources.desktopPath = desktop_;
    sources.desktopName = QStringLiteral("Desktop");
    sources.documentsPath = documents_;
    sources.documentsName = QStringLiteral("Documents");
    sources.myComputerName = QStringLiteral("My Computer");
    return sources;
  }
  // Builds the places into both trees with the given drives.
  void BuildPlaces(FolderTree& folders, PlacesDropDown& dropDown,
                   const std::vector<DriveFacts>& drives) {
    // A new Places is made for each build, but the two trees passed in are kept, so a second call
    // rebuilds into trees that already hold nodes.
    kavo::tree::Places places(&folders, &dropDown);
    places.Build(Sources(), drives);
  }
  // Turns a path relative to drive D: into the host path inside the temporary drive folder, e.g.
  // "me/Desktop" becomes that folder's me/Desktop, the folder D:\me\Desktop resolves to.
  std::string Host(const char* relative) const {
    return (fs::path(drive_->Path()) / relative).string();
  }

  // Exported as KAVO_HOME by init; the collection tests put their Archives folder under it.
  std::unique_ptr<TempFolder> home_;
  std::unique_ptr<TempFolder> drive_;
  // Held as a pointer so cleanup can end the override before the folder it names goes away.
  std::unique_ptr<ScopedEnv> homeEnv_;
  // Replaced in one test by a mapping with a second drive; reset restores the previous mapping.
  std::unique_ptr<ScopedDrives> drives_;
  // Matches the folder that init creates through Host("me/Desktop").
  QString desktop_ = QStringLiteral("D:\\me\\Desktop");
  QString documents_ = QStringLiteral("D:\\me\\Documents");
};

// The temporary folders must exist before the environment and drive mapping that name their paths,
// and the mapping must be in place before Host is used.
void PlacesTest::init() {
  home_ = std::make_unique<TempFolder>();
  drive_ = std::make_unique<TempFolder>();
  homeEnv_ = std::make_unique<ScopedEnv>("KAVO_HOME", home_->Path());
  drives_ = std::make_unique<ScopedDrives>("D:=" + drive_->Path());
  fs::create_directories(Host("me/Desktop"));
  fs::create_directories(Host("me/Documents"));
}

// Tears down in the reverse order of init, so the overrides end before the folders they point at
// are deleted.
void PlacesTest::cleanup() {
  drives_.reset();
  homeEnv_.reset();
  drive_.reset();
  home_.reset();
}

// Builds twice into the same trees to check that the second build keeps what is there and relists
// the drives: E goes away, F arrives, and D keeps the folder listed under it.
void PlacesTest::RootsAreMadeOnceAndDrivesListedAgain() {
  FolderTree folders(kavo::tree::kFolderTree);
  PlacesDropDown dropDown;
  BuildPlaces(folders, dropDown,
              {Drive('C', DriveKind::kFixed, true, 100, "System"),
               Drive('D', DriveKind::kFixed, true, 100, "Data"),
               Drive('E', DriveKind::kRemovable, false, 0, "")});
  // Opened before the second run: what was listed below it stays.
  folders.Node(QStringLiteral("d:"))->setExpanded(true);
  // The children of an expanded node appear later, so this polls until d:\me shows up.
  QTRY_VERIFY(folders.Node(QStringLiteral("d:\\me")) != nullptr);

  // The second drive list drops E and adds F, a CD drive without a label.
  BuildPlaces(folders, dropDown,
              {Drive('C', DriveKind::kFixed, true, 100, "System"),
               Drive('D', DriveKind::kFixed, true, 100, "Data"),
               Drive('F', DriveKind::kCdRom, false, 0, "")});
  // Runs the same checks on both trees. The drop-down is handled through a FolderTree pointer so
  // both entries of the braced list have one type.
  for (FolderTree* tree : {&folders, static_cast<FolderTree*>(&dropDown)}) {
    QTreeWidgetItem* desktop = tree->Node(desktop_);
    QVERIFY(desktop != nullptr);
    QVERIFY(desktop->isExpanded());
    QVERIFY(tree->Node(QStringLiteral("my computer"))->isExpanded());
    // A label gives "label (X:)". F has no label, so its text falls back to the drive type.
    QCOMPARE(ChildTexts(tree->Node(QStringLiteral("my computer"))),
             QStringList({"System (C:)", "Data (D:)", "CD Drive (F:)"}));
  }
  // The folder tree has Desktop as its only top-level node, while the drop-down also shows
  // Browse... at the top and My Network Places under Desktop.
  QCOMPARE(TopTexts(folders), QStringList({"Desktop"}));
  QCOMPARE(ChildTexts(folders.Node(desktop_)),
           QStringList({"Documents", "My Collection", "My Computer"}));
  QCOMPARE(TopTexts(dropDown), QStringList({"Desktop", "Browse..."}));
  QCOMPARE(ChildTexts(dropDown.Node(desktop_)),
           QStringList({"Documents", "My Collection", "My Computer", "My Network Places"}));
  // E was in the first build only, so the rebuild removed it from both trees.
  QVERIFY(folders.Node(QStringLiteral("e:")) == nullptr);  // gone since the first run
  QVERIFY(dropDown.Node(QStringLiteral("e:")) == nullptr);

  // Tags and placeholders as the tree's handlers expect them.
  const struct {
    // Tree in which the node is looked up.
    FolderTree* tree;
    // Lower-case lookup key, the way Node is called throughout.
    QString key;
    // Expected tag: text before ">" and the node's data after it, e.g. "c:>\\c:^100^50" for drive
    // C with 100 bytes in total and 50 free.
    QString tag;
    // True when the node's first child is the "Dummy" placeholder, meaning its real children are
    // not listed yet.
    bool placeholder;
  } kNodes[] = {
      {&folders, documents_.toLower(), documents_ + QStringLiteral(">") + documents_, true},
      {&folders, QStringLiteral("archives"), QStringLiteral("Archives>Archives"), true},
      {&folders, QStringLiteral("my computer"), QStringLiteral("My Computer>My Computer"), false},
      {&folders, QStringLiteral("c:"), QStringLiteral("c:>\\c:^100^50"), true},
      {&folders, QStringLiteral("d:"), QStringLiteral("d:>\\d:^100^50"), false},  // opened
      {&folders, QStringLiteral("f:"), QStringLiteral("f:>\\f:"), true},
      {&dropDown, QStringLiteral("archives"), QStringLiteral("Archives"), false},
      {&dropDown, QStringLiteral("ntw"), desktop_, false},
      {&dropDown, QStringLiteral("browse"), QStringLiteral("Browse"), false},
  };
  // d: was expanded before the rebuild and already lists "me", so unlike c: and f: it has no
  // placeholder.
  for (const auto& n : kNodes) {
    QTreeWidgetItem* node = n.tree->Node(n.key);
    QVERIFY2(node != nullptr, qPrintable(n.key));
    QCOMPARE(FolderTree::TagOfItem(node), n.tag);
    // Only the first child is checked. A node with no children counts as having no placeholder.
    const bool placeholder = node->childCount() > 0 && node->child(0)->text(0) == "Dummy";
    QVERIFY2(placeholder == n.placeholder, qPrintable(n.key));
  }
  // The rebuild left the listed child of the opened drive in place.
  QCOMPARE(ChildTexts(folders.Node(QStringLiteral("d:"))), QStringList({"me"}));
}

// The letter is upper case in the display text and lower case in the icon data. The "^total^free"
// part appears only when the drive is ready and has a size: "not ready, old label" and "ready but
// empty size" both give the bare "\\x:" and the type text in place of the label.
void PlacesTest::DriveTextsShowLabelOrType() {
  const struct {
    const char* name;
    DriveFacts facts;
    const char* text;
    const char* iconData;
  } kCases[] = {
      {"labelled", Drive('C', DriveKind::kFixed, true, 2000, "System"), "System (C:)",
       "\\c:^2000^1000"},
      {"no label", Drive('d', DriveKind::kFixed, true, 10, ""), "Local Disk (D:)", "\\d:^10^5"},
      {"not ready, old label", Drive('A', DriveKind::kRemovable, false, 0, "Stick"),
       "Removable Disk (A:)", "\\a:"},
      {"ready but empty size", Drive('G', DriveKind::kCdRom, true, 0, "Disc"), "CD Drive (G:)",
       "\\g:"},
      {"network", Drive('N', DriveKind::kNetwork, true, 8, "share"), "share (N:)", "\\n:^8^4"},
  };
  for (const auto& c : kCases) {
    // The case name is passed as the failure message, so a failing row can be told apart.
    QVERIFY2(kavo::tree::DriveDisplayText(c.facts) == QString::fromLatin1(c.text), c.name);
    QVERIFY2(kavo::tree::DriveIconData(c.facts) == QString::fromLatin1(c.iconData), c.name);
  }
}

// Remaps the drives so E: points at the me folder and carries the ":RM" mark, which the test
// expects back as a removable drive.
void PlacesTest::RemovableDrivesAreReadOnlyWhenForced() {
  drives_.reset();
  drives_ =
      std::make_unique<ScopedDrives>("D:=" + drive_->Path() + ";E:=" + drive_->Path() + "/me:RM");
  // Without force, the removable drive is listed but is not ready and has no size. With force, it
  // is read like D.
  for (const bool force : {false, true}) {
    const std::vector<DriveFacts> drives = kavo::tree::ReadPlaceDrives(force);
    const auto find = [&](char letter) {
      return std::find_if(drives.begin(), drives.end(),
                          [&](const DriveFacts& f) { return f.letter == letter; });
    };
    // Both drives must be listed before they are dereferenced below.
    QVERIFY(find('D') != drives.end() && find('E') != drives.end());
    QVERIFY(find('D')->ready);
    QCOMPARE(find('E')->kind, DriveKind::kRemovable);
    QCOMPARE(find('E')->ready, force);
    QCOMPARE(find('E')->totalBytes > 0, force);
  }
}

void PlacesTest::ProfilesWithSendToListTheirDocuments() {
  fs::create_directories(Host("Users/anna/.SendTo"));
  fs::create_directories(Host("Users/All Users/.SendTo"));
  fs::create_directories(Host("Users/bob/SendTo"));      // not hidden: no profile
  fs::create_directories(Host("Users/.ghost/.SendTo"));  // a hidden folder is no profile
  Touch(Host("Users/carl/.SendTo"));                     // a file, not a folder
  const auto docs =
      kavo::tree::ListProfileDocuments(QStringLiteral("D:\\Users"), QStringLiteral("My Documents"));
  // Exactly two profiles qualify from the five folders made above.
  QCOMPARE(docs.size(), std::size_t{2});
  // In host order, so sort by caption.
  QStringList found;
  // Caption and path are joined so a single sorted list checks both. The sort is case-sensitive,
  // so "Shared..." comes before "anna's...".
  for (const auto& d : docs) found << d.caption + QStringLiteral("|") + d.path;
  found.sort();
  // All Users gets the caption "Shared documents" and a plain Documents folder, while anna gets
  // "<name>'s documents" and the configured documents name.
  QCOMPARE(found, QStringList({"Shared documents|D:\\Users\\All Users\\Documents",
                               "anna's documents|D:\\Users\\anna\\My Documents"}));

  // The drop-down lists them under My Computer; the folder tree does not.
  FolderTree folders(kavo::tree::kFolderTree);
  PlacesDropDown dropDown;
  kavo::tree::Places places(&folders, &dropDown);
  PlaceSources sources = Sources();
  sources.profilesFolder = QStringLiteral("D:\\Users");
  sources.documentsName = QStringLiteral("My Documents");
  // No drives are passed, so the drop-down's My Computer children are only the two profile
  // entries.
  places.Build(sources, {});
  QCOMPARE(ChildTexts(dropDown.Node(QStringLiteral("my computer"))).size(), 2);
  // The profile node's tag is its path followed by ">File Folder  ", including the two trailing
  // spaces.
  QCOMPARE(FolderTree::TagOfItem(dropDown.Node(QStringLiteral("d:\\users\\anna\\my documents"))),
           QStringLiteral("D:\\Users\\anna\\My Documents>File Folder  "));
  // The folder tree gets no profile entries.
  QCOMPARE(ChildTexts(folders.Node(QStringLiteral("my computer"))).size(), 0);
}

// The text is matched against the place captions, ignoring case and surrounding spaces, and the
// place's key is returned with the case its tag keeps. Text that names no place comes back
// unchanged, and the first node, Desktop, is never matched.
void PlacesTest::PlaceKeyForTextIgnoresCase() {
  FolderTree folders(kavo::tree::kFolderTree);
  PlacesDropDown dropDown;
  BuildPlaces(folders, dropDown, {Drive('C', DriveKind::kFixed, true, 100, "System")});
  const struct {
    const char* text;
    QString key;
  } kCases[] = {
      // The place's path as its tag keeps it: a case-sensitive host needs the case.
      {"my computer", QStringLiteral("My Computer")},
      {"  MY COLLECTION ", QStringLiteral("Archives")},
      {"documents", documents_},
      {"system (c:)", QStringLiteral("c:")},                       // a drive's label
      {"D:\\me\\Documents", QStringLiteral("D:\\me\\Documents")},  // no place: unchanged
      {"Desktop", QStringLiteral("Desktop")},  // the first node itself is not looked at
  };
  for (const auto& c : kCases) {
    QCOMPARE(dropDown.PlaceKeyForText(QString::fromLatin1(c.text)), c.key);
  }
}

// SetFolderTree links the two trees, so choosing a place in the drop-down also selects the node
// with the same key in the folder tree.
void PlacesTest::ChoosingAPlaceHidesAndNamesIt() {
  FolderTree folders(kavo::tree::kFolderTree);
  PlacesDropDown dropDown;
  dropDown.SetFolderTree(&folders);
  BuildPlaces(folders, dropDown, {Drive('C', DriveKind::kFixed, true, 100, "System")});
  QLineEdit anchor;
  anchor.show();
  const struct {
    QString key;
    QString path;
  } kCases[] = {
      {documents_.toLower(), documents_},
      {QStringLiteral("c:"), QStringLiteral("c:")},
      {QStringLiteral("archives"), QStringLiteral("Archives")},
  };
  // It slides down into place under the anchor, and a second press folds it away.
  dropDown.ShowUnder(&anchor);
  // The target spot is the anchor's bottom-left corner in screen coordinates.
  const QPoint place = anchor.mapToGlobal(QPoint(0, anchor.height()));
  // Right after ShowUnder, the drop-down still sits above its target while it slides down.
  QVERIFY(dropDown.pos().y() < place.y());
  // Waits for the slide to finish before checking the final position.
  QTRY_VERIFY(!dropDown.Sliding());
  QCOMPARE(dropDown.pos(), place);
  // Pressing again while the drop-down is open hides it.
  dropDown.ShowUnder(&anchor);
  QVERIFY(!dropDown.isVisible());
  for (const auto& c : kCases) {
    dropDown.ShowUnder(&anchor);
    QVERIFY(dropDown.isVisible());
    // A fresh spy for each case, so the count of one checks that each choice emits PlaceChosen
    // once.
    QSignalSpy chosen(&dropDown, &PlacesDropDown::PlaceChosen);
    dropDown.Choose(dropDown.Node(c.key));
    QVERIFY(!dropDown.isVisible());
    QCOMPARE(chosen.count(), 1);
    // The signal carries the place's path with its case, e.g. "Archives" for the key "archives".
    QCOMPARE(chosen.at(0).at(0).toString(), c.path);
    QCOMPARE(folders.currentItem(), folders.Node(c.key));
  }
}

// The picker is replaced by a lambda that records what it was asked and returns the captured
// answer. It captures by reference, so resetting the answer later makes the same picker report a
// cancel.
void PlacesTest::BrowseAddsThePickedFolder() {
  FolderTree folders(kavo::tree::kFolderTree);
  PlacesDropDown dropDown;
  dropDown.SetFolderTree(&folders);
  BuildPlaces(folders, dropDown, {});
  // The folder current in the folder tree becomes the picker's start folder, checked at
  // askedStart.
  folders.setCurrentItem(folders.Node(documents_));
  QString askedTitle;
  std::string askedStart;
  std::optional<std::string> answer = "D:\\Projects\\Kite";
  dropDown.SetPicker([&](QWidget*, const QString& title, const std::string& start) {
    askedTitle = title;
    askedStart = start;
    return answer;
  });
  QSignalSpy chosen(&dropDown, &PlacesDropDown::PlaceChosen);
  dropDown.Choose(dropDown.Node(QStringLiteral("browse")));
  QCOMPARE(askedTitle, QStringLiteral("Browse to"));
  QCOMPARE(askedStart, documents_.toStdString());
  QCOMPARE(chosen.count(), 1);
  QCOMPARE(chosen.at(0).at(0).toString(), QStringLiteral("D:\\Projects\\Kite"));
  // The picked folder is added to the folder tree under a lower-case key, shown by its last path
  // part "Kite", placed under the top-level Desktop node, and made current.
  QTreeWidgetItem* added = folders.Node(QStringLiteral("d:\\projects\\kite"));
  QVERIFY(added != nullptr);
  QCOMPARE(added->text(0), QStringLiteral("Kite"));
  QCOMPARE(added->parent(), folders.topLevelItem(0));
  QCOMPARE(folders.currentItem(), added);

  // A cancelled pick emits nothing, so the count stays at one.
  answer.reset();  // cancelled: nothing happens
  dropDown.Choose(dropDown.Node(QStringLiteral("browse")));
  QCOMPARE(chosen.count(), 1);
}

// PickFolder blocks in a modal dialog. The zero-delay timer fires once that dialog's event loop
// runs, reads its title and folder, then accepts the inner folder or rejects.
void PlacesTest::PickerReturnsALogicalPath() {
  fs::create_directories(Host("pick/Inner"));
  const QString inner = QString::fromStdString(Host("pick/Inner"));
  const struct {
    const char* name;
    QString title;
    bool accept;
    QString expectedTitle;
    std::optional<std::string> result;
  } kCases[] = {
      {"chosen", QStringLiteral("Browse to"), true, QStringLiteral("Browse to"), "D:\\pick\\Inner"},
      {"untitled, cancelled", QString(), false, QStringLiteral("Select A Directory"), std::nullopt},
  };
  for (const auto& c : kCases) {
    QString shownTitle;
    QString shownFolder;
    QTimer::singleShot(0, [&] {
      // If no file dialog is the active modal window, the lambda does nothing and the title and
      // folder checks below fail.
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr) return;
      shownTitle = dialog->windowTitle();
      shownFolder = dialog->directory().absolutePath();
      if (!c.accept) {
        dialog->reject();
        return;
      }
      dialog->selectFile(inner);
      static_cast<QDialog*>(dialog)->accept();
    });
    // The start is given as a D: path, and the dialog opens at its host folder. The picked host
    // folder comes back as "D:\\pick\\Inner", and a cancel gives nullopt.
    const auto picked = kavo::tree::PickFolder(nullptr, c.title, "D:\\pick\\");
    QVERIFY2(picked == c.result, c.name);
    // An empty title falls back to "Select A Directory".
    QCOMPARE(shownTitle, c.expectedTitle);
    QCOMPARE(shownFolder, QString::fromStdString(Host("pick")));  // the start folder
  }
}

// Each case rebuilds the HD folder under the home's Archives. A category with an image somewhere
// below it gets a second, warning question before it is deleted.
void PlacesTest::DeletingCollectionEntriesAsksFirst() {
  const fs::path hd = fs::path(home_->Path()) / "Archives" / "HD";
  const struct {
    const char* name;
    bool category;
    bool withImages;
    std::vector<MsgAnswer> answers;
    std::vector<const char*> questions;
    bool deleted;
  } kCases[] = {
      {"image, yes",
       false,
       false,
       {MsgAnswer::kYes},
       {"Are you sure you want to delete this image file?"},
       true},
      {"image, no",
       false,
       false,
       {MsgAnswer::kNo},
       {"Are you sure you want to delete this image file?"},
       false},
      {"empty category, yes",
       true,
       false,
       {MsgAnswer::kYes},
       {"Are you sure you want to delete this category?"},
       true},
      {"full category, yes twice",
       true,
       true,
       {MsgAnswer::kYes, MsgAnswer::kYes},
       {"Are you sure you want to delete this category?",
        "You are about to delete this category along with its contents\n"
        "Are you sure you want to do this?"},
       true},
      {"full category, then no",
       true,
       true,
       {MsgAnswer::kYes, MsgAnswer::kNo},
       {"Are you sure you want to delete this category?",
        "You are about to delete this category along with its contents\n"
        "Are you sure you want to do this?"},
       false},
  };
  for (const auto& c : kCases) {
    // Clears what the previous case left, so each case starts from the same files.
    fs::remove_all(hd);
    Touch(hd / "Disk.nvi");
    Touch(hd / "Disk-Info.nvi");
    // Disk2.nvi is a neighbour that must survive every case.
    Touch(hd / "Disk2.nvi");
    fs::create_directories(hd / "Old");
    // Kept.nvi sits two levels down, in Old/Deeper. It is what turns Old into a full category.
    if (c.withImages) Touch(hd / "Old" / "Deeper" / "Kept.nvi");
    // The entry "Archives\\HD\\Disk:" stands for the image Disk.nvi, as the target path on the
    // next line shows.
    const std::string entryPath = c.category ? "Archives\\HD\\Old" : "Archives\\HD\\Disk:";
    const fs::path target = c.category ? hd / "Old" : hd / "Disk.nvi";

    FolderTree folders(kavo::tree::kFolderTree);
    // Adds the My Collection root, keyed "archives". Expanding it lists HD from the Archives
    // folder under KAVO_HOME, as the waits below show.
    folders.Tinc({{},
                  4,
                  QStringLiteral("Archives"),
                  QStringLiteral("My Collection"),
                  {},
                  {},
                  QStringLiteral("Archives"),
                  true,
                  0});
    // Each level's children appear later, so each expand is followed by a polling wait for the
    // next node.
    folders.Node(QStringLiteral("archives"))->setExpanded(true);
    QTRY_VERIFY(folders.Node(QStringLiteral("archives\\hd")) != nullptr);
    folders.Node(QStringLiteral("archives\\hd"))->setExpanded(true);
    QTRY_VERIFY(folders.Node(QStringLiteral("archives\\hd\\old")) != nullptr);
    const QString key =
        c.category ? QStringLiteral("archives\\hd\\old") : QStringLiteral("archives\\hd\\disk:");
    QVERIFY2(folders.Node(key) != nullptr, c.name);

    // The prompter gives back its answers in order. A list shorter than the questions asked would
    // show up in the count check below.
    ScriptedPrompter prompter;
    prompter.answers.assign(c.answers.begin(), c.answers.end());
    const bool done =
        kavo::tree::DeleteCollectionEntry(prompter, {entryPath, c.category}, &folders);
    QVERIFY2(done == c.deleted, c.name);
    // The question count shows that the second question comes only for a full category, after a
    // first Yes.
    QVERIFY2(prompter.shown.size() == c.questions.size(), c.name);
    for (std::size_t i = 0; i < c.questions.size(); ++i) {
      QCOMPARE(prompter.shown[i].text, std::string(c.questions[i]));
      QCOMPARE(prompter.shown[i].buttons, kavo::MsgButtons::kYesNo);
      // The first question always uses the question icon and the later one the warning icon, with
      // Yes and No buttons on both.
      QCOMPARE(prompter.shown[i].icon, i == 0 ? MsgIcon::kQuestion : MsgIcon::kWarning);
    }
    // The target is gone from disk exactly when the call reports success, and its node is gone
    // from the tree at the same time.
    QVERIFY2(fs::exists(target) != c.deleted, c.name);
    QVERIFY2((folders.Node(key) == nullptr) == c.deleted, c.name);
    // Deleting an image also removes its "-Info" file. That file is checked only for image cases.
    if (!c.category) QVERIFY2(fs::exists(hd / "Disk-Info.nvi") != c.deleted, c.name);
    QVERIFY2(fs::exists(hd / "Disk2.nvi"), c.name);  // the neighbours stay
  }
}

// The category node is added to the tree, but its folder never exists on disk. After a Yes the
// deletion fails: the node is kept and a second, critical message naming the path follows.
void PlacesTest::FailedCategoryDeletionKeepsTheNode() {
  FolderTree folders(kavo::tree::kFolderTree);
  // The root is added with its flag false, unlike the collection test, and the child below carries
  // the tag "ct>0".
  folders.Tinc(
      {{}, 4, QStringLiteral("Archives"), QStringLiteral("My Collection"), {}, {}, {}, false, 0});
  folders.Tinc({QStringLiteral("archives"),
                4,
                QStringLiteral("Archives\\HD\\Gone"),
                QStringLiteral("Gone"),
                {},
                {},
                QStringLiteral("ct>0"),
                true,
                0});
  ScriptedPrompter prompter;
  prompter.answers = {MsgAnswer::kYes};
  // The folder went away after the tree showed it.
  QVERIFY(!kavo::tree::DeleteCollectionEntry(prompter, {"Archives\\HD\\Gone", true}, &folders));
  QVERIFY(folders.Node(QStringLiteral("archives\\hd\\gone")) != nullptr);
  // Two messages: the question, then the failure report.
  QCOMPARE(prompter.shown.size(), std::size_t{2});
  QCOMPARE(prompter.shown[1].icon, MsgIcon::kCritical);
  QVERIFY(prompter.shown[1].text.find("Archives\\HD\\Gone") != std::string::npos);
}

QTEST_MAIN(PlacesTest)
#include "places_test.moc"
