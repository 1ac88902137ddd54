// Window commands of the selection: "selc", "selc+", "file", "browse", "sync", "cbk", "rclk".

#include <QStatusBar>

#include "platform/file_manager.h"
#include "storage/text.h"
#include "tree/folder_tree.h"
#include "tree/places_drop_down.h"
#include "window/browser_window.h"
#include "window/collection_menu.h"
#include "window/main_menus.h"
#include "window/run.h"
#include "window/selection_update.h"

namespace kavo::window {
namespace {

// My Computer shows no folder of its own: its first drive stands for it.
std::string BrowsePlace(BrowserWindow& window) {
  const std::string& path = window.SelPath();
  if (text::EqualsIgnoreCase(path, window.Values().MyComputerName)) return "C:\\";
  // A bare drive gets its root separator: "D:" becomes "D:\". Longer paths pass unchanged.
  return path.size() == 2 && path[1] == ':' ? path + "\\" : path;
}

}  // namespace

void RegisterSelectionWords(RunTable& table) {
  table.Register("selc", [](BrowserWindow& window, std::string&, std::string&) {
    // "selc" remembers the selection and "selc+" restores it, so a caller issues "selc" first.
    window.Selection()->Remember();
    return std::string();
  });
  table.Register("selc+", [](BrowserWindow& window, std::string&, std::string&) {
    window.Selection()->Restore();
    return std::string();
  });
  table.Register("file", [](BrowserWindow& window, std::string& svar, std::string&) {
    window.Menus()->ApplyFileMask(svar);
    return std::string();
  });
  table.Register("browse", [](BrowserWindow& window, std::string&, std::string&) {
    const std::string place = BrowsePlace(window);
    std::error_code ec;
    // A failure does not stop the word. The place and the error text stay in the status bar for
    // 10000 ms, and the answer is still empty.
    if (!platform::ShowInFileManager(place, ec)) {
      window.statusBar()->showMessage(QString::fromStdString("Could not show " + place + ": " +
                                                             ec.message()),
                                      10000);
    }
    return std::string();
  });
  table.Register("prompt", [](BrowserWindow& window, std::string&, std::string&) {
    const SelectedKind kind = window.Selection()->Facts().kind;
    const std::string& path = window.SelPath();
    // A selected folder opens the terminal there, a selected file in its own folder, and anything
    // else in the current path. For example, "D:\notes\a.txt" gives "D:\notes", and "D:\a.txt"
    // gives "D:", which the next step turns into "D:\".
    std::string folder = kind == SelectedKind::kFolder ? path : window.CurPath();
    if (kind == SelectedKind::kFile) folder = path.substr(0, path.rfind('\\'));
    // Only a two-character result, a bare drive such as "D:", gets the trailing backslash.
    if (folder.size() == 2) folder += '\\';
    std::error_code ec;
    if (!platform::OpenTerminalIn(folder, ec)) {
      window.statusBar()->showMessage(QString::fromStdString("Could not open a terminal in " +
                                                             folder + ": " + ec.message()),
                                      10000);
    }
    return std::string();
  });
  table.Register("sync", [](BrowserWindow& window, std::string&, std::string&) {
    // The tree shows folders: a file's folder stands for it.
    std::string path = window.Selection()->SelKey();
    // The key is cut at its last backslash, so "D:\notes\a.txt" is handed to the tree as
    // "D:\notes".
    if (window.Selection()->Facts().kind == SelectedKind::kFile) {
      path = path.substr(0, path.rfind('\\'));
    }
    window.Folders()->AddTr(QString::fromStdString(path), 2);
    return std::string();
  });
  table.Register("cbk", [](BrowserWindow& window, std::string&, std::string&) {
    // The places drop-down is shown anchored under the address bar.
    window.PlacesList()->ShowUnder(window.AddressBar());
    return std::string();
  });
  table.Register("rclk", [](BrowserWindow& window, std::string& svar, std::string&) {
    // The collection menu's result is the word's answer, built from the selected path, its
    // attribute, the first text and the known drives.
    return CollectionMenu(window.SelPath(), window.Selection()->SelAttr(), svar,
                          window.KnownDrives());
  });
}

}  // namespace kavo::window
