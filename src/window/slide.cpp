/*
 * Animates a side-panel frame opening, and handles dragging the Accessories header. Start makes a
 * FrameSlide as a child of the panel, named so Running can find it. Its timer calls Step, which
 * fixes the opening frame's and the formerly open frame's heights from precomputed SlideFrames,
 * and Finish hands the final layout to SidePanel::OpenFrame. Start and the drag finish any old
 * slide first, and OpenFrame abandons one.
 */
#include "window/slide.h"

#include <QBoxLayout>
#include <QFrame>

#include "window/side_panel.h"

namespace kavo::window {
namespace {

constexpr int kFoldersGapTwips = 100;

// The frame's contents below its header.
QWidget* Body(SidePanel& panel, SideFrame frame) {
  QLayout* layout = panel.Frame(frame)->layout();
  // Index 1 is the body, because MakeFrame adds the header first.
  QLayoutItem* item = layout == nullptr ? nullptr : layout->itemAt(1);
  return item == nullptr ? nullptr : item->widget();
}

void ShowBody(SidePanel& panel, SideFrame frame, bool shown) {
  if (QWidget* body = Body(panel, frame)) body->setVisible(shown);
}

void ClearStretch(SidePanel& panel) {
  auto* layout = static_cast<QBoxLayout*>(panel.layout());
  for (int i = 0; i < kSideFrameCount; ++i) layout->setStretch(i, 0);
}

}  // namespace

FrameSlide::FrameSlide(SidePanel& panel, SideFrame frame)
    : QObject(&panel), panel_(panel), frame_(frame), companion_(panel.OpenedFrame()) {
  setObjectName(QStringLiteral("frameSlide"));
  const int begin = panel.Frame(frame)->height() * kTwipsPerPixel;
  const int companionBegin = panel.Frame(companion_)->height() * kTwipsPerPixel;
  // The opening frame takes the open one's room; the open one shrinks to its header.
  frames_ = SlideFrames(begin, companionBegin, companionBegin, begin);
  ClearStretch(panel);
  ShowBody(panel, frame, true);
  timer_.setInterval(kSlideFrameMs);
  connect(&timer_, &QTimer::timeout, this, &FrameSlide::Step);
}

FrameSlide* FrameSlide::Running(SidePanel& panel) {
  return panel.findChild<FrameSlide*>(QStringLiteral("frameSlide"), Qt::FindDirectChildrenOnly);
}

FrameSlide* FrameSlide::Start(SidePanel& panel, SideFrame frame) {
  if (FrameSlide* running = Running(panel)) running->Finish();
  // After a running slide to this same frame is finished, a second click on it does nothing more.
  if (frame == panel.OpenedFrame()) return nullptr;
  auto* slide = new FrameSlide(panel, frame);
  slide->timer_.start();
  return slide;
}

void FrameSlide::Step() {
  // The last frame holds the exact sizes: OpenFrame lays them out.
  if (next_ + 1 >= frames_.size()) {
    Finish();
    return;
  }
  const SlideFrame& frame = frames_[next_++];
  panel_.Frame(frame_)->setFixedHeight(qMax(1, frame.value / kTwipsPerPixel));
  // A companion value of zero or less leaves the formerly open frame at its last height.
  if (frame.companion > 0) {
    panel_.Frame(companion_)->setFixedHeight(qMax(1, frame.companion / kTwipsPerPixel));
  }
}

void FrameSlide::Finish() {
  timer_.stop();
  // Cleared before OpenFrame, whose Running check would otherwise find this slide and abandon it.
  setObjectName(QString());  // no longer the running one
  panel_.OpenFrame(frame_);
  emit Finished(frame_);
  deleteLater();
}

void FrameSlide::Abandon() {
  timer_.stop();
  setObjectName(QString());
  deleteLater();
}

void DragAccessoriesHeader(SidePanel& panel, int grabY, const QPoint& now) {
  if (FrameSlide* running = FrameSlide::Running(panel)) running->Finish();
  QFrame* folders = panel.Frame(SideFrame::kFolders);
  const int closed = TwipsToPixels(kClosedFrameHeight);
  const int spacing = panel.layout()->spacing();
  // Where the Accessories frame's top would follow the pointer to.
  const int top = panel.mapFromGlobal(now).y() - grabY;
  // This is the tallest Folders height that still leaves the Accessories frame its closed height
  // plus the layout spacing. For example, a 600-pixel panel with Folders at top 30, closed 20 and
  // spacing 4 gives 546.
  const int lowest = panel.height() - closed - spacing - folders->geometry().top();
  const int wanted = top - TwipsToPixels(kFoldersGapTwips) - folders->geometry().top();
  const int height = qBound(closed, wanted, qMax(closed, lowest));
  // Open first: OpenFrame fixes Folders at the closed height and hides its body, which the next
  // two lines then override.
  panel.OpenFrame(SideFrame::kAccessories);
  ShowBody(panel, SideFrame::kFolders, true);
  folders->setFixedHeight(height);
}

}  // namespace kavo::window
