// Durations in words and back: the backup settings and the status texts speak them.
#include <array>
#include <cstdlib>
#include <string>

#include "storage/utility_command.h"

namespace kavo {

namespace {

struct TimeUnit {
  long long below;    // the unit serves seconds under this
  long long seconds;  // the unit's length
  std::string_view name;
};

constexpr long long kMonthSeconds = 31 * 86400;
constexpr std::array<TimeUnit, 5> kTimeUnits = {{
    {60, 1, " Sec"},
    {3600, 60, " Min"},
    {86400, 3600, " Hr"},
    {kMonthSeconds, 86400, " Day"},
    {0, kMonthSeconds, " Month"},  // everything longer
}};

const TimeUnit& UnitFor(long long seconds) {
  for (const TimeUnit& unit : kTimeUnits) {
    if (unit.below != 0 && seconds < unit.below) return unit;
  }
  return kTimeUnits.back();
}

// The seconds a unit letter stands for; days when there is none, nothing for an unknown one.
long long SecondsPerUnit(std::string_view rest) {
  if (rest.empty()) return 86400;
  switch (rest.front()) {
    case 's':
    case 'S':
      return 1;
    case 'm':
    case 'M':
      return 60;
    case 'h':
    case 'H':
      return 3600;
    case 'd':
    case 'D':
      return 86400;
    default:
      return 0;
  }
}

// At least two digits, the sign in front: 5 -> "05", -5 -> "-05", 100 -> "100".
std::string TwoDigits(long long n) {
  std::string digits = std::to_string(std::llabs(n));
  if (digits.size() < 2) digits.insert(0, 1, '0');
  return n < 0 ? "-" + digits : digits;
}

}  // namespace

std::string SecondsToWords(long long seconds) {
  const TimeUnit& unit = UnitFor(seconds);
  std::string words = NumberText(static_cast<double>(seconds) / static_cast<double>(unit.seconds));
  words += unit.name;
  if (unit.seconds < seconds) words += 's';  // 1 Min, but 1.5 Mins
  return words;
}

std::string WordsToSeconds(std::string_view words) {
  std::string packed;  // "3 d" means "3d"
  for (char c : words) {
    if (c != ' ') packed += c;
  }
  // The unit is the letter right after the number as typed ("5minutes" is 5m).
  std::size_t numberLength = 0;
  const double value = LeadingNumber(packed, &numberLength);
  const long long unit = SecondsPerUnit(std::string_view(packed).substr(numberLength));
  return NumberText(value * static_cast<double>(unit));
}

std::string MinutesSeconds(long long seconds) {
  return TwoDigits(seconds / 60) + ":" + TwoDigits(seconds % 60);
}

std::string BackupTermText(std::string_view count, long long delaySeconds) {
  constexpr std::string_view kLead = " Term Backup: ";
  const double copies = LeadingNumber(count);
  if (copies == 0) return std::string(kLead) + "None";  // also an empty count
  std::string text(kLead);
  text += count;
  text += copies == 1 ? " Copy" : " Copies";
  text += " Updatable After ";
  text += SecondsToWords(delaySeconds);
  return text;
}

void RegisterTimeWords(UtilityCommandTable& table) {
  table.Register("s2h", [](UtilityContext&, std::string& a1, std::string&, std::string&) {
    return SecondsToWords(WholeNumber(a1));
  });
  table.Register("h2s", [](UtilityContext&, std::string& a1, std::string&, std::string&) {
    return WordsToSeconds(a1);
  });
  table.Register("Time", [](UtilityContext&, std::string& a1, std::string&, std::string&) {
    return MinutesSeconds(WholeNumber(a1));
  });
  table.Register("bkt", [](UtilityContext&, std::string& a1, std::string& a2, std::string&) {
    return BackupTermText(a1, WholeNumber(a2));
  });
}

}  // namespace kavo
