// Deferred actions, message boxes and the option caption.

#include "storage/utility_command.h"
#include "window/browser_window.h"

namespace kavo::window {
namespace {

// "ltr" leaves a pending action alone and answers "-1"; "ltr1" restarts it.
std::string Schedule(BrowserWindow& window, const std::string& action, const std::string& argument,
                     bool restart) {
  const int number = static_cast<int>(LeadingNumber(action));
  const bool scheduled =
      window.Deferred().Schedule(number, QString::fromStdString(argument), restart);
  return scheduled ? std::string() : std::string("-1");
}

std::string WithoutAmpersands(std::string text) {
  std::erase(text, '&');
  return text;
}

}  // namespace

void RegisterDeferredWords(RunTable& table) {
  table.Register("ltr", [](BrowserWindow& window, std::string& svar, std::string& svar1) {
    return Schedule(window, svar, svar1, false);
  });
  table.Register("ltr1", [](BrowserWindow& window, std::string& svar, std::string& svar1) {
    return Schedule(window, svar, svar1, true);
  });
  table.Register("msg", [](BrowserWindow& window, std::string& svar, std::string& svar1) {
    window.Ask().Show(MessageFromStyle(svar, static_cast<int>(LeadingNumber(svar1))));
    return std::string();
  });
  // "cap": the caption's second field tells what an option change did.
  table.Register("cap", [](BrowserWindow& window, std::string& svar, std::string& svar1) {
    const std::string state = svar1 == "True" || svar1 == "1" ? " En" : " Dis";
    window.SetCaptionField(1, QString::fromStdString(WithoutAmpersands(svar) + state + "abled"));
    return std::string();
  });
}

}  // namespace kavo::window
