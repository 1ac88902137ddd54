// The window's own drawing: the painted frame headers (shortened titles, hover, click and
// drag), the frames' slide, clicks and snapping of the splitters, menu pictures and the
// title tooltips.

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QBoxLayout>
#include <QFrame>
#include <QMenu>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QSplitter>
#include <QSplitterHandle>
#include <QTest>
#include <QTextDocument>

#include "window/browser_window.h"
#include "window/core/center_text.h"
#include "window/core/menu_state.h"
#include "window/main_menus.h"
#include "window/menu_images.h"
#include "window/panel_header.h"
#include "window/slide.h"
#include "window/splitter_click.h"
#include "window/title_tip.h"
#include "window/window_blend.h"
#include "window/window_layout.h"

using kavo::window::BrowserWindow;
using kavo::window::PanelHeader;
using kavo::window::SideFrame;
using kavo::window::TipIcon;
using kavo::window::TwipsToPixels;

namespace {

// Maps the global point into `target` and delivers the event at once with `sendEvent`. A move
// carries `NoButton` as its button, while `buttons` reports what is held.
void SendMouse(QWidget* target, QEvent::Type type, const QPoint& global, Qt::MouseButtons buttons,
               Qt::MouseButton button = Qt::LeftButton) {
  QMouseEvent event(type, target->mapFromGlobal(global), global,
                    type == QEvent::MouseMove ? Qt::NoButton : button, buttons, Qt::NoModifier);
  QApplication::sendEvent(target, &event);
}

// Presses at `from` in `target`, moves by `by` with the button held and lets go.
void Drag(QWidget* target, const QPoint& from, const QPoint& by) {
  const QPoint start = target->mapToGlobal(from);
  SendMouse(target, QEvent::MouseButtonPress, start, Qt::LeftButton);
  // Two steps, as a hand would: the first passes the drag distance.
  SendMouse(target, QEvent::MouseMove, start + by / 2, Qt::LeftButton);
  SendMouse(target, QEvent::MouseMove, start + by, Qt::LeftButton);
  SendMouse(target, QEvent::MouseButtonRelease, start + by, Qt::NoButton);
}

// Press and release at the same point with no move between them, so splitters and headers see a
// click, not a drag.
void Click(QWidget* target, const QPoint& at) {
  const QPoint global = target->mapToGlobal(at);
  SendMouse(target, QEvent::MouseButtonPress, global, Qt::LeftButton);
  SendMouse(target, QEvent::MouseButtonRelease, global, Qt::NoButton);
}

// `qobject_cast` yields null if the header is not a `PanelHeader`, which the tests check.
PanelHeader* HeaderOf(BrowserWindow& window, SideFrame frame) {
  return qobject_cast<PanelHeader*>(window.Side()->Header(frame));
}

}  // namespace

class PanelAppearanceTest : public QObject {
  Q_OBJECT

 private slots:
  void HeaderShortensALongTitle_data();
  void HeaderShortensALongTitle();
  void HoverMarksTheHeaderUntilThePointerLeaves();
  void HeaderClickSlidesTheFrameToItsExactSize();
  void DraggingAccessoriesHeaderResizesFolders();
  void ClickingAnUnmovedSplitterToggles();
  void SplitterHandleIsPaintedAsABand();
  void PreviewDraggedNearTheRightEdgeSnapsShut();
  void MainMenuEntriesHavePictures();
  void TitleTipsShowTitleIconAndAreRemovedTogether();
  void ShowingFadesInAndHidingDoesNot();

 private:
  // A fixed size keeps frame heights and splitter widths comparable. Pending events are processed
  // so the layout has settled; a failing QVERIFY returns only from this helper.
  void ShowWindow(BrowserWindow& window) {
    window.resize(1000, 700);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QApplication::processEvents();
  }
};

