// The folder tree: node keys and clashes, lazy filling from a fixture drive, AddTr, clicks and
// the hover check.

#include "tree/folder_tree.h"

#include <QSignalSpy>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/platform_env.h"
#include "storage/gen_run.h"

using kavo::platform::testing_env::ScopedDrives;
using kavo::platform::testing_env::ScopedEnv;
using kavo::platform::testing_env::TempFolder;
using kavo::tree::FolderTree;
using kavo::tree::NodeSpec;

namespace fs = std::filesystem;

namespace {

// Builds a NodeSpec with the folder images "fol" and "folp" fixed, so cases differ only in parent
// key, key, text, placeholder wish and tag suffix; the tests pass an empty parent for top-level
// nodes.
NodeSpec Spec(const QString& parent, const QString& key, const QString& text,
              bool hasChildren = false, const QString& suffix = {}) {
  NodeSpec spec;
  spec.parentKey = parent;
  spec.key = key;
  spec.text = text;
  spec.image = QStringLiteral("fol");
  spec.selectedImage = QStringLiteral("folp");
  spec.tagSuffix = suffix;
  spec.hasChildren = hasChildren;
  return spec;
}

// Lists the column-0 texts of the item's direct children in their present order, so a comparison
// checks both which children exist and how they are sorted; grandchildren are not included.
QStringList ChildTexts(const QTreeWidgetItem* item) {
  QStringList texts;
  for (int i = 0; i < item->childCount(); ++i) texts << item->child(i)->text(0);
  return texts;
}

// Counts every item at any depth, placeholders included; the const_cast is there only because
// QTreeWidgetItemIterator takes a non-const tree, and the walk changes nothing.
int NodeCount(const QTreeWidget& tree) {
  int count = 0;
  for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(&tree)); *it; ++it) ++count;
  return count;
}

// Presses, with no modifiers, at the centre of the item's rectangle in viewport coordinates; the
// rectangle is empty unless the widget is shown and the item visible.
void Press(FolderTree& tree, QTreeWidgetItem* item, Qt::MouseButton button) {
  QTest::mousePress(tree.viewport(), button, {}, tree.visualItemRect(item).center());
}

// Pairing a Press on one item with a Release on another is how the click cases model a press that
// wanders off its node.
void Release(FolderTree& tree, QTreeWidgetItem* item, Qt::MouseButton button) {
  QTest::mouseRelease(tree.viewport(), button, {}, tree.visualItemRect(item).center());
}

}  // namespace

// Each slot builds its own trees; init gives every slot a fresh temporary home, pointed to by
// KAVO_HOME, and a drive table whose D: is a fresh temporary folder, so listings and anything
// written stay in temporary folders.
class FolderTreeTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();
  void ClashingKeysGetTheMarkAndFixBack();
  void TincOnExistingNodeAdjustsPlaceholderOnly();
  void TincGoesToTheTreeOfItsIndex();
  void ExpandingFillsSubfoldersOnAWorker();
  void SetChildrenRefreshesInPlace();
  void AddTrCreatesTheChainAndSelects();
  void AddTrDoesNothingWhileAccessoriesAreActive();
  void ClickOpensOnlyWhenPressAndReleaseMatch();
  void ClickClosesThePreviouslyOpenedSibling();
  void HoverDropsVanishedNodes();

 private:
  // A drive node "d:" for the fixture drive, its tag as the places make it.
  QTreeWidgetItem* AddDrive(FolderTree& tree) {
    // hasChildren is true, so the drive starts with one placeholder child and can be expanded;
    // that placeholder is why a tree holding only the drive counts two nodes.
    return tree.Tinc(
        Spec({}, QStringLiteral("d:"), QStringLiteral("Data (D:)"), true, QStringLiteral("\\d:")));
  }
  // Creates each relative path with any missing parents under the fixture drive's folder, so
  // "Alpha/inner" makes both Alpha and inner.
  void MakeFolders(std::initializer_list<const char*> relative) {
    for (const char* path : relative) fs::create_directories(fs::path(drive_->Path()) / path);
  }

  // Held through unique_ptr so init can make fresh ones for each slot and cleanup can drop them in
  // a chosen order.
  std::unique_ptr<TempFolder> home_;
  std::unique_ptr<TempFolder> drive_;
  std::unique_ptr<ScopedEnv> homeEnv_;
  std::unique_ptr<ScopedDrives> drives_;
};

