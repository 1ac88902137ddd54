#include "window/core/toolbar_row.h"

#include <algorithm>
#include <cstddef>

namespace kavo::window {
namespace {

constexpr std::size_t kEntryKeyChars = 5;
constexpr std::size_t kMarkerChars = 2;

std::vector<std::string> SplitAt(std::string_view text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find(separator, start)) != std::string_view::npos;
       start = end + 1) {
    parts.emplace_back(text.substr(start, end - start));
  }
  parts.emplace_back(text.substr(start));
  return parts;
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) {
    text.replace(at, from.size(), to);
  }
}

DropDown DropDownOf(std::string_view flag) {
  if (flag == "&") return DropDown::kArrow;
  if (flag == "*") return DropDown::kWholeButton;
  return DropDown::kNone;
}

// Removes the first `marker` within the caption's first two characters; whether there was one.
bool TakeMarker(std::string& caption, char marker) {
  const std::size_t at = caption.substr(0, kMarkerChars).find(marker);
  if (at == std::string::npos) return false;
  caption.erase(at, 1);
  return true;
}

}  // namespace

std::vector<ToolbarButton> ParseToolbarRow(std::string_view buttons, int row) {
  std::string text = row == kAddressToolbarRow ? std::string(kGoButtonText) : std::string();
  text += buttons;
  std::erase(text, ' ');
  std::replace(text.begin(), text.end(), '_', ' ');
  const std::vector<std::string> fields = SplitAt(text, ',');
  std::vector<ToolbarButton> parsed;
  for (std::size_t first = 0; first < fields.size(); first += kFieldsPerButton) {
    auto field = [&](std::size_t offset) {
      return first + offset < fields.size() ? fields[first + offset] : std::string();
    };
    ToolbarButton button{field(0),
                         field(1),
                         DropDownOf(field(2)),
                         field(3),
                         field(4),
                         field(5),
                         kToolbarHeaderFields + static_cast<int>(first)};
    const bool empty = button.caption.empty() && button.imageKey.empty() && button.key.empty() &&
                       button.tooltip.empty() && button.menu.empty();
    if (!empty) parsed.push_back(std::move(button));
  }
  return parsed;
}

const ToolbarButton* FindButton(const std::vector<ToolbarButton>& buttons, std::string_view key) {
  const auto found = std::find_if(buttons.begin(), buttons.end(), [key](const ToolbarButton& b) {
    return !b.Separator() && b.key == key;
  });
  return found == buttons.end() ? nullptr : &*found;
}

std::vector<MenuEntry> ParseMenuList(std::string_view list) {
  std::string text(list);
  for (bool changed = true; changed;) {
    changed = false;
    if (text.ends_with("|-|")) {
      text.resize(text.size() - 3);
      changed = true;
    }
    if (text.starts_with('|')) {
      text.erase(0, 1);
      changed = true;
    } else if (text.starts_with("-|")) {
      text.erase(0, 2);
      changed = true;
    }
  }
  ReplaceAll(text, "|-||-|", "|-|");
  ReplaceAll(text, "||", "|");
  std::vector<MenuEntry> entries;
  if (text.empty()) return entries;
  for (std::string& part : SplitAt(text, '|')) {
    MenuEntry entry;
    const std::size_t mark = part.find('>');
    if (mark != std::string::npos) {
      entry.tag = part.substr(mark + 1);
      part.resize(mark);
    }
    entry.ticked = TakeMarker(part, '<');
    entry.disabled = TakeMarker(part, '/');
    if (part.empty()) continue;  // an empty caption makes no entry
    entry.separator = part == "-";
    entry.caption = std::move(part);
    entries.push_back(std::move(entry));
  }
  return entries;
}

std::string MenuEntryKey(std::string_view caption) {
  std::string key(caption);
  std::erase(key, '<');
  key.resize(std::min(key.size(), kEntryKeyChars));
  for (char& c : key) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return key;
}

}  // namespace kavo::window