// One title that fits, one that must be shortened, and a longer one in even less room.
void PanelAppearanceTest::HeaderShortensALongTitle_data() {
  QTest::addColumn<QString>("title");
  QTest::addColumn<int>("width");
  QTest::newRow("fits") << QStringLiteral("Search") << 300;
  QTest::newRow("narrow") << QStringLiteral("Accessories") << 70;
  QTest::newRow("very narrow") << QStringLiteral("Accessories and more") << 50;
}

void PanelAppearanceTest::HeaderShortensALongTitle() {
  QFETCH(QString, title);
  QFETCH(int, width);
  QFrame frame;
  auto* header = new PanelHeader(title, &frame);
  frame.resize(2100, 60);
  frame.show();
  QVERIFY(QTest::qWaitForWindowExposed(&frame));
  header->resize(width, header->height());
  // The room the label can actually use for text.
  const int room = header->contentsRect().width();
  // The label leaves 500 twips at the right for the arrows.
  QCOMPARE(width - room, TwipsToPixels(500));
  const int textWidth = header->fontMetrics().horizontalAdvance(title);
  if (textWidth <= room) {
    QCOMPARE(header->text(), title);
  } else {
    // The expected length scales the character count by room over text width, minus 3 for the
    // dots. For example, 11 characters 77 pixels wide in 40 pixels of room give 11 * 40 / 77 = 5,
    // so 2 characters plus "..."; `qMax` keeps it from going negative when the room is tiny.
    const int keep = int(title.size()) * room / textWidth - 3;
    QCOMPARE(header->text(), title.left(qMax(0, keep)) + QStringLiteral("..."));
  }
  // `Title()` always keeps the full text, whatever is shown.
  QCOMPARE(header->Title(), title);
  // Widened again, the whole title comes back.
  header->resize(2000, header->height());
  QCOMPARE(header->text(), title);
}

void PanelAppearanceTest::HoverMarksTheHeaderUntilThePointerLeaves() {
  BrowserWindow window;
  ShowWindow(window);
  PanelHeader* header = HeaderOf(window, SideFrame::kFolders);
  QVERIFY(header != nullptr);
  const QColor before = header->palette().color(header->foregroundRole());
  QVERIFY(!header->font().underline());
  // Local, scene and global positions of the pointer entering the header.
  QEnterEvent enter(QPointF(5, 5), header->mapToGlobal(QPointF(5, 5)),
                    header->mapToGlobal(QPointF(5, 5)));
  QApplication::sendEvent(header, &enter);
  QVERIFY(header->Hovered());
  QVERIFY(header->font().underline());
  QCOMPARE(header->palette().color(header->foregroundRole()),
           header->palette().color(QPalette::Highlight));
  // While hovered, the header is underlined, drawn in the highlight colour and shows a pointing
  // hand.
  QCOMPARE(header->cursor().shape(), Qt::PointingHandCursor);
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(header, &leave);
  QVERIFY(!header->Hovered());
  QVERIFY(!header->font().underline());
  // Leaving restores the colour recorded before the hover.
  QCOMPARE(header->palette().color(header->foregroundRole()), before);
  QCOMPARE(header->cursor().shape(), Qt::ArrowCursor);
  QVERIFY(header->font().bold());  // the header's own look stays
}

