#include <time.h>

#include <array>
#include <chrono>
#include <optional>

#include "platform/enumerate.h"

namespace kavo::platform {

namespace {

// "YYYY-MM-DD HH:MM:SS": where each number starts, how many digits it has, and the
// separator that follows it.
struct Field {
  std::size_t offset;
  std::size_t digits;
  char separatorAfter;  // '\0' for the last field
};
constexpr std::size_t kDateTimeChars = 19;
constexpr std::array<Field, 6> kFields = {{
    {0, 4, '-'},    // year
    {5, 2, '-'},    // month
    {8, 2, ' '},    // day
    {11, 2, ':'},   // hour
    {14, 2, ':'},   // minute
    {17, 2, '\0'},  // second
}};
static_assert(kFields.back().offset + kFields.back().digits == kDateTimeChars);
static_assert(std::tuple_size_v<DateTimeBuffer> == kDateTimeChars);

constexpr int kTmYearBase = 1900;

std::optional<int> ReadField(std::string_view text, const Field& field) {
  int value = 0;
  for (std::size_t i = field.offset; i < field.offset + field.digits; ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + (text[i] - '0');
  }
  if (field.separatorAfter != '\0' && text[field.offset + field.digits] != field.separatorAfter) {
    return std::nullopt;
  }
  return value;
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[static_cast<std::size_t>(month - 1)];
}

bool InRange(int value, int low, int high) { return value >= low && value <= high; }

// The broken-down time the text names, checked field by field (mktime would quietly carry
// a 31 April into May).
std::optional<std::tm> ParseFields(std::string_view text) {
  if (text.size() != kDateTimeChars) return std::nullopt;
  std::array<int, kFields.size()> values{};
  for (std::size_t i = 0; i < kFields.size(); ++i) {
    const std::optional<int> value = ReadField(text, kFields[i]);
    if (!value) return std::nullopt;
    values[i] = *value;
  }
  const auto [year, month, day, hour, minute, second] = values;
  if (!InRange(month, 1, 12) || !InRange(day, 1, DaysInMonth(year, month)) ||
      !InRange(hour, 0, 23) || !InRange(minute, 0, 59) || !InRange(second, 0, 59)) {
    return std::nullopt;
  }
  std::tm fields{};
  fields.tm_year = year - kTmYearBase;
  fields.tm_mon = month - 1;
  fields.tm_mday = day;
  fields.tm_hour = hour;
  fields.tm_min = minute;
  fields.tm_sec = second;
  return fields;
}

// The seconds a FileTime can hold (its clock counts nanoseconds: about 1678 to 2262).
bool FitsFileTime(time_t since) {
  namespace chrono = std::chrono;
  const auto lowest = chrono::ceil<chrono::seconds>(FileTime::min().time_since_epoch()).count();
  const auto highest = chrono::floor<chrono::seconds>(FileTime::max().time_since_epoch()).count();
  return since >= lowest && since <= highest;
}

}  // namespace

// Digits written by hand: a build formats a date for every file, and snprintf was a sixth of
// an image's update.
std::string_view LocalDateTimeInto(FileTime time, DateTimeBuffer& buffer) {
  const auto seconds = std::chrono::floor<std::chrono::seconds>(time.time_since_epoch());
  const time_t since = static_cast<time_t>(seconds.count());
  std::tm local{};
  if (localtime_r(&since, &local) == nullptr) return {};
  const std::array<int, kFields.size()> values = {local.tm_year + kTmYearBase, local.tm_mon + 1,
                                                  local.tm_mday,  local.tm_hour,
                                                  local.tm_min,   local.tm_sec};
  constexpr int kMostYear = 9999;
  if (values[0] < 0 || values[0] > kMostYear) return {};
  for (std::size_t i = 0; i < kFields.size(); ++i) {
    int value = values[i];
    for (std::size_t d = kFields[i].digits; d-- > 0; value /= 10) {
      buffer[kFields[i].offset + d] = static_cast<char>('0' + value % 10);
    }
    if (kFields[i].separatorAfter != '\0') {
      buffer[kFields[i].offset + kFields[i].digits] = kFields[i].separatorAfter;
    }
  }
  return {buffer.data(), kDateTimeChars};
}

std::string LocalDateTimeText(FileTime time) {
  DateTimeBuffer buffer;
  return std::string(LocalDateTimeInto(time, buffer));
}

std::optional<FileTime> ParseLocalDateTime(std::string_view text) {
  std::optional<std::tm> fields = ParseFields(text);
  if (!fields) return std::nullopt;
  fields->tm_isdst = -1;  // the zone's rule for that date decides
  fields->tm_wday = -1;   // mktime sets it on success; its -1 result is also a valid time
  const time_t seconds = mktime(&*fields);
  if (fields->tm_wday < 0 || !FitsFileTime(seconds)) return std::nullopt;
  return FileTime(std::chrono::duration_cast<FileTime::duration>(std::chrono::seconds(seconds)));
}

}  // namespace kavo::platform
