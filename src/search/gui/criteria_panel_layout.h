#pragma once

// Sizes and timings of the criteria panel under the search box.

namespace kavo::search::gui {

// A criterion switched off slides its boxes shut over this long.
inline constexpr int kCriteriaSlideMs = 150;
// Space between a criterion's label and its boxes, and between the two boxes' rows.
inline constexpr int kCriteriaSpacing = 2;
// The boxes start this far right of the labels.
inline constexpr int kCriteriaBoxIndent = 12;
// The spin arrows beside a size box.
inline constexpr int kSpinButtonWidth = 16;
// How far back "Modified Within a ... From Now" reaches.
inline constexpr int kDaysInWeek = 7;

}  // namespace kavo::search::gui
