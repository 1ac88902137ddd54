/*
 * Lays text out for a box of given width by splitting it into pieces that end at a break
 * character. Pieces gather into a line until the next one would overflow. A full line is shortened
 * if it is too wide on its own, optionally centred, and ended with CR LF. After each piece the
 * height used is checked against maxHeight.
 */
#include "window/core/center_text.h"

#include <algorithm>

namespace kavo::window {
namespace {

// Where a line may break, tried in this order: the first of them the rest holds wins.
constexpr std::string_view kBreakCharacters = " .,!-:;'\"\\/";
constexpr std::string_view kEllipsis = "...";
constexpr std::string_view kLineEnd = "\r\n";

std::string_view NextPiece(std::string_view rest) {
  for (const char breaker : kBreakCharacters) {
    // The list order decides, not the position in the text: in "a.b c" the blank wins, so the
    // piece is "a.b ".
    const size_t at = rest.find(breaker);
    if (at != std::string_view::npos) return rest.substr(0, at + 1);
  }
  return rest;
}

std::string RightTrimmed(std::string_view text) {
  const size_t end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string() : std::string(text.substr(0, end + 1));
}

// A line too wide on its own loses characters until it fits with "..." after it.
std::string Shortened(std::string line, int maxWidth, const TextMeasure& measure) {
  if (measure.width(line) <= maxWidth) return line;
  while (!line.empty() && measure.width(line + std::string(kEllipsis)) > maxWidth) {
    line.pop_back();
  }
  return line + std::string(kEllipsis);
}

std::string Centred(const std::string& line, int maxWidth, const TextMeasure& measure) {
  const int blank = measure.width(" ");
  if (blank <= 0) return line;
  const int blanks = (maxWidth - measure.width(line)) / (2 * blank);
  return std::string(static_cast<size_t>(std::max(0, blanks)), ' ') + line;
}

int TextHeight(const std::string& text, int lineHeight) {
  int lines = 1;
  for (size_t at = text.find(kLineEnd); at != std::string::npos;
       at = text.find(kLineEnd, at + kLineEnd.size())) {
    ++lines;
  }
  return lines * lineHeight;
}

}  // namespace

std::string CenterText(std::string_view text, int maxWidth, int& maxHeight, int flags,
                       const TextMeasure& measure) {
  const std::string whole = RightTrimmed(text);
  std::string_view rest = whole;
  std::string done;
  std::string line;
  while (!rest.empty()) {
    const std::string_view piece = NextPiece(rest);
    rest.remove_prefix(piece.size());
    if (!line.empty() && measure.width(line + std::string(piece)) > maxWidth) {
      line = Shortened(std::move(line), maxWidth, measure);
      if (flags & kCenterTextCentred) line = Centred(line, maxWidth, measure);
      done += line + std::string(kLineEnd);
      line.clear();
    }
    line += piece;
    if (maxHeight > 0 &&
        TextHeight(done + line, measure.lineHeight) + kCenterTextMargin > maxHeight) {
      std::string cut = done + line;
      // Four characters are dropped before "..." is added; text of four characters or fewer
      // becomes just "...".
      cut.resize(cut.size() > 4 ? cut.size() - 4 : 0);
      return cut + std::string(kEllipsis);
    }
  }
  done += line;
  if (maxHeight == 0) maxHeight = TextHeight(done, measure.lineHeight) + kCenterTextMargin;
  return done;
}

int ShortTitleLength(int length, int labelWidth, int textWidth) {
  if (textWidth <= labelWidth || textWidth <= 0) return -1;
  // The title is cut in proportion to the label, minus three characters for "...": length 40,
  // label 1000 and text 2000 give 17.
  return std::max(0, length * labelWidth / textWidth - 3);
}

}  // namespace kavo::window
