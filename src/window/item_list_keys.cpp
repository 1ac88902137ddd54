/*
 * Handles the item list's header clicks, its own keys and the in-place rename that F2 starts. The
 * constructor connects header clicks to SortByColumn and each finished listing to ApplySort. It
 * also installs this object as the event filter of both views and their viewports, so OnKey and
 * OnDoubleClick see input before the views do. Sort choices live in sorts_, one SortState per
 * browse mode's first letter, and ApplySort turns the chosen column into a new row order for the
 * model. A rename runs in two steps: StartRename checks RenameRefusal before opening the editor,
 * then the model's rename handler calls Rename, which checks again, renames on disk and brings the
 * model, the rename record and the folder tree in line.
 */
#include "window/item_list_keys.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSplitter>
#include <QTimer>
#include <optional>
#include <system_error>
#include <vector>

#include "platform/file_system.h"
#include "storage/gen_run.h"
#include "storage/text.h"
#include "tree/folder_tree.h"
#include "tree/tree_nodes.h"
#include "window/browser_window.h"
#include "window/collection_menu.h"
#include "window/core/item_order.h"
#include "window/core/path_checks.h"
#include "window/file_commands.h"
#include "window/file_operation_flow.h"
#include "window/list_items.h"
#include "window/navigation.h"
#include "window/window_layout.h"

