/*
 * Shows a tip for the list item under the pointer and, over search results, that item's folder in
 * the address bar. The object filters events on both list viewports. A tooltip event goes to
 * ShowTip, which asks TipOf for the text. TipOf picks drive sizes, item information, collection
 * details or a folder's contents from the browse mode and the key. shownRow_ records the row whose
 * tip is up, so repeated events for that row do nothing. A Leave event restores the address bar
 * and clears shownRow_.
 */
#include "window/item_tooltip.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QToolTip>
#include <QTreeView>
#include <algorithm>
#include <chrono>
#include <string>
#include <system_error>
#include <vector>

#include "platform/enumerate.h"
#include "platform/file_system.h"
#include "storage/file_size_text.h"
#include "storage/gen_run.h"
#include "storage/item_info.h"
#include "storage/text.h"
#include "window/browser_window.h"
#include "window/core/column_layout.h"
#include "window/navigation.h"
#include "window/selection_status.h"
#include "window/title_tip.h"
#include "window/window_layout.h"

namespace kavo::window {
namespace {

// A 120-character title is over 99, so it becomes its first 96 characters plus "...", 99 in all.
constexpr int kTitleCutAt = 99;  // longer titles are cut ...
constexpr int kTitleKeeps = 96;  // ... to this many characters and "..."
// The most a line of names may take, converted to pixels by TwipsToPixels.
constexpr int kNamesWidthTwips = 5000;
// A huge folder would hold up the pointer: the tip names a few, and says there are more.
constexpr int kMostNamesRead = 300;
// Passed to ForEachInFolder as its time limit for reading a folder.
constexpr std::chrono::milliseconds kFolderDeadline{500};
constexpr int kTipWhilePreviewMs = 1000;  // the preview shows the item: the tip goes soon
// The folder hint works only up to this far past the right edge of the name column.
constexpr int kHintBeyondNameTwips = 300;
constexpr char kMore[] = "...";

QString Q(const std::string& text) { return QString::fromStdString(text); }

bool ModeIs(const BrowserWindow& window, char mode) {
  // Only the first character of the browse mode is compared, so an empty mode matches nothing.
  const std::string& browse = window.BrowseMode();
  return !browse.empty() && browse.front() == mode;
}

DisplayPaths NamesOf(const BrowserWindow& window) {
  DisplayPaths names;
  names.myComputer = window.Values().MyComputerName;
  // Index 1 is the documents folder and index 2 the desktop; if the list is shorter, that name
  // stays at its default.
  const std::vector<std::string>& paths = window.Paths().paths;
  if (paths.size() > 1) names.documents = paths[1];
  if (paths.size() > 2) names.desktop = paths[2];
  return names;
}

QString TitleOf(const std::string& path) {
  // With no backslash, npos + 1 wraps to 0 and the whole path is the title; "C:\Docs\a.txt" gives
  // "a.txt".
  QString title = Q(path.substr(path.find_last_of('\\') + 1));
  if (title.size() > kTitleCutAt) title = title.left(kTitleKeeps) + QLatin1String(kMore);
  return title;
}

// Names joined by ", " up to the width the tip allows; "..." when some were left out.
QString JoinedWithin(const QStringList& names, bool moreUnread) {
  const QFontMetrics metrics(QToolTip::font());
  const int widthPixels = TwipsToPixels(kNamesWidthTwips);
  QString joined;
  for (const QString& name : names) {
    const QString longer = joined.isEmpty() ? name : joined + QStringLiteral(", ") + name;
    // The name that would reach the width is dropped along with all after it, so three names where
    // the third overflows give "first, second...". A first name that is too wide alone gives just
    // "...".
    if (metrics.horizontalAdvance(longer) >= widthPixels) return joined + QLatin1String(kMore);
    joined = longer;
  }
  return moreUnread ? joined + QLatin1String(kMore) : joined;
}

bool IsExistingFolder(const std::string& path) {
  std::error_code ec;
  const std::optional<platform::FileStatus> status = platform::Status(path, ec);
  // A failed status call counts as "not a folder"; the error code is not looked at.
  return status && status->IsDirectory();
}

}  // namespace

// The window is the Qt parent, so this object is destroyed with it.
ItemTooltip::ItemTooltip(BrowserWindow& window) : QObject(&window), window_(window) {
  ItemView* list = window_.ItemList();
  for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(list->DetailsView()),
                                  static_cast<QAbstractItemView*>(list->IconsView())}) {
    view->viewport()->installEventFilter(this);
  }
  // The folder hint follows the pointer with no button held.
  list->DetailsView()->viewport()->setMouseTracking(true);
}

