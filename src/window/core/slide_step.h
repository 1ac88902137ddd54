#pragma once

// The step rule of the frames' open/close animation: each 15 ms frame moves a sixth of the
// way that is left plus a fixed minimum, so the motion starts fast and still ends.

#include <vector>

namespace kavo::window {

inline constexpr int kSlideFrameMs = 15;
inline constexpr int kSlideMinimumStep = 27;  // twips; negative when shrinking

struct SlideFrame {
  int value = 0;      // the object's size after this frame
  int companion = 0;  // the companion's size; 0 when it keeps its size
};

// The value after one frame from `value` towards `finish`.
int NextSlideValue(int value, int finish, bool growing);
// True once `value` is close enough to `finish` for the exact size to be set.
bool SlideArrived(int value, int finish, bool growing);

// Every frame of a slide from `begin` to `finish`; the last frame holds exactly `finish` and
// `companionFinal`. The companion starts at `companionBegin` and gives up the room the object
// takes while `companionFinal` is below the room taken so far.
std::vector<SlideFrame> SlideFrames(int begin, int finish, int companionBegin, int companionFinal);

}  // namespace kavo::window
