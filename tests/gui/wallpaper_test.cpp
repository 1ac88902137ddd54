// The wallpaper picture: the user's picture stretched under the month calendar and the shown
// memos, checked region by region; the command that writes it to a file; putting it on the
// desktop through a fake desktop that keeps the user's own picture; the power-off countdown.

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <optional>

#include "accessories/gui/power_off_dialog.h"
#include "accessories/gui/wallpaper_desktop.h"
#include "accessories/gui/wallpaper_picture.h"
#include "accessories/memo_store.h"
#include "accessories/wallpaper_settings.h"
#include "platform/power_off.h"
#include "platform/special_folders.h"
#include "support/scripted_prompter.h"

using kavo::accessories::CalendarPlacement;
using kavo::accessories::ComposeWallpaper;
using kavo::accessories::Memo;
using kavo::accessories::Month;
using kavo::accessories::WallpaperInputs;

namespace {

// The halves differ by 60 in red and by 30 in green and in blue, all past the tolerance of 24 in
// Differs, so smoothing or any ink over the right half is seen as a change.
const QColor kLeftHalf(30, 60, 90);
const QColor kRightHalf(90, 30, 60);
const QColor kPastel(180, 190, 200);
const QColor kMemoColour(230, 240, 250);  // the pastel colour 50 brighter
// CountColour compares with exact equality, so only pixels drawn in exactly this colour count;
// smoothed edges blended with the background do not.
const QColor kTodayColour(255, 130, 155);
// The 40 by 30 fixture is stretched 20 times each way to this size, so its column 20, where the
// right half starts, lands at x 400.
constexpr QSize kSize(800, 600);

// A small picture of two halves: stretching it shows where each half lands.
QImage Fixture() {
  QImage picture(40, 30, QImage::Format_RGB32);
  picture.fill(kLeftHalf);
  for (int y = 0; y < picture.height(); ++y) {
    // Columns 20 to 39 are the right half: exactly half of the width of 40.
    for (int x = 20; x < picture.width(); ++x) picture.setPixelColor(x, y, kRightHalf);
  }
  return picture;
}

// The same text fills both of Memo's first two fields and the last is left empty; `shown` alone
// decides whether ComposeWallpaper draws the memo.
Memo MakeMemo(const char* text, bool shown) { return Memo{text, text, shown, {}}; }

// Leaves `calendar` and `memoText` as WallpaperInputs sets them; each test switches off the parts
// it wants absent.
WallpaperInputs Inputs(Month month, int today) {
  WallpaperInputs inputs;
  inputs.picture = Fixture();
  inputs.size = kSize;
  inputs.month = month;
  inputs.today = today;
  inputs.pastel = kPastel;
  inputs.memos = {MakeMemo("Buy milk", true), MakeMemo("Call Ana::at five", true)};
  return inputs;
}

// A colour differs only when some channel is more than 24 away: (100, 40, 70) still matches
// kRightHalf, but (90, 30, 90) does not.
bool Differs(QColor a, QColor b) {
  constexpr int kTolerance = 24;
  return std::abs(a.red() - b.red()) > kTolerance || std::abs(a.green() - b.green()) > kTolerance ||
         std::abs(a.blue() - b.blue()) > kTolerance;
}

// Whether anything was drawn over the right half of the picture inside `rect`.
bool Inked(const QImage& image, QRect rect) {
  // Clipping first lets callers pass rectangles that run past the picture, such as a cell past the
  // month's last day, without reading outside it.
  rect = rect.intersected(image.rect());
  // QRect's bottom() and right() are the last pixel inside, so these loops use <=.
  for (int y = rect.top(); y <= rect.bottom(); ++y) {
    for (int x = rect.left(); x <= rect.right(); ++x) {
      if (Differs(image.pixelColor(x, y), kRightHalf)) return true;
    }
  }
  return false;
}

int CountColour(const QImage& image, QRect rect, QColor colour) {
  int count = 0;
  // Clipped for the same reason as in Inked; out-of-picture parts count nothing.
  rect = rect.intersected(image.rect());
  for (int y = rect.top(); y <= rect.bottom(); ++y) {
    for (int x = rect.left(); x <= rect.right(); ++x) {
      count += image.pixelColor(x, y) == colour ? 1 : 0;
    }
  }
  return count;
}

// The smallest rectangle holding every pixel where the two pictures differ.
QRect DifferenceBox(const QImage& a, const QImage& b) {
  // A default QRect is null, and |= with a null rectangle gives the other one, so two equal
  // pictures return an empty box. The loops take their bounds from `a` alone, so both pictures
  // must have at least a's size.
  QRect box;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      if (a.pixel(x, y) != b.pixel(x, y)) box |= QRect(x, y, 1, 1);
    }
  }
  return box;
}