bool ItemTooltip::eventFilter(QObject* watched, QEvent* event) {
  auto* viewport = qobject_cast<QWidget*>(watched);
  auto* view = viewport ? qobject_cast<QAbstractItemView*>(viewport->parentWidget()) : nullptr;
  // Events on anything that is not a list viewport pass through untouched.
  if (view == nullptr) return QObject::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::ToolTip: {
      const auto* help = static_cast<QHelpEvent*>(event);
      const QModelIndex index = view->indexAt(help->pos());
      if (!index.isValid()) {
        QToolTip::hideText();
        shownRow_ = -1;
      } else {
        ShowTip(index.row(), help->globalPos());
      }
      // The event is consumed so the view's own tooltip never shows.
      return true;
    }
    case QEvent::MouseMove:
      // Only the Details view drives the address-bar hint.
      if (view == window_.DetailsList()) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        OnMouseMove(mouse->position().toPoint(), mouse->buttons());
      }
      break;
    case QEvent::Leave:
      window_.Navigator()->RestoreAddress();
      // Clearing the row lets the tip show again when the pointer comes back to the same item.
      shownRow_ = -1;
      break;
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}

void ItemTooltip::ShowTip(int row, const QPoint& globalPos) {
  // Returns early so a visible tip is not rebuilt, since building it may read a folder from disk.
  if (row == shownRow_ && QToolTip::isVisible()) return;
  const std::optional<ItemTip> tip = TipOf(row);
  if (!tip || tip->text.isEmpty()) {
    QToolTip::hideText();
    shownRow_ = -1;
    return;
  }
  shownRow_ = row;
  QToolTip::showText(
      globalPos,
      TitleTipHtml(tip->title, tip->text, tip->missing ? TipIcon::kError : TipIcon::kInformation),
      window_.ItemList()->Current()->viewport());
  if (window_.PreviewOpen()) {
    QTimer::singleShot(kTipWhilePreviewMs, this, [this, row] {
      // Hides the tip only if the pointer is still on the row it was shown for.
      if (shownRow_ == row) QToolTip::hideText();
    });
  }
}

std::optional<ItemTip> ItemTooltip::TipOf(int row) const {
  const FolderListModel& model = *window_.Items();
  if (row < 0 || row >= model.rowCount()) return std::nullopt;
  const ListItem& item = model.Item(row);
  // Empty and separator keys, memo mode and "WL\" keys get no tip.
  if (item.key.isEmpty() || item.key == QLatin1String(kSeparatorKey) ||
      ModeIs(window_, kModeMemos) || item.key.startsWith(QLatin1String("WL\\"))) {
    return std::nullopt;
  }
  const std::string key = item.key.toStdString();
  const std::string path = FixPath(key);
  ItemTip tip;
  tip.title = TitleOf(path);
  QString text;
  if (ModeIs(window_, kModeMyComputer)) {
    // In My Computer only drive rows get a tip, and not a drive whose text contains "A:".
    if (item.row.kind != search::RowKind::kDrive || item.text.contains(QLatin1String("A:"))) {
      return std::nullopt;
    }
    text = DriveText(row);
  } else {
    text = InfoText(row);
    // ArchivesText may also shorten tip.title.
    if (text::StartsWithIgnoreCase(key, "Archives")) text = ArchivesText(row, text, tip);
    if (IsExistingFolder(path)) {
      const QString contents = FolderContents(path);
      // An empty folder still gets a tip ("Folder is Empty"); only a folder that cannot be read
      // drops the whole tip.
      if (contents.isNull()) return std::nullopt;  // unreadable: no tip
      text += QLatin1Char('\n') + contents;
    }
  }
  text = text.trimmed();
  tip.text = text;
  // This text switches the tip's icon to the error icon in ShowTip.
  tip.missing = text.contains(QLatin1String("Item Mis"));
  return tip;
}

QString ItemTooltip::InfoText(int row) const {
  const FolderListModel& model = *window_.Items();
  const ListItem& item = model.Item(row);
  ItemInfoRequest request;
  request.key = item.key.toStdString();
  request.path = FixPath(request.key);
  request.mode = window_.BrowseMode();
  request.columns.type = ColumnTextOf(model, row, "Type").toStdString();
  // Column titles must match the model's titles exactly, spaces included (" Size", "Total Size ").
  request.columns.size = ColumnTextOf(model, row, " Size").toStdString();
  request.columns.totalSize = ColumnTextOf(model, row, "Total Size ").toStdString();
  request.columns.dateModified = ColumnTextOf(model, row, "Date Modified").toStdString();
  request.columns.iconKey = item.iconKey.toStdString();
  request.columns.extensionType = item.row.type;
  return Q(ItemInfoText(NamesOf(window_), request));
}

QString ItemTooltip::DriveText(int row) const {
  const search::PlaceRow& drive = window_.Items()->Item(row).row;
  // With no size the drive counts as empty; a size with no free-space value shows free space as 0.
  if (!drive.size) return QStringLiteral("   Drive is empty");
  return QStringLiteral("Total Size: %1\nFree Space: %2\nFile System: %3")
      .arg(Q(FormatFileSize(static_cast<double>(*drive.size))),
           Q(FormatFileSize(static_cast<double>(drive.freeBytes.value_or(0)))),
           Q(drive.fileSystem));
}

