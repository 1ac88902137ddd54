// "inf": the information text of a listed item (type, date, size), as the item list's tooltip
// shows it. Lines end with "\n".
#pragma once

#include <string>

#include "storage/utility_command.h"

namespace kavo {

// What the item list knows of the item besides its paths (columns may be empty).
struct ItemColumns {
  std::string type;           // "Type"
  std::string size;           // " Size"
  std::string totalSize;      // "Total Size " (images in Archives)
  std::string dateModified;   // "Date Modified"
  std::string iconKey;        // holds "vZ" for an entry inside a zip archive
  std::string extensionType;  // the known description of the extension, when "Type" is empty
};

struct ItemInfoRequest {
  std::string path;  // the real path (a favourite's key holds its target after "/</")
  std::string key;   // the raw key
  std::string mode;  // the browse mode: "S..." search results, "C" images in Archives
  ItemColumns columns;
};

inline constexpr char kItemMissing[] = "Item Missing. Please refresh the local disks image.";

// In search results the text begins with the item's folder ("Path: ", its short display form);
// a folder there gets nothing more. Otherwise "Type: ". Then "Date Modified: " and "Size: ",
// read from the file when it exists, else from the columns; a missing item of a drive gets
// kItemMissing in front.
std::string ItemInfoText(const DisplayPaths& paths, const ItemInfoRequest& request);

}  // namespace kavo
