// The side areas: the left panel (first splitter), the preview panel (second splitter), the
// left panel's frames, and the menus that switch them.

#include <QMenu>
#include <QMenuBar>

#include "window/browser_window.h"
#include "window/main_menus.h"
#include "window/panel_header.h"
#include "window/preview_panel.h"
#include "window/splitter_click.h"
#include "window/tool_flows.h"
#include "window/window_layout.h"

namespace kavo::window {
namespace {

// A splitter this close to its edge counts as collapsed.
constexpr int kCollapsedTwips = 200;
// The preview opens this much narrower than the Name column.
constexpr int kPreviewNameInset = 125;

}  // namespace

bool BrowserWindow::LeftPanelOpen() const {
  return first_->sizes().value(0) * kTwipsPerPixel >= kCollapsedTwips;
}

bool BrowserWindow::PreviewOpen() const {
  return second_->sizes().value(1) * kTwipsPerPixel >= kCollapsedTwips;
}

void BrowserWindow::ToggleLeftPanel() {
  const QList<int> sizes = first_->sizes();
  const int total = sizes.value(0) + sizes.value(1);
  if (LeftPanelOpen()) {
    rememberedLeftPanel_ = sizes.value(0);
    first_->setSizes({0, total});
    return;
  }
  int left = rememberedLeftPanel_;
  if (left * kTwipsPerPixel < kCollapsedTwips) left = TwipsToPixels(kFirstSplitterDefault);
  first_->setSizes({left, qMax(1, total - left)});
}

void BrowserWindow::TogglePreview(int widthTwips) {
  const QList<int> sizes = second_->sizes();
  const int total = sizes.value(0) + sizes.value(1);
  if (PreviewOpen()) {
    second_->setSizes({total, 0});
    previewPane_->Clear();
    return;
  }
  if (widthTwips <= 0) {
    widthTwips = DetailsList()->columnWidth(0) * kTwipsPerPixel - kPreviewNameInset;
  }
  // The preview's left edge lies `widthTwips` right of the first splitter.
  const int leftEdge = first_->sizes().value(0) + TwipsToPixels(widthTwips);
  int preview = qMax(TwipsToPixels(kCollapsedTwips), total - leftEdge);
  // A place remembered in a wider window would leave no room: open as the menu does.
  if (preview * kTwipsPerPixel < kPreviewSnapTwips) {
    preview = total - first_->sizes().value(0) -
              TwipsToPixels(DetailsList()->columnWidth(0) * kTwipsPerPixel - kPreviewNameInset);
    preview = qMax(TwipsToPixels(kPreviewSnapTwips), preview);
  }
  second_->setSizes({qMax(1, total - preview), preview});
  UpdatePreview();
}

void BrowserWindow::SwapPanels(bool previewLeads) {
  const bool left = LeftPanelOpen();
  const bool preview = PreviewOpen();
  if (previewLeads) {
    if (left) {
      ToggleLeftPanel();
      if (!preview) TogglePreview();
    } else if (preview) {
      TogglePreview();
      ToggleLeftPanel();
    } else {
      TogglePreview();
    }
    return;
  }
  // The same with the roles of the two panels reversed.
  if (preview) {
    TogglePreview();
    if (!left) ToggleLeftPanel();
  } else if (left) {
    ToggleLeftPanel();
    TogglePreview();
  } else {
    ToggleLeftPanel();
  }
}

void BrowserWindow::OpenSearchFrame() {
  if (!LeftPanelOpen()) ToggleLeftPanel();
  side_->OpenFrame(SideFrame::kSearch);
}

void BrowserWindow::SwitchFoldersAccessories() {
  if (!LeftPanelOpen()) ToggleLeftPanel();
  const bool foldersOpen = side_->OpenedFrame() == SideFrame::kFolders;
  side_->OpenFrame(foldersOpen ? SideFrame::kAccessories : SideFrame::kFolders);
  // The entry names the frame it would switch to next.
  panelActions_[1]->setText(foldersOpen ? tr("Folders") : tr("Accessories"));
}

void ConnectSplitterClicks(BrowserWindow& window, ClickSplitter& first, ClickSplitter& second) {
  QObject::connect(&first, &ClickSplitter::Clicked, &window,
                   [&window] { window.ToggleLeftPanel(); });
  QObject::connect(&second, &ClickSplitter::Clicked, &window,
                   [&window, &second] { window.TogglePreview(second.Remembered()); });
}

QAction* BrowserWindow::PanelAction(int index) const { return panelActions_.at(index); }

void BrowserWindow::MakePanelsMenu(QMenu* view) {
  QMenu* panels = view->addMenu(tr("&Panels"));
  panelActions_[0] = panels->addAction(tr("Search"), this, &BrowserWindow::OpenSearchFrame);
  panelActions_[0]->setShortcut(Qt::Key_F8);
  panelActions_[1] =
      panels->addAction(tr("Accessories"), this, &BrowserWindow::SwitchFoldersAccessories);
  panelActions_[1]->setShortcut(Qt::Key_F9);
  panelActions_[2] = panels->addAction(tr("Swap Panels"), this, [this] { SwapPanels(true); });
  panelActions_[2]->setShortcut(Qt::Key_F12);
  for (QAction* action : panelActions_) action->setShortcutContext(Qt::WindowShortcut);
  // Opening a frame by its header names the frame F9 switches to, as F9 itself does.
  for (SideFrame frame : {SideFrame::kSearch, SideFrame::kFolders, SideFrame::kAccessories}) {
    auto* header = qobject_cast<PanelHeader*>(side_->Header(frame));
    if (header == nullptr) continue;
    connect(header, &PanelHeader::Clicked, this, [this, frame] {
      const bool accessories = frame == SideFrame::kAccessories;
      panelActions_[1]->setText(accessories ? tr("Folders") : tr("Accessories"));
    });
  }
}

// The buttons come from the row's source text ("ti", MakeNavigation).
void BrowserWindow::MakeToolbar() {
  toolbar_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  toolbar_->setIconSize(QSize(20, 20));
}

void BrowserWindow::MakeMenus() {
  MakeToolbar();
  tools_ = new ToolFlows(*this);
  menus_ = new MainMenus(*this, *tools_);
  menus_->Build(menuBar());
}

}  // namespace kavo::window
