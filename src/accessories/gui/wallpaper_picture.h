// The desktop picture with the month calendar and the shown memos drawn on it. A pure
// function of its inputs, so that what it draws can be checked region by region.
#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <vector>

#include "accessories/memo_text.h"
#include "accessories/month_calendar.h"

namespace kavo::accessories {

struct WallpaperInputs {
  QImage picture;  // the user's own picture, stretched over the whole size; null: plain
  QSize size;
  Month month;
  int today = 0;            // the day of `month` to mark, 0 for none
  std::vector<Memo> memos;  // only the shown ones are drawn
  bool calendar = true;
  bool memoText = true;
  QColor pastel;  // the calendar's colour; the memo text is this much brighter
  QString fontFamily = QStringLiteral("Arial");
};

QImage ComposeWallpaper(const WallpaperInputs& inputs);

// Where the main pass puts the calendar, in the picture's pixels.
struct CalendarPlacement {
  QRect title;
  int left = 0;         // of the day grid
  int firstRowTop = 0;  // of the day numbers
  int columnWidth = 0;
  int rowHeight = 0;
  // The cell of `day` (1 = the 1st), the number right-aligned in it.
  QRect DayCell(Month month, int day) const;
};
CalendarPlacement PlaceCalendar(const WallpaperInputs& inputs);

// The rectangle the memo text is wrapped into.
QRect MemoArea(const WallpaperInputs& inputs);

// A random pastel: each channel 170 + up to 70.
QColor RandomPastel();

}  // namespace kavo::accessories
