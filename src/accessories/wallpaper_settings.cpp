/*
 * Reads and writes the wallpaper's two switches and the user's picture path as records of the
 * settings set. A switch counts as on only when its record holds exactly " ". Each write function
 * records its values and saves the set before it returns.
 */
#include "accessories/wallpaper_settings.h"

#include "accessories/wallpaper_layout.h"

namespace kavo::accessories {

namespace layout = wallpaper_layout;

namespace {

// Hidden is an empty text, which the store keeps as no record at all.
bool Shown(EzIO& settings, std::string_view key) {
  // A missing record reads as "", so it counts as hidden, and so does any value other than " ".
  return settings.GetValue(key, "") == layout::kShownValue;
}

std::string SwitchValue(bool shown) { return shown ? std::string(layout::kShownValue) : ""; }

}  // namespace

WallpaperSwitches ReadWallpaperSwitches(EzIO& settings) {
  return {Shown(settings, layout::kCalendarKey), Shown(settings, layout::kMemosKey)};
}

void WriteWallpaperSwitches(EzIO& settings, WallpaperSwitches switches) {
  settings.Record(layout::kCalendarKey, SwitchValue(switches.calendar));
  settings.Record(layout::kMemosKey, SwitchValue(switches.memos));
  // Both switches reach the file in this one save.
  settings.SaveRecords({}, true);
}

std::string UserPicture(EzIO& settings) { return settings.GetValue(layout::kPictureKey, ""); }

void RememberUserPicture(EzIO& settings, std::string_view hostPath) {
  // An empty path reads back from UserPicture as "", meaning no picture is known.
  settings.Record(layout::kPictureKey, hostPath);
  settings.SaveRecords({}, true);
}

}  // namespace kavo::accessories
