// The month a wallpaper calendar shows: where each day sits in the grid. Pure functions.
#pragma once

#include <optional>
#include <string_view>

namespace kavo::accessories {

struct Month {
  int year = 0;
  int month = 0;  // 1..12
  constexpr bool operator==(const Month&) const = default;
};

// "YYYY-MM" (four-digit year 1601..9999, two-digit month); nothing else.
std::optional<Month> ParseMonth(std::string_view text);

int DaysInMonth(Month month);
// 1 = Sunday ... 7 = Saturday, the weekday of the month's first day.
int FirstWeekday(Month month);

// A day's place in the grid: weeks run Sunday to Saturday, row 0 holds the 1st.
struct DayCell {
  int row = 0;
  int column = 0;  // 0 = Sunday
};
DayCell CellOfDay(Month month, int day);
int WeekRows(Month month);

}  // namespace kavo::accessories
