// Where the wallpaper's calendar and memo text go, their colours and the settings records
// that drive them. Distances are pixels of the composed picture.
#pragma once

#include <array>
#include <string_view>

namespace kavo::accessories::wallpaper_layout {

// Settings records (default record set).
constexpr std::string_view kCalendarKey = "WPS";      // " " when the calendar is shown, "" hidden
constexpr std::string_view kMemosKey = "WPM";         // " " when the memos are shown, "" hidden
constexpr std::string_view kPictureKey = "WP";        // the user's own picture (host path)
constexpr std::string_view kDrawnTimeKey = "WT";      // when the composed picture was last written
constexpr std::string_view kUpdatedKey = "wUpdated";  // "Y" right after a drawing
constexpr std::string_view kShownValue = " ";

// Both columns hang from the right edge of the picture.
constexpr int kColumnFromRight = 163;
constexpr int kMemoRightMargin = 12;
constexpr int kCalendarTop = 10;
constexpr int kMemoTopBelowCalendar = 164;
constexpr int kMemoTopAlone = 9;
constexpr int kMemoBottomMargin = 50;

constexpr int kCalendarFontPoints = 11;  // title and day numbers; day names at half
constexpr int kMemoFontPoints = 9;
constexpr int kTitleGap = 6;     // between the title and the day names
constexpr int kCellPadding = 6;  // added to the width of "Wed" for a column

struct Rgb {
  int red;
  int green;
  int blue;
  constexpr bool operator==(const Rgb&) const = default;
};

constexpr Rgb kTitleColour{230, 230, 255};
constexpr Rgb kDayNameColour{255, 255, 220};
constexpr Rgb kTodayColour{255, 130, 155};

// A pastel colour: each channel 170 + up to 70.
constexpr int kPastelBase = 170;
constexpr int kPastelRange = 70;
constexpr int kMemoColourShift = 50;  // the memo text is the pastel colour this much brighter

// Each pass draws the same thing shifted by (dx, dy); a shadow and a rim come first, the last
// pass is the text itself. `keep` passes draw in the colour chosen for the text.
struct Pass {
  Rgb colour;
  bool keep;
  int dx;
  int dy;
};
constexpr Rgb Grey(int level) { return {level, level, level}; }

constexpr std::array<Pass, 7> kCalendarPasses = {{
    {Grey(170), false, -1, -1},
    {Grey(130), false, -1, 0},
    {Grey(0), true, 0, -1},
    {Grey(50), false, 1, 1},
    {Grey(0), false, 0, 0},
    {Grey(10), false, 0, 1},
    {Grey(0), true, 0, 0},
}};

constexpr std::array<Pass, 7> kMemoPasses = {{
    {Grey(180), false, -1, -1},
    {Grey(140), false, -1, 0},
    {Grey(0), true, 0, -1},
    {Grey(111), false, 1, 0},
    {Grey(0), false, 0, 1},
    {Grey(80), false, 1, 1},
    {Grey(0), true, 0, 0},
}};

}  // namespace kavo::accessories::wallpaper_layout
