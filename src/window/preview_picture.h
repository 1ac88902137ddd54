// The picture viewer of the preview panel: the picture fitted to the panel, a left click
// zooms in around the pointer, a right click out, a drag pans; arrow keys pan, Shift with an
// arrow rotates. Pictures are decoded on a worker thread, so a 50-megapixel photo never
// stalls the window.
#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QPoint>
#include <QWidget>
#include <atomic>
#include <memory>

#include "window/core/picture_zoom.h"

namespace kavo::window {

class PictureView : public QWidget {
  Q_OBJECT

 public:
  explicit PictureView(QWidget* parent = nullptr);

  // Starts loading `hostPath`; Loaded or Failed follows.
  void Load(const QString& hostPath);
  void Clear();
  bool HasPicture() const { return !picture_.isNull(); }
  const QImage& Picture() const { return picture_; }
  const PictureZoom& Zoom() const { return zoom_; }

  // Rotates by `degrees` clockwise (negative: anti-clockwise) and shows it fitted again.
  void Rotate(double degrees);
  // A click at a panel point, as the mouse gives it (tests and keys use it too).
  void ClickAt(QPoint point, bool left);
  void DragBy(QPoint delta);
  // What the panel shows now.
  QImage WindowImage();

 signals:
  void Loaded();
  void Failed(const QString& error);
  void Refused(const QString& message);  // the zoom limit

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Show(QImage picture, QImage fitted);
  Size PanelSize() const;
  Size PictureSize() const;

  QImage picture_;
  QImage fitted_;  // a smaller copy for the fitted view of large pictures
  PictureZoom zoom_;
  QPoint down_;
  QElapsedTimer downTime_;
  std::shared_ptr<std::atomic<bool>> loading_;
};

// `picture` turned by `degrees` clockwise about its middle onto a black picture; a quarter
// turn (45 to 134 degrees, either way) swaps width and height.
QImage RotatedPicture(const QImage& picture, double degrees);

}  // namespace kavo::window
