// The toolbar rows and the address bar: built here, run by Navigation.

#include "storage/utility_command.h"
#include "window/browser_window.h"
#include "window/core/toolbar_row.h"
#include "window/navigation.h"
#include "window/run.h"

namespace kavo::window {

void BrowserWindow::MakeNavigation() {
  navigation_ = new Navigation(*this, toolbar_);
  std::string buttons(kMainToolbarText);
  std::string row = std::to_string(kMainToolbarRow);
  Run("ti", buttons, row);
  buttons.clear();
  row = std::to_string(kAddressToolbarRow);
  Run("ti", buttons, row);
}

void RegisterToolbarWords(RunTable& table) {
  // "ti": the buttons' source text, the row (0 the main toolbar, 1 the Go strip).
  table.Register("ti", [](BrowserWindow& window, std::string& svar, std::string& svar1) {
    const int row =
        SmallWholeNumber(svar1) == kAddressToolbarRow ? kAddressToolbarRow : kMainToolbarRow;
    if (window.Navigator() != nullptr) window.Navigator()->BuildRow(svar, row);
    return std::string();
  });
}

}  // namespace kavo::window