// Qt Test runs this before each slot; the drive entry has the form "D:=" followed by the temporary
// folder's path.
void FolderTreeTest::init() {
  home_ = std::make_unique<TempFolder>();
  drive_ = std::make_unique<TempFolder>();
  homeEnv_ = std::make_unique<ScopedEnv>("KAVO_HOME", home_->Path());
  drives_ = std::make_unique<ScopedDrives>("D:=" + drive_->Path());
}

// Drops everything in the reverse of init's order, so the drive table and environment are restored
// before the folders they name are deleted.
void FolderTreeTest::cleanup() {
  drives_.reset();
  homeEnv_.reset();
  drive_.reset();
  home_.reset();
}

// Node keys are compared without case; a key already used anywhere in the tree gets the mark
// appended, once per existing clash, while the node still goes under the parent asked for. Trace:
// "X" under a gives "x"; under b "x" is taken, giving "x/</"; under c both are taken, giving
// "x/</" plus another "/</"; under b again the existing child is returned.
void FolderTreeTest::ClashingKeysGetTheMarkAndFixBack() {
  FolderTree tree(kavo::tree::kFolderTree);
  // QVERIFY fails on a null item, so each of the three roots must be created.
  for (const char* root : {"a", "b", "c"}) {
    QVERIFY(tree.Tinc(Spec({}, QString::fromLatin1(root), QString::fromLatin1(root))));
  }
  const struct {
    const char* parent;
    const char* key;
    const char* tag;
  } kCases[] = {
      {"a", "x", "X"},
      {"b", "x/</", "X/</"},
      {"c",
       "x/</"
       "/</",
       "X/</"
       "/</"},                // a third clash appends the mark again
      {"b", "x/</", "X/</"},  // the same parent again: the node is reused
  };
  for (const auto& c : kCases) {
    QTreeWidgetItem* node =
        tree.Tinc(Spec(QString::fromLatin1(c.parent), QStringLiteral("X"), QStringLiteral("X")));
    // The expected key is passed as the failure message, so a failing case names itself.
    QVERIFY2(node != nullptr, c.key);
    QCOMPARE(FolderTree::KeyOfItem(node), QString::fromLatin1(c.key));
    QCOMPARE(FolderTree::TagOfItem(node), QString::fromLatin1(c.tag));
    QCOMPARE(FolderTree::KeyOfItem(node->parent()), QString::fromLatin1(c.parent));
    // FixPath removes every appended mark, one or two, and gives back the plain key "x".
    QCOMPARE(kavo::FixPath(c.key), std::string("x"));
  }
  // Three roots plus three distinct children: the repeated case under b added nothing.
  QCOMPARE(NodeCount(tree), 6);
  // No parent, no node.
  QVERIFY(tree.Tinc(Spec(QStringLiteral("nowhere"), QStringLiteral("y"), QStringLiteral("y"))) ==
          nullptr);
  // A spec whose parent key is unknown leaves no node behind under its own key either.
  QVERIFY(tree.Node(QStringLiteral("y")) == nullptr);
}

