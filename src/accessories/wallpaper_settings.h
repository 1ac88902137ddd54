// The wallpaper switches and the remembered user's picture, in the settings record set.
#pragma once

#include <string>
#include <string_view>

#include "storage/ezio.h"

namespace kavo::accessories {

struct WallpaperSwitches {
  bool calendar = true;
  bool memos = true;
  bool Any() const { return calendar || memos; }
};

// A switch that was never stored counts as on: a fresh install draws both.
WallpaperSwitches ReadWallpaperSwitches(EzIO& settings);
void WriteWallpaperSwitches(EzIO& settings, WallpaperSwitches switches);

// The user's own picture (a host path), "" when none is known yet.
std::string UserPicture(EzIO& settings);
void RememberUserPicture(EzIO& settings, std::string_view hostPath);

}  // namespace kavo::accessories
