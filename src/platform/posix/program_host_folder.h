// The program folder as a host path, found without the drive table: building the table reads
// the list of mounted folders kept there, so it cannot ask ProgramFolder(), which maps its
// answer through the table.
#pragma once

#include <string>

namespace kavo::platform::posix {

// KAVO_HOME when set; else the executable's folder when it holds "portable"; else
// $XDG_DATA_HOME/kavolane (default ~/.local/share/kavolane). Normalised; not created here.
std::string ProgramHostFolder();

}  // namespace kavo::platform::posix
