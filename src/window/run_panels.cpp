// The words that move the splitters and switch the left panel's frames.

#include "storage/utility_command.h"
#include "window/browser_window.h"

namespace kavo::window {

void RegisterPanelWords(RunTable& table) {
  // "v1" / "v2": toggle the left panel / the preview; "2" in the second text swaps instead.
  table.Register("v1", [](BrowserWindow& window, std::string&, std::string& svar1) {
    if (svar1 == "2") {
      window.SwapPanels(false);
    } else {
      window.ToggleLeftPanel();
    }
    return std::string();
  });
  table.Register("v2", [](BrowserWindow& window, std::string& svar, std::string& svar1) {
    if (svar1 == "2") {
      window.SwapPanels(true);
    } else {
      window.TogglePreview(static_cast<int>(LeadingNumber(svar)));
    }
    return std::string();
  });
  table.Register("search", [](BrowserWindow& window, std::string&, std::string&) {
    window.OpenSearchFrame();
    return std::string();
  });
  table.Register("fav", [](BrowserWindow& window, std::string&, std::string&) {
    window.SwitchFoldersAccessories();
    return std::string();
  });
}

}  // namespace kavo::window
