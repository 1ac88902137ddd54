#pragma once

// MenuCommand: the menus' own command words ("findpath", "filtermenu", "flt", "spl",
// "refre"/"creat" with a drive or nothing for the selection), in any case; an unknown word
// does nothing and returns "".

#include <string>
#include <string_view>

namespace kavo::window {

class BrowserWindow;

std::string MenuCommand(BrowserWindow& window, std::string_view word, std::string argument = {});

}  // namespace kavo::window