// Items of the collection: an image's root shows its header values; a category says so;
// anything else its comment.
QString ItemTooltip::ArchivesText(int row, const QString& info, ItemTip& tip) const {
  const FolderListModel& model = *window_.Items();
  const std::string path = FixPath(model.Item(row).key.toStdString());
  // A path ending in ':' is an image's root. Its title loses the last character, and columns 2 to
  // 5 (fewer if the model has fewer) become "header: value" lines.
  if (!path.empty() && path.back() == ':') {
    tip.title.chop(1);
    QString text;
    const int last = std::min(6, model.columnCount());
    for (int column = 2; column < last; ++column) {
      text += model.headerData(column, Qt::Horizontal).toString().trimmed() + QStringLiteral(": ") +
              model.data(model.index(row, column)).toString().trimmed() + QLatin1Char('\n');
    }
    return text;
  }
  // For a path with no '|' whose information starts with "Archives", "Category" is added.
  if (path.find('|') == std::string::npos && info.startsWith(QLatin1String("Archives"))) {
    return info + QStringLiteral("Category");
  }
  const QString comment = ColumnTextOf(model, row, "Comment").trimmed();
  return comment.isEmpty() ? info : info + QStringLiteral("Comment: ") + comment;
}

// "Folders: " and "Files: " lines, or "Folder is Empty"; a null text when the folder could
// not be read.
QString ItemTooltip::FolderContents(const std::string& path) const {
  QStringList folders;
  QStringList files;
  int read = 0;
  const auto onEntry = [&](const platform::FolderEntry& entry) {
    // The check runs before the increment, so entries 0 to 299 are kept, and the 301st returns
    // false to stop reading, leaving at most 300 names.
    if (read++ == kMostNamesRead) return false;
    ((entry.attributes & platform::kAttrDirectory) ? folders : files) << Q(entry.name);
    return true;
  };
  std::error_code ec;
  const platform::ListResult result = platform::ForEachInFolder(path, onEntry, kFolderDeadline, ec);
  if (result != platform::ListResult::kOk && result != platform::ListResult::kStopped) {
    return QString();
  }
  // A stopped read makes both the folder line and the file line end in "...", since the unread
  // entries could be of either kind.
  const bool more = result == platform::ListResult::kStopped;
  const auto byName = [](const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) < 0;
  };
  std::sort(folders.begin(), folders.end(), byName);
  std::sort(files.begin(), files.end(), byName);
  QString text;
  if (!folders.isEmpty()) text += QStringLiteral("Folders: ") + JoinedWithin(folders, more);
  if (!files.isEmpty()) {
    if (!text.isEmpty()) text += QLatin1Char('\n');
    text += QStringLiteral("Files: ") + JoinedWithin(files, more);
  }
  return text.isEmpty() ? QStringLiteral("Folder is Empty") : text;
}

QString ItemTooltip::FolderHintOf(int row) const {
  const FolderListModel& model = *window_.Items();
  if (row < 0 || row >= model.rowCount()) return {};
  const std::string key = model.Item(row).key.toStdString();
  if (key.empty() || key == kSeparatorKey) return {};
  const std::string path = FixPath(key);
  const std::size_t slash = path.find_last_of('\\');
  // "C:\a\b.txt" gives "C:\a". A key with no backslash, or with one only at the front, gives an
  // empty parent, which then becomes the current path.
  std::string parent = slash == std::string::npos ? std::string() : path.substr(0, slash);
  if (parent.empty()) parent = window_.CurPath();
  return Q(ShortDisplayPath(NamesOf(window_), parent, parent));
}

// Over search results with no button held and no search running, the address bar shows the
// folder of the result under the pointer.
void ItemTooltip::OnMouseMove(const QPoint& pos, Qt::MouseButtons buttons) {
  Navigation& navigation = *window_.Navigator();
  QTreeView* details = window_.DetailsList();
  // The right edge of the first column in viewport coordinates, plus the margin.
  const int nameEdge = details->header()->sectionViewportPosition(0) +
                       details->header()->sectionSize(0) + TwipsToPixels(kHintBeyondNameTwips);
  const QModelIndex index = details->indexAt(pos);
  const bool hint = buttons == Qt::NoButton && !window_.Searching() &&
                    ModeIs(window_, kModeSearch) && window_.ItemList()->View() == kDetailsView &&
                    pos.x() < nameEdge && index.isValid() &&
                    !details->selectionModel()->isRowSelected(index.row(), QModelIndex());
  if (!hint) return;
  const QString folder = FolderHintOf(index.row());
  if (!folder.isEmpty()) navigation.ShowAddressHint(folder);
}

}  // namespace kavo::window
