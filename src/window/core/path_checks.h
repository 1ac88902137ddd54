// Quick classifications of a path that menus, the tree's hover check and the listing ask for.
#pragma once

#include <string>
#include <string_view>

namespace kavo::window {

// "chkfol": what a typed or stored path names. The values are bits so callers can test them.
enum PathCheck : int {
  kMissingDrive = 1,      // "X:" with no such drive
  kMissingPath = 2,       // "X:\..." that is neither folder nor file
  kDriveRoot = 4,         // "X:" of an existing drive
  kExistingFile = 8,      // "X:\..." naming a file
  kExistingFolder = 16,   // "X:\..." naming a folder
  kCollectionPlace = 32,  // "Archives...", "//..." or "NTW..."
  kOtherPlace = 64,       // anything else (My Computer, accessories, ...)
};

// The path is first normalised with FixPath (storage/gen_run.h). Any case of "Archives"
// counts.
int CheckFolder(std::string_view path);

// "f": 4 for a ready drive root (a path shorter than 4 characters), 0 for one not ready; else
// bit 1 when a file of that name exists and the path is neither "Archives" nor My Computer,
// bit 2 when a folder of that name exists and the path does not begin "Archives". A path
// beginning "NTW" gives 0 (the caller treats it as a folder).
int PathKindBits(std::string_view path, std::string_view myComputerName);

// The folder a path lies in: the text before its last "\" once one trailing "\" is dropped.
// A drive root ("C:\", "C:") has none and gives "".
std::string ParentFolder(std::string_view path);

// "fpt": the folder the "start here" option stores. A drive ("C:", or shorter) gets its "\";
// a longer path is replaced by its parent when the selection came from a list of items
// (`parentWanted`), else kept.
std::string StartupFolderFor(std::string_view path, bool parentWanted);

// What "up" looks at: the tree nodes are the caller's, only their tags are needed here.
struct UpContext {
  bool myComputer = false;        // My Computer is listed
  std::string curPath;            // the listed folder
  std::string selectedNodeTag;    // tag of the selected node of the tree in use
  std::string selectedParentTag;  // tag of that node's parent ("" without one)
};

// "up": where "Up" goes, always only the first ">" field of the place found: nothing from My
// Computer; inside a zip ("ZIP...") the selected node itself; else the parent node, or, when
// that has no tag, the parent folder of the listed folder ("" above a drive root).
std::string UpPlace(const UpContext& context);

}  // namespace kavo::window
