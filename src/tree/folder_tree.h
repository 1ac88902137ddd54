// One of the window's two trees: the folder tree (index 0: places, drives and real folders,
// filled as nodes are expanded) or the accessories tree (index 1: lists the window fills).
// Every node has a lower-case key, unique in its tree, and a tag holding the key in its
// passed case plus optional ">"-separated fields. A node whose children are not known yet
// holds one placeholder child so that it can be expanded.
#pragma once

#include <QHash>
#include <QList>
#include <QPoint>
#include <QString>
#include <QTreeWidget>
#include <array>
#include <functional>
#include <vector>

#include "tree/child_lister.h"
#include "tree/tree_images.h"
#include "tree/tree_nodes.h"

namespace kavo::tree {

class FolderTree : public QTreeWidget {
  Q_OBJECT

 public:
  explicit FolderTree(int treeIndex, QWidget* parent = nullptr);

  int TreeIndex() const { return treeIndex_; }
  TreeImages& Images() { return images_; }

  // Adds a node, or brings an existing one of that key and parent in line. Nothing when the
  // parent (or a node whose key clashes) does not exist.
  QTreeWidgetItem* Tinc(const NodeSpec& spec);
  QTreeWidgetItem* Node(const QString& key) const;  // any case
  // Removes a node with everything below it; false when there is none.
  bool RemoveNode(const QString& key);
  void RemoveAllNodes();

  struct ChildFolder {
    QString name;
    bool hasChildren = true;
  };
  // Brings the folder children of a node in line with a listing of its folder: adds and
  // updates those given, removes listed children that are gone. Place nodes stay.
  void SetChildren(const QString& parentKey, const QList<ChildFolder>& children);

  // Makes the tree show a logical path: the missing nodes from the nearest existing ancestor
  // down are created (their siblings follow from listings on a worker), branches leading
  // elsewhere are collapsed. `selectFlag` 0 leaves the selection, any other value selects
  // the path's node, 1 also walks when the node exists. Does nothing while the accessories
  // tree is the active one. Never opens anything.
  void AddTr(const QString& path, int selectFlag);

  // Which tree raised the last tree event; the window keeps both trees told.
  void SetActiveTree(int index) { activeTree_ = index; }
  int ActiveTree() const { return activeTree_; }
  void SetShowHidden(bool show) { showHidden_ = show; }
  // The user's profile folder: a path inside it collapses the drive branches.
  void SetProfileFolder(const QString& path) { profileKey_ = KeyOf(path); }

  // What opening a node opens, and whether that is a file (accessories entries only).
  QString OpenPath(const QTreeWidgetItem* item) const;
  bool OpensFile(const QTreeWidgetItem* item) const;
  // Opens a node as a left click does.
  void OpenNode(QTreeWidgetItem* item);
  // Expands a node without opening it (its children are still filled).
  void ExpandQuietly(QTreeWidgetItem* item);
  // Checks that the node under `pos` (viewport coordinates) still exists on disk.
  void HoverAt(const QPoint& pos);

  // Lists the folder of the node for `path` again, when there is such a node.
  void Relist(const QString& path);

  // Drag and drop are decided by whoever owns the tree: a drag of `item` begins; what a drop
  // of the event's data on `item` (nullptr: no node) would do (Qt::IgnoreAction refuses);
  // the drop itself.
  struct DragDrop {
    std::function<void(FolderTree&, QTreeWidgetItem* item)> start;
    std::function<Qt::DropAction(FolderTree&, QTreeWidgetItem* item, const QDropEvent&)> over;
    std::function<void(FolderTree&, QTreeWidgetItem* item, QDropEvent&)> drop;
  };
  void SetDragDrop(DragDrop handlers);

  static QString KeyOfItem(const QTreeWidgetItem* item);
  static QString TagOfItem(const QTreeWidgetItem* item);

 signals:
  void OpenRequested(const QString& path, bool isFile);
  void ContextMenuRequested(const QString& key, const QPoint& globalPos);
  void TreeActivated(int index);
  // A worker listing of a node's children has been merged into the tree.
  void ChildrenListed(const QString& parentKey);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void startDrag(Qt::DropActions supportedActions) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  // Expansions inside the tree's own walks only fill children; they open nothing.
  class Quiet {
   public:
    explicit Quiet(FolderTree* tree) : tree_(tree) { ++tree_->quiet_; }
    ~Quiet() { --tree_->quiet_; }
    Quiet(const Quiet&) = delete;
    Quiet& operator=(const Quiet&) = delete;

   private:
    FolderTree* tree_;
  };

  QTreeWidgetItem* AddNode(QTreeWidgetItem* parent, const QString& key, const NodeSpec& spec);
  void UpdateNode(QTreeWidgetItem* item, const NodeSpec& spec);
  void SetPlaceholder(QTreeWidgetItem* item, bool wanted);
  void AddPlaceholder(QTreeWidgetItem* item);
  bool RemovePlaceholder(QTreeWidgetItem* item);
  void Forget(QTreeWidgetItem* item);
  void ApplyChildren(QTreeWidgetItem* parent, const std::vector<NodeSpec>& specs,
                     bool removeMissing);
  void OnExpanded(QTreeWidgetItem* item);
  void StartListing(QTreeWidgetItem* item);
  void OnListed(const QString& parentKey, bool listed, const std::vector<ListedChild>& children);
  NodeSpec ChildSpec(QTreeWidgetItem* parent, const ListedChild& child) const;
  QString PathOf(const QTreeWidgetItem* item) const;

  void WalkTo(const QString& target);
  void CollapseLeadingAway(const QString& newKey);
  QTreeWidgetItem* ChainChild(QTreeWidgetItem* node, const QString& part);
  void CheckHovered(QTreeWidgetItem* item);
  QString HoverPath(const QTreeWidgetItem* item) const;

  const int treeIndex_;
  TreeImages images_;
  ChildLister lister_;
  QHash<QString, QTreeWidgetItem*> nodes_;
  int activeTree_ = kFolderTree;
  int quiet_ = 0;
  bool showHidden_ = false;
  QString profileKey_;
  QString downKey_;         // the node under the pointer at the last press
  QString lastClickedKey_;  // the node the last left click opened
  int lastHoverPos_ = -1;   // x + y of the last handled pointer move
  DragDrop dragDrop_;
};

// Tinc on the tree its index names, the folder tree (0) or the accessories tree (1); an unknown
// index or an absent accessories tree means the folder tree.
QTreeWidgetItem* Tinc(const std::array<FolderTree*, 2>& trees, const NodeSpec& spec);

}  // namespace kavo::tree