// A desktop that keeps its picture like GNOME's settings do, for RefreshDesktopWallpaper.
struct FakeGnome {
  std::string uri;
  int sets = 0;
  // The runner captures `this`, so it may be called only while this FakeGnome lives;
  // refreshKeepsTheUsersPicture makes a new runner on each refresh from one object on its stack.
  kavo::platform::ProgramRunner Runner() {
    return [this](const kavo::platform::Argv& argv) {
      kavo::platform::ProgramRun run{true, 0, {}, {}};
      if (argv.size() >= 4 && argv[1] == "get") run.output = "'" + uri + "'\n";
      if (argv.size() >= 5 && argv[1] == "set" && argv[3] == "picture-uri") {
        uri = argv[4];
        ++sets;
      }
      return run;
    };
  }
  // Gives an empty string when the stored URI does not convert to a host path.
  std::string Picture() const { return kavo::platform::HostPathFromUri(uri).value_or(""); }
};

}  // namespace

class WallpaperTest : public QObject {
  Q_OBJECT

 private slots:
  void pictureIsStretchedAndLeftAloneWhenBothAreOff();
  void calendarPlacesTheMonth_data();
  void calendarPlacesTheMonth();
  void todayAloneIsInTheTodayColour();
  void onlyShownMemosAreDrawnInTheirColumn();
  void renderCommandWritesThePicture();
  void renderCommandRefusesBadInput_data();
  void renderCommandRefusesBadInput();
  void refreshKeepsTheUsersPicture();
  void powerOffCountdown();
};

void WallpaperTest::pictureIsStretchedAndLeftAloneWhenBothAreOff() {
  WallpaperInputs inputs = Inputs({2024, 2}, 14);
  inputs.calendar = false;
  inputs.memoText = false;
  const QImage image = ComposeWallpaper(inputs);
  // The corners at (5, 5), (5, 594) and (794, 594) show the stretch keeps each half on its own
  // side of the full 800 by 600.
  QCOMPARE(image.size(), kSize);
  QCOMPARE(image.pixelColor(5, 5), kLeftHalf);
  QCOMPARE(image.pixelColor(5, 594), kLeftHalf);
  QCOMPARE(image.pixelColor(350, 300), kLeftHalf);  // smoothing blends only near the middle
  QCOMPARE(image.pixelColor(450, 300), kRightHalf);
  QCOMPARE(image.pixelColor(794, 594), kRightHalf);
  // From x 420 to the right edge nothing is drawn, so with both switches off no calendar and no
  // memo text appear.
  QVERIFY(!Inked(image, QRect(420, 0, 380, 600)));
}

void WallpaperTest::calendarPlacesTheMonth_data() {
  QTest::addColumn<int>("year");
  QTest::addColumn<int>("month");
  QTest::addColumn<int>("firstColumn");  // 0 = Sunday
  QTest::addColumn<int>("days");
  // firstColumn is the weekday of the 1st: 1 February 2024 was a Thursday (4), 1 February 2023 a
  // Wednesday (3).
  QTest::newRow("February 2024, leap") << 2024 << 2 << 4 << 29;
  QTest::newRow("February 2023") << 2023 << 2 << 3 << 28;
  QTest::newRow("September 2024, starts on Sunday") << 2024 << 9 << 0 << 30;
  QTest::newRow("June 2024, starts on Saturday") << 2024 << 6 << 6 << 30;
}

