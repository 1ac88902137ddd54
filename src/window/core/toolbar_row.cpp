/*
 * Turns a toolbar source text into buttons. Spaces are dropped and underscores become spaces, then
 * the text is split at every comma and read in groups of kFieldsPerButton fields, one group per
 * button. Each button's `field` records where its group starts, offset by kToolbarHeaderFields.
 * FindButton then looks up a command key among the parsed buttons, skipping separators.
 */
#include "window/core/toolbar_row.h"

#include <algorithm>
#include <cstddef>

namespace kavo::window {
namespace {


// Adjacent separators give empty parts, and a trailing separator gives a last empty part, so field
// positions stay fixed.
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

DropDown DropDownOf(std::string_view flag) {
  // Any other flag, an empty one included, is a plain button.
  if (flag == "&") return DropDown::kArrow;
  if (flag == "*") return DropDown::kWholeButton;
  return DropDown::kNone;
}

}  // namespace

std::vector<ToolbarButton> ParseToolbarRow(std::string_view buttons, int row) {
  // The Go text ends with a comma after its two groups, so the row's own buttons start at a group
  // boundary.
  std::string text = row == kAddressToolbarRow ? std::string(kGoButtonText) : std::string();
  text += buttons;
  std::erase(text, ' ');
  std::replace(text.begin(), text.end(), '_', ' ');
  const std::vector<std::string> fields = SplitAt(text, ',');
  std::vector<ToolbarButton> parsed;
  // The lambda gives empty fields for a group cut short at the end.
  for (std::size_t first = 0; first < fields.size(); first += kFieldsPerButton) {
    auto field = [&](std::size_t offset) {
      return first + offset < fields.size() ? fields[first + offset] : std::string();
    };
    // The fields are read in order as caption, image key, flag, tooltip, menu and key. The second
    // group (first = 6) gets field 12.
    ToolbarButton button{field(0),
                         field(1),
                         DropDownOf(field(2)),
                         field(3),
                         field(4),
                         field(5),
                         kToolbarHeaderFields + static_cast<int>(first)};
    // The drop-down flag is not checked, so a group holding only a flag is dropped. A "-" caption
    // keeps separators. Dropped groups do not shift later buttons' field numbers.
    const bool empty = button.caption.empty() && button.imageKey.empty() && button.key.empty() &&
                       button.tooltip.empty() && button.menu.empty();
    if (!empty) parsed.push_back(std::move(button));
  }
  return parsed;
}

const ToolbarButton* FindButton(const std::vector<ToolbarButton>& buttons, std::string_view key) {
  const auto found = std::find_if(buttons.begin(), buttons.end(), [key](const ToolbarButton& b) {
    // Separators never match; the first button with the key is returned, as a pointer into
    // `buttons`.
    return !b.Separator() && b.key == key;
  });
  return found == buttons.end() ? nullptr : &*found;
}


}  // namespace kavo::window