namespace kavo::window {
namespace {

constexpr char kRenameTitle[] = "Rename";
constexpr char kInUse[] = "Unable to rename this item. It might be in use by another process.";
constexpr char kDriveItem[] = "A drive cannot be renamed here.";
constexpr char kCollectionItem[] =
    "This item is kept in My Collection, not on a drive, and cannot be renamed here.";
constexpr char kForbidden[] = "\\/:*?\"<>|";
constexpr char kNameTitle[] = "Name";
// Masking with both bits counts an item as present whether it is a file or a folder, so a result
// of zero means the path no longer exists.
constexpr int kFileBits = 3;  // PathKindBits: a file (1) or a folder (2)
// Past this width the preview shows the selected item, which a rename would pull away from it.
constexpr int kPreviewBlocksRenameTwips = 400;
constexpr char kPreviewOpen[] = "Close the preview panel to rename an item in place.";
constexpr int kFocusAddressAction = 89;  // deferred: the address bar takes the focus, selected

QString Q(const std::string& text) { return QString::fromStdString(text); }

// Items from a listing row carry their own kind; items without a row key fall back to the
// directory attribute kept in their tag.
bool IsFolderItem(const ListItem& item) {
  if (!item.row.key.empty()) return item.row.kind == search::RowKind::kFolder;
  return (TagAttributes(item.tag) & platform::kAttrDirectory) != 0;
}

// Returns the text after the last backslash, e.g. "C:\a\b.txt" gives "b.txt". With no backslash,
// lastIndexOf gives -1, so the whole path comes back.
QString LastComponent(const QString& path) {
  return path.mid(path.lastIndexOf(QLatin1Char('\\')) + 1);
}

// The bytes a number column holds for an item, when its listing row knows them.
std::optional<std::uint64_t> KnownNumber(const ListItem& item, std::string_view title) {
  // Folders and items without a listing row give no number. The "Free Space " title, trailing
  // space included, must match exactly to take the free bytes; every other number column takes the
  // row's size.
  if (item.row.key.empty() || item.row.kind == search::RowKind::kFolder) return std::nullopt;
  if (title == "Free Space ") return item.row.freeBytes;
  return item.row.size;
}

bool HasForbiddenCharacter(const QString& name) {
  for (const QChar c : name) {
    // Control characters below 0x20 and each character of kForbidden are refused anywhere in the
    // name; "." and ".." are refused only as whole names.
    if (c.unicode() < 0x20 || QLatin1String(kForbidden).contains(c)) return true;
  }
  return name == QLatin1String(".") || name == QLatin1String("..");
}

// An existing target quotes the new name, access and busy errors share the in-use text, and any
// other error shows the system's own message.
QString RenameErrorText(const std::error_code& ec, const QString& newName) {
  if (ec == std::errc::file_exists) {
    return QStringLiteral("An item named \"%1\" already exists here.").arg(newName);
  }
  if (ec == std::errc::permission_denied || ec == std::errc::device_or_resource_busy ||
      ec == std::errc::text_file_busy) {
    return QString::fromLatin1(kInUse);
  }
  return Q(ec.message());
}

}  // namespace

ItemListKeys::ItemListKeys(BrowserWindow& window) : QObject(&window), window_(window) {
  ItemView* list = window_.ItemList();
  QHeaderView* header = list->DetailsView()->header();
  header->setSectionsClickable(true);
  header->setSortIndicatorShown(true);
  // Column -1 clears the indicator until ShowSortIndicator marks a column.
  header->setSortIndicator(-1, Qt::AscendingOrder);
  connect(header, &QHeaderView::sectionClicked, this, &ItemListKeys::SortByColumn);
  connect(&window_, &BrowserWindow::ListingFinished, this, &ItemListKeys::ApplySort);
  // Names are edited on F2 only: a double click opens the item.
  const std::vector<QAbstractItemView*> views{list->DetailsView(), list->IconsView()};
  for (QAbstractItemView* view : views) {
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Keys arrive at the view and double clicks at its viewport, so both need the filter.
    view->installEventFilter(this);
    view->viewport()->installEventFilter(this);
  }
  // The model calls Rename with the row and the edited text when the editor commits.
  list->Model()->SetRenameHandler(
      [this](int row, const QString& text) { return Rename(row, text); });
}

// A mode's first letter is the key, '\0' for an empty mode. operator[] makes a default state
// (listing order, ascending) the first time a mode is seen.
ItemListKeys::SortState& ItemListKeys::StateOfMode() {
  const std::string& mode = window_.BrowseMode();
  return sorts_[mode.empty() ? '\0' : mode.front()];
}

void ItemListKeys::SortByColumn(int column) {
  const std::vector<Column>& columns = window_.Items()->Columns();
  // Out-of-range column indexes are ignored.
  if (column < 0 || column >= static_cast<int>(columns.size())) return;
  SortState& state = StateOfMode();
  state.title = columns[column].title;
  // Every click flips the direction, whatever column was sorted before: from the default state the
  // first click sorts descending, and a click on another column only inverts the last direction.
  state.descending = !state.descending;
  ApplySort();
}

void ItemListKeys::ApplySort() {
  const SortState& state = StateOfMode();
  // The indicator is set first, so the header matches the state even when the returns below skip
  // the reorder.
  ShowSortIndicator();
  if (state.title.empty()) return;  // the listing's order
  FolderListModel* model = window_.Items();
  const std::vector<Column>& columns = model->Columns();
  int column = -1;
  // When titles repeat, the last matching column wins. A title the current columns lack leaves the
  // order untouched.
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (columns[i].title == state.title) column = static_cast<int>(i);
  }
  if (column < 0) return;
  const SortKind kind = SortKindOfTitle(state.title);
  std::vector<OrderEntry> rows;
  rows.reserve(static_cast<std::size_t>(model->rowCount()));
  for (int row = 0; row < model->rowCount(); ++row) {
    const ListItem& item = model->Item(row);
    OrderEntry entry;
    // The sort text is what the cell displays, so text columns order as the user reads them.
    entry.text = model->data(model->index(row, column)).toString().toStdString();
    entry.name = LastComponent(item.key).toStdString();
    if (kind == SortKind::kNumber) entry.number = KnownNumber(item, state.title);
    entry.folder = IsFolderItem(item);
    entry.separator = item.key == QLatin1String(kSeparatorKey);
    rows.push_back(std::move(entry));
  }
  // After the reorder, the current item may sit far from its old row, so it is scrolled into view
  // in whichever view is showing.
  model->Reorder(SortedRows(rows, kind, state.descending));
  const QModelIndex current = window_.DetailsList()->selectionModel()->currentIndex();
  if (current.isValid()) window_.ItemList()->Current()->scrollTo(current);
}

