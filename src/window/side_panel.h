#pragma once

// The left panel: three stacked frames (search, folders, accessories), each
// with a header; one frame is open and takes the height the others leave.

#include <QFrame>
#include <QLabel>
#include <array>

#include "window/window_layout.h"

namespace kavo::window {

class SidePanel : public QWidget {
  Q_OBJECT

 public:
  explicit SidePanel(QWidget* parent = nullptr);

  void OpenFrame(SideFrame frame);
  SideFrame OpenedFrame() const { return opened_; }
  QFrame* Frame(SideFrame frame) const;
  QLabel* Header(SideFrame frame) const;
  // Puts `content` under the frame's header, filling the frame.
  void SetFrameContent(SideFrame frame, QWidget* content);

 private:
  QFrame* MakeFrame(SideFrame frame, const QString& title, const QString& holds);

  std::array<QFrame*, kSideFrameCount> frames_{};
  std::array<QLabel*, kSideFrameCount> headers_{};
  std::array<QWidget*, kSideFrameCount> bodies_{};
  SideFrame opened_ = SideFrame::kFolders;
};

}  // namespace kavo::window
