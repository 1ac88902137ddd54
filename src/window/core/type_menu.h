// The "Select Type" entries of the filter menus: one entry per file type of the listed items,
// with the number of files and their total size, in the run-time list menu text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kavo::window {

// One item of the item list as the type menu reads it.
struct TypeMenuItem {
  std::string key;
  std::string name;
  std::string sizeText;  // the Size column, "1,234 KB"
  std::string type;      // the type description of the name's extension
  bool isFile = false;   // the key names an existing file
};

struct TypeMenuInput {
  std::vector<TypeMenuItem> items;
  std::string searchText;  // the search box text, which filters the listing
  std::string itemKey;     // the selected item's key
  bool searchView = false;
  // The menu being filled has no entries yet: "Reset Filter" and the selected item's type go
  // first. `itemType` is the type description of the selected item's extension.
  bool withHead = false;
  std::string itemType;
};

// The name an item key ends with: the text after its last "\\" (or "/").
std::string_view KeyName(std::string_view key);
// The text after the last "." of a name; empty without one.
std::string_view NameExtension(std::string_view name);

// The entry label: "Text Document Files(txt)" for 12 txt files of type "Text Document".
std::string TypeLabel(std::string_view type, std::string_view extension, std::uint64_t count);

// The list text: per type (sorted by description, ignoring case) a caption of the file count
// behind four blanks ("<" ticks the selected item's type, "</" the type the search text
// already filters, "/" in front in a search view), the label, a tab and the total in KB, and
// the tag "." + extension.
std::string TypeMenuText(const TypeMenuInput& input);

}  // namespace kavo::window
