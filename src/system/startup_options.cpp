/*
 * Switches the autostart entry and the start path and records both choices in the settings store,
 * saving each change at once. SwitchRunAtStartup asks before turning off, writes or removes the
 * entry, reports a failure, then reads the real state back to record it.
 */
#include "system/startup_options.h"

#include <system_error>

#include "platform/autostart.h"

namespace kavo::startup {

namespace {

constexpr std::string_view kRunKey = "ru";
constexpr std::string_view kStartPathKey = "S@";
constexpr std::string_view kStartPathTickKey = "ty";

bool ConfirmTurningOff(Prompter& prompter) {
  const MsgAnswer answer = prompter.Show(
      {"Without this option enabled your backup files and wallpaper will no longer be "
       "automatically updated.\nDo you want to continue?",
       "Disabling Run at Start Up", MsgIcon::kWarning, MsgButtons::kOkCancel});
  // Any answer other than OK keeps the entry.
  return answer == MsgAnswer::kOk;
}

void ShowFailure(Prompter& prompter, bool on, const std::error_code& ec) {
  const std::string what = on ? "could not be written" : "could not be removed";
  prompter.Show({"The start-up entry " + platform::AutostartEntryPath() + " " + what + ": " +
                     ec.message() + ".",
                 "Run Program at Startup", MsgIcon::kCritical, MsgButtons::kOk});
}

}  // namespace

bool SwitchRunAtStartup(EzIO& settings, Prompter& prompter, bool on, std::string_view programPath) {
  // Declined: nothing is recorded and the current real state is returned.
  if (!on && !ConfirmTurningOff(prompter)) return platform::AutostartEntryOn();
  std::error_code ec;
  const bool done =
      on ? platform::WriteAutostartEntry(programPath, ec) : platform::RemoveAutostartEntry(ec);
  if (!done) ShowFailure(prompter, on, ec);
  // Read back even after a failure, so "ru" follows what is on disk rather than what was asked.
  const bool nowOn = platform::AutostartEntryOn();
  settings.Record(kRunKey, nowOn ? "True" : "False");  // the form the window reads back
  settings.SaveRecords({}, true);
  return nowOn;
}

void SetStartupPath(EzIO& settings, std::string_view path, bool on,
                    std::string_view myComputerName) {
  // Off stores My Computer's name; StartPathFromStored undoes the '|' to '<' swap when the value
  // is read.
  std::string stored(on ? path : myComputerName);
  for (char& c : stored) {
    if (c == '|') c = '<';
  }
  settings.Record(kStartPathKey, stored);
  settings.Record(kStartPathTickKey, on ? "True" : "False");
  settings.SaveRecords({}, true);
}

}  // namespace kavo::startup
