// Run: the browser window's command words. Menus, toolbar buttons, deferred actions and the
// listing reach window behaviour through a short word and up to two texts; a few words hand a
// second answer back through the texts. Each group of words registers in its own file.
#pragma once

#include <functional>
#include <string>

#include "storage/utility_command.h"

namespace kavo::window {

class BrowserWindow;

using RunHandler =
    std::function<std::string(BrowserWindow& window, std::string& svar, std::string& svar1)>;
using RunTable = WordTable<RunHandler>;

// Words are registered in lower case; Run lower-cases the word it is given.
void RegisterDeferredWords(RunTable& table);  // "ltr", "ltr1", "msg", "cap"
void RegisterPanelWords(RunTable& table);     // "v1", "v2", "search", "fav"
void RegisterPlaceWords(RunTable& table);     // "chkfol", "chktree", "f", "fpt", "up", "no.", ...
void RegisterHistoryWords(RunTable& table);   // "adp", "fbb", "nwp"
void RegisterListingWords(RunTable& table);   // "col", "tags", "tagx", "lk", "searchagain"
void RegisterSearchWords(RunTable& table);    // "find"
void RegisterImageWords(RunTable& table);     // "disks"
void RegisterToolbarWords(RunTable& table);   // "ti"
// "selc", "selc+", "file", "browse", "prompt", "sync", "cbk", "rclk"
void RegisterSelectionWords(RunTable& table);
void RegisterFileCommandWords(RunTable& table);  // "new"
// "tfo", "lfo": a dropped item confirmed and transferred, waited for. svar: the item's path,
// optionally followed by ">" and the drop effect ("1" copy, "2" move, the default); svar1: the
// target folder, or a tag whose text before its first ">" is one. "1" copied, "" moved,
// "100" declined, "0" nothing to do.
void RegisterFileOperationWords(RunTable& table);
// "bkload", "mem", "wall", "shift", "rep", "nwfv": the Accessories lists and backups.
void RegisterAccessoriesWords(RunTable& table);
// My Computer's listing answers to My Computer's display name.
void RegisterMyComputerWord(RunTable& table, const std::string& myComputerName);

}  // namespace kavo::window
