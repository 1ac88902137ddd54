// Starting the program when the person logs on: an XDG autostart entry that runs it with
// "/Startup", so that it starts hidden with its background duties running.
#pragma once

#include <string>
#include <string_view>
#include <system_error>

namespace kavo::platform {

constexpr std::string_view kStartupArgument = "/Startup";

// $XDG_CONFIG_HOME/autostart/kavolane.desktop ($HOME/.config when XDG_CONFIG_HOME is unset or
// not absolute), as a host path.
std::string AutostartEntryPath();

// The entry's text for the program at `programPath` (host path). Empty with invalid_argument
// in ec when the path holds a control character, which an Exec line cannot carry.
std::string AutostartEntryText(std::string_view programPath, std::error_code& ec);

bool WriteAutostartEntry(std::string_view programPath, std::error_code& ec);
// True also when there was no entry to remove.
bool RemoveAutostartEntry(std::error_code& ec);
// Whether a usable entry is there: a shown application entry that passes "/Startup".
bool AutostartEntryOn();

// This program's own file (host path), "" when the system does not say.
std::string ExecutablePath();

}  // namespace kavo::platform
