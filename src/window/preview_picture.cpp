/*
 * Shows one picture on a black widget. Load decodes the file on the global thread pool, and for a
 * picture whose longer side passes 2048 pixels also makes a smaller copy; both are handed back to
 * the GUI thread through a queued call. Each load has a shared stop flag, so a newer Load or a
 * Clear drops an older result. Painting, clicks, drags and keys all go through the PictureZoom,
 * which keeps the zoom state and turns it into source and target rectangles; Show and Clear reset
 * it.
 */
#include "window/preview_picture.h"

#include <QImageReader>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QThreadPool>
#include <cmath>

namespace kavo::window {
namespace {

// Past this the fitted view draws from a smaller copy made with the picture.
constexpr int kFittedCopySide = 2048;
// A release this far from the press, or this late, or with Shift, is a drag.
constexpr int kDragPixels = 2;
constexpr qint64 kDragMs = 250;
// Arrow keys pan by a tenth of the panel: a panel 800 pixels wide gives 80-pixel steps.
constexpr int kKeyPanDivisor = 10;
constexpr int kMostPictureMegabytes = 1024;

QRectF ToQt(const Rect& rect) { return {rect.x, rect.y, rect.width, rect.height}; }

}  // namespace

// Folding into 0..180 treats both directions and whole turns alike. -90 and 270 both give 90, so
// width and height swap, while 30 or 180 keep the size. Smoothing is on only off right angles,
// where the uncovered corners stay black.
QImage RotatedPicture(const QImage& picture, double degrees) {
  if (picture.isNull()) return picture;
  const double turn = std::fmod(std::fabs(degrees), 180.0);
  const bool swap = turn >= 45 && turn < 135;
  const QSize size = swap ? picture.size().transposed() : picture.size();
  QImage rotated(size, QImage::Format_RGB32);
  rotated.fill(Qt::black);
  QPainter painter(&rotated);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, std::fmod(turn, 90.0) != 0);
  // Drawing about the middle of the new size keeps the turned picture centred in it.
  painter.translate(size.width() / 2.0, size.height() / 2.0);
  painter.rotate(degrees);
  painter.drawImage(QPointF(-picture.width() / 2.0, -picture.height() / 2.0), picture);
  return rotated;
}

PictureView::PictureView(QWidget* parent) : QWidget(parent) {
  setObjectName("previewPicture");
  setCursor(Qt::SizeAllCursor);
  setFocusPolicy(Qt::StrongFocus);
  setAutoFillBackground(true);
  QPalette colours = palette();
  colours.setColor(QPalette::Window, Qt::black);
  setPalette(colours);
}

void PictureView::Load(const QString& hostPath) {
  // Raising the older load's flag makes its worker, or its queued result, return without touching
  // the view.
  if (loading_) loading_->store(true);
  loading_ = std::make_shared<std::atomic<bool>>(false);
  QPointer<PictureView> self(this);
  auto stop = loading_;
  // The worker holds a QPointer rather than this, so a view destroyed meanwhile is seen as null on
  // the GUI thread.
  QThreadPool::globalInstance()->start([self, stop, hostPath] {
    QImageReader reader(hostPath);
    // Auto-transform applies the file's own orientation, so the size checked below is already the
    // upright one.
    reader.setAutoTransform(true);
    // Qt refuses pictures over 128 MB decoded; a 50-megapixel photo needs 200 MB.
    QImageReader::setAllocationLimit(kMostPictureMegabytes);
    QImage picture = reader.read();
    const QString error = picture.isNull() ? reader.errorString() : QString();
    QImage fitted;
    // For example, a 6000x4000 photo gets a 2048x1365 copy for the fitted view; a 2000x1500 one
    // gets none, and the fitted view scales the full picture.
    if (!picture.isNull() && std::max(picture.width(), picture.height()) > kFittedCopySide) {
      fitted = picture.scaled(kFittedCopySide, kFittedCopySide, Qt::KeepAspectRatio,
                              Qt::SmoothTransformation);
    }
    // Checked again after the slow decode so that a dropped load posts nothing.
    if (stop->load()) return;
    QMetaObject::invokeMethod(
        self.data(),
        [self, stop, picture = std::move(picture), fitted = std::move(fitted), error]() mutable {
          // Both checks run again on the GUI thread, since a Clear or a newer Load may come
          // between posting and running.
          if (!self || stop->load()) return;
          if (picture.isNull()) {
            self->Clear();
            emit self->Failed(error);
            return;
          }
          self->Show(std::move(picture), std::move(fitted));
        },
        Qt::QueuedConnection);
  });
}

