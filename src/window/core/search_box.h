// The search box's list and typing help, without the widgets: the fixed filter groups followed
// by the remembered searches, the completion of a typed text from that list, and which part
// of the box text a typed search takes.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kavo::window {

// The box's list: the fixed filter groups, then the remembered searches (newest first).
std::vector<std::string> SearchBoxEntries(const std::vector<std::string>& remembered);

// Whether list entry `index` is one of the fixed filter groups.
bool IsFilterGroupIndex(int index);
// Whether `text` is a fixed filter group as the list holds it.
bool IsFilterGroupText(std::string_view text);

// The remembered list after a successful search of `text`: the text first, no duplicate, at
// most kRememberedSearches entries. Filter groups and empty texts leave it as it was.
std::vector<std::string> RememberedAfter(std::vector<std::string> remembered,
                                         std::string_view text);

// A completion: the entry to show, with the typed part kept and the rest selected.
struct Completion {
  int index = -1;         // the entry chosen
  std::string text;       // its whole text
  std::size_t typed = 0;  // bytes of `text` the person typed; the rest is selected
};

// `AutoComplete`: with the caret at the end of a non-empty text, the first entry beginning
// with the text (letter case ignored) is shown when it begins with exactly the typed text
// (letter case counting) and is not the entry the box shows already. Nothing otherwise.
// `caret` is in bytes; `shown` the index of the entry the box text equals now, or -1.
std::optional<Completion> AutoComplete(std::string_view text, std::size_t caret,
                                       const std::vector<std::string>& entries, int shown);

// The text a typed search runs: the box text less its selected tail, the whole text when the
// caret is at the start. `selectionStart` is npos when nothing is selected.
std::string TypedSearchText(std::string_view text, std::size_t caret, std::size_t selectionStart);

}  // namespace kavo::window
