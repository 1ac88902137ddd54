#include "window/core/slide_step.h"

namespace kavo::window {
namespace {

// Growing stops this short of the finish, shrinking this far past it.
constexpr int kGrowSlack = 17;
constexpr int kShrinkSlack = 2;

}  // namespace

int NextSlideValue(int value, int finish, bool growing) {
  const int step = growing ? kSlideMinimumStep : -kSlideMinimumStep;
  return value + (finish - value) / 6 + step;
}

bool SlideArrived(int value, int finish, bool growing) {
  return growing ? value >= finish - kGrowSlack : value <= finish - kShrinkSlack;
}

std::vector<SlideFrame> SlideFrames(int begin, int finish, int companionBegin, int companionFinal) {
  std::vector<SlideFrame> frames;
  const bool growing = finish > begin;
  int value = begin;
  int companion = 0;
  while (begin != finish && !SlideArrived(value, finish, growing)) {
    value = NextSlideValue(value, finish, growing);
    if (value <= 0) continue;  // a size that is not positive is not set
    if (companionFinal < value - begin) companion = companionBegin + begin - value;
    frames.push_back({value, companion});
  }
  frames.push_back({finish, companionFinal});
  return frames;
}

}  // namespace kavo::window
