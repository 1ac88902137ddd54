// The composed wallpaper on the desktop and in a file: the user's picture remembered, the
// calendar and memos drawn over it in the program folder, and the plain picture put back when
// both are turned off.
#pragma once

#include <QDate>
#include <QSize>
#include <QString>
#include <optional>
#include <string>

#include "accessories/month_calendar.h"
#include "platform/desktop_wallpaper.h"
#include "storage/ezio.h"

namespace kavo::accessories {

// What the wallpaper is made of, read from the settings and memo record sets of `user`.
struct WallpaperSources {
  EzIO& settings;
  EzIO& memos;  // any set selected; the memo set is selected for reading
  std::string user;
};

// The screen's size in pixels, or 1920x1080 where there is no real screen.
QSize WallpaperSize();

// The picture for `month` (today marked when `today` falls in it) at `size`.
QImage ComposeFromSettings(WallpaperSources& sources, QSize size, Month month, QDate today);

// `kavolane --render-wallpaper OUT [--month YYYY-MM]`: 0, or 1 with a message on stderr.
int RenderWallpaperFile(const QString& outPath, const QString& monthText);

// The composed pictures' names alternate, so that a desktop that caches by name reloads.
bool IsComposedPicture(const std::string& hostPath);

// Adopts a picture the person chose on the desktop, then sets the composed picture, or the
// user's own one when the calendar and the memos are both off.
platform::WallpaperOutcome RefreshDesktopWallpaper(WallpaperSources& sources,
                                                   const platform::ProgramRunner& run,
                                                   platform::Desktop desktop, QDate today);

}  // namespace kavo::accessories
