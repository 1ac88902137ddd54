// Putting a picture on the desktop through the desktop's own setting, found at run time, and
// reading back the picture the person chose there.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_manager.h"
#include "platform/process.h"

namespace kavo::platform {

enum class Desktop { kGnome, kCinnamon, kPlasma, kXfce, kMate, kOther };

// From XDG_CURRENT_DESKTOP (a ":"-separated list, first known name wins) and, when that says
// nothing, DESKTOP_SESSION.
Desktop DetectDesktop(std::string_view currentDesktop, std::string_view session);
// The same, from this process's environment.
Desktop CurrentDesktop();

using Argv = std::vector<std::string>;

// The commands that set `hostPath` as the wallpaper, in order. The first must succeed; the
// ones after it are for variants some versions lack (GNOME's dark-style picture). For XFCE
// `xfceProperties` is the output of the property listing (XfceListCommand): every
// ".../last-image" property gets the picture. kOther gives feh.
std::vector<Argv> SetWallpaperCommands(Desktop desktop, std::string_view hostPath,
                                       std::string_view xfceProperties = {});
Argv XfceListCommand();

// The command that prints the current wallpaper, and its answer as a host path. KDE Plasma
// and feh have none that answers plainly: nullopt.
std::optional<Argv> GetWallpaperCommand(Desktop desktop, std::string_view xfceProperties = {});
std::optional<std::string> ParseWallpaperAnswer(Desktop desktop, std::string_view output);

// The host path of a local "file://" URI (the form GNOME's keys hold, made by FileUri).
std::optional<std::string> HostPathFromUri(std::string_view uri);

struct WallpaperOutcome {
  bool ok = false;
  std::string message;  // why not, for the person
};

WallpaperOutcome SetDesktopWallpaper(const ProgramRunner& run, Desktop desktop,
                                     std::string_view hostPath);
std::optional<std::string> ReadDesktopWallpaper(const ProgramRunner& run, Desktop desktop);

}  // namespace kavo::platform
