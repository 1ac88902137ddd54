#include "window/core/history.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "storage/io.h"
#include "storage/utility_command.h"
#include "window/core/place_path.h"

namespace kavo::window {

namespace {

constexpr int kSelectedItemField = 3;  // of a search descriptor

std::string Field(std::string_view text, int part) { return io::VL(text, part, ">"); }

// A search list still on screen has the bare mode "S" as its first field and no folder; a
// place always names its folder in the second field.
bool IsSearchEntry(std::string_view entry) {
  return IsStoredSearch(entry) || (Field(entry, 0) == "S" && Field(entry, 1).empty());
}

}  // namespace

void History::Push(std::string descriptor) {
  if (CharCount(descriptor) <= 1) return;
  SetBackTooltip(descriptor);
  back_.insert(back_.begin(), std::move(descriptor));
}

void History::CutForward() { forward_.clear(); }

std::optional<std::string> History::Move(bool back, int steps,
                                         const std::string& currentDescriptor) {
  std::vector<std::string>& pressed = back ? back_ : forward_;
  std::vector<std::string>& other = back ? forward_ : back_;
  if (steps < 1 || pressed.size() < static_cast<std::size_t>(steps)) return std::nullopt;
  const auto target = pressed.begin() + (steps - 1);
  std::string opened = std::move(*target);
  // Seen from the target, the entries passed over lie the other way round: the one next to
  // the target is now the nearest, and the place being left the farthest of them.
  std::vector<std::string> passed(std::make_move_iterator(pressed.begin()),
                                  std::make_move_iterator(target));
  std::reverse(passed.begin(), passed.end());
  passed.push_back(currentDescriptor);
  pressed.erase(pressed.begin(), target + 1);
  other.insert(other.begin(), std::make_move_iterator(passed.begin()),
               std::make_move_iterator(passed.end()));
  // The tooltip names where Back now leads.
  if (back_.empty()) {
    backTooltip_.clear();
  } else {
    SetBackTooltip(back_.front());
  }
  return opened;
}

std::string History::Serialized(bool back) const {
  std::string text;
  for (const std::string& entry : back ? back_ : forward_) text += entry + "|";
  return text;
}

void History::SetBackTooltip(std::string_view descriptor) {
  backTooltip_ = "Go back to " + Field(descriptor, 0);
}

std::string PlaceDescriptor(std::string_view shortName, std::string_view curPath,
                            std::string_view selPath, bool selectionIsFile) {
  const std::string_view name = shortName.substr(shortName.rfind('\\') + 1);  // npos + 1 == 0
  std::string descriptor(name);
  descriptor += '>';
  descriptor += curPath;
  descriptor += '>';
  descriptor += selectionIsFile ? selPath : curPath;
  return descriptor;
}

std::string SearchDescriptor(std::string_view searchMode, std::string_view selectedKey) {
  std::string descriptor(searchMode);
  if (selectedKey.empty()) return descriptor;
  // A mode that stops short of the item field is filled up to it.
  std::size_t fields = 1;
  for (char c : descriptor) fields += c == '>';
  for (; fields < kSelectedItemField; ++fields) descriptor += '>';
  return io::VL(descriptor, kSelectedItemField, ">", selectedKey);
}

std::string EntryTarget(std::string_view entry) {
  return IsSearchEntry(entry) ? std::string(entry) : Field(entry, 2);
}

}  // namespace kavo::window