void WallpaperTest::calendarPlacesTheMonth() {
  QFETCH(int, year);
  QFETCH(int, month);
  QFETCH(int, firstColumn);
  QFETCH(int, days);
  // Today is 0, so no day is marked, and memo text is off, so the calendar is the only thing
  // drawn.
  WallpaperInputs inputs = Inputs({year, month}, 0);
  inputs.memoText = false;
  const QImage image = ComposeWallpaper(inputs);
  const CalendarPlacement at = kavo::accessories::PlaceCalendar(inputs);
  const Month shown{year, month};

  QVERIFY(at.left >= kSize.width() - 163 - at.columnWidth);  // the column hangs from the right
  QVERIFY(at.left + 7 * at.columnWidth <= kSize.width());
  QVERIFY(Inked(image, at.title));
  // The empty cells of the first row, then the 1st under its weekday.
  const QRect firstRow(at.left, at.firstRowTop, at.columnWidth, at.rowHeight);
  for (int column = 0; column < firstColumn; ++column) {
    // Each empty cell is shrunk by a pixel at the sides and bottom and two at the top, so ink at
    // the edges it shares with its neighbours is not counted.
    const QRect empty = firstRow.translated(column * at.columnWidth, 0).adjusted(1, 2, -1, -1);
    QVERIFY2(!Inked(image, empty), qPrintable(QStringLiteral("column %1").arg(column)));
  }
  // With the 1st in February 2024's column 4, its cell is the first row's cell moved right by four
  // column widths.
  QCOMPARE(at.DayCell(shown, 1), firstRow.translated(firstColumn * at.columnWidth, 0));
  QVERIFY(Inked(image, at.DayCell(shown, 1)));
  // The last day is drawn; the cell after it stays empty.
  QVERIFY(Inked(image, at.DayCell(shown, days)));
  // The cell after the last day is shrunk the same way as the empty cells of the first row.
  QVERIFY(!Inked(image, at.DayCell(shown, days + 1).adjusted(1, 2, -1, -1)));
  // Nothing lands left of the calendar's column.
  const int columnLeft = std::min(at.title.left(), at.left) - 2;
  QVERIFY(!Inked(image, QRect(420, 0, columnLeft - 420, 200)));
}

void WallpaperTest::todayAloneIsInTheTodayColour() {
  const Month february{2024, 2};
  WallpaperInputs inputs = Inputs(february, 14);
  const QImage image = ComposeWallpaper(inputs);
  const QRect todayCell = kavo::accessories::PlaceCalendar(inputs).DayCell(february, 14);
  const int inCell = CountColour(image, todayCell, kTodayColour);
  QVERIFY2(inCell > 0, "today's number is not in the today colour");
  // Equal counts in the cell and in the whole picture mean the today colour is used nowhere but on
  // today's number.
  QCOMPARE(CountColour(image, image.rect(), kTodayColour), inCell);

  inputs.today = 0;  // a month that does not hold today marks no day
  QCOMPARE(CountColour(ComposeWallpaper(inputs), image.rect(), kTodayColour), 0);
}

void WallpaperTest::onlyShownMemosAreDrawnInTheirColumn() {
  WallpaperInputs inputs = Inputs({2024, 2}, 14);
  const QImage twoShown = ComposeWallpaper(inputs);
  inputs.memos.push_back(MakeMemo("Secret plan", false));
  // QImage's == compares the pixels, so one stray pixel from the hidden memo would fail this.
  QCOMPARE(ComposeWallpaper(inputs), twoShown);  // the hidden memo draws nothing

  inputs.memos.back().shown = true;
  const QRect area = kavo::accessories::MemoArea(inputs);
  const QRect added = DifferenceBox(ComposeWallpaper(inputs), twoShown);
  QVERIFY(!added.isEmpty());
  // A one pixel margin around MemoArea lets smoothing at the edge of the text spill out without
  // failing.
  QVERIFY2(area.adjusted(-1, -1, 1, 1).contains(added), "the third memo is outside its column");

  inputs.memos.pop_back();
  // The copy is taken after the third memo is removed, so it holds the same two memos with only
  // the memo text switched off.
  WallpaperInputs noMemos = inputs;
  noMemos.memoText = false;
  const QRect belowCalendar = DifferenceBox(twoShown, ComposeWallpaper(noMemos));
  QVERIFY(area.adjusted(-1, -1, 1, 1).contains(belowCalendar));
  // With the calendar on, the memo text starts no higher than 163 pixels from the top.
  QVERIFY(belowCalendar.top() >= 163);
  // Memo text is drawn in exactly the pastel colour made brighter, so some pixels in the area
  // match kMemoColour exactly.
  QVERIFY(CountColour(twoShown, area, kMemoColour) > 0);

  // Without the calendar the memos move up to the top.
  inputs.calendar = false;
  noMemos.calendar = false;
  const QRect alone = DifferenceBox(ComposeWallpaper(inputs), ComposeWallpaper(noMemos));
  QVERIFY(alone.top() >= 8);
  // More than 100 pixels higher than under the calendar, yet at least 8 below the top edge.
  QVERIFY(alone.top() < belowCalendar.top() - 100);
}

// Runs `kavolane --render-wallpaper` on the program folder `home`; the picture it wrote.
QImage RenderWith(const QTemporaryDir& home) {
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("KAVO_HOME"), home.path());
  // The offscreen platform lets the child process draw without a display.
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  process.setProcessEnvironment(environment);
  const QString out = home.filePath(QStringLiteral("wall.png"));
  // Removing the old output first means a picture left by an earlier run cannot pass for this one.
  QFile::remove(out);
  process.start(QStringLiteral(KAVOLANE_BINARY),
                {QStringLiteral("--render-wallpaper"), out, QStringLiteral("--month"),
                 QStringLiteral("2024-02")});
  if (!process.waitForFinished(60000) || process.exitCode() != 0) return {};
  return QImage(out);
}