// Node keys are stored lower-cased and parent keys are matched without case; a placeholder child
// with text "Dummy" is itself a node whose key is the parent's key with "dummy" appended directly,
// without a separator.
void FolderTreeTest::TincOnExistingNodeAdjustsPlaceholderOnly() {
  FolderTree tree(kavo::tree::kFolderTree);
  tree.Tinc(Spec({}, QStringLiteral("root"), QStringLiteral("Root")));
  QTreeWidgetItem* node = tree.Tinc(
      Spec(QStringLiteral("root"), QStringLiteral("Root\\Music"), QStringLiteral("Music"), true));
  QCOMPARE(ChildTexts(node), QStringList({"Dummy"}));
  // "root\\music" plus "dummy" with nothing between: "root\\musicdummy".
  QVERIFY(tree.Node(QStringLiteral("root\\musicdummy")) != nullptr);
  // The parent key in lower case finds the node made with key "Root\\Music"; the new child goes
  // after the placeholder.
  tree.Tinc(Spec(QStringLiteral("root\\music"), QStringLiteral("Root\\Music\\Rock"),
                 QStringLiteral("Rock")));
  QCOMPARE(ChildTexts(node), QStringList({"Dummy", "Rock"}));

  // The same node without children: the placeholder goes, the real child stays; text and
  // tag follow the new values.
  QTreeWidgetItem* again = tree.Tinc(Spec(QStringLiteral("ROOT"), QStringLiteral("Root\\Music"),
                                          QStringLiteral("Songs"), false, QStringLiteral("ct>2")));
  // An upper-case parent key still matches, and Tinc hands back the existing item instead of
  // making a second one.
  QCOMPARE(again, node);
  QCOMPARE(ChildTexts(node), QStringList({"Rock"}));
  QVERIFY(tree.Node(QStringLiteral("root\\musicdummy")) == nullptr);
  QCOMPARE(node->text(0), QStringLiteral("Songs"));
  // Here the tag is the key as given, a ">" and the suffix: "Root\\Music" + ">" + "ct>2".
  QCOMPARE(FolderTree::TagOfItem(node), QStringLiteral("Root\\Music>ct>2"));

  // With children wanted, a node that has some keeps them as they are ...
  tree.Tinc(
      Spec(QStringLiteral("root"), QStringLiteral("Root\\Music"), QStringLiteral("Songs"), true));
  QCOMPARE(ChildTexts(node), QStringList({"Rock"}));
  // ... and a childless one gets the placeholder, collapsed.
  QTreeWidgetItem* rock = tree.Node(QStringLiteral("root\\music\\rock"));
  rock->setExpanded(true);
  tree.Tinc(Spec(QStringLiteral("root\\music"), QStringLiteral("Root\\Music\\Rock"),
                 QStringLiteral("Rock"), true));
  QCOMPARE(ChildTexts(rock), QStringList({"Dummy"}));
  QVERIFY(!rock->isExpanded());
}

// The free Tinc picks the tree by spec.treeIndex: index 1 goes to the accessories tree, and 0, the
// out-of-range 7 and -1 all land in the folder tree.
void FolderTreeTest::TincGoesToTheTreeOfItsIndex() {
  FolderTree folders(kavo::tree::kFolderTree);
  FolderTree accessories(kavo::tree::kAccessoriesTree);
  const struct {
    int index;
    FolderTree* expected;
  } kCases[] = {{0, &folders}, {1, &accessories}, {7, &folders}, {-1, &folders}};
  for (const auto& c : kCases) {
    // The index is part of the key, so each case makes a distinct node and no clash mark
    // interferes.
    NodeSpec spec = Spec({}, QStringLiteral("n%1").arg(c.index), QStringLiteral("n"));
    spec.treeIndex = c.index;
    QTreeWidgetItem* node = kavo::tree::Tinc({&folders, &accessories}, spec);
    QVERIFY(node != nullptr);
    QCOMPARE(node->treeWidget(), c.expected);
  }
  NodeSpec spec = Spec({}, QStringLiteral("lone"), QStringLiteral("lone"));
  spec.treeIndex = kavo::tree::kAccessoriesTree;
  // With the accessories slot null, a spec meant for the accessories tree still lands in the
  // folder tree rather than being dropped.
  QCOMPARE(kavo::tree::Tinc({&folders, nullptr}, spec)->treeWidget(), &folders);
}

