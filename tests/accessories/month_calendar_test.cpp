#include "accessories/month_calendar.h"

#include <gtest/gtest.h>

#include <string>

namespace kavo::accessories {
namespace {

struct MonthCase {
  Month month;
  int firstWeekday;  // 1 = Sunday
  int days;
  int rows;
};

// Weekdays checked against a printed calendar.
constexpr MonthCase kMonths[] = {
    {{2024, 2}, 5, 29, 5},  // leap February, starts on a Thursday
    {{2023, 2}, 4, 28, 5},
    {{2015, 2}, 1, 28, 4},  // starts on a Sunday and fills exactly four weeks
    {{2024, 9}, 1, 30, 5},  // starts on a Sunday
    {{2024, 6}, 7, 30, 6},  // starts on a Saturday: six rows
    {{1900, 2}, 5, 28, 5},  // a century is no leap year...
    {{2000, 2}, 3, 29, 5},  // ...unless it divides by 400
    {{2026, 12}, 3, 31, 5},
};

TEST(MonthCalendarTest, FirstWeekdayDaysAndRows) {
  for (const MonthCase& c : kMonths) {
    SCOPED_TRACE(std::to_string(c.month.year) + "-" + std::to_string(c.month.month));
    EXPECT_EQ(FirstWeekday(c.month), c.firstWeekday);
    EXPECT_EQ(DaysInMonth(c.month), c.days);
    EXPECT_EQ(WeekRows(c.month), c.rows);
    const DayCell first = CellOfDay(c.month, 1);
    EXPECT_EQ(first.row, 0);
    EXPECT_EQ(first.column, c.firstWeekday - 1);
    const DayCell last = CellOfDay(c.month, c.days);
    EXPECT_EQ(last.row, c.rows - 1);
    EXPECT_EQ(last.column, (c.firstWeekday - 1 + c.days - 1) % 7);
  }
}

TEST(MonthCalendarTest, EverySundayStartsARow) {
  const Month september{2024, 9};  // the 1st, 8th, 15th, 22nd and 29th are Sundays
  for (int day = 1; day <= 29; day += 7) {
    EXPECT_EQ(CellOfDay(september, day).column, 0) << day;
    EXPECT_EQ(CellOfDay(september, day).row, (day - 1) / 7) << day;
  }
  EXPECT_EQ(CellOfDay(september, 7).column, 6);
}

struct ParseCase {
  const char* text;
  std::optional<Month> month;
};

const ParseCase kParseCases[] = {
    {"2024-02", Month{2024, 2}}, {"1601-01", Month{1601, 1}},  {"9999-12", Month{9999, 12}},
    {"2024-2", std::nullopt},  // the month has two digits
    {"2024-13", std::nullopt},   {"2024-00", std::nullopt},    {"24-02", std::nullopt},
    {"2024/02", std::nullopt},   {"2024-02-01", std::nullopt},  // a day is not a month
    {" 2024-02", std::nullopt},  {"+024-02", std::nullopt},    {"2024--2", std::nullopt},
    {"1600-12", std::nullopt},  // before the first year a file time can hold
    {"", std::nullopt},
};

TEST(MonthCalendarTest, ParsesOnlyYearDashMonth) {
  for (const ParseCase& c : kParseCases) {
    EXPECT_EQ(ParseMonth(c.text), c.month) << '"' << c.text << '"';
  }
}

}  // namespace
}  // namespace kavo::accessories
