/*
 * Builds the search box's entry list with the fixed filter groups ahead of the remembered
 * searches, so an entry index below the group count is always a filter group. RememberedAfter
 * keeps the remembered searches newest first, without duplicates and within a size cap, and the
 * entries are rebuilt from its result. AutoComplete's index points into that same combined list.
 * TypedSearchText drops a selected completion tail before a search runs.
 */
#include "window/core/search_box.h"

#include <algorithm>

#include "search/search_driver.h"
#include "storage/text.h"

namespace kavo::window {

std::vector<std::string> SearchBoxEntries(const std::vector<std::string>& remembered) {
  std::vector<std::string> entries(search::kFilterGroups.begin(), search::kFilterGroups.end());
  entries.insert(entries.end(), remembered.begin(), remembered.end());
  return entries;
}

// This test holds only because SearchBoxEntries puts every filter group in front of the remembered
// searches.
bool IsFilterGroupIndex(int index) {
  return index >= 0 && index < static_cast<int>(search::kFilterGroups.size());
}

bool IsFilterGroupText(std::string_view text) {
  return std::find(search::kFilterGroups.begin(), search::kFilterGroups.end(), text) !=
         search::kFilterGroups.end();
}

std::vector<std::string> RememberedAfter(std::vector<std::string> remembered,
                                         std::string_view text) {
  // Filter groups are never remembered, so they cannot appear a second time in the entries.
  if (text.empty() || IsFilterGroupText(text)) return remembered;
  // Every exactly equal copy goes before the text moves to the front: ["b","a"] with "a" gives
  // ["a","b"].
  std::erase(remembered, text);
  remembered.insert(remembered.begin(), std::string(text));
  // The oldest searches at the end are the ones cut.
  if (remembered.size() > static_cast<std::size_t>(search::kRememberedSearches)) {
    remembered.resize(search::kRememberedSearches);
  }
  return remembered;
}

std::optional<Completion> AutoComplete(std::string_view text, std::size_t caret,
                                       const std::vector<std::string>& entries, int shown) {
  // A caret anywhere but the end gives no completion.
  if (text.empty() || caret != text.size()) return std::nullopt;
  // The search stops at the first match ignoring case, and filter groups come first, so a group
  // wins over a remembered search.
  const auto first = std::find_if(entries.begin(), entries.end(), [&](const std::string& entry) {
    return text::StartsWithIgnoreCase(entry, text);
  });
  if (first == entries.end()) return std::nullopt;
  const int index = static_cast<int>(first - entries.begin());
  // A differently written prefix is left as typed: the person's letter case wins.
  if (!first->starts_with(text) || index == shown) return std::nullopt;
  return Completion{index, *first, text.size()};
}

std::string TypedSearchText(std::string_view text, std::size_t caret, std::size_t selectionStart) {
  // Otherwise the text before the selection is kept; min keeps a selection start past the end from
  // cutting.
  if (caret == 0 || selectionStart == std::string_view::npos) return std::string(text);
  return std::string(text.substr(0, std::min(selectionStart, text.size())));
}

}  // namespace kavo::window
