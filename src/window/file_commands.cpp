/*
 * Binds menu entries to the window's file commands and carries them out through the clipboard, the
 * file operation flow and dialogs. The constructor connects "pop" entry 11 to Paste, "newD"
 * entries 1 to 3 to NewItem, and the file menu's save and export entries. EnableForPlace updates
 * which entries are enabled each time the pop menu opens. Most commands first check
 * RealFolderListed: no browse mode is set and the current path is an existing folder or a drive
 * root. Paste and NewItem react to the next FileOperationFlow::Finished or
 * BrowserWindow::ListingFinished through single-shot connections. lastSaveFolder_ carries the
 * folder of one saved list over to the next save dialog.
 */
#include "window/file_commands.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QSaveFile>
#include <QUrl>
#include <array>
#include <ctime>
#include <system_error>

#include "platform/file_system.h"
#include "platform/paths.h"
#include "platform/shell.h"
#include "search/image_facts.h"
#include "storage/ezio.h"
#include "tree/folder_picker.h"
#include "window/browser_window.h"
#include "window/core/column_layout.h"
#include "window/core/items_list_html.h"
#include "window/core/path_checks.h"
#include "window/file_clipboard.h"
#include "window/file_operation_flow.h"
#include "window/item_drag.h"
#include "window/item_list_keys.h"
#include "window/list_items.h"
#include "window/main_menus.h"
#include "window/run.h"
#include "window/window_layout.h"

