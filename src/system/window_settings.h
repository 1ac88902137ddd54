// The browser window's settings records: read once when the window is prepared, written back
// at shutdown. Sizes and positions are in twips; flags are stored "True"/"False".
#pragma once

#include <string>
#include <string_view>

#include "storage/ezio.h"

namespace kavo::startup {

inline constexpr int kStoredSplitterClosed = -97;  // "p1" when the splitter is at 300 or less
inline constexpr int kSplitterClosedLimit = 300;

struct WindowSettings {
  std::string startPath;            // "S@", "|" stored as "<"
  std::string wallpaper;            // "WP"
  int leftPanel = 3000;             // "pm"
  std::string font;                 // "fn": name ">" size ">" bold
  int foreColor = 0;                // "Cl0"
  int backColor = 16777215;         // "Cl10"
  int left = 800;                   // "L"
  int top = 600;                    // "T"
  int width = 8000;                 // "W"
  int height = 6000;                // "H"
  bool placed = false;              // "W" and "H" were stored: the window was placed before
  bool hoverSelect = false;         // "mh": written only; always starts off
  bool hiddenFiles = true;          // "hf"
  bool autoSynch = true;            // "mx"
  bool pathColumn = true;           // "mf"
  bool zipSearch = true;            // "mz"
  bool statusBar = true;            // "ms": written when toggled, not at shutdown
  bool startupPathSet = false;      // "ty"
  bool runAtStartup = true;         // "ru"
  bool searchSelectedOnly = false;  // "alls"
  int view = 3;                     // "lv": 0 Thumbnails, 1 Icons, 2 List, 3 Details
  int firstSplitter = 3000;         // "p1"
  int foldersFrame = 0;             // "br": written only
  std::string firstUse;             // "FirstUse06"
};

// Reads every key from the store's default record set; a missing key, or one that is not a
// number or flag where one is expected, keeps the default above. "S@" defaults to
// `myComputerName`.
WindowSettings ReadWindowSettings(EzIO& store, std::string_view myComputerName);

// Writes the keys saved at shutdown into the default record set (not to disk: SaveRecords
// follows). Placement and "mh" only when the window was in the normal state.
void WriteWindowSettings(EzIO& store, const WindowSettings& settings, bool normalState);

// "ms" is stored as soon as the option is toggled.
void WriteStatusBarOption(EzIO& store, bool shown);

// The start path from "S@" as the window opens it ("<" back to "|").
std::string StartPathFromStored(std::string_view stored);

// The place the window opens first: the start argument (or resumed path), else "S@".
std::string StartPlace(std::string_view startArg, const WindowSettings& settings);

}  // namespace kavo::startup
