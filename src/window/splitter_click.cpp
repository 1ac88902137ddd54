#include "window/splitter_click.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QSplitterHandle>

#include "window/window_layout.h"

namespace kavo::window {
namespace {

constexpr int kGripSpacing = 5;  // pixels between the grip's dots

class ClickHandle : public QSplitterHandle {
 public:
  ClickHandle(Qt::Orientation orientation, ClickSplitter* parent)
      : QSplitterHandle(orientation, parent), owner_(parent) {}

 protected:
  // A raised band in the window's own colours, its right edge in shadow, and a grip in the
  // middle where a click or a drag takes it.
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const QPalette& colours = palette();
    QLinearGradient band(0, 0, width(), 0);
    band.setColorAt(0.0, colours.color(QPalette::Light));
    band.setColorAt(0.5, colours.color(QPalette::Button));
    band.setColorAt(1.0, colours.color(QPalette::Mid));
    painter.fillRect(rect(), band);
    painter.setPen(colours.color(QPalette::Shadow));
    painter.drawLine(width() - 1, 0, width() - 1, height());
    const int middle = height() / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(colours.color(QPalette::Dark));
    for (int dot = -1; dot <= 1; ++dot) {
      painter.drawEllipse(QPointF(width() / 2.0, middle + dot * kGripSpacing), 1.0, 1.0);
    }
  }

  void mousePressEvent(QMouseEvent* event) override {
    sizesAtPress_ = owner_->sizes();
    QSplitterHandle::mousePressEvent(event);
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    QSplitterHandle::mouseReleaseEvent(event);
    // Only an unmoved splitter toggles; a drag has already put the panes where wanted.
    if (event->button() == Qt::LeftButton && owner_->sizes() == sizesAtPress_) {
      emit owner_->Clicked();
    }
  }

 private:
  ClickSplitter* owner_;
  QList<int> sizesAtPress_;
};

}  // namespace

ClickSplitter::ClickSplitter(QWidget* parent) : QSplitter(Qt::Horizontal, parent) {
  setHandleWidth(TwipsToPixels(kSplitterWidth));
  setChildrenCollapsible(true);
}

QSplitterHandle* ClickSplitter::createHandle() { return new ClickHandle(orientation(), this); }

}  // namespace kavo::window