void ItemListKeys::ShowSortIndicator() {
  const SortState& state = StateOfMode();
  const std::vector<Column>& columns = window_.Items()->Columns();
  // With no chosen column the Name column is marked, matching the listing's name order. When no
  // column has that title, -1 clears the indicator.
  const std::string& title = state.title.empty() ? std::string(kNameTitle) : state.title;
  int column = -1;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (columns[i].title == title) column = static_cast<int>(i);
  }
  window_.DetailsList()->header()->setSortIndicator(
      column, state.descending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

bool ItemListKeys::eventFilter(QObject* watched, QEvent* event) {
  // A key that OnKey leaves alone falls through to the base filter and reaches the view; a double
  // click is swallowed only when OnDoubleClick acts on it.
  if (event->type() == QEvent::KeyPress && OnKey(*static_cast<QKeyEvent*>(event))) return true;
  if (event->type() == QEvent::MouseButtonDblClick) {
    return OnDoubleClick(watched, *static_cast<QMouseEvent*>(event));
  }
  return QObject::eventFilter(watched, event);
}

// A double click on empty space opens the preview with its edge at the pointer, or shuts it.
bool ItemListKeys::OnDoubleClick(QObject* viewport, const QMouseEvent& click) {
  // The watched object is a viewport, so its parent is the view. The check that the view's
  // viewport is the watched object rejects the view itself and any other child.
  auto* view = qobject_cast<QAbstractItemView*>(viewport->parent());
  if (view == nullptr || view->viewport() != viewport || click.button() != Qt::LeftButton ||
      view->indexAt(click.position().toPoint()).isValid()) {
    return false;
  }
  std::string edge;
  // Opening passes the pointer's x beyond the splitter's first pane, in twips, as the edge: 300
  // pixels into the splitter with a 200-pixel first pane gives (100 + 1) * kTwipsPerPixel. Closing
  // passes an empty edge.
  if (!window_.PreviewOpen()) {
    const int x = view->mapTo(window_.FirstSplitter(), click.position().toPoint()).x() -
                  window_.FirstSplitter()->sizes().value(0);
    edge = std::to_string((x + 1) * kTwipsPerPixel);
  }
  window_.Run("v2", edge);
  return true;
}

bool ItemListKeys::OnKey(const QKeyEvent& key) {
  // The keypad modifier is stripped, so keypad Enter and Delete count as plain keys. Every other
  // modifier must match exactly, so Ctrl+Shift+C is not Ctrl+C.
  const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
  const bool plain = modifiers == Qt::NoModifier;
  const bool shift = modifiers == Qt::ShiftModifier;
  switch (key.key()) {
    case Qt::Key_F2:
      if (!plain) return false;
      StartRename();
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Plain Enter is left to the view; Shift+Enter runs the same command as a double click on
      // empty space.
      if (!shift) return false;
      window_.Run("v2");
      return true;
    case Qt::Key_A:
      if (modifiers != Qt::ControlModifier) return false;
      window_.ItemList()->Current()->selectAll();
      return true;
    case Qt::Key_C:
    case Qt::Key_X:
      if (modifiers != Qt::ControlModifier) return false;
      window_.Commands()->CopySelected(key.key() == Qt::Key_X);
      return true;
    case Qt::Key_V:
      if (modifiers != Qt::ControlModifier) return false;
      if (!window_.Commands()->Paste()) window_.Ask().Beep();
      return true;
    case Qt::Key_Delete:
      // Plain Delete passes true and Shift+Delete passes false to DeleteSelected; with any other
      // modifier the key goes to the view.
      if (!plain && !shift) return false;
      window_.FileOps()->DeleteSelected(plain);
      return true;
    case Qt::Key_Z:
      if (modifiers != Qt::ControlModifier) return false;
      window_.FileOps()->Undo();
      return true;
    case Qt::Key_F4:
      if (!plain) return false;
      window_.AddressBar()->setFocus(Qt::ShortcutFocusReason);
      return true;
    case Qt::Key_F5:
      if (plain) window_.Navigator()->Refresh();
      if (shift) ReopenSelected();
      // Plain F5 refreshes and Shift+F5 reopens the selection; with other modifiers the key is not
      // consumed.
      return plain || shift;
    case Qt::Key_Up:
      // Up leaves the list only from the first row while it is both selected and current; anywhere
      // else the view moves its cursor as usual.
      if (!plain || !FirstItemSelected()) return false;
      window_.Run("ltr", std::to_string(kFocusAddressAction));
      return true;
    default:
      return false;
  }
}

bool ItemListKeys::FirstItemSelected() const {
  const QItemSelectionModel* selection = window_.DetailsList()->selectionModel();
  // An empty list never qualifies.
  return window_.Items()->rowCount() > 0 && selection->isRowSelected(0, QModelIndex()) &&
         selection->currentIndex().row() == 0;
}

// Shift+F5: the selected item's own path opened afresh (a folder shows its contents).
void ItemListKeys::ReopenSelected() {
  const QStringList selected = window_.ItemList()->SelectedKeys();
  if (selected.isEmpty()) return;
  // When FixPath gives an empty path, nothing opens.
  const std::string fixed = FixPath(selected.front().toStdString());
  if (!fixed.empty()) window_.OpenFolder(fixed);
}

void ItemListKeys::StartRename() {
  ItemView* list = window_.ItemList();
  QModelIndex current = list->DetailsView()->selectionModel()->currentIndex();
  const QModelIndexList selected = list->DetailsView()->selectionModel()->selectedRows(0);
  // The current index is used only while it is selected; otherwise the first selected row is
  // renamed. With nothing selected, F2 does nothing.
  if (!current.isValid() || !selected.contains(current.siblingAtColumn(0))) {
    current = selected.isEmpty() ? QModelIndex() : selected.front();
  }
  if (!current.isValid()) return;
  // A preview wider than kPreviewBlocksRenameTwips refuses the rename with a status message and no
  // beep.
  if (window_.SecondSplitter()->sizes().value(1) * kTwipsPerPixel > kPreviewBlocksRenameTwips) {
    window_.Ask().Status(kPreviewOpen);
    return;
  }
  const int row = current.row();
  const std::optional<QString> refusal = RenameRefusal(row);
  if (refusal) {
    window_.Ask().Beep();
    // An empty refusal means the beep alone; any other text also shows in a dialog.
    if (!refusal->isEmpty()) Tell(*refusal);
    return;
  }
  // Editing opens on the row's first column, in whichever view is current.
  list->Current()->edit(window_.Items()->index(row, 0));
}

// The checks run in order and the first match decides. Renamable collection entries are let
// through before the Archives and image checks could refuse them. Keys of three characters or
// fewer, such as "C:\", are taken for drive roots.
std::optional<QString> ItemListKeys::RenameRefusal(int row) const {
  const ListItem& item = window_.Items()->Item(row);
  const std::string key = item.key.toStdString();
  if (key.empty() || item.key == QLatin1String(kSeparatorKey)) return QString();
  // A zip entry is known by "vZ" in its icon key, which kZipEntryPrefix ends with, or by a '|' in
  // its key.
  if (item.iconKey.contains(QLatin1String("vZ")) || item.key.contains(QLatin1Char('|'))) {
    return QString::fromLatin1(kZippedItemRefusal);
  }
  const search::RowKind kind = item.row.kind;
  const bool fromRow = !item.row.key.empty();
  if (IsRenamableCollectionEntry(key, {})) return std::nullopt;
  if (text::StartsWithIgnoreCase(key, "Archives") ||
      (fromRow && (kind == search::RowKind::kImage || kind == search::RowKind::kCollection))) {
    return QString::fromLatin1(kCollectionItem);
  }
  const std::string& mode = window_.BrowseMode();
  if ((!mode.empty() && mode.front() == kModeMyComputer) ||
      (fromRow && kind == search::RowKind::kDrive) || key.size() <= 3) {
    return QString::fromLatin1(kDriveItem);
  }
  // Gone since it was listed: nothing to rename.
  if ((PathKindBits(key, window_.Values().MyComputerName) & kFileBits) == 0) return QString();
  return std::nullopt;
}

bool ItemListKeys::Rename(int row, const QString& text) {
  FolderListModel* model = window_.Items();
  const ListItem& item = model->Item(row);
  const QString name = text.trimmed();
  // The refusal is asked again at commit time. A blank name or an unchanged label is dropped
  // without a message.
  if (name.isEmpty() || name == item.text || RenameRefusal(row)) return false;
  if (HasForbiddenCharacter(name)) {
    Tell(QStringLiteral("A name cannot contain any of these characters: %1")
             .arg(QString::fromLatin1(kForbidden)));
    return false;
  }
  if (IsRenamableCollectionEntry(item.key.toStdString(), {})) {
    // Renamed once the editor has closed: the listing that follows replaces every item.
    const std::string path = item.key.toStdString();
    // The path and name are captured by value, since the item may be replaced before the timer
    // fires.
    QTimer::singleShot(0, &window_, [this, path, name] {
      RenameCollectionEntry(window_, path, name.toStdString());
    });
    return false;
  }
  const QString oldName = LastComponent(item.key);
  // A file's label leaves out its extension; the new name keeps it.
  const bool hidesExtension = !IsFolderItem(item) && oldName != item.text &&
                              oldName.startsWith(item.text) &&
                              oldName.at(item.text.size()) == QLatin1Char('.');
  // E.g. key "C:\d\report.txt" shown as "report": oldName starts with the label followed by '.',
  // so the extension is ".txt", and typing "summary" renames the file to "summary.txt". A label
  // equal to the full name keeps no extension.
  const QString extension = hidesExtension ? oldName.mid(item.text.size()) : QString();
  const std::string oldPath = item.key.toStdString();
  const std::string newPath = ParentFolder(oldPath) + "\\" + (name + extension).toStdString();
  std::error_code ec;
  // An existing target is turned into file_exists before RenameFile is tried, so no existing item
  // is touched.
  if (platform::Exists(newPath)) ec = std::make_error_code(std::errc::file_exists);
  if (!ec) platform::RenameFile(oldPath, newPath, ec);
  if (ec) {
    Tell(RenameErrorText(ec, name + extension));
    return false;
  }
  const bool folder = IsFolderItem(item);
  // On success the model row, the rename record, the window's selected path and, for a folder, the
  // tree are updated, in that order.
  model->RenameItem(row, Q(newPath), name);
  window_.FileOps()->RecordRename(oldPath, newPath);
  if (window_.selPath_ == oldPath) window_.selPath_ = newPath;
  if (folder) RenameTreeNode(oldPath, name);
  return true;
}

// The folder tree follows a renamed folder: under the listed folder its children are brought
// in line at once; elsewhere the old node goes and the next listing there adds the new one.
void ItemListKeys::RenameTreeNode(const std::string& oldPath, const QString& newName) {
  // Only a folder listing counts, and ParentFolder must equal curPath_ exactly; anything else
  // takes the removal branch.
  const bool listedChild = window_.listedKind_ == search::PlaceKind::kFolder &&
                           ParentFolder(oldPath) == window_.curPath_;
  if (!listedChild) {
    window_.Folders()->RemoveNode(tree::KeyOf(Q(oldPath)));
    return;
  }
  const QString oldName = LastComponent(Q(oldPath));
  // Every entry equal to the old name is replaced before the tree's children are synced from this
  // list.
  for (QString& name : window_.listedFolders_) {
    if (name == oldName) name = newName;
  }
  window_.SyncTreeChildren();
}

// Shown once the editor has closed: a dialog inside the commit would reenter the view.
void ItemListKeys::Tell(const QString& text) {
  // The text is copied into the lambda, so it outlives the caller's QString; the dialog is
  // critical, with one OK button, under the Rename title.
  QTimer::singleShot(0, this, [this, message = text.toStdString()] {
    window_.Ask().Show(Message{message, kRenameTitle, MsgIcon::kCritical, MsgButtons::kOk});
  });
}

}  // namespace kavo::window
