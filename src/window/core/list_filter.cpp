/*
 * Applies the search box's filter text to a folder listing. ListFilter compiles the patterns once
 * when it is built, and Matches folds each name before testing it against them. SplitRows then
 * uses the filter to move the matching file rows ahead of the other rows that follow the first
 * file row.
 */
#include "window/core/list_filter.h"

#include <algorithm>
#include <string>

#include "search/search_patterns.h"
#include "storage/text.h"

namespace kavo::window {

namespace {

std::string_view TrimBlanks(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  // Only spaces are trimmed: "  a b " gives "a b".
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool IsFileRow(const search::PlaceRow& row) {
  return row.kind == search::RowKind::kFile || row.kind == search::RowKind::kZip;
}

}  // namespace

ListFilter::ListFilter(std::string_view filterText) {
  active_ = !TrimBlanks(filterText).empty();
  if (!active_) return;
  // The same patterns a search of the text tests: names are matched as they are stored.
  for (const std::string& pattern :
       search::SplitPatterns(search::SearchBoxPatterns(filterText, true, true))) {
    patterns_.emplace_back(pattern);
  }
}

bool ListFilter::Matches(std::string_view name) const {
  // A name matches when any one pattern matches, so an active filter that yielded no patterns
  // matches nothing.
  if (!active_) return false;
  const std::string folded = text::Fold(name);
  return std::any_of(patterns_.begin(), patterns_.end(),
                     [&](const search::CompiledPattern& p) { return p.Matches(folded); });
}

FilterSplit SplitRows(std::vector<search::PlaceRow>& rows, const ListFilter& filter) {
  // Rows before the first file row are never moved; with no file row, filesBegin is rows.size()
  // and the range is empty.
  const auto files = std::find_if(rows.begin(), rows.end(), IsFileRow);
  const auto filesBegin = static_cast<std::size_t>(files - rows.begin());
  if (!filter.Active()) return {filesBegin, filesBegin};
  const auto others = std::stable_partition(files, rows.end(), [&](const search::PlaceRow& row) {
    // IsFileRow is tested again because a non-file row after the first file must stay among the
    // others whatever its name.
    return IsFileRow(row) && filter.Matches(row.name);
  });
  return {filesBegin, static_cast<std::size_t>(others - rows.begin())};
}

}  // namespace kavo::window
