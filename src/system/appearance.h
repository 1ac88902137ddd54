// The window's own colours and font as the settings keep them: colours as decimal colour
// numbers (red in the low byte, then green, then blue), the font as name ">" size ">" bold.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "storage/ezio.h"

namespace kavo::startup {

inline constexpr int kDefaultForeColor = 0;         // black
inline constexpr int kDefaultBackColor = 16777215;  // white

struct Rgb {
  int red = 0;
  int green = 0;
  int blue = 0;
  bool operator==(const Rgb&) const = default;
};

Rgb RgbOfColorNumber(int number);
int ColorNumberOf(Rgb rgb);

struct StoredFont {
  std::string name;
  double size = 0;
  bool bold = false;
  bool operator==(const StoredFont&) const = default;
};

// Nothing for an empty or unreadable value: the desktop's font is used then.
std::optional<StoredFont> ParseStoredFont(std::string_view value);
std::string StoredFontText(const StoredFont& font);

// A colour shaded by adding r, g, b to its parts and dividing by `divisor` (0 counts as 1),
// each part kept within 0..255; blue grows in proportion to itself. With `average` the
// brightness (the mean of the three parts) instead.
int ShiftColor(int color, int red, int green, int blue, int divisor, bool average);

struct Appearance {
  int foreColor = kDefaultForeColor;
  int backColor = kDefaultBackColor;
  std::string font;  // "fn" as stored; "" the desktop's own
  bool operator==(const Appearance&) const = default;
};

// Stores "Cl0", "Cl10" and "fn" in the default record set and saves it. False when the
// settings could not be written.
bool WriteAppearance(EzIO& store, const Appearance& appearance);

}  // namespace kavo::startup