// Unlike Inked, the rectangle is not clipped, so it must lie inside the picture; callers check the
// size first.
bool AnyNotBlack(const QImage& image, QRect rect) {
  for (int y = rect.top(); y <= rect.bottom(); ++y) {
    for (int x = rect.left(); x <= rect.right(); ++x) {
      if (image.pixelColor(x, y) != QColor(Qt::black)) return true;
    }
  }
  return false;
}

void WallpaperTest::renderCommandWritesThePicture() {
  QTemporaryDir home;
  // The top right 163 by 150 of a 1920 by 1080 picture, where the calendar is drawn.
  const QRect corner(1920 - 163, 0, 163, 150);
  // No picture of the user's yet and both switches off: plain black.
  const QImage plain = RenderWith(home);
  QCOMPARE(plain.size(), QSize(1920, 1080));
  QVERIFY(!AnyNotBlack(plain, corner));

  // Set in this process so the settings below are written under `home`; the block ends the
  // settings object's life before the command runs, and the variable is unset afterwards so later
  // tests do not write there.
  qputenv("KAVO_HOME", home.path().toLocal8Bit());
  {
    kavo::SilentPrompter quiet;
    kavo::EzIO settings(quiet, kavo::platform::User());
    settings.SetStreamAs({}, kavo::kStreamCreate);
    settings.Record("lv", "3");  // a settings set as the window leaves it
    // The first switch is the calendar and the second the memo text, as the refresh test's pairs
    // show.
    kavo::accessories::WriteWallpaperSwitches(settings, {true, false});
  }
  qunsetenv("KAVO_HOME");
  const QImage withCalendar = RenderWith(home);
  QCOMPARE(withCalendar.size(), QSize(1920, 1080));
  QVERIFY(AnyNotBlack(withCalendar, corner));  // the calendar, in the top right corner
  // There is still no user picture, so the background stays black and the calendar is the only
  // thing drawn.
  QVERIFY(!AnyNotBlack(withCalendar, QRect(1000, 0, 500, 1080)));
}

void WallpaperTest::renderCommandRefusesBadInput_data() {
  QTest::addColumn<QString>("out");
  QTest::addColumn<QString>("month");
  QTest::addColumn<QString>("message");
  // Each row names the output file, the month given and a piece of text the error output must
  // contain.
  QTest::newRow("month 13") << "wall.png"
                            << "2024-13"
                            << "--month";
  QTest::newRow("day given") << "wall.png"
                             << "2024-02-01"
                             << "--month";
  QTest::newRow("folder missing") << "no/such/folder/wall.png"
                                  << "2024-02"
                                  << "cannot write";
}

void WallpaperTest::renderCommandRefusesBadInput() {
  QFETCH(QString, out);
  QFETCH(QString, month);
  QFETCH(QString, message);
  QTemporaryDir home;
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("KAVO_HOME"), home.path());
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  process.setProcessEnvironment(environment);
  const QString path = home.filePath(out);
  process.start(QStringLiteral(KAVOLANE_BINARY),
                {QStringLiteral("--render-wallpaper"), path, QStringLiteral("--month"), month});
  QVERIFY(process.waitForFinished(60000));
  QVERIFY(process.exitCode() != 0);
  QVERIFY(QString::fromLocal8Bit(process.readAllStandardError()).contains(message));
  // A refused command must leave no output file behind, not even a partial one.
  QVERIFY(!QFile::exists(path));
}

