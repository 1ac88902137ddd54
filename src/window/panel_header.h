#pragma once

// The painted header of a left panel frame: a gradient, the arrow (two for the open frame),
// the title shortened with "..." when the header is too narrow. Hovering marks it as a link;
// a click opens the frame, dragging with a button held reports where the pointer is.

#include <QLabel>

namespace kavo::window {

class PanelHeader : public QLabel {
  Q_OBJECT

 public:
  PanelHeader(const QString& title, QWidget* parent);

  QString Title() const { return title_; }
  bool Hovered() const { return hovered_; }

 signals:
  void Clicked();
  // The pointer moved with a button held: `grabY` is where it was pressed, from the top of
  // the header's frame; `now` where it is (global).
  void Dragged(int grabY, const QPoint& now);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FitCaption();
  void PaintBackground(QPainter& painter);
  void PaintArrow(QPainter& painter, int rightTwips, bool up);
  void SetHovered(bool hovered);

  QString title_;
  bool hovered_ = false;
  QPalette restPalette_;  // what hovering changed, put back when the pointer leaves
  QFont restFont_;
  bool pressed_ = false;
  bool dragging_ = false;
  QPoint pressedAt_;  // global
  int grabY_ = 0;
};

}  // namespace kavo::window