// The fixture holds folders beta, Alpha with inner, .hidden and Gamma plus one file. Expanding a
// node starts a listing on a worker, and ChildrenListed marks each finished one, so every check on
// children waits for it first.
void FolderTreeTest::ExpandingFillsSubfoldersOnAWorker() {
  MakeFolders({"beta", "Alpha/inner", ".hidden", "Gamma"});
  std::ofstream(fs::path(drive_->Path()) / "file.txt") << "x";
  FolderTree tree(kavo::tree::kFolderTree);
  QTreeWidgetItem* drive = AddDrive(tree);
  QSignalSpy opened(&tree, &FolderTree::OpenRequested);
  QSignalSpy listed(&tree, &FolderTree::ChildrenListed);

  drive->setExpanded(true);
  // setExpanded only starts the listing; the children arrive later through the event loop, so the
  // test waits up to ten seconds.
  QVERIFY(listed.wait(10000));
  // Folders only, no hidden ones, by name ignoring case; each can be expanded in turn.
  QCOMPARE(ChildTexts(drive), QStringList({"Alpha", "beta", "Gamma"}));
  QTreeWidgetItem* alpha = tree.Node(QStringLiteral("d:\\alpha"));
  QVERIFY(alpha != nullptr);
  // The key is lower-cased while the tag keeps the folder name's case.
  QCOMPARE(FolderTree::TagOfItem(alpha), QStringLiteral("d:\\Alpha"));
  // Every listed subfolder gets a placeholder whether it has subfolders or not: Gamma, which is
  // empty, can still be expanded below.
  QCOMPARE(ChildTexts(alpha), QStringList({"Dummy"}));
  // Expanding by hand opens the node's folder too.
  QCOMPARE(opened.count(), 1);
  QCOMPARE(opened.at(0).at(0).toString(), QStringLiteral("d:"));

  alpha->setExpanded(true);
  // QTRY_COMPARE keeps the event loop running until the worker's result has been applied.
  QTRY_COMPARE(ChildTexts(alpha), QStringList({"inner"}));
  // An empty folder loses its placeholder and so its expand button.
  QTreeWidgetItem* gamma = tree.Node(QStringLiteral("d:\\gamma"));
  gamma->setExpanded(true);
  // Three listings by now: the drive, Alpha and Gamma.
  QTRY_COMPARE(listed.count(), 3);
  QCOMPARE(gamma->childCount(), 0);

  // With hidden folders shown, a refresh brings the hidden one in.
  tree.SetShowHidden(true);
  // OpenNode relists the drive with the new setting; the result again comes from a worker.
  tree.OpenNode(drive);
  QTRY_COMPARE(ChildTexts(drive), QStringList({".hidden", "Alpha", "beta", "Gamma"}));
  QVERIFY(tree.Node(QStringLiteral("d:\\alpha\\inner")) != nullptr);  // what was open stays
}

// The root key "C:\\Desk" is matched by "c:\\desk". SetChildren takes the parent key and pairs of
// folder name and placeholder wish; the child added with Tinc before any listing is a place node
// that keeps its spot.
void FolderTreeTest::SetChildrenRefreshesInPlace() {
  FolderTree tree(kavo::tree::kFolderTree);
  tree.Tinc(Spec({}, QStringLiteral("C:\\Desk"), QStringLiteral("Desk")));
  tree.Tinc(Spec(QStringLiteral("c:\\desk"), QStringLiteral("Archives"),
                 QStringLiteral("My Collection"), true));
  tree.SetChildren(QStringLiteral("c:\\desk"),
                   {{QStringLiteral("old"), true}, {QStringLiteral("Keep"), false}});
  QTreeWidgetItem* desk = tree.Node(QStringLiteral("c:\\desk"));
  // "Keep" is placed before "old" although given after it, so the listed names are sorted ignoring
  // case.
  QCOMPARE(ChildTexts(desk), QStringList({"My Collection", "Keep", "old"}));

  tree.SetChildren(QStringLiteral("C:\\DESK"),
                   {{QStringLiteral("Keep"), true}, {QStringLiteral("new"), false}});
  // The place node stays first; listed folders follow in name order.
  QCOMPARE(ChildTexts(desk), QStringList({"My Collection", "Keep", "new"}));
  // A folder missing from the new list loses its node.
  QVERIFY(tree.Node(QStringLiteral("c:\\desk\\old")) == nullptr);
  // Keep had no placeholder in the first list and asks for one now, so the existing node gains it.
  QCOMPARE(ChildTexts(tree.Node(QStringLiteral("c:\\desk\\keep"))), QStringList({"Dummy"}));
  // The tag joins the parent's tag, in its first case, with the listed name.
  QCOMPARE(FolderTree::TagOfItem(tree.Node(QStringLiteral("c:\\desk\\new"))),
           QStringLiteral("C:\\Desk\\new"));
}

