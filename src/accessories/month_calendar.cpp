/*
 * Places the days of a month in a week grid that starts on Sunday. ParseMonth accepts only
 * "YYYY-MM" for the years 1601 to 9999. FirstWeekday turns the day count from 1970-01-01 given by
 * DaysFromCivil into a weekday. CellOfDay and WeekRows derive grid positions from that weekday and
 * from DaysInMonth.
 */
#include "accessories/month_calendar.h"

#include <charconv>

namespace kavo::accessories {

namespace {

constexpr int kFirstYear = 1601;  // the proleptic calendar holds before; file times start here
constexpr int kLastYear = 9999;
constexpr int kDaysInWeek = 7;

// Gregorian rule: 2000 is a leap year and 1900 is not.
bool IsLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

std::optional<int> Digits(std::string_view text) {
  int value = 0;
  for (char c : text) {
    // The digit check comes first because from_chars also accepts a leading "-". An empty text
    // passes the loop and then fails in from_chars.
    if (c < '0' || c > '9') return std::nullopt;
  }
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Days from 1970-01-01 (Howard Hinnant's days_from_civil).
long DaysFromCivil(int year, int month, int day) {
  // January and February count as months of the year before, so a leap day falls at the end of the
  // counted year. Traced through, 1970-01-01 gives 0.
  year -= month <= 2 ? 1 : 0;
  const long era = (year >= 0 ? year : year - 399) / 400;
  const long yearOfEra = year - era * 400;
  const long dayOfYear = (153L * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

}  // namespace

std::optional<Month> ParseMonth(std::string_view text) {
  if (text.size() != 7 || text[4] != '-') return std::nullopt;
  const std::optional<int> year = Digits(text.substr(0, 4));
  const std::optional<int> month = Digits(text.substr(5, 2));
  if (!year || !month || *year < kFirstYear || *year > kLastYear || *month < 1 || *month > 12) {
    return std::nullopt;
  }
  return Month{*year, *month};
}

int DaysInMonth(Month month) {
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month.month == 2 && IsLeap(month.year)) return 29;
  // month.month must be between 1 and 12, which ParseMonth ensures.
  return kDays[month.month - 1];
}

int FirstWeekday(Month month) {
  constexpr long kThursday = 4;  // 1970-01-01, counted from Sunday = 0
  const long days = DaysFromCivil(month.year, month.month, 1);
  // The second modulo keeps days before 1970 (negative counts) in 0..6. Day 0 gives 4, and the
  // function returns 5, which is Thursday.
  const long sundayBased = ((days + kThursday) % kDaysInWeek + kDaysInWeek) % kDaysInWeek;
  return static_cast<int>(sundayBased) + 1;
}

DayCell CellOfDay(Month month, int day) {
  // For a month starting on Thursday (5), day 10 gets slot 13, which is row 1, column 6.
  const int slot = FirstWeekday(month) - 1 + day - 1;
  return {slot / kDaysInWeek, slot % kDaysInWeek};
}

// A 31-day month starting on Saturday ends in slot 36, row 5, so it needs 6 rows. A 28-day
// February starting on Sunday needs 4.
int WeekRows(Month month) { return CellOfDay(month, DaysInMonth(month)).row + 1; }

}  // namespace kavo::accessories
