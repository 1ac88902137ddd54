// The window's trees: the folder tree and the accessories tree in the left panel, the places
// drop-down under the address bar, and the places they show.

#include <QCoreApplication>
#include <QMenu>
#include <QPointer>
#include <thread>

#include "platform/drive_facts.h"
#include "platform/enumerate.h"
#include "search/folder_size.h"
#include "search/wildcard.h"
#include "storage/text.h"
#include "tree/collection_delete.h"
#include "tree/folder_tree.h"
#include "tree/places.h"
#include "tree/places_drop_down.h"
#include "tree/tree_nodes.h"
#include "window/browser_window.h"
#include "window/core/path_checks.h"

namespace kavo::window {
namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

// Order matters here: the drop-down must hold the folder tree before Places is built over both,
// and MakeAccessoriesRoots and RefreshPlaces run last because RefreshPlaces uses places_ and the
// roots need the accessories tree in place.
void BrowserWindow::MakeTrees() {
  folders_ = new tree::FolderTree(tree::kFolderTree, side_);
  folders_->setObjectName("folderTree");
  folders_->SetProfileFolder(Q(values_.ProfilePath));
  folders_->SetShowHidden(settings_.hiddenFiles);
  side_->SetFrameContent(SideFrame::kFolders, folders_);
  accessories_ = new tree::FolderTree(tree::kAccessoriesTree, side_);
  accessories_->setObjectName("accessoriesTree");
  side_->SetFrameContent(SideFrame::kAccessories, accessories_);
  dropDown_ = new tree::PlacesDropDown(this);
  dropDown_->setObjectName("placesDropDown");
  dropDown_->SetFolderTree(folders_);
  places_ = std::make_unique<tree::Places>(folders_, dropDown_);

  // Both trees send open requests to OpenFolder, passing the file flag on. They also share the
  // activation handling: the reported index becomes active_, and each tree is told which one is
  // active, so UpTarget later reads the right tree.
  for (tree::FolderTree* tree : {folders_, accessories_}) {
    connect(tree, &tree::FolderTree::OpenRequested, this, [this](const QString& path, bool isFile) {
      OpenFlags flags;
      flags.isFile = isFile;
      OpenFolder(path.toStdString(), flags);
    });
    connect(tree, &tree::FolderTree::TreeActivated, this, [this](int index) {
      active_ = static_cast<ActiveControl>(index);
      folders_->SetActiveTree(index);
      accessories_->SetActiveTree(index);
    });
  }
  connect(dropDown_, &tree::PlacesDropDown::PlaceChosen, this,
          [this](const QString& path) { OpenFolder(path.toStdString()); });
  connect(folders_, &tree::FolderTree::ContextMenuRequested, this, &BrowserWindow::ShowTreeMenu);
  MakeAccessoriesRoots();
  RefreshPlaces(false);
}

// The accessories lists' roots; their entries are filled by the lists themselves.
void BrowserWindow::MakeAccessoriesRoots() {
  const struct {
    const char* key;
    const char* text;
    const char* image;
  } kRoots[] = {{"accessories\\My Backups", "My Backups", "RM"},
                {"accessories\\My Picks", "My Picks", "upd"},
                {"accessories\\WL\\", "My Memos", "myc"}};
  // Each root gets the same image for its normal and selected states, and all of them get the list
  // tag suffix. The My Memos key differs from the other two in ending with a backslash.
  for (const auto& root : kRoots) {
    tree::NodeSpec spec;
    spec.key = QString::fromLatin1(root.key);
    spec.text = tr(root.text);
    spec.image = QString::fromLatin1(root.image);
    spec.selectedImage = spec.image;
    spec.tagSuffix = QString::fromLatin1(tree::kListTag);
    spec.treeIndex = tree::kAccessoriesTree;
    accessories_->Tinc(spec);
  }
}

// My Collection's entries can be deleted from the folder tree: an image, or a category.
void BrowserWindow::ShowTreeMenu(const QString& key, const QPoint& globalPos) {
  const QTreeWidgetItem* node = folders_->Node(key);
  // Nothing is offered for a key the tree does not hold, or for a key outside My Collection.
  if (node == nullptr || !key.startsWith(QLatin1String(tree::kCollectionKey) + '\\')) return;
  const QString path = tree::TagField(tree::FolderTree::TagOfItem(node), 0);
  const bool category =
      tree::TagField(tree::FolderTree::TagOfItem(node), 1) == QLatin1String(tree::kCategoryTag);
  // The kind folders themselves stay: images are filed in them.
  if (path.count('\\') < 2 && !path.endsWith(':')) return;
  QMenu menu(this);
  QAction* remove = menu.addAction(tr("Delete"));
  if (menu.exec(globalPos) != remove) return;
  const std::string entry = path.toStdString();
  // The entry leaves the item list only when the deletion reports success, so a refused or failed
  // delete keeps the list in step with the tree.
  if (tree::DeleteCollectionEntry(*prompter_, {entry, category}, folders_)) {
    Items()->RemoveKey(path);
  }
}

void BrowserWindow::RefreshPlaces(bool force) {
  const tree::PlaceSources sources = tree::PlaceSourcesFrom(values_, paths_);
  // Roots first, at once: the drives follow when they have answered.
  places_->Build(sources, {});
  QPointer<BrowserWindow> self(this);
  // Joined when the window goes, so no reader outlives the drive table it reads.
  placeReaders_.emplace_back([self, sources, force] {
    std::vector<platform::DriveFacts> drives = tree::ReadPlaceDrives(force);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [self, sources, drives = std::move(drives)] {
          if (self == nullptr) return;
          self->knownDrives_ = drives;
          self->places_->Build(sources, drives);
          // The drives were not there when the first place was opened: show it now.
          if (!self->curPath_.empty()) {
            self->folders_->AddTr(tree::FixedPath(Q(self->curPath_)), 2);
          }
        },
        Qt::QueuedConnection);
  });
}

