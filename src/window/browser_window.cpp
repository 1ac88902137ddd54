#include "window/browser_window.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QStatusBar>
#include <QVBoxLayout>

#include "window/window_layout.h"

namespace kavo::window {
namespace {

QSplitter* MakeSplitter(QWidget* parent) {
  auto* splitter = new QSplitter(Qt::Horizontal, parent);
  splitter->setHandleWidth(TwipsToPixels(kSplitterWidth));
  splitter->setChildrenCollapsible(true);
  return splitter;
}

}  // namespace

BrowserWindow::BrowserWindow(QWidget* parent) : QMainWindow(parent) {
  setWindowTitle(QStringLiteral("Kavo Browser"));
  setMinimumSize(TwipsToPixels(kMinimumWindowWidth), TwipsToPixels(kMinimumWindowHeight));
  resize(TwipsToPixels(kDefaultWindowWidth), TwipsToPixels(kDefaultWindowHeight));

  toolbar_ = addToolBar(tr("Toolbar"));
  toolbar_->setObjectName("toolbarStrip");
  toolbar_->setMovable(false);
  toolbar_->setFloatable(false);
  toolbar_->toggleViewAction()->setEnabled(false);
  // The address strip sits under the toolbar strip.
  addToolBarBreak();
  auto* addressStrip = new QToolBar(tr("Address"), this);
  addressStrip->setObjectName("addressStrip");
  addressStrip->setMovable(false);
  addressStrip->setFloatable(false);
  addressStrip->addWidget(MakeAddressStrip());
  addToolBar(addressStrip);

  setCentralWidget(MakeBody());
  MakeStatusBar();
  PlaceSplitters();
}

QWidget* BrowserWindow::MakeAddressStrip() {
  auto* strip = new QWidget(this);
  auto* layout = new QHBoxLayout(strip);
  const int top = TwipsToPixels(kAddressLabelTop);
  const int extra = TwipsToPixels(kAddressStripExtraHeight);
  layout->setContentsMargins(TwipsToPixels(kAddressLabelLeft), extra, top, extra);
  auto* label = new QLabel(tr("Address"), strip);
  label->setObjectName("addressLabel");
  label->setMinimumWidth(TwipsToPixels(kAddressLabelWidth));
  QPalette grey = label->palette();
  grey.setColor(QPalette::WindowText, QColor(100, 100, 100));
  label->setPalette(grey);
  address_ = new QComboBox(strip);
  address_->setObjectName("addressBar");
  address_->setEditable(true);
  address_->setInsertPolicy(QComboBox::NoInsert);
  address_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  label->setBuddy(address_);
  layout->addWidget(label);
  layout->addWidget(address_, 1);
  return strip;
}

QWidget* BrowserWindow::MakeBody() {
  // Two nested splitters: [left panel | item list] | preview panel.
  second_ = MakeSplitter(this);
  second_->setObjectName("secondSplitter");
  first_ = MakeSplitter(second_);
  first_->setObjectName("firstSplitter");
  side_ = new SidePanel(first_);
  first_->addWidget(side_);
  first_->addWidget(MakeItemList());
  first_->setStretchFactor(1, 1);
  preview_ = new QFrame(second_);
  preview_->setObjectName("previewPanel");
  preview_->setToolTip(tr("The preview of the selected item"));
  second_->addWidget(first_);
  second_->addWidget(preview_);
  second_->setStretchFactor(0, 1);
  return second_;
}

QTreeView* BrowserWindow::MakeItemList() {
  items_ = new QStandardItemModel(0, kFolderColumns.size(), this);
  for (std::size_t i = 0; i < kFolderColumns.size(); ++i) {
    const ColumnSpec& column = kFolderColumns[i];
    const QString title = QString::fromUtf8(column.title.data(), column.title.size());
    items_->setHorizontalHeaderItem(i, new QStandardItem(title));
  }
  itemList_ = new QTreeView(first_);
  itemList_->setObjectName("itemList");
  itemList_->setModel(items_);
  itemList_->setRootIsDecorated(false);
  itemList_->setUniformRowHeights(true);
  itemList_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  itemList_->setSortingEnabled(true);
  itemList_->header()->setSectionsMovable(true);
  itemList_->header()->setStretchLastSection(false);
  for (std::size_t i = 0; i < kFolderColumns.size(); ++i) {
    const ColumnSpec& column = kFolderColumns[i];
    itemList_->setColumnWidth(i, TwipsToPixels(column.widthTwips));
    if (column.rightAligned) {
      items_->horizontalHeaderItem(i)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
  }
  return itemList_;
}

void BrowserWindow::MakeStatusBar() {
  for (int i = 0; i < kStatusPanelCount; ++i) {
    auto* panel = new QLabel(statusBar());
    panel->setObjectName(QStringLiteral("statusPanel%1").arg(i + 1));
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setFrameShadow(QFrame::Sunken);
    // Panels 1 and 2 take a third each; panel 3 the rest.
    statusBar()->addWidget(panel, 1);
    status_[i] = panel;
  }
}

void BrowserWindow::PlaceSplitters() {
  const int left = TwipsToPixels(kFirstSplitterDefault);
  first_->setSizes({left, qMax(1, width() - left)});
  // The preview panel starts closed: the item list takes the whole width.
  second_->setSizes({width(), 0});
}

}  // namespace kavo::window
