/*
 * Draws and drives the header label of a panel frame. All sizes are in twips and converted with
 * TwipsToPixels. The frame's own height, read back in twips, decides whether the second, upward
 * arrow and the lower corner dot are drawn, and an event filter on the frame repaints the header
 * whenever the frame is resized. Hovering swaps in a highlighted, underlined look and restores the
 * saved one afterwards. A press, moves and a release turn into either one Clicked or a stream of
 * Dragged signals.
 */
#include "window/panel_header.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "system/appearance.h"
#include "window/core/center_text.h"
#include "window/window_layout.h"

namespace kavo::window {
namespace {

// The arrow sits this far from the right edge; the open frame's flipped arrow nearer.
constexpr int kArrowRightTwips = 400;
constexpr int kOpenArrowRightTwips = 250;
// Width of an arrow's chevron; its height is half of this.
constexpr int kArrowTwips = 120;
// The label starts at (60, 60) and leaves 500 twips at the right for the arrows.
constexpr int kLabelLeftTwips = 60;
constexpr int kLabelRightRoomTwips = 500;
// The lower corner is rounded only while the frame is shorter than this.
constexpr int kLowerCornerTwips = 800;
// Colour of the single-pixel dots painted at the top-left corner and, for short frames, the
// bottom-left corner.
constexpr int kCornerColor = 16763080;

QColor CornerColor() {
  const startup::Rgb rgb = startup::RgbOfColorNumber(kCornerColor);
  return QColor(rgb.red, rgb.green, rgb.blue);
}

// A header with no parent counts as a 0-twip frame: no upward arrow is drawn, and both corner dots
// are.
int FrameTwips(const QWidget* header) {
  const QWidget* frame = header->parentWidget();
  return frame == nullptr ? 0 : frame->height() * kTwipsPerPixel;
}

}  // namespace

PanelHeader::PanelHeader(const QString& title, QWidget* parent)
    : QLabel(title, parent), title_(title) {
  setObjectName(QStringLiteral("panelHeader"));
  QFont bold = font();
  bold.setBold(true);
  setFont(bold);
  setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // The left margin is 60 twips and the right margin is 500 − 60 = 440 twips. contentsRect()
  // excludes both margins, and that is the room FitCaption measures against.
  setContentsMargins(TwipsToPixels(kLabelLeftTwips), 0,
                     TwipsToPixels(kLabelRightRoomTwips - kLabelLeftTwips), 0);
  setFixedHeight(TwipsToPixels(kHeaderHeight));
  // The arrows and corners follow the frame's height.
  if (parent != nullptr) parent->installEventFilter(this);
}

// A negative count from ShortTitleLength keeps the whole title; otherwise the first `keep`
// characters plus "..." are shown. The full text stays in title_, so a header that widens again
// can show more.
void PanelHeader::FitCaption() {
  const int textWidth = fontMetrics().horizontalAdvance(title_);
  const int room = contentsRect().width();
  const int keep = ShortTitleLength(int(title_.size()), room, textWidth);
  setText(keep < 0 ? title_ : title_.left(keep) + QStringLiteral("..."));
}

// The base runs first so that contentsRect() already has the new size when the caption is
// refitted.
void PanelHeader::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  FitCaption();
}

void PanelHeader::PaintBackground(QPainter& painter) {
  const QPalette& colours = palette();
  painter.fillRect(rect(), colours.color(QPalette::Base));
  // The gradient runs from the left edge to the closed arrow's position and ends in Base. A header
  // narrower than that offset gets an empty gradient rectangle and stays plain Base.
  const int gradientEnd = qMax(0, width() - TwipsToPixels(kArrowRightTwips));
  QLinearGradient gradient(0, 0, gradientEnd, 0);
  const QColor start = colours.color(QPalette::Highlight);
  // Each channel is 65 % white plus 35 % highlight: a channel of 0.0 becomes 0.65, and 1.0 stays
  // 1.0.
  gradient.setColorAt(0, QColor::fromRgbF(start.redF() * 0.35 + 0.65, start.greenF() * 0.35 + 0.65,
                                          start.blueF() * 0.35 + 0.65));
  gradient.setColorAt(1, colours.color(QPalette::Base));
  painter.fillRect(QRect(0, 0, gradientEnd, height()), gradient);
}

