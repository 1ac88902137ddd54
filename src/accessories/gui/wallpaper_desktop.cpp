/*
 * Builds the wallpaper from the user's settings and memo record sets, and either writes it to a
 * requested file or sets it on the desktop. RefreshDesktopWallpaper reads the current desktop
 * picture first and remembers it as the user's picture unless it is one of the two composed files.
 * It then composes a new picture, saves it under whichever composed name is not in use, sets it,
 * deletes the other composed file and records the drawing time. When the calendar and the memos
 * are both off, it puts back the remembered picture instead.
 */
#include "accessories/gui/wallpaper_desktop.h"

#include <QDateTime>
#include <QFile>
#include <QGuiApplication>
#include <QSaveFile>
#include <QScreen>
#include <cstdio>

#include "accessories/gui/wallpaper_picture.h"
#include "accessories/memo_store.h"
#include "accessories/wallpaper_layout.h"
#include "accessories/wallpaper_settings.h"
#include "platform/paths.h"
#include "platform/program_folder.h"
#include "platform/special_folders.h"

namespace kavo::accessories {

namespace layout = wallpaper_layout;

namespace {

// Used when there is no primary screen or Qt runs on the offscreen platform, so command-line
// renders still get a full-size picture.
constexpr QSize kNoScreenSize(1920, 1080);
constexpr std::string_view kComposedNames[] = {"Wallpaper1.png", "Wallpaper2.png"};

std::string ProgramHostFolder() {
  return platform::ToHostPath(platform::ProgramFolder()).value_or(std::string());
}

std::string ComposedPath(std::string_view name) {
  return ProgramHostFolder() + "/" + std::string(name);
}

Month MonthOf(QDate date) { return {date.year(), date.month()}; }

// Returns 0, meaning no marked day, unless today lies in the shown month; for example, month
// 2024-02 with today 2024-03-05 gives 0.
int TodayIn(Month month, QDate today) { return MonthOf(today) == month ? today.day() : 0; }

bool SaveWholly(const QImage& image, const QString& path) {
  QSaveFile file(path);  // written beside the target and renamed: never half a picture
  if (!file.open(QIODevice::WriteOnly)) return false;
  if (!image.save(&file, "PNG")) {
    // Discards the temporary file, so a failed encode leaves any earlier picture at the path
    // untouched.
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

// The name the next composed picture gets: the one not in use now.
std::string NextComposedPath(const std::optional<std::string>& current) {
  // If Wallpaper1 is on the desktop, the next picture is Wallpaper2; any other current picture, or
  // none, gives Wallpaper1.
  const bool firstInUse = current && *current == ComposedPath(kComposedNames[0]);
  return ComposedPath(kComposedNames[firstInUse ? 1 : 0]);
}

void AdoptChosenPicture(EzIO& settings, const std::optional<std::string>& current) {
  // Missing, empty and composed pictures are skipped, so a picture the program drew never becomes
  // the remembered user picture; an unchanged picture is not written again.
  if (!current || current->empty() || IsComposedPicture(*current)) return;
  if (*current != UserPicture(settings)) RememberUserPicture(settings, *current);
}

void RecordDrawn(EzIO& settings) {
  settings.Record(layout::kDrawnTimeKey,
                  QDateTime::currentDateTime().toString(Qt::ISODate).toStdString());
  settings.Record(layout::kUpdatedKey, "Y");
  settings.SaveRecords({}, true);
}

platform::WallpaperOutcome PutBackUserPicture(EzIO& settings, const platform::ProgramRunner& run,
                                              platform::Desktop desktop) {
  const std::string picture = UserPicture(settings);
  // With no remembered picture the desktop is left as it is and the result is success.
  if (picture.empty()) return {true, {}};  // nothing of ours was ever set
  return platform::SetDesktopWallpaper(run, desktop, picture);
}

}  // namespace

QSize WallpaperSize() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr || QGuiApplication::platformName() == QStringLiteral("offscreen")) {
    return kNoScreenSize;
  }
  // Geometry is in device-independent pixels; multiplying by the ratio gives physical pixels, so
  // 1280x720 at 1.5 becomes 1920x1080.
  return screen->geometry().size() * screen->devicePixelRatio();
}

QImage ComposeFromSettings(WallpaperSources& sources, QSize size, Month month, QDate today) {
  const WallpaperSwitches switches = ReadWallpaperSwitches(sources.settings);
  WallpaperInputs inputs;
  // An empty or unreadable path gives a null image, which ComposeWallpaper leaves as a plain black
  // background.
  inputs.picture = QImage(QString::fromStdString(UserPicture(sources.settings)));
  inputs.size = size;
  inputs.month = month;
  inputs.today = TodayIn(month, today);
  inputs.calendar = switches.calendar;
  inputs.memoText = switches.memos;
  // If the memo set cannot be selected, the memo list stays empty.
  if (SelectMemoSet(sources.memos, sources.user, false)) inputs.memos = ListMemos(sources.memos);
  inputs.pastel = RandomPastel();
  return ComposeWallpaper(inputs);
}

int RenderWallpaperFile(const QString& outPath, const QString& monthText) {
  const QDate today = QDate::currentDate();
  Month month = MonthOf(today);
  // An empty --month keeps the current month.
  if (!monthText.isEmpty()) {
    const std::optional<Month> parsed = ParseMonth(monthText.toStdString());
    if (!parsed) {
      std::fprintf(stderr, "kavolane: --month wants YYYY-MM (for example 2024-02), not \"%s\"\n",
                   qPrintable(monthText));
      return 1;
    }
    month = *parsed;
  }
  SilentPrompter quiet;
  const std::string user = platform::User();
  EzIO settings(quiet, user);
  settings.SetStreamAs({});
  EzIO memos(quiet, user);
  WallpaperSources sources{settings, memos, user};
  // The real date is still passed, so today is marked only when the requested month is the current
  // one.
  const QImage picture = ComposeFromSettings(sources, WallpaperSize(), month, today);
  if (!SaveWholly(picture, outPath)) {
    std::fprintf(stderr, "kavolane: cannot write the picture to %s\n", qPrintable(outPath));
    return 1;
  }
  return 0;
}

bool IsComposedPicture(const std::string& hostPath) {
  for (std::string_view name : kComposedNames) {
    if (hostPath == ComposedPath(name)) return true;
  }
  return false;
}

platform::WallpaperOutcome RefreshDesktopWallpaper(WallpaperSources& sources,
                                                   const platform::ProgramRunner& run,
                                                   platform::Desktop desktop, QDate today) {
  // Read before composing, so NextComposedPath can pick the name that is not on the desktop now.
  const std::optional<std::string> current = platform::ReadDesktopWallpaper(run, desktop);
  AdoptChosenPicture(sources.settings, current);
  if (!ReadWallpaperSwitches(sources.settings).Any()) {
    return PutBackUserPicture(sources.settings, run, desktop);
  }
  const QImage picture = ComposeFromSettings(sources, WallpaperSize(), MonthOf(today), today);
  const std::string target = NextComposedPath(current);
  if (!SaveWholly(picture, QString::fromStdString(target))) {
    return {false, "The wallpaper could not be written to " + target + "."};
  }
  // On failure, nothing is deleted or recorded, and the earlier composed picture stays on disk.
  platform::WallpaperOutcome outcome = platform::SetDesktopWallpaper(run, desktop, target);
  if (!outcome.ok) return outcome;
  // Only after the desktop has accepted the new picture is the other composed file removed.
  for (std::string_view name : kComposedNames) {
    if (ComposedPath(name) != target) QFile::remove(QString::fromStdString(ComposedPath(name)));
  }
  RecordDrawn(sources.settings);
  return outcome;
}

}  // namespace kavo::accessories