std::string BrowserWindow::PlaceForText(const std::string& text) const {
  return dropDown_->PlaceKeyForText(Q(text)).toStdString();
}

// The desktop shows the places the folder tree holds under it, before its own entries.
void BrowserWindow::ListDesktopPlaces() {
  // With an empty tree there is no desktop node; otherwise the desktop is the tree's first
  // top-level item.
  if (folders_->topLevelItemCount() == 0) return;
  QTreeWidgetItem* desktop = folders_->topLevelItem(0);
  for (int i = 0; i < desktop->childCount(); ++i) {
    QTreeWidgetItem* node = desktop->child(i);
    if (node->text(0) == QLatin1String(tree::kPlaceholderText)) continue;
    const QString path = tree::TagField(tree::FolderTree::TagOfItem(node), 0);
    // The placeholder child and nodes already listed as desktop folders are skipped, so only the
    // extra places become list rows.
    if (node->data(0, tree::kListedRole).toBool()) continue;  // a real folder of the desktop
    ItemSpec spec;
    spec.key = path;
    spec.text = node->text(0);
    spec.iconKey = node->data(0, tree::kImageRole).toString();
    spec.tag = QStringLiteral(">>>>999");
    spec.subItems = {QString(), QStringLiteral("System Folder"), QString()};
    // An icon is registered only under a non-empty key, so items without an image key fall back to
    // the list's own icon.
    if (spec.iconKey.isEmpty() == false) Items()->SetIcon(spec.iconKey, node->icon(0));
    Items()->Linc(std::move(spec));
  }
}

std::string BrowserWindow::UpTarget() const {
  UpContext context;
  // The two paths are compared after text::Fold on both sides, not by their raw text.
  context.myComputer = text::Fold(curPath_) == text::Fold(values_.MyComputerName);
  context.curPath = curPath_;
  // The tree selected here follows active_, which the TreeActivated handler in MakeTrees sets.
  const tree::FolderTree* tree =
      active_ == ActiveControl::kAccessoriesTree ? accessories_ : folders_;
  if (const QTreeWidgetItem* node = tree->currentItem()) {
    context.selectedNodeTag = tree::FolderTree::TagOfItem(node).toStdString();
    if (node->parent() != nullptr) {
      context.selectedParentTag = tree::FolderTree::TagOfItem(node->parent()).toStdString();
    }
  }
  return UpPlace(context);
}

}  // namespace kavo::window

namespace kavo::window {

bool BrowserWindow::FindFilesBelow(const std::string& folder, const std::string& pattern) {
  // The list is cleared before the empty-folder check, so a false return always leaves foundFiles_
  // empty.
  foundFiles_.clear();
  if (folder.empty()) return false;
  // An empty pattern matches everything, and both the pattern and each name are folded, so their
  // case is ignored in the same way.
  const search::CompiledPattern compiled(text::Fold(pattern.empty() ? "*" : pattern));
  std::string start = folder;
  while (start.size() > 3 && start.ends_with('\\')) start.pop_back();
  search::ForEachFileBelow(start, {},
                           [&](const std::string& in, const platform::FolderEntry& entry) {
                             if (compiled.Matches(text::Fold(entry.name))) {
                               foundFiles_.push_back(in + "\\" + entry.name);
                             }
                           });
  // The return value is true even when nothing matched; the matches are found in foundFiles_, each
  // as its folder plus "\" plus its name.
  return true;
}

}  // namespace kavo::window
