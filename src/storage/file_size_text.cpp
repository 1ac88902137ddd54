#include "storage/file_size_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "storage/utility_command.h"

namespace kavo {

namespace {

constexpr double kKilo = 1024.0;
constexpr double kMega = kKilo * kKilo;
constexpr double kGiga = kMega * kKilo;
constexpr double kLastByteCount = kKilo - 1;

// `value` with `decimals` decimals (halves away from zero) and its whole part grouped by
// thousands.
std::string Grouped(double value, int decimals) {
  const double scale = std::pow(10.0, decimals);
  const double rounded = std::round(value * scale) / scale;
  char digits[64];
  std::snprintf(digits, sizeof digits, "%.*f", decimals, rounded);
  const std::string_view text(digits);
  const std::size_t wholeEnd = std::min(text.find('.'), text.size());
  std::string grouped;
  for (std::size_t i = 0; i < wholeEnd; ++i) {
    if (i > 0 && (wholeEnd - i) % 3 == 0) grouped.push_back(',');
    grouped.push_back(text[i]);
  }
  return grouped.append(text.substr(wholeEnd));
}

// Megabytes keep about three significant digits: 7 digits of bytes (1 to 9.99 MB) get two
// decimals, 8 digits one, more none.
int MegabyteDecimals(double bytes) {
  constexpr double kEightDigits = 1e7;
  constexpr double kNineDigits = 1e8;
  if (bytes < kEightDigits) return 2;
  if (bytes < kNineDigits) return 1;
  return 0;
}

}  // namespace

std::string FormatFileSize(double bytes) {
  if (bytes < 0) return {};
  if (bytes <= kLastByteCount) return NumberText(bytes) + " Bytes";
  if (bytes < kKilo) return {};
  if (bytes < kMega) return Grouped(bytes / kKilo, 2) + " KB";
  if (bytes < kGiga) return Grouped(bytes / kMega, MegabyteDecimals(bytes)) + " MB";
  return Grouped(bytes / kGiga, 2) + " GB";
}

}  // namespace kavo