namespace kavo::window {
namespace {

constexpr char kClipboardTitle[] = "Clipboard";
constexpr char kSaveListTitle[] = "Save Items List";
constexpr char kExportTitle[] = "Export Disk Image";
constexpr std::size_t kDesktopPath = 2;  // in SpecialPaths::paths

// Entry i of this array is bound to "newD" entry i + 1, so the order must match the menu.
constexpr std::array<NewItemKind, 3> kNewItemKinds{NewItemKind::kFolder, NewItemKind::kTextDocument,
                                                   NewItemKind::kRichTextDocument};

// A separator is added only when missing, so "C:\" + "a" gives "C:\a" and "C:\x" + "a" gives
// "C:\x\a".
std::string Child(const std::string& folder, const std::string& name) {
  return (folder.ends_with('\\') ? folder : folder + "\\") + name;
}

// Trailing backslashes go first. "C:\x\" gives "x", and "C:\" shrinks to "C:", which has no
// backslash and is returned whole.
std::string LastName(std::string path) {
  while (path.size() > 1 && path.back() == '\\') path.pop_back();
  const std::size_t slash = path.rfind('\\');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool FolderExists(const std::string& host) {
  // A QDir built on an empty path refers to the current directory, so the empty check keeps an
  // unset lastSaveFolder_ from counting as existing.
  return !host.empty() && QDir(QString::fromStdString(host)).exists();
}

// A list text as the person reads it: characters names on the drives may hold but the list
// keeps escaped (":", "<", ...) are themselves again.
std::string ReadableText(const QVariant& value) {
  return platform::LogicalNameToHost(value.toString().toStdString());
}

}  // namespace

FileCommands::FileCommands(BrowserWindow& window) : QObject(&window), window_(window) {
  MainMenus* menus = window_.Menus();
  connect(menus->Entry("pop", 11), &QAction::triggered, this, [this] { Paste(); });
  for (int i = 0; i < int(kNewItemKinds.size()); ++i) {
    const NewItemKind kind = kNewItemKinds[i];
    connect(menus->Entry("newD", i + 1), &QAction::triggered, this,
            [this, kind] { NewItem(kind); });
  }
  connect(menus->Entry("file", kFileSaveList), &QAction::triggered, this,
          &FileCommands::SaveItemsList);
  connect(menus->Entry("file", kFileExport), &QAction::triggered, this, &FileCommands::ExportImage);
  // The clipboard and the listed place change between openings, so enabled states are refreshed on
  // every show as well as once here.
  connect(menus->Pop(), &QMenu::aboutToShow, this, &FileCommands::EnableForPlace);
  EnableForPlace();
}

void FileCommands::EnableForPlace() {
  MainMenus* menus = window_.Menus();
  menus->Entry("pop", 11)->setEnabled(CanPaste());
  const bool here = RealFolderListed();
  for (int i = 1; i <= int(kNewItemKinds.size()); ++i) menus->Entry("newD", i)->setEnabled(here);
  // Entry 13 follows the same condition as the new-item entries.
  menus->Entry("pop", 13)->setEnabled(here);
}

bool FileCommands::RealFolderListed() const {
  if (!window_.BrowseMode().empty()) return false;  // search results, My Computer, images...
  return (CheckFolder(window_.CurPath()) & (kExistingFolder | kDriveRoot)) != 0;
}

void FileCommands::Tell(const std::string& text, const std::string& title) {
  window_.Ask().Show(Message{text, title, MsgIcon::kWarning, MsgButtons::kOk});
}

void FileCommands::CopySelected(bool cut) {
  // Only what a drag could carry goes: items that are files or folders on a drive.
  const ItemDrag::Offer offer = window_.Drags()->ListOffer(false);
  // An empty offer with no refusal text just beeps. With a refusal, the reason is shown.
  if (offer.urls.isEmpty()) {
    if (offer.refusal.isEmpty()) {
      window_.Ask().Beep();
    } else {
      Tell(offer.refusal.toStdString(), kClipboardTitle);
    }
    return;
  }
  std::vector<std::string> hosts;
  for (const QUrl& url : offer.urls) hosts.push_back(url.toLocalFile().toStdString());
  // QClipboard takes ownership of the data that MimeForFiles allocates.
  QGuiApplication::clipboard()->setMimeData(MimeForFiles(hosts, cut));
}

bool FileCommands::HasFiles() {
  // The clipboard is parsed afresh on every call. Data that is not all local files counts as none.
  return !FilesIn(QGuiApplication::clipboard()->mimeData()).hostPaths.empty();
}

bool FileCommands::CanPaste() const { return RealFolderListed() && HasFiles(); }

bool FileCommands::Paste(const std::string& folder) {
  // An explicit folder always wins. Without one, the listed folder is used only when it is a real
  // folder; otherwise the target stays empty and nothing happens.
  const std::string target = folder.empty() && RealFolderListed() ? window_.CurPath() : folder;
  if (target.empty()) return false;
  const ClipboardFiles files = FilesIn(QGuiApplication::clipboard()->mimeData());
  std::vector<std::string> sources;
  std::string nowhere;
  for (const std::string& host : files.hostPaths) {
    // Host paths with no logical form are collected for one message, and the rest are still
    // pasted.
    std::string logical = platform::ToLogicalPath(host);
    if (logical.empty()) {
      nowhere += "\n" + host;
    } else {
      sources.push_back(std::move(logical));
    }
  }
  if (!nowhere.empty()) {
    Tell("These items lie on no drive and were not pasted:" + nowhere, kClipboardTitle);
  }
  // When every path lay on no drive, the message above has been shown and no operation starts.
  if (sources.empty()) return false;
  const platform::TransferMode mode =
      files.cut ? platform::TransferMode::kMove : platform::TransferMode::kCopy;
  // A false Transfer means no operation started: one is running, or a move dropped every source as
  // already in the target. No Finished will come then, so no handler is connected.
  if (!window_.FileOps()->Transfer(std::move(sources), target, mode)) return false;
  if (files.cut) {
    // Moved files are no longer where the clipboard says: it is cleared, unless something
    // else was put there meanwhile.
    connect(
        window_.FileOps(), &FileOperationFlow::Finished, this,
        [hosts = files.hostPaths] {
          QClipboard* clipboard = QGuiApplication::clipboard();
          if (FilesIn(clipboard->mimeData()).hostPaths == hosts) clipboard->clear();
        },
        Qt::SingleShotConnection);
  }
  return true;
}

bool FileCommands::NewItem(NewItemKind kind) {
  if (!RealFolderListed()) return false;
  const std::string folder = window_.CurPath();
  // NewItemName probes candidate names with this predicate. An empty result means no free name was
  // found.
  const std::string name = NewItemName(kind, [&](const std::string& candidate) {
    return platform::Exists(Child(folder, candidate));
  });
  // The error starts as file_exists so that, when name is empty and no create call runs, the
  // failure message still has a reason.
  std::error_code ec = std::make_error_code(std::errc::file_exists);
  const std::string path = Child(folder, name);
  const bool made =
      !name.empty() && (kind == NewItemKind::kFolder ? platform::CreateFolder(path, ec)
                                                     : platform::ReplaceFile(path, {}, ec));
  if (!made) {
    window_.Ask().Show(Message{kNewItemFailed, ec.message(), MsgIcon::kCritical, MsgButtons::kOk});
    return false;
  }
  // Listed afresh with the new item selected, then its name is edited.
  const QMetaObject::Connection renaming = connect(
      &window_, &BrowserWindow::ListingFinished, this,
      [this, path] {
        // Renaming starts only if the listing left the new item selected.
        if (window_.SelPath() == path) window_.ListKeys()->StartRename();
      },
      Qt::SingleShotConnection);
  OpenFlags flags;
  flags.isFile = true;
  // When OpenFolder fails no listing will finish, so the connection is dropped; otherwise a later,
  // unrelated listing would start a rename.
  if (!window_.OpenFolder(path, flags)) disconnect(renaming);  // no listing follows
  return true;
}

std::string FileCommands::ItemsListHtmlOfList() const {
  const FolderListModel* items = window_.Items();
  std::vector<std::string> headers;
  for (int column = 0; column < items->columnCount(); ++column) {
    headers.push_back(ReadableText(items->headerData(column, Qt::Horizontal, Qt::DisplayRole)));
  }
  std::vector<std::vector<std::string>> rows;
  for (int row = 0; row < items->rowCount(); ++row) {
    // Separator rows are skipped; each other row gives one cell per column.
    if (items->Item(row).key == QLatin1String(kSeparatorKey)) continue;
    std::vector<std::string> cells;
    for (int column = 0; column < items->columnCount(); ++column) {
      cells.push_back(ReadableText(items->index(row, column).data(Qt::DisplayRole)));
    }
    rows.push_back(std::move(cells));
  }
  return ItemsListHtml(headers, rows);
}

std::string FileCommands::ProposedListName() const {
  // In search mode the file name comes from the search box text; otherwise it comes from the last
  // name of the current path.
  const bool searchResults = IsSearchMode(window_.BrowseMode());
  const std::string searchText =
      searchResults ? window_.SearchBox()->currentText().toStdString() : std::string();
  return ItemsListFileName(searchResults, searchText, LastName(window_.CurPath()));
}

std::string FileCommands::SaveStartFolder() const {
  // The start folder is the last save folder if it still exists, then the desktop from the
  // window's special paths if it has a host form, then the home folder.
  if (FolderExists(lastSaveFolder_)) return lastSaveFolder_;
  const std::vector<std::string>& paths = window_.Paths().paths;
  if (paths.size() > kDesktopPath) {
    if (const auto desktop = platform::ToHostPath(paths[kDesktopPath])) return *desktop;
  }
  return QDir::homePath().toStdString();
}

bool FileCommands::SaveItemsList() {
  // The HTML is built before the modal dialog runs, so it reflects the list as it was when the
  // command was chosen.
  const std::string html = ItemsListHtmlOfList();
  QFileDialog dialog(&window_, tr(kSaveListTitle));
  dialog.setObjectName(QString::fromLatin1(kSaveItemsListDialog));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setNameFilters({tr("Web page (*.htm *.html)"), tr("All files (*)")});
  dialog.setDirectory(QString::fromStdString(SaveStartFolder()));
  dialog.selectFile(QString::fromStdString(ProposedListName()));
  // A cancelled dialog leaves lastSaveFolder_ unchanged.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  const QString chosen = dialog.selectedFiles().constFirst();
  // The folder is remembered even if the write below fails.
  lastSaveFolder_ = QFileInfo(chosen).absolutePath().toStdString();
  QSaveFile file(chosen);
  // QSaveFile writes to a temporary file and replaces the target only on commit, so an open
  // failure, a short write or a failed commit leaves any existing file as it was.
  const bool written = file.open(QIODevice::WriteOnly) &&
                       file.write(html.data(), qint64(html.size())) == qint64(html.size()) &&
                       file.commit();
  if (!written) {
    Tell("The list could not be saved to " + chosen.toStdString() + ": " +
             file.errorString().toStdString(),
         kSaveListTitle);
  }
  return written;
}

// Our choice of what exporting does: the image's files, as they are, into a chosen folder.
bool FileCommands::ExportImage() {
  const std::string image = window_.SelPath();
  std::vector<std::string> files;
  // Only members of the image's file set that exist are exported. An image with none shows a
  // message instead.
  for (const std::string& file : search::ImageFileSet(image)) {
    if (platform::Exists(file)) files.push_back(file);
  }
  if (files.empty()) {
    Tell("The disk image " + image + " has no files to export.", kExportTitle);
    return false;
  }
  const std::optional<std::string> folder =
      tree::PickFolder(&window_, tr("Export Disk Image to..."), {});
  if (!folder) return false;
  // The copy runs as an ordinary file operation, with its conflict questions and its Finished
  // signal.
  return window_.FileOps()->Transfer(std::move(files), *folder, platform::TransferMode::kCopy);
}

bool FileCommands::NewWindow() {
  // The position and path are recorded only when a store exists. The window opens either way.
  if (EzIO* store = window_.Store()) {
    const QRect placed = window_.geometry();
    store->Record("path", window_.CurPath());
    store->Record("extime", std::to_string(std::time(nullptr)));
    // The new window's top and left are this window's pixel position converted to twips and
    // shifted by a fixed offset, so the new window does not cover this one.
    store->Record("T", std::to_string(placed.y() * kTwipsPerPixel + kNewWindowOffsetTwips));
    store->Record("L", std::to_string(placed.x() * kTwipsPerPixel + kNewWindowOffsetTwips));
    store->SaveRecords();
  }
  return window_.OpenNewWindow(window_.CurPath());
}

void RegisterFileCommandWords(RunTable& table) {
  // The "new" run command ignores both string arguments and always returns an empty string.
  table.Register("new", [](BrowserWindow& window, std::string&, std::string&) {
    window.Commands()->NewWindow();
    return std::string();
  });
}

}  // namespace kavo::window
