// The run-time list menu text: entries separated by "|", each a caption, optionally ">" and a
// tag; "-" is a separator; "<" among a caption's first characters ticks it and "/" disables it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kavo::window {

struct ListMenuEntry {
  std::string caption;  // markers removed
  std::string tag;      // the text after the first ">", empty without one
  bool separator = false;
  bool ticked = false;
  bool disabled = false;
};

// The entries a list text shows: leading "|" and "-|" and a trailing "|-|" dropped, doubled
// separators and empty entries left out.
std::vector<ListMenuEntry> ParseListMenu(std::string_view list);

// The key a chosen entry runs by: the caption's first five characters, lower-cased, "<"
// removed.
std::string MenuEntryKey(std::string_view caption);

}  // namespace kavo::window
