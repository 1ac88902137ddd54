// Drag and drop for the item list's views and the folder tree: a drag carries the real paths
// of what it holds as file URLs (text/uri-list, which other programs read); a drop onto a
// folder copies or moves the files into it, onto a program runs it with the first file, and
// a drive dropped onto Archives gets its disk image built.
#pragma once

#include <QList>
#include <QObject>
#include <QPoint>
#include <QString>
#include <QUrl>
#include <string>
#include <vector>

class QAbstractItemView;
class QDropEvent;
class QMimeData;
class QTreeWidgetItem;

namespace kavo::tree {
class FolderTree;
}

namespace kavo::window {

class BrowserWindow;

class ItemDrag : public QObject {
  Q_OBJECT

 public:
  explicit ItemDrag(BrowserWindow& window);

  // What a drag carries. Without urls there is no drag: `refusal`, when not empty, is told.
  struct Offer {
    QList<QUrl> urls;
    Qt::DropActions actions = Qt::IgnoreAction;
    Qt::DropAction preferred = Qt::IgnoreAction;
    QString refusal;
  };
  // The list's selected items; `copyHeld` when Ctrl or the right button is down.
  Offer ListOffer(bool copyHeld) const;
  // Logical paths (a tree node's path).
  Offer PathsOffer(const std::vector<std::string>& paths, bool copyHeld) const;
  static QMimeData* MimeFor(const Offer& offer);

  // What a drop lands on.
  struct Target {
    enum class Kind { kNone, kFolder, kProgram, kArchives };
    Kind kind = Kind::kNone;
    std::string path;  // logical
  };
  Target ListTargetAt(QAbstractItemView* view, const QPoint& viewportPos) const;
  Target TreeTarget(tree::FolderTree& tree, QTreeWidgetItem* item) const;
  // The action a drop of the event's data onto `target` takes; Qt::IgnoreAction refuses.
  Qt::DropAction ActionFor(const Target& target, const QDropEvent& event) const;
  // Carries the drop out; false when it was refused.
  bool Drop(const Target& target, QDropEvent& event);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void WatchView(QAbstractItemView* view);
  bool OnListEvent(QAbstractItemView* view, QEvent* event);
  void StartDrag(QWidget* source, const Offer& offer);
  void StartTreeDrag(tree::FolderTree& tree, QTreeWidgetItem* item);
  Target TargetForPath(const std::string& path) const;
  void TransferAsked(const std::vector<std::string>& sources, const std::string& targetFolder,
                     bool copy);

  BrowserWindow& window_;
  QPoint pressPos_;
  bool pressOnItem_ = false;
};

}  // namespace kavo::window