// AddTr with flag 2 makes a node for each folder from the drive down to the target, expands each
// ancestor and selects the target; other folders arrive later from the ancestors' listings.
void FolderTreeTest::AddTrCreatesTheChainAndSelects() {
  MakeFolders({"One/Two/Three/Four", "One/Side", "Other"});
  FolderTree tree(kavo::tree::kFolderTree);
  AddDrive(tree);
  QSignalSpy opened(&tree, &FolderTree::OpenRequested);

  // The path is given in its own case: keys come out lower-cased, texts and tags keep the case
  // given.
  tree.AddTr(QStringLiteral("D:\\One\\Two\\Three"), 2);
  const struct {
    const char* key;
    const char* text;
    const char* tag;
  } kChain[] = {
      {"d:\\one", "One", "d:\\One"},
      {"d:\\one\\two", "Two", "d:\\One\\Two"},
      {"d:\\one\\two\\three", "Three", "d:\\One\\Two\\Three"},
  };
  for (const auto& c : kChain) {
    QTreeWidgetItem* node = tree.Node(QString::fromLatin1(c.key));
    QVERIFY2(node != nullptr, c.key);
    QCOMPARE(node->text(0), QString::fromLatin1(c.text));
    QCOMPARE(FolderTree::TagOfItem(node), QString::fromLatin1(c.tag));
    // Each parent on the chain is expanded, so the selected target is visible.
    QVERIFY2(node->parent()->isExpanded(), c.key);
  }
  QTreeWidgetItem* three = tree.Node(QStringLiteral("d:\\one\\two\\three"));
  QCOMPARE(tree.currentItem(), three);
  QVERIFY(!three->isExpanded());  // the target itself is shown, not opened
  // The listings of the ancestors bring their other folders in beside the chain.
  QTRY_VERIFY(tree.Node(QStringLiteral("d:\\other")) != nullptr);
  QTRY_VERIFY(tree.Node(QStringLiteral("d:\\one\\side")) != nullptr);
  // The listed Side and the chain's Two end up under One together, sorted by name.
  QCOMPARE(ChildTexts(tree.Node(QStringLiteral("d:\\one"))), QStringList({"Side", "Two"}));
  // Neither AddTr nor the listings it started emitted OpenRequested.
  QCOMPARE(opened.count(), 0);

  // A node already in the tree is only expanded; flag 1 walks to it, closing the branch that
  // led to the old selection.
  tree.AddTr(QStringLiteral("D:\\Other"), 2);
  // With flag 2 the branch holding the earlier chain stays open.
  QVERIFY(tree.Node(QStringLiteral("d:\\one"))->isExpanded());
  QVERIFY(tree.Node(QStringLiteral("d:\\other"))->isExpanded());
  // Three is selected again so that flag 1 has an old selection whose branch it can close.
  tree.setCurrentItem(three);
  tree.AddTr(QStringLiteral("D:\\Other"), 1);
  QCOMPARE(tree.currentItem(), tree.Node(QStringLiteral("d:\\other")));
  QVERIFY(!tree.Node(QStringLiteral("d:\\one"))->isExpanded());
  QVERIFY(tree.Node(QStringLiteral("d:"))->isExpanded());  // the first node stays open
}

