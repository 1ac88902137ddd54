#pragma once

// The left panel's frames open by sliding: the chosen frame grows a frame every 15 ms while
// the open one gives up the room, and both end at the sizes OpenFrame gives them.

#include <QObject>
#include <QPoint>
#include <QTimer>
#include <vector>

#include "window/core/slide_step.h"
#include "window/window_layout.h"

namespace kavo::window {

class SidePanel;

class FrameSlide : public QObject {
  Q_OBJECT

 public:
  // Slides `frame` open; a slide still running ends at once first.
  static FrameSlide* Start(SidePanel& panel, SideFrame frame);
  // The slide running in `panel`, if any.
  static FrameSlide* Running(SidePanel& panel);

  void Finish();
  // Stops without laying out: someone else opens a frame now.
  void Abandon();

 signals:
  void Finished(SideFrame frame);

 private:
  FrameSlide(SidePanel& panel, SideFrame frame);
  void Step();

  SidePanel& panel_;
  SideFrame frame_;
  SideFrame companion_;
  std::vector<SlideFrame> frames_;
  size_t next_ = 0;
  QTimer timer_;
};

// Dragging the Accessories header: the Folders frame ends 100 twips above where the
// Accessories frame is dragged to, and the Accessories frame takes the rest.
// `grabY` is where the header was pressed, from the top of its frame; `now` the pointer
// (global).
void DragAccessoriesHeader(SidePanel& panel, int grabY, const QPoint& now);

}  // namespace kavo::window