void PanelAppearanceTest::HeaderClickSlidesTheFrameToItsExactSize() {
  BrowserWindow window;
  ShowWindow(window);
  QFrame* search = window.Side()->Frame(SideFrame::kSearch);
  QFrame* folders = window.Side()->Frame(SideFrame::kFolders);
  // At the start Folders is open and Search closed; the factor of 3 keeps the two sizes clearly
  // apart.
  const int openHeight = folders->height();
  const int closedHeight = search->height();
  QVERIFY(openHeight > closedHeight * 3);
  Click(HeaderOf(window, SideFrame::kSearch), QPoint(10, 5));
  // It slides rather than jumps: part of the way, the frame is between its two sizes.
  QVERIFY(kavo::window::FrameSlide::Running(*window.Side()) != nullptr);
  // While sliding, the opened frame is still Folders; it changes only when the slide ends.
  QCOMPARE(window.Side()->OpenedFrame(), SideFrame::kFolders);
  // Retried until part of the slide has run, when the Search frame is between its two sizes.
  QTRY_VERIFY_WITH_TIMEOUT(search->height() > closedHeight, 1000);
  QVERIFY(search->height() < openHeight);
  QTRY_COMPARE_WITH_TIMEOUT(window.Side()->OpenedFrame(), SideFrame::kSearch, 2000);
  // At the end the frames have exchanged sizes exactly and no slide is left running.
  QTRY_COMPARE(search->height(), openHeight);
  QCOMPARE(folders->height(), closedHeight);
  QVERIFY(kavo::window::FrameSlide::Running(*window.Side()) == nullptr);
  // With Search open, F9's entry names the Accessories frame.
  QCOMPARE(window.PanelAction(1)->text(), QStringLiteral("Accessories"));
  // Opening the Accessories frame by its header: F9's entry now names the Folders frame.
  Click(HeaderOf(window, SideFrame::kAccessories), QPoint(10, 5));
  QTRY_COMPARE_WITH_TIMEOUT(window.Side()->OpenedFrame(), SideFrame::kAccessories, 2000);
  QTRY_COMPARE(window.Side()->Frame(SideFrame::kAccessories)->height(), openHeight);
  QCOMPARE(window.PanelAction(1)->text(), QStringLiteral("Folders"));
}

void PanelAppearanceTest::DraggingAccessoriesHeaderResizesFolders() {
  BrowserWindow window;
  ShowWindow(window);
  QFrame* folders = window.Side()->Frame(SideFrame::kFolders);
  QFrame* accessories = window.Side()->Frame(SideFrame::kAccessories);
  const int closedHeight = accessories->height();
  const int accessoriesTop = accessories->geometry().top();
  // The distance in pixels the Accessories header is dragged up.
  const int up = 150;
  Drag(HeaderOf(window, SideFrame::kAccessories), QPoint(20, 6), QPoint(0, -up));
  QApplication::processEvents();
  // The Folders frame ends 100 twips above where the Accessories frame was dragged to.
  QTRY_COMPARE(folders->geometry().bottom() + 1, accessoriesTop - up - TwipsToPixels(100));
  // Accessories took more than half the dragged distance, so it grew and did not just move.
  QVERIFY(accessories->height() > closedHeight + up / 2);
  QVERIFY(folders->geometry().bottom() < accessories->geometry().top());
  // The frame stays inside the side panel.
  QVERIFY(window.Side()->Frame(SideFrame::kAccessories)->geometry().bottom() <=
          window.Side()->height());
}

void PanelAppearanceTest::ClickingAnUnmovedSplitterToggles() {
  BrowserWindow window;
  ShowWindow(window);
  QSplitter* first = window.FirstSplitter();
  // Width of the left panel before the clicks, to check that reopening restores it exactly.
  const int leftWidth = first->sizes().value(0);
  QVERIFY(window.LeftPanelOpen());
  QSplitterHandle* handle = first->handle(1);
  Click(handle, QPoint(2, 40));
  // One click collapses the left panel to zero width.
  QVERIFY(!window.LeftPanelOpen());
  QCOMPARE(first->sizes().value(0), 0);
  Click(handle, QPoint(2, 40));
  QVERIFY(window.LeftPanelOpen());
  QCOMPARE(first->sizes().value(0), leftWidth);

  // The preview starts closed, and clicks on the second splitter toggle it the same way.
  QVERIFY(!window.PreviewOpen());
  QSplitterHandle* second = window.SecondSplitter()->handle(1);
  Click(second, QPoint(2, 40));
  QVERIFY(window.PreviewOpen());
  Click(second, QPoint(2, 40));
  QVERIFY(!window.PreviewOpen());
  QCOMPARE(window.SecondSplitter()->sizes().value(1), 0);
  // A drag is no click: the left panel stays open after the splitter moved.
  Drag(handle, QPoint(2, 40), QPoint(-30, 0));
  QVERIFY(window.LeftPanelOpen());
  // The panel is exactly 30 pixels narrower, as far as the handle moved.
  QCOMPARE(first->sizes().value(0), leftWidth - 30);
}