// While the accessories tree is active AddTr makes no node, keeps the selection and expands
// nothing.
void FolderTreeTest::AddTrDoesNothingWhileAccessoriesAreActive() {
  MakeFolders({"One/Two"});
  FolderTree tree(kavo::tree::kFolderTree);
  QTreeWidgetItem* drive = AddDrive(tree);
  tree.setCurrentItem(drive);
  tree.SetActiveTree(kavo::tree::kAccessoriesTree);
  tree.AddTr(QStringLiteral("D:\\One\\Two"), 2);
  // Running the event loop once lets anything AddTr might have queued happen before the checks.
  QTest::qWait(0);
  QCOMPARE(NodeCount(tree), 2);  // the drive and its placeholder
  QCOMPARE(tree.currentItem(), drive);
  QVERIFY(!drive->isExpanded());

  tree.SetActiveTree(kavo::tree::kFolderTree);
  tree.AddTr(QStringLiteral("D:\\One\\Two"), 2);
  // Back on the folder tree the same call builds the chain at once, without waiting for any
  // listing.
  QVERIFY(tree.Node(QStringLiteral("d:\\one\\two")) != nullptr);
}

// Only a press and a release on the same node count: the left button emits OpenRequested with the
// node's tag and false, the right button emits ContextMenuRequested with the node's key.
void FolderTreeTest::ClickOpensOnlyWhenPressAndReleaseMatch() {
  MakeFolders({"A", "B"});
  FolderTree tree(kavo::tree::kFolderTree);
  AddDrive(tree);
  tree.SetChildren(QStringLiteral("d:"),
                   {{QStringLiteral("A"), false}, {QStringLiteral("B"), false}});
  tree.Node(QStringLiteral("d:"))->setExpanded(true);
  tree.resize(300, 300);
  tree.show();
  // visualItemRect gives usable coordinates only once the widget is laid out and exposed.
  QVERIFY(QTest::qWaitForWindowExposed(&tree));
  QTreeWidgetItem* a = tree.Node(QStringLiteral("d:\\a"));
  QTreeWidgetItem* b = tree.Node(QStringLiteral("d:\\b"));

  const struct {
    const char* name;
    QTreeWidgetItem* pressOn;
    QTreeWidgetItem* releaseOn;
    Qt::MouseButton button;
    int opens;
    int menus;
  } kCases[] = {
      {"left, other node", a, b, Qt::LeftButton, 0, 0},
      {"right, other node", b, a, Qt::RightButton, 0, 0},
      {"left, same node", b, b, Qt::LeftButton, 1, 0},
      {"right, same node", a, a, Qt::RightButton, 0, 1},
  };
  for (const auto& c : kCases) {
    // Fresh spies for each case, so counts never carry over from an earlier case.
    QSignalSpy opened(&tree, &FolderTree::OpenRequested);
    QSignalSpy menu(&tree, &FolderTree::ContextMenuRequested);
    Press(tree, c.pressOn, c.button);
    Release(tree, c.releaseOn, c.button);
    QVERIFY2(opened.count() == c.opens, c.name);
    QVERIFY2(menu.count() == c.menus, c.name);
    if (c.opens > 0) {
      // The open signal carries the tag, which keeps the listed name's case: "d:\\B".
      QCOMPARE(opened.at(0).at(0).toString(), QStringLiteral("d:\\B"));
      QCOMPARE(opened.at(0).at(1).toBool(), false);
    }
    // The menu signal carries the lower-case key, not the tag.
    if (c.menus > 0) QCOMPARE(menu.at(0).at(0).toString(), QStringLiteral("d:\\a"));
  }
}

// Opening a node collapses the sibling opened by the previous OpenNode, but only when that
// previous call was on a sibling. Trace: A, then a1 (a child, A stays), then B (the last call was
// a1, so A stays), then A again (the last call was B, a sibling, so B closes).
void FolderTreeTest::ClickClosesThePreviouslyOpenedSibling() {
  MakeFolders({"A/a1", "B/b1"});
  FolderTree tree(kavo::tree::kFolderTree);
  AddDrive(tree);
  tree.SetChildren(QStringLiteral("d:"),
                   {{QStringLiteral("A"), true}, {QStringLiteral("B"), true}});
  QTreeWidgetItem* a = tree.Node(QStringLiteral("d:\\a"));
  QTreeWidgetItem* b = tree.Node(QStringLiteral("d:\\b"));
  tree.OpenNode(a);
  QVERIFY(a->isExpanded());
  // A's real children come from a listing, so the test waits before looking up a1.
  QTRY_COMPARE(ChildTexts(a), QStringList({"a1"}));
  tree.OpenNode(tree.Node(QStringLiteral("d:\\a\\a1")));  // a child: A stays open
  QVERIFY(a->isExpanded());
  tree.OpenNode(b);
  QVERIFY(b->isExpanded());
  QVERIFY(a->isExpanded());  // the last click was on a1, not on A's sibling
  tree.OpenNode(a);
  QVERIFY(!b->isExpanded());
  QVERIFY(a->isExpanded());
}

