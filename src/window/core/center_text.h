#pragma once

// Text laid out for a box of a given width: broken into lines at blanks and punctuation,
// lines too wide on their own shortened with "...", optionally centred with blanks, and cut
// short when the box is not tall enough. Sizes are twips; the caller measures the text.

#include <functional>
#include <string>
#include <string_view>

namespace kavo::window {

struct TextMeasure {
  std::function<int(std::string_view)> width;  // one line's width
  int lineHeight = 0;
};

inline constexpr int kCenterTextCentred = 1;  // flags bit 0
// Room kept below the text.
inline constexpr int kCenterTextMargin = 300;

// The lines end in CR LF. With `maxHeight` > 0 the text stops with "..." where it would no
// longer fit; with `maxHeight` 0 the height the text needs is returned through it.
std::string CenterText(std::string_view text, int maxWidth, int& maxHeight, int flags,
                       const TextMeasure& measure);

// How many characters of a `length`-character title stay before "..." when the title is
// `textWidth` wide and the label `labelWidth`; -1 when the whole title fits.
int ShortTitleLength(int length, int labelWidth, int textWidth);

}  // namespace kavo::window
