/*
 * Shows the accessories lists in the browser window's item list and accessories tree: watched
 * backup files with their versions, picks, and desktop memos. It also draws the desktop wallpaper
 * again from the settings. ListOfPlace maps a path to its list, and List fills the item list for
 * it. Categories come first as folder items, which AddCategoryItems also adds as tree nodes, and
 * the entries follow. The object owns the BackgroundTimer and a memo store it makes on first use.
 * It registers the icons its items use and handles the tree roots' context menu and files dropped
 * on the tree.
 */
#include "window/accessories_window.h"

#include <QApplication>
#include <QDate>
#include <QFileDialog>
#include <QMenu>
#include <QDropEvent>
#include <QMimeData>
#include <QStyle>
#include <QTreeView>
#include <QTreeWidgetItem>
#include <QUrl>
#include <algorithm>
#include <chrono>

#include "accessories/gui/wallpaper_desktop.h"
#include "accessories/memo_layout.h"
#include "accessories/memo_store.h"
#include "accessories/pick_store.h"
#include "fileops/backup_layout.h"
#include "fileops/backup_versions.h"
#include "platform/desktop_wallpaper.h"
#include "platform/enumerate.h"
#include "platform/file_system.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "storage/text.h"
#include "storage/utility_command.h"
#include "tree/folder_tree.h"
#include "tree/tree_nodes.h"
#include "window/accessories_timer.h"
#include "window/browser_window.h"
#include "window/core/deferred_duties.h"
#include "window/deferred_actions.h"
#include "window/list_items.h"

