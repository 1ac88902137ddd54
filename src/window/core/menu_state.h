// What the menus offer for the present selection: which File menu entries show, the captions
// that depend on the selected item, the item menu's copy and move entries, and the Tasks list.
// Worked out from plain facts about the selection, so that the rules stay testable without a
// window.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kavo::window {

enum class SelectedKind {
  kNothing,     // no item, or an item that is no place at all
  kFile,        // an existing file
  kFolder,      // an existing folder (a drive root counts as a drive)
  kDrive,       // a drive root, "D:" or "D:\"
  kMyComputer,  // the My Computer place
  kOther,       // anything else with a path: inside an image, a zip, the accessories...
};

struct SelectionFacts {
  SelectedKind kind = SelectedKind::kNothing;
  std::string path;  // the selection's real path
  std::string attr;  // the item's attribute code ("16", "32", "ct", "fv"...)
  int count = 0;     // items selected in the list (a tree selection counts as one)
  bool driveReady = false;
  bool encrypted = false;      // a file carrying the encryption trailer
  bool locked = false;         // a locked folder
  bool customIcon = false;     // a folder whose Desktop.ini was written by us ("==")
  bool searchResult = false;   // a row of search results...
  bool inContainer = false;    // ...that lies inside a zip archive
  std::string listMenu;        // the "rclk" entries of a collection or accessories place
  std::string disksCaption;    // "disks" for a drive or My Computer
};

// A File menu entry by its index in the menu.
enum FileEntry : int {
  kFileNewWindow = 0,
  kFileSwitchToBrowser = 2,
  kFileSplit = 5,
  kFileBrowseBackups = 7,
  kFileBackupCopy = 8,
  kFileAutoBackup = 9,
  kFileCryptOrIcon = 11,
  kFileLock = 12,
  kFileSaveList = 14,
  kFileExport = 15,
  kFileExit = 17,
};
inline constexpr int kFileMaskFirst = 5;

inline constexpr char kTasksOfItem[] = "Browse in Explorer|-|&Copy to...>|&Move to...>|-|";
inline constexpr char kEncryptCaption[] = "E&ncrypt";
inline constexpr char kDecryptCaption[] = "&Decrypt";
inline constexpr char kLockCaption[] = "&Lock Folder";
inline constexpr char kUnlockCaption[] = "&Unlock Folder";
inline constexpr char kChangeIconCaption[] = "Change Folder &Icon";
inline constexpr char kResetIconCaption[] = "Reset Folder &Icon";

struct MenuState {
  // Entries enabled or shown by the kind of selection alone.
  bool unmountFolder = false;
  bool browseWith = false;     // the file browser, "Switch to Explorer" too
  bool commandPrompt = false;  // a terminal in the item's folder
  bool exportImage = false;  // a stored image or a category is selected
  bool backupCopy = false;
  // Set only when the selection decides them; otherwise the entries keep their state.
  std::optional<bool> copyMove;  // the item menu's "Copy to..." and "Move to..."
  std::optional<std::string> fileMask;
  std::optional<std::string> cryptOrIconCaption;  // File entry 11
  std::optional<std::string> lockCaption;         // File entry 12
  std::optional<std::string> titleNote;           // the caption's second field
  bool titleSuffixLocked = false;                 // " - Locked Folder -" after the title
  bool beep = false;                              // an encrypted file was selected
  std::string tasks = "|";
};

// The menu state for the selection. `quietEncrypted`: no beep for an encrypted file.
MenuState MenuStateFor(const SelectionFacts& facts, bool quietEncrypted = false);

// Whether a "file" mask shows the entry at `index` (entries before the mask's first are left
// alone: nothing). A field holding any text hides its entry; an empty field shows it.
std::optional<bool> MaskShows(std::string_view mask, int index);

// The facts of `path` as found on disk: the kind, and for a file or folder the markers the
// menus depend on. The attribute code, count and list menus are the caller's to fill.
SelectionFacts ReadSelectionFacts(std::string_view path, std::string_view myComputerName);

}  // namespace kavo::window
