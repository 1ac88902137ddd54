#include "window/browser_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLocale>
#include <QProcess>
#include <QScreen>
#include <QStatusBar>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/file_system.h"
#include "platform/program_folder.h"
#include "storage/file_size_text.h"
#include "storage/text.h"
#include "tree/tray_icon.h"
#include "ui/dialog_prompter.h"
#include "window/window_layout.h"

namespace kavo::window {
namespace {

QString SizeOf(std::uint64_t bytes) {
  return QString::fromStdString(FormatFileSize(static_cast<double>(bytes)));
}

// "#,###": thousands grouped, and nothing at all for 0.
QString CountText(std::uint64_t count) {
  return count == 0 ? QString() : QLocale(QLocale::English).toString(qulonglong(count));
}

QSplitter* MakeSplitter(QWidget* parent) {
  auto* splitter = new QSplitter(Qt::Horizontal, parent);
  splitter->setHandleWidth(TwipsToPixels(kSplitterWidth));
  splitter->setChildrenCollapsible(true);
  return splitter;
}

}  // namespace

BrowserWindow::BrowserWindow(EzIO* settingsStore, const std::string& myComputerName,
                             QWidget* parent)
    : QMainWindow(parent) {
  WindowStart start;
  start.store = settingsStore;
  start.values.MyComputerName = myComputerName;
  Prepare(std::move(start));
}

BrowserWindow::BrowserWindow(WindowStart start, QWidget* parent) : QMainWindow(parent) {
  Prepare(std::move(start));
}

BrowserWindow::~BrowserWindow() = default;

void BrowserWindow::Prepare(WindowStart start) {
  store_ = start.store;
  values_ = std::move(start.values);
  if (values_.MyComputerName.empty()) values_.MyComputerName = std::string(startup::kMyComputer);
  hideOnClose_ = start.hideOnClose;
  askBeforeClosing_ = start.askBeforeClosing;
  if (start.prompter == nullptr) ownPrompter_ = std::make_unique<ui::DialogPrompter>(this);
  prompter_ = start.prompter != nullptr ? start.prompter : ownPrompter_.get();
  if (store_ != nullptr) settings_ = startup::ReadWindowSettings(*store_, values_.MyComputerName);
  caption_[0] = QStringLiteral("Kavo Browser");
  UpdateCaption();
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
  MakeMenus();
  PlaceSplitters();
  if (store_ != nullptr) ApplySettings();
  deferred_ = new DeferredActions(this);
  tray_ = new tree::TrayIcon(this);
  connect(tray_, &tree::TrayIcon::ShowRequested, this, &BrowserWindow::ShowFromTray);
  connect(tray_, &tree::TrayIcon::ExitRequested, this, [this] {
    hideOnClose_ = false;
    askBeforeClosing_ = false;
    close();
  });
  loader_ = new FolderLoader(this);
  connect(loader_, &FolderLoader::RowsArrived, items_,
          [this](const std::vector<search::PlaceRow>& batch) { items_->Append(batch); });
  connect(loader_, &FolderLoader::Finished, this, &BrowserWindow::OnListingFinished);
  RegisterDeferredWords(runTable_);
  RegisterPanelWords(runTable_);
  RegisterHistoryWords(runTable_);
  cells_[startup::kCellBrowseMode] = std::string(startup::kNoBrowseMode);
}

std::string BrowserWindow::Run(std::string_view com, std::string& svar, std::string& svar1) {
  const RunHandler handler = runTable_.Find(text::Fold(com));
  return handler ? handler(*this, svar, svar1) : std::string();
}

std::string BrowserWindow::Run(std::string_view com, std::string svar) {
  std::string svar1;
  return Run(com, svar, svar1);
}

void BrowserWindow::SetCaptionField(int field, const QString& text) {
  caption_.at(field) = text;
  UpdateCaption();
}

QString BrowserWindow::CaptionField(int field) const { return caption_.at(field); }

void BrowserWindow::UpdateCaption() {
  QStringList fields{caption_[0]};
  // Empty middle fields keep their place so a later field stays the same field.
  int last = 0;
  for (int i = 1; i < int(caption_.size()); ++i) {
    if (!caption_[i].isEmpty()) last = i;
  }
  for (int i = 1; i <= last; ++i) fields << caption_[i];
  setWindowTitle(fields.join(QStringLiteral(" - ")));
}

bool BrowserWindow::OpenFolder(const std::string& path) {
  items_->Clear();
  for (QLabel* panel : status_) panel->clear();
  const std::optional<search::Place> place = search::ParsePlace(path);
  const std::string target = place ? place->path : path;
  if (!movingInHistory_) {
    history_.CutForward();
    if (text::Fold(target) != text::Fold(curPath_)) RecordPlaceLeft();
  }
  curPath_ = target;
  selPath_ = target;
  selectionIsFile_ = false;
  curIsMyComputer_ = place && place->kind == search::PlaceKind::kMyComputer;
  address_->setEditText(QString::fromStdString(curPath_));
  if (!place) {
    // Still stops an older listing, so its rows cannot land under this address.
    loader_->Start(search::Place{search::PlaceKind::kFolder, {}, {}, {}, {}}, {});
    return false;
  }
  search::PlaceListOptions options;
  options.showHidden = settings_.hiddenFiles;
  options.userName = platform::UserName();
  loader_->Start(*place, std::move(options));
  return true;
}

void BrowserWindow::OnListingFinished(const ListingSummary& summary) {
  FitColumns();
  if (!curIsMyComputer_) ShowTotals(summary);
  emit ListingFinished();
}

// The stored widths are the least a column gets; sizes and dates must never be cut short.
void BrowserWindow::FitColumns() {
  for (int i = 0; i < static_cast<int>(kFolderColumns.size()); ++i) {
    const int least = TwipsToPixels(kFolderColumns[i].widthTwips);
    itemList_->resizeColumnToContents(i);
    if (itemList_->columnWidth(i) < least) itemList_->setColumnWidth(i, least);
  }
}

void BrowserWindow::ShowTotals(const ListingSummary& summary) {
  status_[1]->setText(QStringLiteral("Total: %1 Files (%2)    ")
                          .arg(CountText(summary.files), SizeOf(summary.fileBytes)));
  if (!summary.drive || !summary.drive->ready) return;
  const platform::DriveFacts& drive = *summary.drive;
  status_[2]->setText(
      QStringLiteral("%1: %2 Free, %3 total")
          .arg(QChar::fromLatin1(drive.letter), SizeOf(drive.freeBytes), SizeOf(drive.totalBytes)));
}

void BrowserWindow::ApplySettings() {
  ApplyPlacement();
  // A closed first splitter is stored as a negative position: the left panel starts shut.
  const int left = std::max(0, TwipsToPixels(settings_.firstSplitter));
  first_->setSizes({left, qMax(1, width() - left)});
  statusBar()->setVisible(settings_.statusBar);
}

void BrowserWindow::ApplyPlacement() {
  const startup::WindowSettings& s = settings_;
  if (s.width + s.height > 0) {
    setGeometry(TwipsToPixels(s.left), TwipsToPixels(s.top), TwipsToPixels(s.width),
                TwipsToPixels(s.height));
    return;
  }
  // No stored size: inset from the screen's corner.
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QRect area = screen != nullptr ? screen->geometry() : QRect(0, 0, 1280, 800);
  const int inset = TwipsToPixels(kUnsizedWindowInset);
  setGeometry(inset, inset, area.width() - 2 * inset, area.height() - 2 * inset);
}

void BrowserWindow::CollectSettings() {
  const QRect placed = geometry();
  settings_.left = placed.x() * kTwipsPerPixel;
  settings_.top = placed.y() * kTwipsPerPixel;
  settings_.width = placed.width() * kTwipsPerPixel;
  settings_.height = placed.height() * kTwipsPerPixel;
  const int leftPanel = first_->sizes().value(0) * kTwipsPerPixel;
  settings_.firstSplitter = leftPanel;
  settings_.leftPanel = leftPanel;
  settings_.foldersFrame = side_->Frame(SideFrame::kFolders)->width() * kTwipsPerPixel;
  settings_.hoverSelect = false;  // not built yet: always off
}

void BrowserWindow::SaveSettings() {
  if (store_ == nullptr) return;
  CollectSettings();
  const bool normalState = !isMinimized() && !isMaximized();
  startup::WriteWindowSettings(*store_, settings_, normalState);
  store_->SaveRecords();
}

void BrowserWindow::closeEvent(QCloseEvent* event) {
  if (!shuttingDown_ && hideOnClose_ && isVisible()) {
    // Closing the only window keeps the program running in the tray.
    event->ignore();
    HideToTray();
    return;
  }
  if (!shuttingDown_ && askBeforeClosing_) {
    const MsgAnswer answer = prompter_->Show(
        {"Do you want to close this window?", "", MsgIcon::kWarning, MsgButtons::kYesNo});
    if (answer != MsgAnswer::kYes) {
      event->ignore();
      hideOnClose_ = true;  // later requests hide instead of asking again
      HideToTray();
      return;
    }
  }
  Shutdown();
  QMainWindow::closeEvent(event);
}

void BrowserWindow::Shutdown() {
  if (shuttingDown_) return;
  shuttingDown_ = true;
  loader_->Start(search::Place{search::PlaceKind::kFolder, {}, {}, {}, {}}, {});  // stops a scan
  SaveSettings();
  tray_->Remove();
  std::error_code ec;
  if (!values_.TmpPrefix.empty()) platform::RemoveFile(values_.ResumeFile(), ec);
}

void BrowserWindow::HideToTray() {
  if (tree::TrayIcon::Available()) {
    tray_->Refresh();
    hide();
    return;
  }
  // No tray on this desktop: the window would be unreachable once hidden.
  showMinimized();
  if (toldAboutMinimising_) return;
  toldAboutMinimising_ = true;
  statusBar()->showMessage(
      tr("There is no system tray here: the window was minimised and keeps running."), 10000);
}

void BrowserWindow::Reopen(const std::string& argument) {
  ShowFromTray();
  if (argument.size() >= 2) OpenFolder(argument);
}

void BrowserWindow::KeepInTray() {
  tray_->Refresh();
  if (!tree::TrayIcon::Available()) showMinimized();
}

bool BrowserWindow::OpenNewWindow(const std::string& place) {
  // The argument keeps the new process out of the one-window-per-user rule.
  const QString argument = QString::fromStdString(place.empty() ? values_.MyComputerName : place);
  return QProcess::startDetached(QCoreApplication::applicationFilePath(), {argument});
}

void BrowserWindow::ShowFromTray() {
  showNormal();
  raise();
  activateWindow();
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
  items_ = new FolderListModel(this);
  itemList_ = new QTreeView(first_);
  itemList_->setObjectName("itemList");
  itemList_->setModel(items_);
  itemList_->setRootIsDecorated(false);
  itemList_->setUniformRowHeights(true);
  itemList_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // Rows arrive sorted; the list's own sorting would re-sort every batch.
  itemList_->setSortingEnabled(false);
  itemList_->header()->setSectionsMovable(true);
  itemList_->header()->setStretchLastSection(false);
  for (std::size_t i = 0; i < kFolderColumns.size(); ++i) {
    itemList_->setColumnWidth(i, TwipsToPixels(kFolderColumns[i].widthTwips));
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