void WallpaperTest::refreshKeepsTheUsersPicture() {
  QTemporaryDir home;
  // The composed pictures are written under `home`, which the directory check below relies on.
  qputenv("KAVO_HOME", home.path().toLocal8Bit());
  const QString mine = home.filePath(QStringLiteral("mine.png"));
  QVERIFY(Fixture().save(mine));
  QFile mineFile(mine);
  QVERIFY(mineFile.open(QIODevice::ReadOnly));
  // The user's file is read back at the end and must still hold these bytes.
  const QByteArray mineBytes = mineFile.readAll();
  mineFile.close();

  kavo::testing_support::ScriptedPrompter prompter;
  kavo::EzIO settings(prompter, "tester");
  settings.SetStreamAs({}, kavo::kStreamCreate);
  settings.Record("lv", "3");  // a settings set as the window leaves it
  kavo::accessories::WriteWallpaperSwitches(settings, {true, true});
  kavo::EzIO memos(prompter, "tester");
  kavo::accessories::WallpaperSources sources{settings, memos, "tester"};
  FakeGnome desktop;
  // The desktop starts out showing the user's own picture, which the first refresh takes to be
  // theirs.
  desktop.uri = kavo::platform::FileUri(mine.toStdString());
  const QDate today(2024, 2, 14);
  // Each call makes a fresh runner over the same `desktop`, so what one refresh sets the next one
  // reads.
  const auto refresh = [&] {
    return kavo::accessories::RefreshDesktopWallpaper(sources, desktop.Runner(),
                                                      kavo::platform::Desktop::kGnome, today);
  };

  QVERIFY(refresh().ok);
  QCOMPARE(kavo::accessories::UserPicture(settings), mine.toStdString());
  const std::string first = desktop.Picture();
  QVERIFY(kavo::accessories::IsComposedPicture(first));
  QCOMPARE(QFileInfo(QString::fromStdString(first)).dir(), QDir(home.path()));
  QCOMPARE(QImage(QString::fromStdString(first)).size(), QSize(1920, 1080));

  // Redrawn under the other name (a desktop that caches by name reloads); ours is not adopted.
  QVERIFY(refresh().ok);
  const std::string second = desktop.Picture();
  QVERIFY(second != first);
  QVERIFY(kavo::accessories::IsComposedPicture(second));
  // The composed picture that was replaced is removed, so redrawn pictures do not pile up in
  // `home`.
  QVERIFY(!QFile::exists(QString::fromStdString(first)));
  QCOMPARE(kavo::accessories::UserPicture(settings), mine.toStdString());

  // Both off: the user's own picture goes back on the desktop.
  kavo::accessories::WriteWallpaperSwitches(settings, {false, false});
  QVERIFY(refresh().ok);
  QCOMPARE(desktop.Picture(), mine.toStdString());

  // The person picks another picture: it becomes theirs, and the calendar goes over it.
  const QString other = home.filePath(QStringLiteral("other picture.png"));
  QVERIFY(Fixture().save(other));
  desktop.uri = kavo::platform::FileUri(other.toStdString());
  kavo::accessories::WriteWallpaperSwitches(settings, {true, false});
  QVERIFY(refresh().ok);
  QCOMPARE(kavo::accessories::UserPicture(settings), other.toStdString());
  QVERIFY(kavo::accessories::IsComposedPicture(desktop.Picture()));

  QVERIFY(mineFile.open(QIODevice::ReadOnly));
  QCOMPARE(mineFile.readAll(), mineBytes);  // never written over
  qunsetenv("KAVO_HOME");
}

void WallpaperTest::powerOffCountdown() {
  int runs = 0;
  const kavo::platform::ProgramRunner runner = [&runs](const kavo::platform::Argv& argv) {
    ++runs;
    return kavo::platform::ProgramRun{argv == kavo::platform::PowerOffCommand(), 0, {}, {}};
  };
  {
    // With 20 as the second number the three-second countdown runs out while exec waits, and the
    // dialog accepts on its own.
    kavo::accessories::PowerOffDialog countdown(nullptr, 3, 20);
    QVERIFY(countdown.Text().contains(QStringLiteral("turn off in 3s")));
    QCOMPARE(countdown.exec(), int(QDialog::Accepted));
    QCOMPARE(countdown.SecondsLeft(), 0);
  }
  {
    // With 1000 the Cancel click at 50 ms comes before the count has moved, so three seconds are
    // still left.
    kavo::accessories::PowerOffDialog countdown(nullptr, 3, 1000);
    QTimer::singleShot(50, &countdown, [&countdown] {
      countdown.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
    });
    QCOMPARE(countdown.exec(), int(QDialog::Rejected));
    QCOMPARE(countdown.SecondsLeft(), 3);
  }
  // Cancelled: nothing runs. Run out: systemctl poweroff, once.
  QTimer::singleShot(50, [] {
    auto* dialog =
        qobject_cast<kavo::accessories::PowerOffDialog*>(QApplication::activeModalWidget());
    if (dialog != nullptr) dialog->reject();
  });
  // A cancelled countdown gives false and calls the runner not at all.
  QVERIFY(!kavo::accessories::PowerOffAfterCountdown(nullptr, runner, 2));
  QCOMPARE(runs, 0);
  // The runner reports success only for PowerOffCommand's exact arguments, so true here means that
  // command was run.
  QVERIFY(kavo::accessories::PowerOffAfterCountdown(nullptr, runner, 1));
  QCOMPARE(runs, 1);
}

QTEST_MAIN(WallpaperTest)
#include "wallpaper_test.moc"