// Draws an open chevron whose left end sits rightTwips from the right edge, centred vertically.
// With `up` the tip lies above the middle; otherwise it lies below, so the closed arrow points
// down.
void PanelHeader::PaintArrow(QPainter& painter, int rightTwips, bool up) {
  const qreal size = TwipsToPixels(kArrowTwips);
  const qreal left = width() - TwipsToPixels(rightTwips);
  const qreal middle = height() / 2.0;
  const qreal tip = up ? middle - size / 2 : middle + size / 2;
  const qreal base = up ? middle + size / 2 : middle - size / 2;
  QPainterPath arrow;
  arrow.moveTo(left, base);
  arrow.lineTo(left + size / 2, tip);
  arrow.lineTo(left + size, base);
  painter.setPen(QPen(palette().color(QPalette::WindowText), 1.6));
  painter.drawPath(arrow);
}

void PanelHeader::paintEvent(QPaintEvent* event) {
  {
    // This painter lives in its own block, so it is gone before QLabel::paintEvent opens its own
    // painter on the same widget to draw the text over the background.
    QPainter painter(this);
    PaintBackground(painter);
    painter.setRenderHint(QPainter::Antialiasing);
    PaintArrow(painter, kArrowRightTwips, false);
    const int frame = FrameTwips(this);
    // Closed frames here are 558 twips tall: only a taller frame is open.
    if (frame > kClosedFrameHeight) PaintArrow(painter, kOpenArrowRightTwips, true);
    // Antialiasing is off for the corner dots so each lands on one whole pixel.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(CornerColor());
    painter.drawPoint(0, 0);
    if (frame < kLowerCornerTwips) painter.drawPoint(0, height() - 1);
  }
  QLabel::paintEvent(event);
}

// The early return on no change keeps the saved rest look from being overwritten by the hovered
// one. Entering stores the palette and font before changing them, and leaving puts them back.
// FitCaption runs in both branches because the font in use has changed.
void PanelHeader::SetHovered(bool hovered) {
  if (hovered == hovered_) return;
  hovered_ = hovered;
  if (!hovered) {
    setPalette(restPalette_);
    setFont(restFont_);
    unsetCursor();
    FitCaption();
    return;
  }
  restPalette_ = palette();
  restFont_ = font();
  QPalette lit = palette();
  lit.setColor(foregroundRole(), lit.color(QPalette::Highlight));
  setPalette(lit);
  QFont underlined = font();
  underlined.setUnderline(true);
  setFont(underlined);
  setCursor(Qt::PointingHandCursor);
  FitCaption();
}

void PanelHeader::enterEvent(QEnterEvent* event) {
  QLabel::enterEvent(event);
  SetHovered(true);
}

void PanelHeader::leaveEvent(QEvent* event) {
  QLabel::leaveEvent(event);
  SetHovered(false);
}

void PanelHeader::mousePressEvent(QMouseEvent* event) {
  pressed_ = true;
  dragging_ = false;
  pressedAt_ = event->globalPosition().toPoint();
  // The pointer's y in header coordinates plus the header's y inside its frame, so grabY counts
  // from the frame's top, as Dragged promises.
  grabY_ = event->position().toPoint().y() + y();
  // The press is accepted so that it does not also reach the frame.
  event->accept();
}

void PanelHeader::mouseMoveEvent(QMouseEvent* event) {
  if (!pressed_ || event->buttons() == Qt::NoButton) return;
  const QPoint now = event->globalPosition().toPoint();
  // Until a drag has begun, moves shorter than the platform drag distance (Manhattan length) are
  // ignored. Once it has begun, every move with a button held emits Dragged.
  if (!dragging_ && (now - pressedAt_).manhattanLength() < QApplication::startDragDistance()) {
    return;
  }
  dragging_ = true;
  emit Dragged(grabY_, now);
}

void PanelHeader::mouseReleaseEvent(QMouseEvent* event) {
  // A click needs a press on this header, no drag in between and a release still inside the
  // header. Both flags are reset either way, so the next press starts fresh.
  const bool click = pressed_ && !dragging_ && rect().contains(event->position().toPoint());
  pressed_ = false;
  dragging_ = false;
  if (click) emit Clicked();
}

bool PanelHeader::eventFilter(QObject* watched, QEvent* event) {
  // Every frame resize triggers a repaint, because the arrow count and the lower corner depend on
  // the frame's height. The event is passed on, not consumed.
  if (watched == parentWidget() && event->type() == QEvent::Resize) update();
  return QLabel::eventFilter(watched, event);
}

}  // namespace kavo::window
