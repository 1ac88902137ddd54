// The wallpaper switches and the remembered user's picture, in the settings record set (the
// store's default set, which must be selected).
#pragma once

#include <string>
#include <string_view>

#include "storage/ezio.h"

namespace kavo::accessories {

struct WallpaperSwitches {
  bool calendar = false;
  bool memos = false;
  bool Any() const { return calendar || memos; }
};

// Both start off: the desktop picture changes only once the person shows one of them.
WallpaperSwitches ReadWallpaperSwitches(EzIO& settings);
void WriteWallpaperSwitches(EzIO& settings, WallpaperSwitches switches);

// The user's own picture (a host path), "" when none is known yet.
std::string UserPicture(EzIO& settings);
void RememberUserPicture(EzIO& settings, std::string_view hostPath);

}  // namespace kavo::accessories