namespace kavo::window {

namespace acc = accessories;

namespace {

constexpr std::string_view kBackupsList = fileops::kBackupListFolder;
constexpr std::string_view kMemoListName = "My Memos";
// Key of the single placeholder item shown when there are no memos.
constexpr char kEmptyMemoKey[] = " ";
constexpr char kEmptyMemoText[] = "Right click to add a new desktop memo";
// Icon names registered in the constructor and named by the item specs below.
constexpr char kWatchedIcon[] = "acc-watched";
constexpr char kVersionIcon[] = "acc-version";
constexpr char kMemoIcon[] = "mwm";
// Prefixes joined with a tag to form an item's attribute text: one for folder items and one for
// file items.
constexpr char kFolderAttributes[] = ">16>";
constexpr char kFileAttributes[] = ">32>";
constexpr std::uint32_t kFolderBit = 16;

QString Q(const std::string& text) { return QString::fromStdString(text); }

// Cuts list.size() characters without comparing them, then trims backslashes at both ends;
// After("L\\Work\\", "L") gives "Work". A path no longer than list gives an empty string.
std::string After(const std::string& path, std::string_view list) {
  std::string rest = path.size() > list.size() ? path.substr(list.size()) : std::string();
  while (rest.starts_with('\\')) rest.erase(0, 1);
  while (rest.ends_with('\\')) rest.pop_back();
  return rest;
}

// With no backslash the whole path is returned (npos + 1 is 0); a trailing backslash gives an
// empty name.
std::string LastName(const std::string& path) { return path.substr(path.rfind('\\') + 1); }

// The folded text after the last dot serves as the item's icon key in ListPicks; a name without a
// dot gets a single blank.
std::string Extension(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string(" ") : text::Fold(name.substr(dot + 1));
}

// Size, type and date of a real file as the folder columns show them.
QStringList FileColumns(const std::string& path, const QString& type) {
  std::error_code ec;
  const std::optional<platform::FileStatus> status = platform::Status(path, ec);
  // When the file cannot be read, only the type column is filled.
  if (!status) return {QString(), type, QString()};
  // A folder shows no size.
  const QString size = status->IsDirectory() ? QString() : KilobyteText(status->size);
  return {size, type, Q(platform::LocalDateTimeText(status->modified))};
}

// "Watched File (3 + 1 Copies)": the short-term and long-term counts; the pop-up menu tells
// the delays.
std::string SettingsSummary(const fileops::BackupSettings& settings) {
  return "Watched File (" + std::to_string(settings.shortCount) + " + " +
         std::to_string(settings.longCount) + " Copies)";
}

}  // namespace

// "WL" counts only alone or before a backslash, so "WLX" falls through to the later tests. Then
// come case-insensitive prefixes for backups, picks and "accessories\WL"; anything else is kNone.
AccessoriesList ListOfPlace(const std::string& path) {
  if (text::StartsWithIgnoreCase(path, "WL") &&
      (path.size() == 2 || path[2] == '\\')) {
    return AccessoriesList::kMemos;
  }
  if (text::StartsWithIgnoreCase(path, kBackupsList)) return AccessoriesList::kBackups;
  if (text::StartsWithIgnoreCase(path, acc::kPicksList)) return AccessoriesList::kPicks;
  if (text::StartsWithIgnoreCase(path, "accessories\\WL")) return AccessoriesList::kMemos;
  return AccessoriesList::kNone;
}

// Runs on the GUI thread: the settings belong to the window. The desktop's own commands are
// quick, and it happens when a memo or switch changes, or once a day.
void RefreshWallpaper(BrowserWindow& window) {
  // Uses the real program runner and the current desktop; the overload below takes both as
  // parameters.
  RefreshWallpaper(window, platform::RunProgram, platform::CurrentDesktop());
}

void RefreshWallpaper(BrowserWindow& window, const platform::ProgramRunner& run,
                      platform::Desktop desktop) {
  EzIO* settings = window.Store();
  if (settings == nullptr) return;  // a window without settings leaves the desktop alone
  const std::string user = window.Values().User;
  // Memos are read through a separate store for the same user.
  EzIO memos(window.Ask(), user);
  accessories::WallpaperSources sources{*settings, memos, user};
  const platform::WallpaperOutcome outcome = accessories::RefreshDesktopWallpaper(
      sources, run, desktop, QDate::currentDate());
  // This runs whether or not drawing succeeded.
  settings->SetStreamAs({}, kStreamCreate);
  if (!outcome.ok) {
    // A failure only reaches the status line, and no clearing of the updated record is scheduled.
    window.Ask().Status(outcome.message);
    return;
  }
  // "wUpdated" says a drawing just happened; it holds for 3 seconds.
  window.Deferred().Schedule(kClearUpdatedAction, {}, true);
}

AccessoriesWindow::AccessoriesWindow(BrowserWindow& window)
    : QObject(&window), window_(window), timer_(new BackgroundTimer(window, *this)) {
  // Saving asks for a name through AskSaveName unless saveAsker_ is replaced.
  saveAsker_ = [this](const std::string& version) { return AskSaveName(version); };
  QStyle* style = QApplication::style();
  window_.Items()->SetIcon(kWatchedIcon, style->standardIcon(QStyle::SP_DriveHDIcon));
  window_.Items()->SetIcon(kVersionIcon, style->standardIcon(QStyle::SP_DialogSaveButton));
  window_.Items()->SetIcon(kMemoIcon, style->standardIcon(QStyle::SP_FileDialogInfoView));
  window_.Items()->SetIcon(QStringLiteral("fol"), style->standardIcon(QStyle::SP_DirIcon));
  AcceptDrops();
  connect(window_.AccessoriesTree(), &tree::FolderTree::ContextMenuRequested, this,
          &AccessoriesWindow::ShowTreeMenu);
}

// The roots' own commands: the main backup folder, a new memo, clearing Latest.
void AccessoriesWindow::ShowTreeMenu(const QString& key, const QPoint& globalPos) {
  // An empty menu is deleted at once; a shown one deletes itself when closed.
  auto* menu = new QMenu(&window_);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  const std::string list = key.toStdString();
  if (ListOfPlace(list) == AccessoriesList::kBackups) {
    menu->addAction(tr("Open &Main Backup Folder"), this, [this] { BrowseBackupFolder({}); });
  } else if (ListOfPlace(list) == AccessoriesList::kMemos) {
    menu->addAction(tr("Add &New Memo"), this, [this] { EditMemo({}); });
  } else if (text::EqualsIgnoreCase(list, acc::kLatestList)) {
    menu->addAction(tr("Clear All"), this, [this] { Command("clear"); });
  } else if (text::EqualsIgnoreCase(list, acc::kPicksList) &&
             ListOfPlace(window_.CurPath()) == AccessoriesList::kNone) {
    menu->addAction(tr("&Add Current Folder to My Picks"), this, [this] { Command("&add "); });
  }
  if (menu->isEmpty()) {
    delete menu;
    return;
  }
  menu->popup(globalPos);
}

// Files dragged from anywhere onto My Backups or My Picks (or a category of theirs).
void AccessoriesWindow::AcceptDrops() {
  const auto listOf = [](QTreeWidgetItem* node) {
    // Field 0 of a node's tag names the list it belongs to.
    return tree::TagField(tree::FolderTree::TagOfItem(node), 0);
  };
  tree::FolderTree::DragDrop handlers;
  handlers.over = [this, listOf](tree::FolderTree&, QTreeWidgetItem* node, const QDropEvent& event) {
    const bool files = event.mimeData() != nullptr && event.mimeData()->hasUrls();
    // A copy is offered only for data carrying URLs over a node whose list TakesDrop accepts.
    return node != nullptr && files && TakesDrop(listOf(node)) ? Qt::CopyAction : Qt::IgnoreAction;
  };
  handlers.drop = [this, listOf](tree::FolderTree&, QTreeWidgetItem* node, QDropEvent& event) {
    if (node == nullptr || event.mimeData() == nullptr) return event.ignore();
    std::vector<std::string> paths;
    for (const QUrl& url : event.mimeData()->urls()) {
      // Non-local URLs are skipped and paths that convert to empty are dropped; Drop still runs
      // when none remain.
      if (!url.isLocalFile()) continue;
      const std::string path = platform::ToLogicalPath(url.toLocalFile().toStdString());
      if (!path.empty()) paths.push_back(path);
    }
    event.setDropAction(Qt::CopyAction);
    event.accept();
    Drop(listOf(node), paths);
  };
  window_.AccessoriesTree()->SetDragDrop(std::move(handlers));
}

AccessoriesWindow::~AccessoriesWindow() = default;

// Without a settings store there are no memos. The store is made once, and the user's memo set is
// selected again on every call.
EzIO* AccessoriesWindow::Memos() {
  if (window_.Store() == nullptr) return nullptr;
  const std::string& user = window_.Values().User;
  if (!mio_) mio_ = std::make_unique<EzIO>(window_.Ask(), user);
  acc::SelectMemoSet(*mio_, user, true);
  return mio_.get();
}

// For example, a path below the backups list ending in "Work" gives "My Backups\Work". Memos
// always give "My Memos", and anything else gives "Accessories".
std::string AccessoriesWindow::AddressOf(const std::string& path) {
  switch (ListOfPlace(path)) {
    case AccessoriesList::kMemos:
      return std::string(kMemoListName);
    case AccessoriesList::kBackups: {
      const std::string rest = After(path, kBackupsList);
      return rest.empty() ? "My Backups" : "My Backups\\" + rest;
    }
    case AccessoriesList::kPicks: {
      const std::string rest = After(path, acc::kPicksList);
      return rest.empty() ? "My Picks" : "My Picks\\" + rest;
    }
    case AccessoriesList::kNone:
      break;
  }
  return "Accessories";
}

void AccessoriesWindow::List(const std::string& path) {
  if (window_.Store() == nullptr) return;
  switch (ListOfPlace(path)) {
    case AccessoriesList::kBackups:
      ListBackups(After(path, kBackupsList));
      break;
    case AccessoriesList::kPicks:
      ListPicks(path);
      break;
    case AccessoriesList::kMemos:
      ListMemos();
      break;
    case AccessoriesList::kNone:
      break;
  }
  // The columns were fitted to the empty list; names of versions are long.
  for (int column = 0; column < window_.Items()->columnCount(); ++column) {
    window_.DetailsList()->resizeColumnToContents(column);
  }
}

// The categories (record folders) first, then each watched file followed by its versions,
// newest first.
void AccessoriesWindow::ListBackups(const std::string& category) {
  // An empty category means the list's root.
  const std::string list = category.empty() ? std::string(kBackupsList)
                                            : std::string(kBackupsList) + "\\" + category;
  std::vector<std::string> categories = SubLists(list);
  std::vector<ListItem> items;
  for (const fileops::BackupEntry& entry : fileops::LoadBackupList(*window_.Store())) {
    // Entries are matched to the category ignoring case.
    if (!text::EqualsIgnoreCase(entry.category, category)) continue;
    ItemSpec watched{Q(entry.path), Q(LastName(entry.path)), kWatchedIcon,
                     Q(std::string(kFileAttributes) + kWatchedTag),
                     FileColumns(entry.path, Q(SettingsSummary(entry.settings)))};
    items.push_back(ItemFromSpec(std::move(watched)));
    for (const fileops::BackupVersion& version : fileops::ListVersions(entry)) {
      const QString type = version.longTerm ? tr("Long-Term Backup") : tr("Short-Term Backup");
      // Version names are indented four spaces to sit under their watched file.
      ItemSpec spec{Q(version.path), Q("    " + LastName(version.path)), kVersionIcon,
                    Q(std::string(kFileAttributes) + kVersionTag),
                    {KilobyteText(version.size), type,
                     Q(platform::LocalDateTimeText(version.modified))}};
      items.push_back(ItemFromSpec(std::move(spec)));
    }
  }
  // Categories are appended before the watched files and versions built above.
  AddCategoryItems(list, categories);
  window_.Items()->AppendItems(std::move(items));
}

// The record folders of a list: its categories (My Picks: also Latest). A category is also an
// entry with an empty value in the list.
std::vector<std::string> AccessoriesWindow::SubLists(const std::string& list) {
  EzIO& store = *window_.Store();
  std::vector<std::string> names;
  // When the settings cannot be selected, the list has no categories.
  if (!fileops::SelectSettings(store, false)) return names;
  FolderListing listing;
  store.ListAll(list, listing, false, false, true);
  // Index 0 is skipped. A name past listing.entries, or one whose value is empty, counts as a
  // folder, and names differing only in case are kept once, so "Work" and "work" give one
  // category.
  for (std::size_t k = 1; k < listing.List.size(); ++k) {
    const std::string& name = listing.List[k];
    const bool folder = k > listing.entries || (k < listing.Value.size() && listing.Value[k].empty());
    if (folder && !name.empty() &&
        std::ranges::none_of(names, [&](const std::string& n) { return text::EqualsIgnoreCase(n, name); })) {
      names.push_back(name);
    }
  }
  return names;
}

void AccessoriesWindow::AddCategoryItems(const std::string& list,
                                         const std::vector<std::string>& categories) {
  std::vector<ListItem> folders;
  for (const std::string& name : categories) {
    folders.push_back(ItemFromSpec({Q(list + "\\" + name), Q(name), QStringLiteral("fol"),
                                    Q(std::string(kFolderAttributes) + kCategoryTag),
                                    {QString(), tr("Category"), QString()}}));
  }
  // Each category also becomes a node in the accessories tree under the list's key.
  AddCategoryNodes(list, categories);
  window_.Items()->AppendItems(std::move(folders));
}

// Folders first, then files, each in list order; the sub-lists (Latest, categories) are
// folders of the list and nodes of the tree.
void AccessoriesWindow::ListPicks(const std::string& list) {
  EzIO& store = *window_.Store();
  const std::vector<std::string> categories = SubLists(list);
  std::vector<ListItem> folders;
  std::vector<ListItem> files;
  for (const acc::Pick& pick : acc::ListPicks(store, list)) {
    if (pick.path.find('\\') == std::string::npos) continue;  // a category's own entry
    const bool folder = pick.kind == acc::PickKind::kFolder;
    // A path ending in a backslash has an empty last name, so the whole path is shown.
    const std::string name = LastName(pick.path).empty() ? pick.path : LastName(pick.path);
    ItemSpec spec{Q(pick.path), Q(name), folder ? QStringLiteral("fol") : Q(Extension(name)),
                  Q(std::string(folder ? kFolderAttributes : kFileAttributes) + kPickTag),
                  FileColumns(pick.path, folder ? tr("File Folder") : tr("Pick"))};
    (folder ? folders : files).push_back(ItemFromSpec(std::move(spec)));
  }
  AddCategoryItems(list, categories);
  window_.Items()->AppendItems(std::move(folders));
  window_.Items()->AppendItems(std::move(files));
}

void AccessoriesWindow::ListMemos() {
  EzIO* mio = Memos();
  std::vector<ListItem> items;
  for (const acc::Memo& memo : acc::ListMemos(*mio)) {
    const QString key = Q(std::string(acc::memo_layout::kFolder) + "\\" + memo.name);
    items.push_back(ItemFromSpec({key, Q(acc::MemoDisplayName(memo.name)), kMemoIcon,
                                  Q(std::string(">0>") + kMemoTag),
                                  {memo.shown ? tr("Show") : tr("Hide")}}));
  }
  // An empty memo list still shows one placeholder item telling how to add a memo.
  if (items.empty()) {
    items.push_back(ItemFromSpec({kEmptyMemoKey, tr(kEmptyMemoText), QString(), QString(), {}}));
  }
  window_.Items()->AppendItems(std::move(items));
}

void AccessoriesWindow::AddCategoryNodes(const std::string& list,
                                         const std::vector<std::string>& categories) {
  for (const std::string& name : categories) {
    tree::NodeSpec spec;
    spec.parentKey = Q(list);
    spec.key = Q(list + "\\" + name);
    spec.text = Q(name);
    spec.image = QStringLiteral("upd");
    spec.selectedImage = spec.image;
    spec.tagSuffix = QString::fromLatin1(tree::kListTag);
    spec.treeIndex = tree::kAccessoriesTree;
    // Each category gets its own node with the "upd" image and the list tag.
    window_.AccessoriesTree()->Tinc(spec);
  }
}

}  // namespace kavo::window
