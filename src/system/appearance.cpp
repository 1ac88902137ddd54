/*
 * Converts between packed colour numbers and their red, green and blue parts, parses and formats
 * the stored font text, shades colours, and writes the colours and font to the settings store.
 * ColorNumberOf clamps each part to 0..255 before packing, so it reverses RgbOfColorNumber for any
 * number within 0..16777215.
 */
#include "system/appearance.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace kavo::startup {
namespace {

constexpr char kTrue[] = "True";
constexpr char kFalse[] = "False";

int Part(int value) { return std::clamp(value, 0, 255); }

}  // namespace

Rgb RgbOfColorNumber(int number) {
  // Each part is one byte: 258 gives red 2, green 1, blue 0.
  return {number & 0xFF, (number >> 8) & 0xFF, (number >> 16) & 0xFF};
}

int ColorNumberOf(Rgb rgb) {
  return Part(rgb.red) | (Part(rgb.green) << 8) | (Part(rgb.blue) << 16);
}

std::optional<StoredFont> ParseStoredFont(std::string_view value) {
  const std::size_t first = value.find('>');
  // A name is required: a value with no '>' or one that starts with '>' is rejected.
  if (first == std::string_view::npos || first == 0) return std::nullopt;
  const std::size_t second = value.find('>', first + 1);
  StoredFont font;
  font.name = std::string(value.substr(0, first));
  const std::string_view size = value.substr(
      first + 1, second == std::string_view::npos ? std::string_view::npos : second - first - 1);
  const auto [end, error] = std::from_chars(size.data(), size.data() + size.size(), font.size);
  // The size must be the whole text between the separators and above zero, so "Arial>10x>True" and
  // "Arial>0" both give nothing.
  if (error != std::errc() || end != size.data() + size.size() || font.size <= 0) {
    return std::nullopt;
  }
  font.bold = second != std::string_view::npos && value.substr(second + 1) == kTrue;
  return font;
}

std::string StoredFontText(const StoredFont& font) {
  char size[32];
  std::snprintf(size, sizeof size, "%g", font.size);
  return font.name + ">" + size + ">" + (font.bold ? kTrue : kFalse);
}

int ShiftColor(int color, int red, int green, int blue, int divisor, bool average) {
  if (divisor == 0) divisor = 1;
  const Rgb rgb = RgbOfColorNumber(color);
  // Example: parts 100, 100, 96 with red 20, green 20, blue 96 and divisor 2 give 60, 60 and (96 +
  // 96*96/192)/2 = 72; with average the result is 64.
  const Rgb shifted{Part((rgb.red + red) / divisor), Part((rgb.green + green) / divisor),
                    Part((rgb.blue + rgb.blue * blue / 192) / divisor)};
  if (average) return (shifted.red + shifted.green + shifted.blue) / 3;
  return ColorNumberOf(shifted);
}

bool WriteAppearance(EzIO& store, const Appearance& appearance) {
  store.SetStreamAs({}, kStreamCreate);
  store.Record("Cl10", std::to_string(appearance.backColor));
  store.Record("Cl0", std::to_string(appearance.foreColor));
  store.Record("fn", appearance.font);
  return store.SaveRecords();
}

}  // namespace kavo::startup
