#pragma once

// Sizes and offsets of the browser window, kept in twips as the layout rules
// state them; TwipsToPixels converts at the fixed 15 twips per pixel.

#include <array>
#include <string_view>

namespace kavo::window {

inline constexpr int kTwipsPerPixel = 15;

constexpr int TwipsToPixels(int twips) { return twips / kTwipsPerPixel; }

// Window placement when none was stored: this share of the screen's free area, centred.
inline constexpr int kDefaultWindowPercent = 75;
// With a stored size of 0 x 0 the window keeps this far from every screen edge.
inline constexpr int kUnsizedWindowInset = 1000;
// Below this the frames, headers and strips start to overlap.
inline constexpr int kMinimumWindowWidth = 7200;
inline constexpr int kMinimumWindowHeight = 4800;

// Address strip: the "Address" label and a strip 10 twips taller than the field.
inline constexpr int kAddressLabelLeft = 80;
inline constexpr int kAddressLabelTop = 60;
inline constexpr int kAddressLabelWidth = 700;
inline constexpr int kAddressStripExtraHeight = 10;

// Splitters: both 97 twips wide; the first remembers 3000 until settings say else.
inline constexpr int kSplitterWidth = 97;
inline constexpr int kFirstSplitterDefault = 3000;
inline constexpr int kLeftPanelDefaultWidth = 3000;
// The preview panel starts closed; below this width it counts as closed.
inline constexpr int kPreviewMinimumWidth = 101;

// Left panel: frame headers and the space the closed frames keep.
inline constexpr int kSearchFrameInset = 120;  // search frame = panel width - this
inline constexpr int kHeaderLeft = 20;
inline constexpr int kHeaderTop = 110;
inline constexpr int kHeaderWidthInset = 30;  // header = frame width - this
inline constexpr int kHeaderHeight = 338;
inline constexpr int kClosedFramesReserve = 400;  // open frame = rest - this
inline constexpr int kFolderTreeLeft = 15;
inline constexpr int kFolderTreeWidthInset = 45;

// The closed frames show their header and nothing else.
inline constexpr int kClosedFrameHeight = kHeaderTop + kHeaderHeight + kHeaderTop;
// The busy bar of the search panel while an image is built.
inline constexpr int kBuildProgressHeight = 180;
static_assert(TwipsToPixels(kHeaderHeight) == 22);
static_assert(TwipsToPixels(kSplitterWidth) == 6);

// Columns of an ordinary folder in the Details view; widths in twips.
struct ColumnSpec {
  std::string_view title;
  int widthTwips;
  bool rightAligned;
};
inline constexpr std::array<ColumnSpec, 4> kFolderColumns{{
    {"Name", 2010, false},
    {"Size", 730, true},
    {"Type", 1700, false},
    {"Date Modified", 1700, false},
}};

// The left panel's frames, top to bottom; the folders frame is open at start.
enum class SideFrame { kSearch = 0, kFolders = 1, kAccessories = 2 };
inline constexpr int kSideFrameCount = 3;

// A new window opens this far right of and below the one it came from, not on top of it.
inline constexpr int kNewWindowOffsetTwips = 300;

}  // namespace kavo::window
