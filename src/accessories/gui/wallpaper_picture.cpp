/*
 * Draws the wallpaper on a black canvas: the user's picture stretched over it, then the calendar
 * and the memo text. Each of these is painted once per pass in the layout's pass tables, offset by
 * the pass's dx and dy, in table order, so later passes cover earlier ones. PlaceCalendar works
 * out the title and grid positions from font metrics, and Shifted moves that placement for each
 * calendar pass. Point sizes become pixels at 96 dots per inch, so the results do not depend on
 * the screen.
 */
#include "accessories/gui/wallpaper_picture.h"

#include <QDate>
#include <QFont>
#include <QFontMetrics>
#include <QLocale>
#include <QPainter>
#include <QRandomGenerator>
#include <algorithm>

#include "accessories/wallpaper_layout.h"

namespace kavo::accessories {

namespace layout = wallpaper_layout;

namespace {

// Converts points to pixels; for example, 12 pt becomes 16 px.
constexpr double kPixelsPerPoint = 96.0 / 72.0;  // the picture is drawn at 96 dots per inch
constexpr int kDaysInWeek = 7;
constexpr int kTitleRightSlack = 2;  // a fitting title ends this far right of the grid
constexpr int kRowGap = 1;
constexpr int kNumberGap = 5;  // least room between two day numbers           // between the day
                               // names and the first row of numbers

QFont FontAt(const QString& family, double points, bool bold) {
  QFont font(family);
  // Rounds to the nearest pixel, with at least 1, so 0.3 pt gives 1 px.
  font.setPixelSize(std::max(1, static_cast<int>(points * kPixelsPerPoint + 0.5)));
  font.setBold(bold);
  font.setItalic(false);
  return font;
}

QColor ToColour(layout::Rgb rgb) { return QColor(rgb.red, rgb.green, rgb.blue); }

QColor Brighter(const QColor& colour, int shift) {
  // Clamps each channel at 255, so a channel of 240 shifted by 30 stays 255.
  return QColor(std::min(255, colour.red() + shift), std::min(255, colour.green() + shift),
                std::min(255, colour.blue() + shift));
}

QString Title(Month month) {
  const QDate first(month.year, month.month, 1);
  const QLocale english(QLocale::English);
  // Month names are always English, whatever the system locale, and two spaces separate month and
  // year, as in "February  2024".
  return english.monthName(month.month) + QStringLiteral("  ") + QString::number(first.year());
}

QString DayName(int weekday) {  // 1 = Sunday
  static const char* const kNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  // Weekday 1 maps to Sun and 7 to Sat.
  return QString::fromLatin1(kNames[weekday - 1]);
}

struct CalendarFonts {
  QFont big;    // title and day numbers
  QFont small;  // day names
};

CalendarFonts FontsFor(const WallpaperInputs& inputs) {
  // Both fonts are bold; the day names are half the calendar size.
  return {FontAt(inputs.fontFamily, layout::kCalendarFontPoints, true),
          FontAt(inputs.fontFamily, layout::kCalendarFontPoints / 2.0, true)};
}

// Right-aligned with its right edge at x, its top at y.
void DrawRightAligned(QPainter& painter, int x, int y, const QString& text) {
  const QFontMetrics metrics(painter.font());
  const int width = metrics.horizontalAdvance(text);
  // The rectangle is exactly as wide as the text and ends at x, so the text's right edge lands on
  // x.
  painter.drawText(QRect(x - width, y, width, metrics.height()), Qt::AlignRight | Qt::AlignTop,
                   text);
}

struct CalendarColours {
  QColor title;
  QColor dayNames;
  QColor today;
  QColor numbers;
};

void DrawCalendarPass(QPainter& painter, const WallpaperInputs& inputs, const CalendarPlacement& at,
                      const CalendarColours& colours) {
  const CalendarFonts fonts = FontsFor(inputs);
  painter.setFont(fonts.big);
  painter.setPen(colours.title);
  painter.drawText(at.title, Qt::AlignLeft | Qt::AlignTop, Title(inputs.month));
  painter.setFont(fonts.small);
  painter.setPen(colours.dayNames);
  // This equals the names' top in PlaceCalendar, because firstRowTop was set there as the names'
  // top plus one small line plus kRowGap.
  const int namesTop = at.firstRowTop - QFontMetrics(fonts.small).height() - kRowGap;
  for (int n = 1; n <= kDaysInWeek; ++n) {
    // Name n ends at the right edge of column n-1, the same edge the day numbers in that column
    // end at.
    DrawRightAligned(painter, at.left + at.columnWidth * n, namesTop, DayName(n));
  }
  painter.setFont(fonts.big);
  for (int day = 1; day <= DaysInMonth(inputs.month); ++day) {
    painter.setPen(day == inputs.today ? colours.today : colours.numbers);
    const QRect cell = at.DayCell(inputs.month, day);
    // QRect::right() is one less than left plus width, so adding 1 gives the column's right edge.
    DrawRightAligned(painter, cell.right() + 1, cell.top(), QString::number(day));
  }
}

// Only positions move; column width and row height stay as measured.
CalendarPlacement Shifted(CalendarPlacement at, int dx, int dy) {
  at.title.translate(dx, dy);
  at.left += dx;
  at.firstRowTop += dy;
  return at;
}

void DrawCalendar(QPainter& painter, const WallpaperInputs& inputs) {
  const CalendarPlacement main = PlaceCalendar(inputs);
  for (const layout::Pass& pass : layout::kCalendarPasses) {
    // Passes marked keep use the random pastel for every part; other passes use their fixed
    // colour.
    const QColor colour = pass.keep ? inputs.pastel : ToColour(pass.colour);
    CalendarColours colours{colour, colour, colour, colour};
    // Only an unshifted pass gets the separate title, day-name and today colours; its numbers keep
    // the pass colour.
    if (pass.dx == 0 && pass.dy == 0) {
      colours = {ToColour(layout::kTitleColour), ToColour(layout::kDayNameColour),
                 ToColour(layout::kTodayColour), colour};
    }
    DrawCalendarPass(painter, inputs, Shifted(main, pass.dx, pass.dy), colours);
  }
}

void DrawMemos(QPainter& painter, const WallpaperInputs& inputs) {
  QString text = QString::fromStdString(WallText(inputs.memos));
  // Line breaks are unified first; memo text that is only whitespace draws nothing.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  if (text.trimmed().isEmpty()) return;
  painter.setFont(FontAt(inputs.fontFamily, layout::kMemoFontPoints, false));
  const QColor textColour = Brighter(inputs.pastel, layout::kMemoColourShift);
  const QRect area = MemoArea(inputs);
  for (const layout::Pass& pass : layout::kMemoPasses) {
    // Keep passes draw in the brightened pastel, the others in their fixed colour.
    painter.setPen(pass.keep ? textColour : ToColour(pass.colour));
    // Centred and word-wrapped inside the memo area, offset by the pass.
    painter.drawText(area.translated(pass.dx, pass.dy),
                     Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, text);
  }
}

}  // namespace

QRect CalendarPlacement::DayCell(Month month, int day) const {
  // CellOfDay gives the day's column and row, which become offsets from the grid's left edge and
  // first row.
  const accessories::DayCell cell = CellOfDay(month, day);
  return QRect(left + columnWidth * cell.column, firstRowTop + rowHeight * cell.row, columnWidth,
               rowHeight);
}

CalendarPlacement PlaceCalendar(const WallpaperInputs& inputs) {
  const CalendarFonts fonts = FontsFor(inputs);
  const QFontMetrics big(fonts.big);
  const QFontMetrics small(fonts.small);
  CalendarPlacement at;
  // A font wider than the one the column was measured for would run two-digit days together.
  at.columnWidth = std::max(small.horizontalAdvance(QStringLiteral("Wed")) + layout::kCellPadding,
                            big.horizontalAdvance(QStringLiteral("30")) + kNumberGap);
  at.rowHeight = big.height();
  const int gridWidth = at.columnWidth * kDaysInWeek;
  // Fonts wider than the ones the column was measured for would push the grid off the right
  // edge: it then moves left just enough to stay whole.
  const int left = std::min(inputs.size.width() - layout::kColumnFromRight,
                            inputs.size.width() - gridWidth - kTitleRightSlack);
  const int top = layout::kCalendarTop;
  const QString title = Title(inputs.month);
  const int titleWidth = big.horizontalAdvance(title);
  int shift = 0;
  // A title wider than the grid starts at left, and the grid moves right by the excess so both end
  // together; with a grid of 280 and a title of 300, the grid spans left+20 to left+300.
  if (titleWidth > gridWidth) {
    shift = titleWidth - gridWidth;
    at.title = QRect(left, top, titleWidth, big.height());
  } else {
    // Otherwise the title ends kTitleRightSlack pixels right of the grid's end.
    at.title =
        QRect(left + gridWidth + kTitleRightSlack - titleWidth, top, titleWidth, big.height());
  }
  at.left = left + shift;
  const int namesTop = top + big.height() + layout::kTitleGap;
  at.firstRowTop = namesTop + small.height() + kRowGap;
  return at;
}

QRect MemoArea(const WallpaperInputs& inputs) {
  const int width = inputs.size.width();
  // The memos start lower when the calendar is drawn above them.
  const int top = inputs.calendar ? layout::kMemoTopBelowCalendar : layout::kMemoTopAlone;
  const int left = width - layout::kColumnFromRight;
  const int right = width - layout::kMemoRightMargin;
  const int bottom = inputs.size.height() - layout::kMemoBottomMargin;
  // A QRect built from two corner points includes both, so subtracting 1 keeps the right and
  // bottom margins clear.
  return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

QImage ComposeWallpaper(const WallpaperInputs& inputs) {
  QImage canvas(inputs.size, QImage::Format_RGB32);
  // The black fill is what shows when the picture is null.
  canvas.fill(Qt::black);
  QPainter painter(&canvas);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  // Scaled to the whole canvas, without keeping the picture's aspect ratio.
  if (!inputs.picture.isNull()) painter.drawImage(canvas.rect(), inputs.picture);
  if (inputs.calendar) DrawCalendar(painter, inputs);
  if (inputs.memoText) DrawMemos(painter, inputs);
  // Ends painting before the canvas is returned.
  painter.end();
  return canvas;
}

QColor RandomPastel() {
  QRandomGenerator* random = QRandomGenerator::global();
  const auto channel = [random] {
    // bounded(n) yields 0 up to n-1, so each channel lies in [kPastelBase, kPastelBase +
    // kPastelRange).
    return layout::kPastelBase + static_cast<int>(random->bounded(layout::kPastelRange));
  };
  return QColor(channel(), channel(), channel());
}

}  // namespace kavo::accessories
