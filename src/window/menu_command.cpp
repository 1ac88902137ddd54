#include "window/menu_command.h"

#include <functional>

#include "storage/text.h"
#include "storage/utility_command.h"
#include "window/browser_window.h"
#include "window/core/find_path.h"
#include "window/filter_menu.h"
#include "window/tool_flows.h"

namespace kavo::window {
namespace {

using MenuHandler = std::function<std::string(BrowserWindow& window, const std::string& argument)>;
using MenuTable = WordTable<MenuHandler>;

// "findpath": a file of a disk image, found again on a drive that is present; "" without one.
std::string FindPath(BrowserWindow&, const std::string& argument) {
  return FindPresentFile(argument).value_or(std::string());
}

FilterMenu* FilterMenuOf(BrowserWindow& window) { return window.findChild<FilterMenu*>(); }

// "filtermenu": the filter menu names the selected item's type and lists the listed types.
std::string PrepareFilterMenu(BrowserWindow& window, const std::string&) {
  if (FilterMenu* menu = FilterMenuOf(window)) menu->Prepare();
  return {};
}

// "flt": a "Select Type" entry's tag ("." + extension) filters the listing.
std::string ChooseType(BrowserWindow& window, const std::string& tag) {
  if (FilterMenu* menu = FilterMenuOf(window)) menu->ChooseType(tag);
  return {};
}

std::string SplitSelected(BrowserWindow& window, const std::string&) {
  ToolFlows* tools = window.Tools();
  tools->Split(tools->SelectedFile());
  return {};
}

// "refre" / "creat": the image of the drive given (else the selected one); the first two
// characters of My Computer's name stand for My Computer.
std::string RefreshImage(BrowserWindow& window, const std::string& drive) {
  const std::string& myComputer = window.Values().MyComputerName;
  std::string place = drive.empty() ? window.SelPath() : drive;
  if (place == myComputer.substr(0, 2)) place = myComputer;
  if (!place.empty()) window.StartImageRefresh(place);
  return {};
}

void RegisterCommands(MenuTable& table) {
  table.Register("findpath", FindPath);
  table.Register("filtermenu", PrepareFilterMenu);
  table.Register("flt", ChooseType);
  table.Register("spl", SplitSelected);
  table.Register("refre", RefreshImage);
  table.Register("creat", RefreshImage);
}

const MenuTable& Commands() {
  static MenuTable table;
  static const bool registered = (RegisterCommands(table), true);
  (void)registered;
  return table;
}

}  // namespace

std::string MenuCommand(BrowserWindow& window, std::string_view word, std::string argument) {
  const MenuHandler handler = Commands().Find(text::Fold(word));
  return handler ? handler(window, argument) : std::string();
}

}  // namespace kavo::window
