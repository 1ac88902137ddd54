/*
 * Parses the list menu text into entries. ParseListMenu first strips leading and trailing
 * separator pieces with TrimEnds, then splits on "|". A "-" piece becomes a separator entry, and
 * any other piece has its tag cut off at the first ">" before TakeMarkers turns "<" and "/"
 * markers into the ticked and disabled flags. MenuEntryKey works apart from the parser and reduces
 * a caption to the key a chosen entry runs by.
 */
#include "window/core/list_menu.h"

#include <algorithm>

namespace kavo::window {
namespace {

constexpr std::string_view kSeparatorEntry = "-";
constexpr std::size_t kEntryKeyChars = 5;
constexpr std::size_t kMarkerSpan = 3;  // "/</" in front of a caption is still all markers

bool IsMarker(char c) { return c == '<' || c == '/'; }

void Mark(ListMenuEntry& entry, char marker) {
  if (marker == '<') entry.ticked = true;
  if (marker == '/') entry.disabled = true;
}

// Markers lead the caption; one may also follow a first character of another kind.
void TakeMarkers(ListMenuEntry& entry) {
  std::string& caption = entry.caption;
  std::size_t leading = 0;
  // Up to three leading markers are read: "</Save" becomes ticked and disabled with the caption
  // "Save".
  while (leading < caption.size() && leading < kMarkerSpan && IsMarker(caption[leading])) {
    Mark(entry, caption[leading]);
    ++leading;
  }
  caption.erase(0, leading);
  // This applies only when no marker leads: "&<Open" becomes ticked with the caption "&Open".
  if (leading == 0 && caption.size() > 1 && IsMarker(caption[1])) {
    Mark(entry, caption[1]);
    caption.erase(1, 1);
  }
}

std::string_view TrimEnds(std::string_view list) {
  // Loops until nothing changes: "|-|A|B|-|" loses "|-|" at the end, then "|" and "-|" at the
  // start, leaving "A|B".
  for (bool changed = true; changed;) {
    changed = false;
    if (list.ends_with("|-|")) {
      list.remove_suffix(3);
      changed = true;
    }
    if (list.starts_with("|")) {
      list.remove_prefix(1);
      changed = true;
    } else if (list.starts_with("-|")) {
      list.remove_prefix(2);
      changed = true;
    }
  }
  return list;
}

}  // namespace

std::vector<ListMenuEntry> ParseListMenu(std::string_view list) {
  std::vector<ListMenuEntry> entries;
  list = TrimEnds(list);
  std::size_t start = 0;
  // The <= lets the text after the last "|" be read; an empty list yields one empty piece, which
  // is skipped.
  while (start <= list.size()) {
    std::size_t end = list.find('|', start);
    if (end == std::string_view::npos) end = list.size();
    const std::string_view text = list.substr(start, end - start);
    start = end + 1;
    if (text.empty()) continue;
    ListMenuEntry entry;
    if (text == kSeparatorEntry) {
      // A separator is never first or doubled; a final one is removed after the loop.
      if (entries.empty() || entries.back().separator) continue;
      entry.separator = true;
      entries.push_back(entry);
      continue;
    }
    const std::size_t tagAt = text.find('>');
    entry.caption = std::string(text.substr(0, tagAt));
    if (tagAt != std::string_view::npos) entry.tag = std::string(text.substr(tagAt + 1));
    TakeMarkers(entry);
    // An entry made only of markers, such as "</", is dropped.
    if (entry.caption.empty()) continue;
    entries.push_back(std::move(entry));
  }
  if (!entries.empty() && entries.back().separator) entries.pop_back();
  return entries;
}

std::string MenuEntryKey(std::string_view caption) {
  std::string key(caption);
  std::erase(key, '<');
  // Example: "<Open File" gives "open ". The cut comes after "<" is removed, and only ASCII A–Z is
  // lowered.
  key.resize(std::min(key.size(), kEntryKeyChars));
  for (char& c : key) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return key;
}

}  // namespace kavo::window
