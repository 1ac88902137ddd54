#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <string>

#include "storage/utility_command.h"

namespace kavo {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Blanks, tabs and line ends may stand before a number in a command argument.
bool IsLeadingBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Removes the zeros a fixed-point fraction ends with, and the point when nothing is left.
void TrimFraction(std::string& digits) {
  if (digits.find('.') == std::string::npos) return;
  while (digits.back() == '0') digits.pop_back();
  if (digits.back() == '.') digits.pop_back();
}

}  // namespace

double LeadingNumber(std::string_view text, std::size_t* length) {
  std::size_t pos = 0;
  while (pos < text.size() && IsLeadingBlank(text[pos])) ++pos;
  const std::size_t start = pos;
  if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) ++pos;
  const std::size_t digitsStart = pos;
  bool point = false;
  for (; pos < text.size(); ++pos) {
    if (text[pos] == '.' && !point) {
      point = true;
    } else if (!IsDigit(text[pos])) {
      break;
    }
  }
  // No exponent: "5d2" in a duration is a unit letter and a stray digit, not 500.
  const bool hasDigit = std::any_of(text.begin() + digitsStart, text.begin() + pos, IsDigit);
  if (length) *length = hasDigit ? pos : 0;
  if (!hasDigit) return 0.0;
  // from_chars takes no "+" and ignores the locale (a window may have set one with ",").
  const std::size_t from = text[start] == '+' ? start + 1 : start;
  double value = 0.0;
  std::from_chars(text.data() + from, text.data() + pos, value);
  return value;
}

long long WholeNumber(std::string_view text) {
  constexpr double kLimit = 9.2e18;  // inside long long, so the rounding below is defined
  const double value = std::clamp(LeadingNumber(text), -kLimit, kLimit);
  return std::llrint(value);  // the default rounding mode rounds halves to even
}

int SmallWholeNumber(std::string_view text) {
  return static_cast<int>(std::clamp<long long>(WholeNumber(text), INT_MIN, INT_MAX));
}

std::string NumberText(double value) {
  if (value == 0 || !std::isfinite(value)) return "0";  // also drops the sign of -0
  // Room for the widest fixed-point double.
  char buffer[400];
  const double magnitude = std::fabs(value);
  if (magnitude >= 1e15 || magnitude < 1e-4) {
    const auto end =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 14);
    std::string text(buffer, end.ptr);  // 15 significant digits, "1.50000000000000e+15"
    const std::size_t e = text.find('e');
    std::string mantissa = text.substr(0, e);
    TrimFraction(mantissa);
    return mantissa + "E" + text.substr(e + 1);
  }
  // Fixed point with 15 significant digits: as many decimals as the integer part leaves.
  const int integerDigits = static_cast<int>(std::floor(std::log10(magnitude))) + 1;
  const int decimals = std::max(0, 15 - integerDigits);
  const auto end =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  std::string text(buffer, end.ptr);
  TrimFraction(text);
  return text;
}

}  // namespace kavo
