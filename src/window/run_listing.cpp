// The words the listing and the options use: column layouts, refresh in place, the unlock
// request for a locked folder, My Computer's listing and repeating a search.

#include "fileops/folder_lock.h"
#include "storage/gen_run.h"
#include "storage/text.h"
#include "window/browser_window.h"

namespace kavo::window {
namespace {

// Asks for the unlock code of a locked folder selected in the item list. The folder's own
// password is asked by the folder lock itself.
std::string UnlockRequest(BrowserWindow& window) {
  const QStringList selected = window.ItemList()->SelectedKeys();
  if (selected.isEmpty()) return {};
  const std::string key = selected.front().toStdString();
  if (!text::Fold(key).ends_with(text::Fold(kLockSuffix))) return {};
  InputRequest request{"A password is required to unlock this folder", "Protected Folder", "",
                       true};
  const std::optional<std::string> answer = window.Ask().Input(request);
  if (!answer || answer->empty()) return {};
  const std::string code =
      window.Store() != nullptr ? window.Store()->GetValue("LockCode", "*") : std::string("*");
  if (*answer != code) {
    window.Ask().Show({"Wrong Password", "", MsgIcon::kCritical, MsgButtons::kOk});
    return {};
  }
  fileops::UnlockFolder(window.Ask(), key);
  return {};
}

}  // namespace

void RegisterListingWords(RunTable& table) {
  table.Register("col", [](BrowserWindow& window, std::string& svar, std::string&) {
    window.ChangeBrowseMode(svar);
    return std::string();
  });
  table.Register("tags", [](BrowserWindow& window, std::string&, std::string&) {
    window.MarkUnconfirmed();
    return std::string();
  });
  table.Register("tagx", [](BrowserWindow& window, std::string&, std::string& svar1) {
    window.RemoveUnconfirmed();
    if (!svar1.empty()) window.ItemList()->update();
    return std::string();
  });
  table.Register("lk", [](BrowserWindow& window, std::string&, std::string&) {
    return UnlockRequest(window);
  });
  table.Register("searchagain", [](BrowserWindow& window, std::string&, std::string&) {
    if (!window.BrowseMode().starts_with('S')) {
      window.Ask().Show({"The changes you made will apply onto your next search", "",
                         MsgIcon::kInformation, MsgButtons::kOk});
      return std::string();
    }
    const std::string text = window.SearchBox()->currentText().toStdString();
    if (!text.empty()) window.StartSearch(text, SearchTrigger::kEnter);
    return std::string();
  });
}

// My Computer's word is its display name. "True": only the places are listed again;
// "Sl": the items are left alone.
void RegisterMyComputerWord(RunTable& table, const std::string& myComputerName) {
  table.Register(text::Fold(myComputerName),
                 [](BrowserWindow& window, std::string& svar, std::string&) {
                   window.RefreshPlaces(false);
                   if (svar != "True" && svar != "Sl") {
                     window.OpenFolder(window.Values().MyComputerName);
                   }
                   return std::string();
                 });
}

}  // namespace kavo::window
