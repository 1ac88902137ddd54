// Where the program keeps its record files.
#pragma once

#include <string>

namespace kavo::platform {

// The program folder as a logical path, without a trailing "\": KAVO_HOME when set; else the
// executable's folder when it holds a file named "portable"; else $XDG_DATA_HOME/kavolane
// (default ~/.local/share/kavolane). Created when missing.
std::string ProgramFolder();

// The login name of the user running the program.
std::string UserName();

}  // namespace kavo::platform
