// The words about places: classifying paths, naming places, the desktop's and My Computer's
// listings, the image count of a folder and the folder the start-path option stores.

#include "platform/program_folder.h"
#include "window/browser_window.h"
#include "window/core/path_checks.h"

namespace kavo::window {
namespace {

constexpr std::string_view kImageInfoPattern = "*-info.nvi";

std::string Number(int value) { return std::to_string(value); }

// "no.": the disk images kept below a folder of the collection (or the whole of it).
std::string CountImages(BrowserWindow& window, std::string& folder, std::string& suffix) {
  std::string below = folder.empty() ? std::string("Archives") : folder;
  window.FindFilesBelow(platform::ProgramFolder() + "\\" + below, std::string(kImageInfoPattern));
  const std::size_t count = window.FoundFiles().size();
  suffix = count == 0 ? std::string() : " (" + std::to_string(count) + ")";
  return std::to_string(count);
}

}  // namespace

void RegisterPlaceWords(RunTable& table) {
  table.Register("chkfol", [](BrowserWindow&, std::string& svar, std::string&) {
    return Number(CheckFolder(svar));
  });
  table.Register("f", [](BrowserWindow& window, std::string& svar, std::string&) {
    const std::string path = svar.empty() ? window.SelPath() : svar;
    if (path.empty()) return std::string("0");
    if (path.starts_with("NTW")) return std::string();
    return Number(PathKindBits(path, window.Values().MyComputerName));
  });
  table.Register("fpt", [](BrowserWindow& window, std::string& svar, std::string&) {
    return StartupFolderFor(svar, window.Active() == ActiveControl::kItemList);
  });
  table.Register(
      "up", [](BrowserWindow& window, std::string&, std::string&) { return window.UpTarget(); });
  table.Register("chktree", [](BrowserWindow& window, std::string& svar, std::string&) {
    return window.PlaceForText(svar);
  });
  table.Register("desk", [](BrowserWindow& window, std::string&, std::string&) {
    window.ListDesktopPlaces();
    return std::string();
  });
  table.Register("no.", [](BrowserWindow& window, std::string& svar, std::string& svar1) {
    return CountImages(window, svar, svar1);
  });
  table.Register("rcf", [](BrowserWindow& window, std::string& svar, std::string& svar1) {
    window.FindFilesBelow(svar, svar1);
    return std::string();
  });
  // "arr": the address bar shows the path's place.
  table.Register("arr", [](BrowserWindow& window, std::string& svar, std::string&) {
    const std::string path = svar.empty() ? window.SelPath() : svar;
    window.AddressBar()->setEditText(QString::fromStdString(path));
    return std::string();
  });
}

}  // namespace kavo::window
