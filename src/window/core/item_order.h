// The order of the item list when a column header is clicked: numbers by value, dates by time,
// texts ignoring case, folders always first, and the files that match the search field kept
// above the separator where the listing put them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kavo::window {

enum class SortKind { kText, kNumber, kDate };

// " Size", "Total Size " and "Free Space " hold numbers; titles beginning "Da" or "La" dates.
SortKind SortKindOfTitle(std::string_view title);

// One row as the sort sees it.
struct OrderEntry {
  std::string text;                     // the cell's text in the sorted column
  std::string name;                     // the Name column's text: ties go by it
  std::optional<std::uint64_t> number;  // kNumber: the value when known (bytes)
  bool folder = false;
  bool separator = false;  // the dotted line after the files that match the search field
};

// The rows' new order as indexes into `rows`: folders sorted first, then the files above the
// separator and the separator itself as they were, then the other files sorted. Equal keys
// keep their present order.
std::vector<std::size_t> SortedRows(const std::vector<OrderEntry>& rows, SortKind kind,
                                    bool descending);

// The number a cell shows: "1,234 KB" is 1234 KiB in bytes, "3.5 GB" 3.5 GiB, plain digits
// themselves; nothing when the text holds no number.
std::optional<std::uint64_t> NumberOfText(std::string_view text);

// A date text as digits that sort by time: "2024-05-06 7:08:09" gives "20240506070809" (one-digit
// parts padded, missing time parts zero); an empty text, or one not starting with a year,
// gives "", which sorts before every date.
std::string DateSortKey(std::string_view text);

}  // namespace kavo::window
