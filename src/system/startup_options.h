// "Run Program at Startup" and "Set Here as Startup Path": the autostart entry and the
// settings records behind the two options.
#pragma once

#include <string>
#include <string_view>

#include "storage/ezio.h"
#include "storage/prompter.h"

namespace kavo::startup {

// Turns running at logon on or off for the program at `programPath` and records "ru" as "True"
// or "False". Turning it off asks first; Cancel keeps it on. A failure to write or remove the
// entry is shown, and the record keeps what is really on disk. Returns whether it is on now.
bool SwitchRunAtStartup(EzIO& settings, Prompter& prompter, bool on, std::string_view programPath);

// With `on`, the window opens at `path` when started without one ("|" stored as "<");
// without, at My Computer. "ty" keeps the tick. Saved at once.
void SetStartupPath(EzIO& settings, std::string_view path, bool on,
                    std::string_view myComputerName);

}  // namespace kavo::startup
