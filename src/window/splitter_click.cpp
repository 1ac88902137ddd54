#include "window/splitter_click.h"

#include <QMouseEvent>
#include <QSplitterHandle>

#include "window/window_layout.h"

namespace kavo::window {
namespace {

class ClickHandle : public QSplitterHandle {
 public:
  ClickHandle(Qt::Orientation orientation, ClickSplitter* parent)
      : QSplitterHandle(orientation, parent), owner_(parent) {}

 protected:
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
