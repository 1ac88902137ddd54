#include "storage/file_size_text.h"

#include <cmath>
#include <cstdio>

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
  std::string text(digits);
  const std::size_t point = text.find('.');
  std::size_t wholeEnd = point == std::string::npos ? text.size() : point;
  for (; wholeEnd > 3; wholeEnd -= 3) text.insert(wholeEnd - 3, ",");
  return text;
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