// Hovering a node checks that what it stands for still exists. The folder tree holds D: with Gone
// and Stays plus a root Q: that the drive table lacks; the accessories tree holds two entries
// pointing at kept.txt, which exists, and lost.txt, which never does.
void FolderTreeTest::HoverDropsVanishedNodes() {
  MakeFolders({"Gone", "Stays"});
  std::ofstream(fs::path(drive_->Path()) / "kept.txt") << "x";
  FolderTree folders(kavo::tree::kFolderTree);
  AddDrive(folders);
  // Q: is a root node, but init's drive table has no Q:.
  folders.Tinc(Spec({}, QStringLiteral("Q:"), QStringLiteral("Old stick (Q:)"), true));
  folders.SetChildren(QStringLiteral("d:"),
                      {{QStringLiteral("Gone"), false}, {QStringLiteral("Stays"), false}});
  folders.Node(QStringLiteral("d:"))->setExpanded(true);
  FolderTree accessories(kavo::tree::kAccessoriesTree);
  accessories.Tinc(Spec({}, QStringLiteral("accessories\\My Picks"), QStringLiteral("My Picks"),
                        false, QStringLiteral("fv")));
  for (const char* name : {"kept.txt", "lost.txt"}) {
    const QString file = QString::fromLatin1(name);
    // Each key joins the entry under My Picks and its target "D:\\" plus the file name, with the
    // mark between.
    accessories.Tinc(Spec(
        QStringLiteral("accessories\\my picks"),
        QStringLiteral("accessories\\My Picks\\") + file + QStringLiteral("/</D:\\") + file, file));
  }
  accessories.Node(QStringLiteral("accessories\\my picks"))->setExpanded(true);
  // Gone is removed only after its node exists, so the node now stands for a vanished folder.
  fs::remove(fs::path(drive_->Path()) / "Gone");

  const struct {
    FolderTree* tree;
    const char* key;
    bool removed;
    const char* text;  // when it stays
  } kCases[] = {
      {&folders, "d:\\gone", true, ""},
      {&folders, "d:\\stays", false, "Stays"},
      {&folders, "q:", true, ""},  // a drive no longer in the table
      {&accessories, "accessories\\my picks\\lost.txt/</d:\\lost.txt", false,
       "lost.txt ~ Broken Link"},
      {&accessories, "accessories\\my picks\\kept.txt/</d:\\kept.txt", false, "kept.txt"},
  };
  for (const auto& c : kCases) {
    FolderTree& tree = *c.tree;
    // Each tree is shown and exposed first, so item rectangles are valid.
    tree.resize(300, 300);
    tree.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tree));
    QTreeWidgetItem* node = tree.Node(QString::fromLatin1(c.key));
    QVERIFY2(node != nullptr, c.key);
    // The point is taken before the hover, since the hover may delete the node.
    const QPoint at = tree.visualItemRect(node).center();
    QTest::mouseMove(tree.viewport(), at);
    tree.HoverAt(at);  // a second check at the same position changes nothing more
    QVERIFY2((tree.Node(QString::fromLatin1(c.key)) == nullptr) == c.removed, c.key);
    // The node pointer is read only in cases where it was not removed.
    if (!c.removed) QCOMPARE(node->text(0), QString::fromLatin1(c.text));
  }
}

QTEST_MAIN(FolderTreeTest)
#include "folder_tree_test.moc"
