/*
 * Converts between centibel levels and linear volume, and lists a fade's levels from a start down
 * to the floor.
 */
#include "window/core/volume_fade.h"

#include <algorithm>
#include <cmath>

namespace kavo::window {

std::vector<int> FadeLevels(int startCentibels) {
  std::vector<int> levels;
  // A start above 0 begins at 0. -250 gives -250, -350 and so on to -2950, since -3050 is below
  // the floor.
  for (int level = std::min(0, startCentibels); level >= kFadeFloorCentibels;
       level -= kFadeStepCentibels) {
    levels.push_back(level);
  }
  return levels;
}

double LinearVolume(int centibels) {
  // -3000 gives about 0.0316.
  return std::clamp(std::pow(10.0, centibels / 2000.0), 0.0, 1.0);
}

int CentibelsOf(double linear) {
  if (linear <= 0) return kFadeFloorCentibels;
  // Values above 1 count as full volume, which is 0.
  const double centibels = 2000.0 * std::log10(std::min(linear, 1.0));
  return std::max(kFadeFloorCentibels, static_cast<int>(std::lround(centibels)));
}

}  // namespace kavo::window