void PanelAppearanceTest::SplitterHandleIsPaintedAsABand() {
  BrowserWindow window;
  ShowWindow(window);
  QSplitterHandle* handle = window.FirstSplitter()->handle(1);
  // The handle is rendered into an image so its pixels can be checked.
  const QImage band = handle->grab().toImage();
  QVERIFY(band.width() >= 3);
  const int y = band.height() / 4;  // away from the grip
  const QPalette& colours = handle->palette();
  // Light on the left, the shadow on the right edge: not one flat colour.
  QVERIFY(band.pixelColor(0, y).lightness() > band.pixelColor(band.width() - 2, y).lightness());
  // The last column is exactly the palette's shadow colour.
  QCOMPARE(band.pixelColor(band.width() - 1, y).rgb(), colours.color(QPalette::Shadow).rgb());
  // The grip sits in the middle.
  const QColor grip = band.pixelColor(band.width() / 2, band.height() / 2);
  // The grip's pixel at the centre differs from the band at the same column a quarter of the way
  // down.
  QVERIFY(grip != band.pixelColor(band.width() / 2, y));
}

void PanelAppearanceTest::PreviewDraggedNearTheRightEdgeSnapsShut() {
  BrowserWindow window;
  ShowWindow(window);
  QSplitter* second = window.SecondSplitter();
  // Opens the preview, so there is a width to drag.
  window.TogglePreview();
  QVERIFY(window.PreviewOpen());
  const int preview = second->sizes().value(1);
  // The snap distance converted to pixels.
  const int snap = TwipsToPixels(kavo::window::kPreviewSnapTwips);
  // Narrowed to a width that stays: it stays, and a click closes and reopens it there.
  // The splitter collapses a pane narrower than half its minimum on its own; without a
  // minimum only the snap rule closes the preview.
  window.Preview()->setMinimumWidth(1);
  // Forty pixels wider than the snap distance, so this width must stay.
  const int wider = snap + 40;
  QVERIFY(preview > wider);
  // Dragging right by `preview - wider` leaves the preview exactly `wider` pixels wide.
  Drag(second->handle(1), QPoint(2, 40), QPoint(preview - wider, 0));
  QCOMPARE(second->sizes().value(1), wider);
  Click(second->handle(1), QPoint(2, 40));
  QVERIFY(!window.PreviewOpen());
  Click(second->handle(1), QPoint(2, 40));
  // Reopening brings back the width it had when closed, not the one it started with.
  QCOMPARE(second->sizes().value(1), wider);
  // Dragged to within 400 twips of the right edge, it closes.
  Drag(second->handle(1), QPoint(2, 40), QPoint(wider - (snap - 4), 0));
  // Dragging by `wider - (snap - 4)` leaves `snap - 4` pixels, inside the snap distance, so the
  // preview closes to zero.
  QCOMPARE(second->sizes().value(1), 0);
  QVERIFY(!window.PreviewOpen());
}

void PanelAppearanceTest::MainMenuEntriesHavePictures() {
  BrowserWindow window;
  const struct {
    const char* control;
    int index;
  } kEntries[] = {{"file", kavo::window::kFileNewWindow},
                  {"file", kavo::window::kFileSplit},
                  {"file", kavo::window::kFileExport},
                  {"Tool", 20},
                  {"Tool", 60},
                  {"skin", 30}};
  for (const auto& row : kEntries) {
    // Each entry is looked up by menu name and index and must exist, have a 16-pixel picture and
    // show it in the menu.
    QAction* entry = window.Menus()->Entry(row.control, row.index);
    QVERIFY2(entry != nullptr, row.control);
    QVERIFY2(!entry->icon().pixmap(16, 16).isNull(), row.control);
    QVERIFY(entry->isIconVisibleInMenu());
  }
  QMenu menu;
  QAction* radio = menu.addAction(QStringLiteral("One of several"));
  // With the radio style and no icon, the action becomes checkable, joins an exclusive group, and
  // gets no picture.
  kavo::window::MenuBmp(radio, QIcon(), kavo::window::kRadioStyle);
  QVERIFY(radio->isCheckable());
  QVERIFY(radio->actionGroup() != nullptr && radio->actionGroup()->isExclusive());
  QVERIFY(radio->icon().isNull());
}

