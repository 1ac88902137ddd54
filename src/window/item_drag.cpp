/*
 * Wires up drag and drop for the item list's two views and for the folder tree. Dragging out
 * starts when a left press on a selected item moves the start-drag distance, or when the tree asks
 * to start a drag. The selection or the tree node becomes an Offer of file URLs, with the allowed
 * actions taken from OfferFor, and QDrag runs it. Drops onto the list reach this object through an
 * event filter on the views' viewports, and drops onto the tree through the handlers set in the
 * constructor. Both map the point to a Target; ActionFor decides the action on every move and
 * again at the drop. Drop then starts a program, starts an image refresh, or runs the asked file
 * transfer.
 */
#include "window/item_drag.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTreeView>
#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>

#include "platform/file_system.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "storage/text.h"
#include "tree/folder_tree.h"
#include "window/browser_window.h"
#include "window/core/drop_rules.h"
#include "window/core/path_checks.h"
#include "window/file_operation_flow.h"
#include "window/item_view.h"
#include "window/list_items.h"

namespace kavo::window {

namespace {

// This is the title of every warning that Tell shows.
constexpr char kDropTitle[] = "Drag and Drop";
// A target path that equals this after text::Fold means the Archives place.
constexpr char kArchivesPlace[] = "archives";
// Paths this long or shorter are treated as drive roots, for example "D:\" (3 characters) or "D:"
// (2 characters).
constexpr std::size_t kDriveRootLength = 3;  // "D:\"

// When the attributes cannot be read, the path counts as not read-only.
bool ReadOnly(const std::string& path) {
  const std::optional<std::uint32_t> attributes = platform::Attributes(path);
  return attributes && (*attributes & platform::kAttrReadOnly) != 0;
}

// A regular file the user may run.
bool Executable(const std::string& logical) {
  // A path with no host counterpart cannot be run.
  const std::optional<std::string> host = platform::ToHostPath(logical);
  if (!host) return false;
  std::error_code ec;
  // The error_code overload turns a missing file into false instead of throwing, and only the
  // owner's execute bit is checked.
  const std::filesystem::file_status status = std::filesystem::status(*host, ec);
  return !ec && std::filesystem::is_regular_file(status) &&
         (status.permissions() & std::filesystem::perms::owner_exec) !=
             std::filesystem::perms::none;
}

// The dropped local files: host paths, and their logical paths ("" for a file on no drive).
struct Dropped {
  std::vector<std::string> hosts;
  std::vector<std::string> logical;
};
// hosts and logical are appended together, so they stay index-aligned; a null data pointer or
// non-local URLs add nothing.
Dropped DroppedFiles(const QMimeData* data) {
  Dropped dropped;
  if (data == nullptr) return dropped;
  for (const QUrl& url : data->urls()) {
    if (!url.isLocalFile()) continue;
    std::string host = url.toLocalFile().toStdString();
    // A trailing slash is removed, so "/mnt/d/Data/" becomes "/mnt/d/Data", but a lone "/" is
    // kept.
    if (host.size() > 1 && host.back() == '/') host.pop_back();
    dropped.logical.push_back(platform::ToLogicalPath(host));
    dropped.hosts.push_back(std::move(host));
  }
  return dropped;
}

// Any action other than copy, including a link, is treated as a move.
DropEffect EffectOf(Qt::DropAction action) {
  return action == Qt::CopyAction ? DropEffect::kCopy : DropEffect::kMove;
}

// When the wanted action is not possible, copy is used if allowed; for example, a wanted move with
// only copy possible gives copy.
Qt::DropAction ActionOf(DropEffect effect, Qt::DropActions possible) {
  const Qt::DropAction wanted = effect == DropEffect::kCopy ? Qt::CopyAction : Qt::MoveAction;
  if (possible.testFlag(wanted)) return wanted;
  return possible.testFlag(Qt::CopyAction) ? Qt::CopyAction : Qt::IgnoreAction;
}

void Tell(BrowserWindow& window, const std::string& text) {
  window.Ask().Show(Message{text, kDropTitle, MsgIcon::kWarning, MsgButtons::kOk});
}

// Near the top or the bottom edge the list scrolls one step towards it.
void AutoScroll(QAbstractItemView* view, const QPoint& pos) {
  // The list scrolls one single step per drag-move event, so the speed follows how often move
  // events arrive.
  const int margin = view->autoScrollMargin();
  QScrollBar* bar = view->verticalScrollBar();
  if (pos.y() < margin) {
    bar->setValue(bar->value() - bar->singleStep());
  } else if (pos.y() > view->viewport()->height() - margin) {
    bar->setValue(bar->value() + bar->singleStep());
  }
}

}  // namespace

ItemDrag::ItemDrag(BrowserWindow& window) : QObject(&window), window_(window) {
  // The views are watched through their viewports, because drag and mouse events are delivered
  // there.
  WatchView(window_.ItemList()->DetailsView());
  WatchView(window_.ItemList()->IconsView());
  // The tree gets three callbacks: starting a drag, the action for a hover, and the drop.
  tree::FolderTree::DragDrop handlers;
  handlers.start = [this](tree::FolderTree& tree, QTreeWidgetItem* item) {
    StartTreeDrag(tree, item);
  };
  handlers.over = [this](tree::FolderTree& tree, QTreeWidgetItem* item, const QDropEvent& event) {
    return ActionFor(TreeTarget(tree, item), event);
  };
  handlers.drop = [this](tree::FolderTree& tree, QTreeWidgetItem* item, QDropEvent& event) {
    Drop(TreeTarget(tree, item), event);
  };
  window_.Folders()->SetDragDrop(std::move(handlers));
}

void ItemDrag::WatchView(QAbstractItemView* view) {
  view->setAcceptDrops(true);
  view->viewport()->setAcceptDrops(true);
  view->viewport()->installEventFilter(this);
}

ItemDrag::Offer ItemDrag::ListOffer(bool copyHeld) const {
  std::vector<std::string> paths;
  for (const QString& key : window_.ItemList()->SelectedKeys()) {
    // Keys that no longer have a row are skipped.
    const std::optional<int> row = window_.Items()->RowOfKey(key);
    if (!row) continue;
    const ListItem& item = window_.Items()->Item(*row);
    // A single item inside a zip refuses the whole drag and sets the refusal text, even when the
    // other items are fine.
    if (InsideZip(item)) return Offer{{}, Qt::IgnoreAction, Qt::IgnoreAction, kZippedItemRefusal};
    if (item.key == QLatin1String(kSeparatorKey)) continue;
    paths.push_back(item.key.toStdString());
  }
  return PathsOffer(paths, copyHeld);
}

// Only items that are on disk under their path go; anything else (a place, an image, an entry
// of the collection) makes no drag at all.
ItemDrag::Offer ItemDrag::PathsOffer(const std::vector<std::string>& paths, bool copyHeld) const {
  Offer offer;
  bool anyFixed = false;
  for (const std::string& path : paths) {
    // Every path must be an existing file, folder or drive root and must not be a collection or
    // other place; one failing path cancels the whole offer.
    const int check = CheckFolder(path);
    if ((check & (kExistingFile | kExistingFolder | kDriveRoot)) == 0 ||
        (check & (kCollectionPlace | kOtherPlace)) != 0) {
      return {};
    }
    const std::optional<std::string> host = platform::ToHostPath(path);
    if (!host || !std::filesystem::exists(*host)) return {};
    // anyFixed becomes true for a drive root, a drive-length path or a read-only item, and then
    // stays true; OfferFor uses it to decide whether moving is allowed.
    anyFixed =
        anyFixed || (check & kDriveRoot) != 0 || path.size() <= kDriveRootLength || ReadOnly(path);
    offer.urls << QUrl::fromLocalFile(QString::fromStdString(*host));
  }
  if (offer.urls.isEmpty()) return {};
  const DragOffer rule = OfferFor(copyHeld, anyFixed);
  // When moving is not allowed, only copy is offered.
  offer.actions = rule.moveAllowed ? (Qt::CopyAction | Qt::MoveAction) : Qt::CopyAction;
  offer.preferred = rule.preferred == DropEffect::kCopy ? Qt::CopyAction : Qt::MoveAction;
  return offer;
}

QMimeData* ItemDrag::MimeFor(const Offer& offer) {
  // QDrag takes ownership of the data through setMimeData.
  auto* data = new QMimeData;
  data->setUrls(offer.urls);
  return data;
}

ItemDrag::Target ItemDrag::TargetForPath(const std::string& path) const {
  // An empty path, or one containing '|', is never a target.
  if (path.empty() || path.find('|') != std::string::npos) return {};
  if (text::Fold(path) == kArchivesPlace) return {Target::Kind::kArchives, path};
  const int check = CheckFolder(path);
  // Missing drives and paths, collections and other places are refused before the folder test.
  if ((check & (kCollectionPlace | kOtherPlace | kMissingDrive | kMissingPath)) != 0) return {};
  if ((check & (kDriveRoot | kExistingFolder)) != 0) return {Target::Kind::kFolder, path};
  // A file is a target only when it is executable; any other file refuses the drop.
  if ((check & kExistingFile) != 0 && Executable(path)) return {Target::Kind::kProgram, path};
  return {};
}

// An item, or empty space: the listed folder when it is an ordinary one.
ItemDrag::Target ItemDrag::ListTargetAt(QAbstractItemView* view, const QPoint& viewportPos) const {
  const QModelIndex index = view->indexAt(viewportPos);
  if (index.isValid()) {
    // The model row is taken from the view's index; InsideZip items and separators cannot receive
    // drops.
    const ListItem& item = window_.Items()->Item(index.row());
    if (InsideZip(item) || item.key == QLatin1String(kSeparatorKey)) return {};
    return TargetForPath(item.key.toStdString());
  }
  if (!window_.BrowseMode().empty()) return {};  // search results, My Computer, Archives, ...
  const Target here = TargetForPath(window_.CurPath());
  // Empty space in an ordinary listing targets the listed folder, but only when that path is a
  // folder or drive root.
  return here.kind == Target::Kind::kFolder ? here : Target{};
}

// Only the folder tree takes drops; the accessories lists are not drop targets yet.
ItemDrag::Target ItemDrag::TreeTarget(tree::FolderTree& tree, QTreeWidgetItem* item) const {
  // Only the tree at kFolderTree takes drops, and a null item is no target.
  if (item == nullptr || tree.TreeIndex() != tree::kFolderTree) return {};
  return TargetForPath(tree.OpenPath(item).toStdString());
}

Qt::DropAction ItemDrag::ActionFor(const Target& target, const QDropEvent& event) const {
  const Dropped dropped = DroppedFiles(event.mimeData());
  // A drag without local files is refused for every kind of target.
  if (dropped.hosts.empty()) return Qt::IgnoreAction;
  switch (target.kind) {
    case Target::Kind::kNone:
      return Qt::IgnoreAction;
    case Target::Kind::kProgram:
      // The program reads the file; dropping the program onto itself runs nothing.
      if (std::ranges::find(dropped.logical, target.path) != dropped.logical.end()) {
        return Qt::IgnoreAction;
      }
      // A program always gets a copy, whatever keys are held.
      return ActionOf(DropEffect::kCopy, event.possibleActions());
    case Target::Kind::kArchives: {
      // Archives accepts the drop when at least one dropped path is drive-length, such as "D:\"; a
      // file on no drive has an empty logical path and does not count.
      const bool drive = std::ranges::any_of(dropped.logical, [](const std::string& path) {
        return !path.empty() && path.size() <= kDriveRootLength;
      });
      return drive ? ActionOf(DropEffect::kCopy, event.possibleActions()) : Qt::IgnoreAction;
    }
    case Target::Kind::kFolder:
      break;
  }
  // One source that is the target itself, or an ancestor of it, refuses the whole drop.
  for (const std::string& source : dropped.logical) {
    const DropCheck check = CheckDrop(source, target.path, DropEffect::kCopy);
    if (check == DropCheck::kOntoItself || check == DropCheck::kIntoOwnSubtree) {
      return Qt::IgnoreAction;
    }
  }
  // What Qt proposes says nothing about the files (a drop from elsewhere is always offered as
  // a copy), so the default is decided here: a move on the same drive, else a copy.
  const Qt::KeyboardModifiers keys = event.modifiers();
  // The held Ctrl and Shift keys are passed to EffectFor, which can override the same-drive
  // default.
  const DropEffect effect =
      EffectFor(DefaultEffect(dropped.logical, target.path), keys.testFlag(Qt::ControlModifier),
                keys.testFlag(Qt::ShiftModifier));
  return ActionOf(effect, event.possibleActions());
}

bool ItemDrag::Drop(const Target& target, QDropEvent& event) {
  // The action is decided again at drop time instead of reusing the last move's answer.
  const Qt::DropAction action = ActionFor(target, event);
  if (action == Qt::IgnoreAction) {
    event.ignore();
    return false;
  }
  // The action is set before accepting so the drag source learns what happened; exec returns it in
  // StartDrag.
  event.setDropAction(action);
  event.accept();
  const Dropped dropped = DroppedFiles(event.mimeData());
  if (target.kind == Target::Kind::kProgram) {
    const std::optional<std::string> program = platform::ToHostPath(target.path);
    std::error_code ec;
    // The program gets only the first dropped host path as its argument, and a failed start
    // reports ec's message.
    if (!program || !platform::StartDetached({*program, dropped.hosts.front()}, ec)) {
      Tell(window_, "Cannot start " + target.path + ": " + ec.message());
    }
    return true;
  }
  if (target.kind == Target::Kind::kArchives) {
    const auto drive = std::ranges::find_if(dropped.logical, [](const std::string& path) {
      return !path.empty() && path.size() <= kDriveRootLength;
    });
    // ActionFor accepted this drop only because a drive-length path exists, so the find cannot
    // come back empty here.
    window_.StartImageRefresh(*drive);
    return true;
  }
  std::vector<std::string> sources;
  std::string nowhere;
  // Files on no drive are listed by their host path, and the rest go to the transfer.
  for (std::size_t i = 0; i < dropped.logical.size(); ++i) {
    if (dropped.logical[i].empty()) {
      nowhere += "\n" + dropped.hosts[i];
    } else {
      sources.push_back(dropped.logical[i]);
    }
  }
  if (!nowhere.empty()) {
    Tell(window_, "These items lie on no drive and were not transferred:" + nowhere);
  }
  // A move action becomes copy = false, while each item can still be changed by ConfirmDrop.
  TransferAsked(sources, target.path, EffectOf(action) == DropEffect::kCopy);
  return true;
}

// Each item is asked about in turn; a No ends the drop there. What was agreed to goes as one
// operation.
void ItemDrag::TransferAsked(const std::vector<std::string>& sources,
                             const std::string& targetFolder, bool copy) {
  FileOperationFlow* operations = window_.FileOps();
  // A file operation that is already running refuses the whole drop with a warning.
  if (operations->Running()) return Tell(window_, "Another file operation is still running.");
  std::vector<std::string> copies;
  std::vector<std::string> moves;
  for (const std::string& source : sources) {
    // Each answer is sorted into the copy list or the move list, so one drop can mix both.
    const FileOperationFlow::DropAnswer answer =
        operations->ConfirmDrop(source, targetFolder, copy);
    // Items after a declined one are never asked about, but items already agreed to are still
    // transferred.
    if (answer == FileOperationFlow::DropAnswer::kDeclined) break;
    if (answer == FileOperationFlow::DropAnswer::kCopy) copies.push_back(source);
    if (answer == FileOperationFlow::DropAnswer::kMove) moves.push_back(source);
  }
  // Both lists go to TransferMixed in a single call.
  operations->TransferMixed(std::move(copies), std::move(moves), targetFolder);
}

void ItemDrag::StartDrag(QWidget* source, const Offer& offer) {
  // The drag is parented to the source widget, and exec blocks until the drop ends.
  auto* drag = new QDrag(source);
  drag->setMimeData(MimeFor(offer));
  // Another program that moved the files away leaves the listing stale.
  if (drag->exec(offer.actions, offer.preferred) == Qt::MoveAction &&
      !window_.FileOps()->Running()) {
    window_.ListAgain();
  }
}

void ItemDrag::StartTreeDrag(tree::FolderTree& tree, QTreeWidgetItem* item) {
  if (tree.TreeIndex() != tree::kFolderTree) return;
  // Ctrl or the right mouse button held counts as wanting a copy.
  const bool copyHeld = QApplication::keyboardModifiers().testFlag(Qt::ControlModifier) ||
                        QApplication::mouseButtons().testFlag(Qt::RightButton);
  const Offer offer = PathsOffer({tree.OpenPath(item).toStdString()}, copyHeld);
  // An empty offer starts no drag and, from the tree, tells the user nothing.
  if (!offer.urls.isEmpty()) StartDrag(&tree, offer);
}

bool ItemDrag::eventFilter(QObject* watched, QEvent* event) {
  // The filter sits on the viewports, so the view is the watched object's parent; anything else
  // passes through.
  auto* view = qobject_cast<QAbstractItemView*>(watched->parent());
  if (view == nullptr) return false;
  return OnListEvent(view, event);
}

bool ItemDrag::OnListEvent(QAbstractItemView* view, QEvent* event) {
  switch (event->type()) {
    case QEvent::DragEnter: {
      auto* enter = static_cast<QDragEnterEvent*>(event);
      // Entry is accepted for any data that carries URLs; the real check happens on each DragMove.
      if (enter->mimeData()->hasUrls()) {
        enter->acceptProposedAction();
      } else {
        enter->ignore();
      }
      // Returning true keeps the view's own drag-and-drop handling out of these events.
      return true;
    }
    case QEvent::DragMove: {
      auto* move = static_cast<QDragMoveEvent*>(event);
      const QPoint pos = move->position().toPoint();
      AutoScroll(view, pos);
      const Qt::DropAction action = ActionFor(ListTargetAt(view, pos), *move);
      if (action == Qt::IgnoreAction) {
        move->ignore();
      } else {
        move->setDropAction(action);
        move->accept();
      }
      return true;
    }
    case QEvent::DragLeave:
      return true;
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      // Drop accepts or ignores the event itself, so its result is not needed here.
      Drop(ListTargetAt(view, drop->position().toPoint()), *drop);
      return true;
    }
    case QEvent::MouseButtonPress: {
      const auto* press = static_cast<QMouseEvent*>(event);
      // The press is recorded for MouseMove but not consumed, so the view still updates its
      // selection.
      pressPos_ = press->position().toPoint();
      pressOnItem_ = press->button() == Qt::LeftButton && view->indexAt(pressPos_).isValid();
      return false;
    }
    case QEvent::MouseMove: {
      const auto* move = static_cast<QMouseEvent*>(event);
      if (!pressOnItem_ || !move->buttons().testFlag(Qt::LeftButton)) return false;
      // Moves shorter than the start-drag distance go on to the view.
      if ((move->position().toPoint() - pressPos_).manhattanLength() <
          QApplication::startDragDistance()) {
        return false;
      }
      // The flag is cleared so that one press starts at most one drag.
      pressOnItem_ = false;
      const QModelIndex index = view->indexAt(pressPos_);
      // A press on an unselected row leaves the move to the view.
      if (!view->selectionModel()->isRowSelected(index.row(), index.parent())) return false;
      const Offer offer = ListOffer(move->modifiers().testFlag(Qt::ControlModifier));
      if (offer.urls.isEmpty()) {
        if (!offer.refusal.isEmpty()) Tell(window_, offer.refusal.toStdString());
        // A refused drag still consumes the move.
        return true;
      }
      StartDrag(view, offer);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace kavo::window
