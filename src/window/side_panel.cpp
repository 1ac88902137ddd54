/*
 * Builds the left panel's three stacked frames and switches which one is open. The constructor
 * adds Search, Folders and Accessories to a vertical layout in that order, keeping each frame, its
 * header and its body in arrays indexed by the frame's enum value. OpenFrame shows only the open
 * frame's body, fixes the others at the closed height and gives the open one the layout's stretch.
 * A header click starts a FrameSlide, and dragging the Accessories header resizes Folders through
 * DragAccessoriesHeader.
 */
#include "window/side_panel.h"

#include <QVBoxLayout>

#include "window/panel_header.h"
#include "window/slide.h"

namespace kavo::window {
namespace {

// Serves as the array index and also as the layout position, since the constructor adds the frames
// in enum order.
int Index(SideFrame frame) { return static_cast<int>(frame); }

}  // namespace

SidePanel::SidePanel(QWidget* parent) : QWidget(parent) {
  setObjectName("sidePanel");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(TwipsToPixels(kHeaderTop) / 2);
  layout->addWidget(
      MakeFrame(SideFrame::kSearch, tr("Search"), tr("The search box and its criteria")));
  layout->addWidget(MakeFrame(SideFrame::kFolders, tr("Folders"), tr("The folder tree")));
  layout->addWidget(MakeFrame(SideFrame::kAccessories, tr("Accessories"),
                              tr("My Backups, My Picks and My Memos")));
  // Folders starts open, matching opened_'s default.
  OpenFrame(SideFrame::kFolders);
}

QFrame* SidePanel::MakeFrame(SideFrame frame, const QString& title, const QString& holds) {
  auto* box = new QFrame(this);
  box->setObjectName(QStringLiteral("frame%1").arg(Index(frame)));
  box->setFrameShape(QFrame::StyledPanel);
  auto* layout = new QVBoxLayout(box);
  const int pad = TwipsToPixels(kHeaderLeft);
  layout->setContentsMargins(pad, TwipsToPixels(kHeaderTop), pad, pad);
  layout->setSpacing(0);
  auto* header = new PanelHeader(title, box);
  connect(header, &PanelHeader::Clicked, this, [this, frame] { FrameSlide::Start(*this, frame); });
  if (frame == SideFrame::kAccessories) {
    connect(header, &PanelHeader::Dragged, this,
            [this](int grabY, const QPoint& now) { DragAccessoriesHeader(*this, grabY, now); });
  }
  headers_[Index(frame)] = header;
  layout->addWidget(headers_[Index(frame)]);
  // Left empty until its contents land; the tooltip says what will go here.
  auto* body = new QWidget(box);
  body->setToolTip(holds);
  layout->addWidget(body, 1);
  frames_[Index(frame)] = box;
  bodies_[Index(frame)] = body;
  return box;
}

void SidePanel::OpenFrame(SideFrame frame) {
  // A slide left running would keep fixing heights on later timer steps and undo this layout, so
  // it is dropped without laying out.
  if (FrameSlide* running = FrameSlide::Running(*this)) running->Abandon();
  auto* layout = static_cast<QVBoxLayout*>(this->layout());
  const int closedHeight = TwipsToPixels(kClosedFrameHeight);
  for (int i = 0; i < kSideFrameCount; ++i) {
    const bool open = i == Index(frame);
    bodies_[i]->setVisible(open);
    if (open) {
      // Clears the fixed height a close or a slide step left, so the stretch can size the frame
      // again.
      frames_[i]->setMinimumHeight(0);
      frames_[i]->setMaximumHeight(QWIDGETSIZE_MAX);
    } else {
      frames_[i]->setFixedHeight(closedHeight);
    }
    // Position i in the layout is frames_[i] only because the constructor adds the frames in the
    // same order as the enum.
    layout->setStretch(i, open ? 1 : 0);
  }
  opened_ = frame;
}

QFrame* SidePanel::Frame(SideFrame frame) const { return frames_[Index(frame)]; }

QLabel* SidePanel::Header(SideFrame frame) const { return headers_[Index(frame)]; }

void SidePanel::SetFrameContent(SideFrame frame, QWidget* content) {
  QWidget* body = bodies_[Index(frame)];
  // The placeholder tooltip goes once real content fills the body.
  body->setToolTip({});
  auto* layout = new QVBoxLayout(body);
  layout->setContentsMargins(0, TwipsToPixels(kHeaderTop) / 2, 0, 0);
  layout->addWidget(content);
}

}  // namespace kavo::window