void PictureView::Show(QImage picture, QImage fitted) {
  picture_ = std::move(picture);
  fitted_ = std::move(fitted);
  zoom_.Reset();
  update();
  emit Loaded();
}

void PictureView::Clear() {
  if (loading_) loading_->store(true);
  picture_ = QImage();
  fitted_ = QImage();
  zoom_.Reset();
  update();
}

Size PictureView::PanelSize() const { return {double(width()), double(height())}; }
Size PictureView::PictureSize() const {
  return {double(picture_.width()), double(picture_.height())};
}

void PictureView::Rotate(double degrees) {
  // Both copies are turned so that the fitted view keeps drawing from a copy matching the full
  // picture; Show then fits it again and emits Loaded.
  if (picture_.isNull()) return;
  Show(RotatedPicture(picture_, degrees),
       fitted_.isNull() ? QImage() : RotatedPicture(fitted_, degrees));
}

void PictureView::ClickAt(QPoint point, bool left) {
  if (picture_.isNull()) return;
  // A non-empty answer from Click is the zoom limit's message, and the view is then left
  // unchanged.
  if (auto refused = zoom_.Click(point.x(), point.y(), left, PictureSize(), PanelSize())) {
    emit Refused(QString::fromStdString(*refused));
    return;
  }
  update();
}

void PictureView::DragBy(QPoint delta) {
  zoom_.Drag(delta.x(), delta.y(), PictureSize(), PanelSize());
  update();
}

QImage PictureView::WindowImage() { return grab().toImage(); }

void PictureView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::black);
  if (picture_.isNull()) return;
  const DrawPlan plan = zoom_.Plan(PictureSize(), PanelSize());
  // Nothing to draw, for example while the panel has no size yet.
  if (plan.target.width <= 0) return;
  painter.setRenderHint(QPainter::SmoothPixmapTransform, zoom_.Fitted());
  // The smaller copy is drawn whole into the target, because the plan's source rectangle is in the
  // full picture's pixels.
  if (zoom_.Fitted() && !fitted_.isNull()) {
    painter.drawImage(ToQt(plan.target), fitted_);
    return;
  }
  painter.drawImage(ToQt(plan.target), picture_, ToQt(plan.source));
}

void PictureView::mousePressEvent(QMouseEvent* event) {
  down_ = event->position().toPoint();
  downTime_.start();
  setFocus();
}

void PictureView::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  const QPoint moved = at - down_;
  // Only a left release away from the fitted view can pan. A press at (10,10) and a release at
  // (12,11) are 3 pixels apart, so it drags by (2,1). Other buttons, such as the middle one, do
  // nothing.
  const bool drag = event->button() == Qt::LeftButton && !zoom_.Fitted() &&
                    ((event->modifiers() & Qt::ShiftModifier) ||
                     moved.manhattanLength() > kDragPixels || downTime_.elapsed() > kDragMs);
  if (drag) {
    DragBy(moved);
  } else if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton) {
    ClickAt(at, event->button() == Qt::LeftButton);
  }
}

void PictureView::keyPressEvent(QKeyEvent* event) {
  const bool shift = event->modifiers() & Qt::ShiftModifier;
  const int stepX = width() / kKeyPanDivisor;
  const int stepY = height() / kKeyPanDivisor;
  switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_PageUp:
      // Left and Page Up give the delta that a mouse drag to the right would, and Right and Page
      // Down the opposite; with Shift they turn the picture a quarter instead.
      shift ? Rotate(-90) : DragBy({stepX, 0});
      return;
    case Qt::Key_Right:
    case Qt::Key_PageDown:
      shift ? Rotate(90) : DragBy({-stepX, 0});
      return;
    case Qt::Key_Up:
      DragBy({0, stepY});
      return;
    case Qt::Key_Down:
      DragBy({0, -stepY});
      return;
    default:
      QWidget::keyPressEvent(event);
  }
}

}  // namespace kavo::window
