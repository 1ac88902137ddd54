// What the pointer does on a tree: clicks open nodes, hovering drops nodes whose folder or
// drive has gone, drags and drops go to the handlers the owner set.
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <utility>

#include "tree/folder_tree.h"
#include "window/core/path_checks.h"

namespace kavo::tree {
namespace {

constexpr char kBrokenLink[] = " ~ Broken Link";

}  // namespace

void FolderTree::mousePressEvent(QMouseEvent* event) {
  downKey_ = KeyOfItem(itemAt(event->position().toPoint()));
  QTreeWidget::mousePressEvent(event);
}

// Press and release must be on the same node.
void FolderTree::mouseReleaseEvent(QMouseEvent* event) {
  QTreeWidget::mouseReleaseEvent(event);
  QTreeWidgetItem* item = itemAt(event->position().toPoint());
  if (item == nullptr || KeyOfItem(item) != downKey_) return;
  activeTree_ = treeIndex_;
  emit TreeActivated(treeIndex_);
  if (event->button() == Qt::LeftButton) {
    OpenNode(item);
  } else if (event->button() == Qt::RightButton) {
    emit ContextMenuRequested(KeyOfItem(item), event->globalPosition().toPoint());
  }
}

void FolderTree::mouseMoveEvent(QMouseEvent* event) {
  QTreeWidget::mouseMoveEvent(event);
  HoverAt(event->position().toPoint());
}

void FolderTree::SetDragDrop(DragDrop handlers) {
  dragDrop_ = std::move(handlers);
  const bool on = dragDrop_.start || dragDrop_.drop;
  setDragEnabled(static_cast<bool>(dragDrop_.start));
  setAcceptDrops(static_cast<bool>(dragDrop_.drop));
  setDropIndicatorShown(false);
  setDragDropMode(on ? QAbstractItemView::DragDrop : QAbstractItemView::NoDragDrop);
}

void FolderTree::startDrag(Qt::DropActions /*supportedActions*/) {
  if (dragDrop_.start && currentItem() != nullptr) dragDrop_.start(*this, currentItem());
}

// Any list of files may come in; each node under the pointer then says whether it takes them.
void FolderTree::dragEnterEvent(QDragEnterEvent* event) {
  if (!dragDrop_.over || !event->mimeData()->hasUrls()) return event->ignore();
  event->acceptProposedAction();
}

void FolderTree::dragMoveEvent(QDragMoveEvent* event) {
  QTreeWidget::dragMoveEvent(event);  // scrolls near the edges
  if (!dragDrop_.over) return event->ignore();
  QTreeWidgetItem* item = itemAt(event->position().toPoint());
  const Qt::DropAction action = dragDrop_.over(*this, item, *event);
  if (action == Qt::IgnoreAction) return event->ignore();
  event->setDropAction(action);
  event->accept();
}

void FolderTree::dropEvent(QDropEvent* event) {
  stopAutoScroll();
  setState(NoState);
  if (!dragDrop_.drop) return event->ignore();
  dragDrop_.drop(*this, itemAt(event->position().toPoint()), *event);
}

// One open sibling at a time: the node clicked before, when it shares this one's parent, is
// closed first.
void FolderTree::OpenNode(QTreeWidgetItem* item) {
  QTreeWidgetItem* last = nodes_.value(lastClickedKey_);
  if (last != nullptr && last != item && last->parent() == item->parent()) {
    last->setExpanded(false);
    last->setSelected(false);
  }
  lastClickedKey_ = KeyOfItem(item);
  setCurrentItem(item);
  emit OpenRequested(OpenPath(item), OpensFile(item));
  // A node listed before is listed again, so that a click shows the folder as it is now.
  if (item->childCount() == 0 || item->child(0)->text(0) != QLatin1String(kPlaceholderText)) {
    StartListing(item);
  }
  ExpandQuietly(item);
}

void FolderTree::HoverAt(const QPoint& pos) {
  QTreeWidgetItem* item = itemAt(pos);
  if (item == nullptr) {
    if (lastHoverPos_ > 1) unsetCursor();
    return;
  }
  const int sum = pos.x() + pos.y();
  if (sum == lastHoverPos_) return;  // each node is checked once per pointer position
  lastHoverPos_ = sum;
  if (item->text(0) == QLatin1String(kPlaceholderText)) return;
  CheckHovered(item);
  setCursor(itemAt(pos) ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void FolderTree::CheckHovered(QTreeWidgetItem* item) {
  const QString path = HoverPath(item);
  if (path.isEmpty()) return;
  const int check = window::CheckFolder(path.toStdString());
  if ((check & window::kMissingDrive) != 0) {
    RemoveNode(KeyOfItem(item));
  } else if ((check & window::kMissingPath) != 0) {
    if (treeIndex_ == kFolderTree) {
      RemoveNode(KeyOfItem(item));
      return;
    }
    QString name = item->text(0);
    if (name.endsWith(QLatin1String(kBrokenLink))) name.chop(qsizetype(sizeof(kBrokenLink) - 1));
    const QString broken = name + QLatin1String(kBrokenLink);
    if (item->text(0) != broken) item->setText(0, broken);
  }
}

// Accessories entries check the real path they carry, the others their own path. Keys are
// lower case, which a case-sensitive file system would not find.
QString FolderTree::HoverPath(const QTreeWidgetItem* item) const {
  const QString tag = TagOfItem(item);
  const qsizetype mark = tag.indexOf(QLatin1String(kClashMark));
  if (treeIndex_ == kAccessoriesTree && mark >= 0) {
    return TagField(tag.mid(mark + QLatin1String(kClashMark).size()), 0);
  }
  return PathOf(item);
}

}  // namespace kavo::tree
