// AddTr: bringing the folder tree in line with a path.
#include <QStringList>
#include <array>

#include "storage/gen_run.h"
#include "tree/folder_tree.h"

namespace kavo::tree {
namespace {

// A disk image's name begins with its drive-kind code ("HD\C:\Windows").
QString WithCollectionPrefix(const QString& path) {
  static const std::array<QString, 5> kKindCodes = {QStringLiteral("UN"), QStringLiteral("RM"),
                                                    QStringLiteral("HD"), QStringLiteral("ND"),
                                                    QStringLiteral("CD")};
  for (const QString& code : kKindCodes) {
    if (path.startsWith(code) && (path.size() == 2 || path.at(2) == QLatin1Char('\\'))) {
      return QStringLiteral("Archives\\") + path;
    }
  }
  return path;
}

}  // namespace

void FolderTree::AddTr(const QString& path, int selectFlag) {
  if (activeTree_ == kAccessoriesTree) return;
  const QString target = QString::fromStdString(
      FixPath(WithCollectionPrefix(path).toStdString(), std::string_view("/")));
  const QString key = KeyOf(target);
  Quiet quiet(this);
  QTreeWidgetItem* node = nodes_.value(key);
  if (node != nullptr && node->childCount() > 0 && selectFlag != 1) {
    node->setExpanded(true);
  } else {
    WalkTo(target);
    node = nodes_.value(key);
  }
  if (selectFlag != 0 && node != nullptr) {
    setCurrentItem(node);
    scrollToItem(node);
  }
}

void FolderTree::WalkTo(const QString& target) {
  const QStringList names = target.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
  qsizetype known = names.size();
  QTreeWidgetItem* node = nullptr;
  for (; known > 0 && node == nullptr; --known) {
    node = nodes_.value(KeyOf(names.mid(0, known).join(QLatin1Char('\\'))));
  }
  if (node == nullptr) return;  // no part of the path is in the tree
  ++known;                      // the loop stepped past the ancestor's length
  CollapseLeadingAway(KeyOf(target));
  for (QTreeWidgetItem* up = node->parent(); up != nullptr; up = up->parent()) {
    up->setExpanded(true);
  }
  for (qsizetype i = known; i < names.size() && node != nullptr; ++i) {
    node->setExpanded(true);  // fills the siblings of the next part on a worker
    node = ChainChild(node, names.at(i));
  }
}

QTreeWidgetItem* FolderTree::ChainChild(QTreeWidgetItem* node, const QString& part) {
  const QString childPath = JoinPath(PathOf(node), part);
  if (QTreeWidgetItem* existing = nodes_.value(KeyOf(childPath))) return existing;
  NodeSpec spec;
  spec.parentKey = KeyOfItem(node);
  spec.key = childPath;
  spec.text = part;
  spec.image = QStringLiteral("fol");
  spec.selectedImage = QStringLiteral("folp");
  spec.hasChildren = true;
  spec.treeIndex = treeIndex_;
  QTreeWidgetItem* child = Tinc(spec);
  if (child != nullptr) child->setData(0, kListedRole, true);
  return child;
}

// Branches of the selected node that do not lead to the new path are closed; so are the
// drive branches when the path lies in the profile, which the tree shows under the desktop.
// The first node always stays open.
void FolderTree::CollapseLeadingAway(const QString& newKey) {
  const QString selected = KeyOfItem(currentItem()) + QLatin1Char('\\');
  const QString wanted = newKey + QLatin1Char('\\');
  const bool inProfile =
      !profileKey_.isEmpty() && wanted.startsWith(profileKey_ + QLatin1Char('\\'));
  for (qsizetype p = selected.indexOf(QLatin1Char('\\')); p > 0;
       p = selected.indexOf(QLatin1Char('\\'), p + 1)) {
    const QString prefix = selected.left(p);
    if (wanted.left(p) == prefix && !(p < 4 && inProfile)) continue;
    QTreeWidgetItem* node = nodes_.value(prefix);
    if (node != nullptr && node != topLevelItem(0)) node->setExpanded(false);
  }
}

}  // namespace kavo::tree
