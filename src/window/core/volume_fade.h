#pragma once

// Fading a playing clip out: the volume drops by 1 dB a step down to -30 dB, then the clip
// stops. Volumes here are hundredths of a decibel (0 = full volume).

#include <vector>

namespace kavo::window {

inline constexpr int kFadeStepCentibels = 100;
inline constexpr int kFadeFloorCentibels = -3000;
// Clips this short (ms) stop at once.
inline constexpr int kFadeShortestClipMs = 3000;
// Choosing another playlist entry fades the playing one this fast (ms a step).
inline constexpr int kPlaylistFadeStepMs = 17;

// The volumes set one after another, from `start` down while at least the floor.
std::vector<int> FadeLevels(int startCentibels);

// A linear volume (0..1, as audio outputs take it) and back; 0 is at the floor.
double LinearVolume(int centibels);
int CentibelsOf(double linear);

}  // namespace kavo::window