void PanelAppearanceTest::TitleTipsShowTitleIconAndAreRemovedTogether() {
  // The title and text hold HTML characters, a newline and a trailing CR, to check escaping and
  // line handling.
  const QString html = kavo::window::TitleTipHtml(
      QStringLiteral("a<b>.txt"), QStringLiteral("Size: 3\nx & y\r"), TipIcon::kError);
  QVERIFY2(html.contains(QStringLiteral("<b>")), qPrintable(html));
  QVERIFY(html.contains(QStringLiteral("a&lt;b&gt;.txt")));
  QVERIFY(html.contains(QStringLiteral("Size: 3<br>x &amp; y</qt>")));  // the CR is dropped
  // The icon is a picture the tooltip's rich text can load.
  const QRegularExpressionMatch source =
      QRegularExpression(QStringLiteral("src=\"([^\"]+)\"")).match(html);
  QVERIFY(source.hasMatch());
  QTextDocument document;
  document.setHtml(html);
  const QVariant picture =
      document.resource(QTextDocument::ImageResource, QUrl(source.captured(1)));
  QVERIFY(picture.isValid());
  // With no icon there is no image tag at all.
  QVERIFY(!kavo::window::TitleTipHtml(QStringLiteral("t"), QStringLiteral("x"), TipIcon::kNone)
               .contains(QStringLiteral("<img")));
  // Even an empty title and text produce non-empty markup.
  QVERIFY(kavo::window::TitleTipHtml(QString(), QString(), TipIcon::kWarning)
              .contains(QStringLiteral("&nbsp;")));

  QWidget one;
  QWidget two;
  // Its plain tooltip was not set through `SetTitleTip`, so removing title tips must leave it.
  QWidget untouched;
  untouched.setToolTip(QStringLiteral("plain"));
  kavo::window::SetTitleTip(&one, QStringLiteral("Title"), QStringLiteral("Text"),
                            TipIcon::kInformation);
  kavo::window::SetTitleTip(&two, QStringLiteral("Other"), QString(), TipIcon::kNone);
  QVERIFY(one.toolTip().contains(QStringLiteral("Title")));
  QVERIFY(two.toolTip().contains(QStringLiteral("Other")));
  // Removes the tips from both widgets given one through `SetTitleTip`.
  kavo::window::RemoveTitleTips();
  QVERIFY(one.toolTip().isEmpty());
  QVERIFY(two.toolTip().isEmpty());
  QCOMPARE(untouched.toolTip(), QStringLiteral("plain"));
}

void PanelAppearanceTest::ShowingFadesInAndHidingDoesNot() {
  QWidget window;
  // Showing starts below half opacity and fades up to fully opaque within the wait.
  kavo::window::ShowBlending(window, true);
  QVERIFY(window.isVisible());
  QVERIFY(window.windowOpacity() < 0.5);
  QTRY_COMPARE_WITH_TIMEOUT(window.windowOpacity(), 1.0, 2000);
  window.hide();
  QVERIFY(!window.isVisible());
  // Hiding does not fade and leaves the opacity at 1.
  QCOMPARE(window.windowOpacity(), 1.0);
  // Showing again fades again; a window already shown is left as it is.
  kavo::window::ShowBlending(window, true);
  QVERIFY(window.windowOpacity() < 0.5);
  QTRY_COMPARE_WITH_TIMEOUT(window.windowOpacity(), 1.0, 2000);
  kavo::window::ShowBlending(window, true);
  // Called on a window already shown, it leaves the opacity at 1 and starts no fade.
  QCOMPARE(window.windowOpacity(), 1.0);
}

QTEST_MAIN(PanelAppearanceTest)
#include "panel_appearance_test.moc"
