// The back and forward history: "adp" records the place being left, "fbb" moves through the
// lists, "nwp" describes the current place.

#include "storage/utility_command.h"
#include "window/browser_window.h"
#include "window/core/history.h"

namespace kavo::window {

void RegisterHistoryWords(RunTable& table) {
  table.Register("nwp", [](BrowserWindow& window, std::string&, std::string&) {
    return window.DescribePlace();
  });
  table.Register("adp", [](BrowserWindow& window, std::string&, std::string&) {
    window.RecordPlaceLeft();
    return std::string();
  });
  // "fbb" n: n steps back; a negative n goes forward.
  table.Register("fbb", [](BrowserWindow& window, std::string& svar, std::string&) {
    const int steps = static_cast<int>(LeadingNumber(svar));
    return window.MoveInHistory(steps >= 0, steps >= 0 ? steps : -steps);
  });
}

}  // namespace kavo::window
