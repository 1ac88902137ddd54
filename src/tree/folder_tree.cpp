/*
 * Builds the tree's nodes and keeps the key-to-item hash nodes_ in step with them. Tinc adds or
 * updates a node by key under its parent; a key already used under another parent gets clash marks
 * appended. A node whose children are unknown holds a placeholder. Removing that placeholder on
 * expansion starts a worker listing. OnListed turns the listing into specs through ChildSpec, and
 * ApplyChildren merges them: listed children that are gone are deleted, while place nodes stay.
 * Every deletion passes through Forget first, so nodes_ never keeps a deleted item. Quiet stops
 * the tree's own expansions from raising open signals.
 */
#include "tree/folder_tree.h"

#include <QHeaderView>
#include <QSet>

namespace kavo::tree {
namespace {

const QString kFolderImage = QStringLiteral("fol");
const QString kOpenFolderImage = QStringLiteral("folp");

// A placeholder is recognised by its text alone.
bool IsPlaceholder(const QTreeWidgetItem* item) {
  return item != nullptr && item->text(0) == QLatin1String(kPlaceholderText);
}

bool IsCollectionKey(const QString& key) {
  // The separator check matters: it matches the collection key itself or a key below it, but not a
  // longer name that merely starts with the same letters.
  return key == QLatin1String(kCollectionKey) ||
         key.startsWith(QLatin1String(kCollectionKey) + QLatin1Char('\\'));
}

// Listed folders are kept in name order, after the place nodes of the same parent.
int InsertPosition(const QTreeWidgetItem* parent, const QTreeWidget* tree, const QString& text) {
  // The walk goes back from the end and stops at a place node (not listed) or at a sibling that
  // sorts at or before text, ignoring case. With listed "Apps" and "Music", "docs" goes between
  // them; an equal name goes after its twin.
  const int count = parent ? parent->childCount() : tree->topLevelItemCount();
  int at = count;
  while (at > 0) {
    const QTreeWidgetItem* sibling = parent ? parent->child(at - 1) : tree->topLevelItem(at - 1);
    if (!sibling->data(0, kListedRole).toBool() ||
        sibling->text(0).compare(text, Qt::CaseInsensitive) <= 0) {
      break;
    }
    --at;
  }
  return at;
}

}  // namespace

FolderTree::FolderTree(int treeIndex, QWidget* parent)
    : QTreeWidget(parent), treeIndex_(treeIndex) {
  setHeaderHidden(true);
  setColumnCount(1);
  setIndentation(15);
  setMouseTracking(true);
  setExpandsOnDoubleClick(false);
  connect(this, &QTreeWidget::itemExpanded, this, &FolderTree::OnExpanded);
  connect(&lister_, &ChildLister::Listed, this, &FolderTree::OnListed);
}

QString FolderTree::KeyOfItem(const QTreeWidgetItem* item) {
  return item ? item->data(0, kKeyRole).toString() : QString();
}

QString FolderTree::TagOfItem(const QTreeWidgetItem* item) {
  return item ? item->data(0, kTagRole).toString() : QString();
}

// KeyOf makes the lookup independent of case; a key that is absent gives nullptr.
QTreeWidgetItem* FolderTree::Node(const QString& key) const { return nodes_.value(KeyOf(key)); }

QTreeWidgetItem* FolderTree::Tinc(const NodeSpec& spec) {
  const QString parentKey = KeyOf(spec.parentKey);
  QString tagKey = spec.key;
  QString key = KeyOf(spec.key);
  QTreeWidgetItem* item = nullptr;
  // Each pass works like this: if no node has the key, add one; if the node sits under the same
  // parent, update it; otherwise append kClashMark to the key and the tag key and try again.
  while (item == nullptr) {
    QTreeWidgetItem* parent = parentKey.isEmpty() ? nullptr : nodes_.value(parentKey);
    // A parent that is named but missing yields nullptr, and nothing is added.
    if (!parentKey.isEmpty() && parent == nullptr) return nullptr;
    QTreeWidgetItem* existing = nodes_.value(key);
    if (existing == nullptr) {
      item = AddNode(parent, key, spec);
      if (spec.hasChildren) AddPlaceholder(item);
      break;
    }
    // This runs before the parent test, so a node with the same key under another parent also has
    // its placeholder set to spec.hasChildren.
    SetPlaceholder(existing, spec.hasChildren);
    if (existing->parent() == parent) {
      UpdateNode(existing, spec);
      item = existing;
      break;
    }
    key += QLatin1String(kClashMark);
    tagKey += QLatin1String(kClashMark);
  }
  // The tag is rewritten on every call: the tag key, or the tag key + separator + suffix.
  const QString tag =
      spec.tagSuffix.isEmpty() ? tagKey : tagKey + QLatin1Char(kTagSeparator) + spec.tagSuffix;
  item->setData(0, kTagRole, tag);
  return item;
}

QTreeWidgetItem* FolderTree::AddNode(QTreeWidgetItem* parent, const QString& key,
                                     const NodeSpec& spec) {
  auto* item = new QTreeWidgetItem;
  item->setData(0, kKeyRole, key);
  item->setText(0, spec.text);
  item->setData(0, kImageRole, spec.image);
  item->setData(0, kSelectedImageRole, spec.selectedImage);
  item->setIcon(0, images_.NodeIcon(spec.image, spec.selectedImage));
  // The position is computed before kListedRole is set, which ApplyChildren does after Tinc
  // returns.
  const int at = InsertPosition(parent, this, spec.text);
  if (parent) {
    parent->insertChild(at, item);
  } else {
    insertTopLevelItem(at, item);
  }
  nodes_.insert(key, item);
  return item;
}

void FolderTree::UpdateNode(QTreeWidgetItem* item, const NodeSpec& spec) {
  // The icon is rebuilt only when an image name actually changes.
  if (item->data(0, kImageRole).toString() != spec.image ||
      item->data(0, kSelectedImageRole).toString() != spec.selectedImage) {
    item->setData(0, kImageRole, spec.image);
    item->setData(0, kSelectedImageRole, spec.selectedImage);
    item->setIcon(0, images_.NodeIcon(spec.image, spec.selectedImage));
  }
  if (item->text(0) != spec.text) item->setText(0, spec.text);
}

void FolderTree::SetPlaceholder(QTreeWidgetItem* item, bool wanted) {
  // A node that already has children, real or placeholder, gets no placeholder. A re-added one is
  // collapsed, so the next expansion lists the folder again.
  if (wanted && item->childCount() == 0) {
    AddPlaceholder(item);
    item->setExpanded(false);
  } else if (!wanted) {
    RemovePlaceholder(item);
  }
}

void FolderTree::AddPlaceholder(QTreeWidgetItem* item) {
  auto* placeholder = new QTreeWidgetItem;
  // The placeholder key is the parent key plus the lower-cased placeholder text. It is registered
  // in nodes_ so that Forget can drop it.
  const QString key = KeyOfItem(item) + QString::fromLatin1(kPlaceholderText).toLower();
  placeholder->setText(0, QLatin1String(kPlaceholderText));
  placeholder->setData(0, kKeyRole, key);
  item->insertChild(0, placeholder);
  nodes_.insert(key, placeholder);
}

// True only when the first child was a placeholder; OnExpanded takes that as the signal to start a
// listing.
bool FolderTree::RemovePlaceholder(QTreeWidgetItem* item) {
  QTreeWidgetItem* first = item->child(0);
  if (!IsPlaceholder(first)) return false;
  Forget(first);
  delete first;
  return true;
}

void FolderTree::Forget(QTreeWidgetItem* item) {
  // Children are forgotten first, recursively. A key is removed only while nodes_ maps it to this
  // very item.
  for (int i = 0; i < item->childCount(); ++i) Forget(item->child(i));
  const QString key = KeyOfItem(item);
  if (nodes_.value(key) == item) nodes_.remove(key);
}

bool FolderTree::RemoveNode(const QString& key) {
  QTreeWidgetItem* item = Node(key);
  if (item == nullptr) return false;
  Forget(item);
  // Deleting a QTreeWidgetItem detaches it and deletes its children. Forget ran first, so nodes_
  // holds no pointer to any of them.
  delete item;
  return true;
}

void FolderTree::RemoveAllNodes() {
  // The hash is emptied before clear() deletes every item.
  nodes_.clear();
  clear();
}

void FolderTree::SetChildren(const QString& parentKey, const QList<ChildFolder>& children) {
  QTreeWidgetItem* parent = Node(parentKey);
  if (parent == nullptr) return;
  std::vector<NodeSpec> specs;
  for (const ChildFolder& child : children) {
    NodeSpec spec = ChildSpec(parent, {child.name.toStdString(), ListedChild::Kind::kFolder, 0});
    spec.hasChildren = child.hasChildren;
    specs.push_back(std::move(spec));
  }
  ApplyChildren(parent, specs, true);
}

void FolderTree::ApplyChildren(QTreeWidgetItem* parent, const std::vector<NodeSpec>& specs,
                               bool removeMissing) {
  RemovePlaceholder(parent);  // the children are known now
  QSet<QTreeWidgetItem*> kept;
  for (const NodeSpec& spec : specs) {
    QTreeWidgetItem* item = Tinc(spec);
    if (item == nullptr) continue;
    // kListedRole marks the nodes a listing made. Only these are swept below and reordered by
    // InsertPosition; place nodes are neither.
    item->setData(0, kListedRole, true);
    kept.insert(item);
  }
  // removeMissing is false for a folder that could not be read, so nothing it shows is deleted.
  if (!removeMissing) return;
  // The loop runs backwards so that deleting a child does not shift the indices still to be
  // visited.
  for (int i = parent->childCount() - 1; i >= 0; --i) {
    QTreeWidgetItem* child = parent->child(i);
    if (child->data(0, kListedRole).toBool() && !kept.contains(child)) {
      Forget(child);
      delete child;
    }
  }
}

// The file-system path (or place) of a node: its tag's first field without the clash mark.
QString FolderTree::PathOf(const QTreeWidgetItem* item) const {
  return FixedPath(TagField(TagOfItem(item), 0));
}

NodeSpec FolderTree::ChildSpec(QTreeWidgetItem* parent, const ListedChild& child) const {
  const QString name = QString::fromStdString(child.name);
  NodeSpec spec;
  spec.parentKey = KeyOfItem(parent);
  spec.key = JoinPath(PathOf(parent), name);
  spec.text = name;
  spec.image = kFolderImage;
  spec.selectedImage = kOpenFolderImage;
  spec.hasChildren = true;  // cheaper than looking inside; expanding an empty one clears it
  spec.treeIndex = treeIndex_;
  if (child.kind == ListedChild::Kind::kCategory) {
    // A category "Old disks" holding 12 images shows as "Old disks (12)", and its tag gains the
    // category tag and "12".
    if (child.images > 0) spec.text += QStringLiteral(" (%1)").arg(child.images);
    spec.tagSuffix =
        QLatin1String(kCategoryTag) + QLatin1Char(kTagSeparator) + QString::number(child.images);
  } else if (child.kind == ListedChild::Kind::kImage) {
    // An image's key gains a ":", e.g. "Archives\HD\C" becomes "Archives\HD\C:".
    spec.key += QLatin1Char(':');  // an image root, as the places name it
    // The icon name is the second backslash field of the parent path: under "Archives\HD\Old
    // disks" it is "HD".
    spec.image = spec.selectedImage = PathOf(parent).section(QLatin1Char('\\'), 1, 1);
    spec.hasChildren = false;
  }
  return spec;
}

void FolderTree::OnExpanded(QTreeWidgetItem* item) {
  // A listing starts only when a placeholder was removed, i.e. on the first expansion or after
  // SetPlaceholder re-added one.
  if (RemovePlaceholder(item)) StartListing(item);
  // Expansions made inside Quiet fill in children but neither activate the tree nor open the node.
  if (quiet_ > 0) return;
  activeTree_ = treeIndex_;
  emit TreeActivated(treeIndex_);
  emit OpenRequested(OpenPath(item), OpensFile(item));
}

// The accessories tree is filled by the window; the folder tree lists for itself.
void FolderTree::StartListing(QTreeWidgetItem* item) {
  if (treeIndex_ != kFolderTree) return;
  const QString key = KeyOfItem(item);
  // Keys under the collection are listed as categories and images below the program folder; all
  // other keys are listed as real subfolders.
  const ListingKind kind = IsCollectionKey(key) ? ListingKind::kCollection : ListingKind::kFolder;
  lister_.Start(key, PathOf(item).toStdString(), kind, showHidden_);
}

void FolderTree::OnListed(const QString& parentKey, bool listed,
                          const std::vector<ListedChild>& children) {
  QTreeWidgetItem* parent = nodes_.value(parentKey);
  if (parent == nullptr) return;  // removed while the worker listed it
  std::vector<NodeSpec> specs;
  for (const ListedChild& child : children) specs.push_back(ChildSpec(parent, child));
  // A folder that could not be read keeps what the tree already shows of it.
  ApplyChildren(parent, specs, listed);
  emit ChildrenListed(parentKey);
}

void FolderTree::Relist(const QString& path) {
  if (QTreeWidgetItem* item = Node(path)) StartListing(item);
}

QString FolderTree::OpenPath(const QTreeWidgetItem* item) const {
  const QString tag = TagOfItem(item);
  // An accessories entry is a tag starting with the accessories key, in any case, whose second
  // field is not the list tag. If such a tag holds a clash mark, the first field after the mark is
  // opened instead of PathOf.
  const bool entry = tag.startsWith(QLatin1String(kAccessoriesKey), Qt::CaseInsensitive) &&
                     TagField(tag, 1) != QLatin1String(kListTag);
  const qsizetype mark = tag.indexOf(QLatin1String(kClashMark));
  if (entry && mark >= 0) {
    return TagField(tag.mid(mark + QLatin1String(kClashMark).size()), 0);
  }
  return PathOf(item);
}

bool FolderTree::OpensFile(const QTreeWidgetItem* item) const {
  if (treeIndex_ != kAccessoriesTree) return false;
  const QString tag = TagOfItem(item);
  const QString category = TagField(tag, 1);
  // The test is on bit value 16 of the tag's third field: "16" or "48" make the node open as a
  // folder, while "32", or a non-numeric field (read as 0), does not.
  const bool folderBit = (TagField(tag, 2).toLongLong() & 16) != 0;
  return !folderBit && category != QLatin1String(kListTag) &&
         category != QLatin1String(kCategoryTag);
}

void FolderTree::ExpandQuietly(QTreeWidgetItem* item) {
  if (item == nullptr) return;
  // quiet_ stays raised for this scope. itemExpanded reaches OnExpanded while setExpanded runs, so
  // the node's children are filled but nothing is opened.
  Quiet quiet(this);
  item->setExpanded(true);
}

QTreeWidgetItem* Tinc(const std::array<FolderTree*, 2>& trees, const NodeSpec& spec) {
  // The accessories tree is used only when the spec names it and that tree exists; every other
  // case goes to the folder tree.
  const bool known = spec.treeIndex == kAccessoriesTree && trees[kAccessoriesTree] != nullptr;
  FolderTree* tree = trees[known ? kAccessoriesTree : kFolderTree];
  return tree != nullptr ? tree->Tinc(spec) : nullptr;
}

}  // namespace kavo::tree
