// The desktop's file manager and terminal, for "browse with" a selected item.
#pragma once

#include <string>
#include <string_view>
#include <system_error>

namespace kavo::platform {

// Shows the item in the desktop's file manager: with the item selected where the file manager
// offers that (the org.freedesktop.FileManager1 ShowItems call), else its folder (a folder:
// itself) through the desktop's opener. False with `ec` when the item does not exist or
// nothing could be started; which of the two answered is not waited for.
bool ShowInFileManager(std::string_view logicalPath, std::error_code& ec);

// Opens a terminal whose working folder is `logicalFolder`: the program named by $TERMINAL,
// else x-terminal-emulator.
bool OpenTerminalIn(std::string_view logicalFolder, std::error_code& ec);

// "file://" and the host path with every byte but unreserved ones and "/" percent-encoded, so
// that no comma or blank can split the address where it is passed on.
std::string FileUri(std::string_view hostPath);

}  // namespace kavo::platform
