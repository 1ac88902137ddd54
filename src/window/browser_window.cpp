/*
 * Builds the main browser window and runs its lifetime. Both constructors end in Prepare, which
 * makes the strips, body, trees, status bar, workers, command words and helper objects in a fixed
 * order, each step relying on members set by earlier ones. Run dispatches command words through
 * runTable_ to the registered handlers. Settings read at start decide placement, the first
 * splitter and appearance; on shutdown the geometry is collected back in twips and written to the
 * store. closeEvent chooses between hiding to the tray, asking first, or shutting down.
 */
#include "window/browser_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QProcess>
#include <QScreen>
#include <QStatusBar>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

#include "platform/file_system.h"
#include "platform/program_folder.h"
#include "storage/file_size_text.h"
#include "storage/text.h"
#include "tree/places.h"
#include "tree/places_drop_down.h"
#include "tree/tray_icon.h"
#include "ui/dialog_prompter.h"
#include "window/accessories_timer.h"
#include "window/accessories_window.h"
#include "window/folder_size_job.h"
#include "window/live_images.h"
#include "window/file_commands.h"
#include "window/thumbnail_pass.h"
#include "window/file_operation_flow.h"
#include "window/item_drag.h"
#include "window/item_icons.h"
#include "window/item_opener.h"
#include "window/item_list_keys.h"
#include "window/item_menus.h"
#include "window/item_tooltip.h"
#include "window/appearance.h"
#include "window/menu_command.h"
#include "window/preview_panel.h"
#include "window/search_controller.h"
#include "window/selection_status.h"
#include "window/selection_update.h"
#include "window/splitter_click.h"
#include "window/window_blend.h"
#include "window/window_layout.h"

namespace kavo::window {
namespace {

// The address bar's own list is the places drop-down.
class AddressCombo : public QComboBox {
 public:
  using QComboBox::QComboBox;
  // Set by MakeAddressStrip; while it is empty, opening the popup shows nothing.
  std::function<void()> showPlaces;
  // Replaces the combo's own list without calling the base, so the standard popup never opens.
  void showPopup() override {
    if (showPlaces) showPlaces();
  }
};

// MakeBody later static_casts first_ and second_ back to ClickSplitter, which is only valid
// because both come from here.
ClickSplitter* MakeSplitter(QWidget* parent) { return new ClickSplitter(parent); }

}  // namespace

// Only the store and My Computer's name are given; the rest keeps WindowStart's defaults: no
// hiding on close, no asking, no live images, and the window's own dialogs.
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
  // Before any control asks for an icon.
  EnsureIconTheme();
  store_ = start.store;
  values_ = std::move(start.values);
  // An empty name falls back to startup::kMyComputer, so RegisterMyComputerWord and OpenNewWindow
  // never get an empty name.
  if (values_.MyComputerName.empty()) values_.MyComputerName = std::string(startup::kMyComputer);
  hideOnClose_ = start.hideOnClose;
  askBeforeClosing_ = start.askBeforeClosing;
  const bool liveImages = start.liveImages;
  // prompter_ points at the given prompter or at the owned one, so Ask() always has a prompter to
  // dereference.
  if (start.prompter == nullptr) ownPrompter_ = std::make_unique<ui::DialogPrompter>(this);
  prompter_ = start.prompter != nullptr ? start.prompter : ownPrompter_.get();
  // Without a store, settings_ keeps its defaults and ApplySettings is skipped further down.
  if (store_ != nullptr) settings_ = startup::ReadWindowSettings(*store_, values_.MyComputerName);
  caption_[0] = QStringLiteral("Kavo Browser");
  UpdateCaption();
  // Set before PlaceCentred, which enlarges its size to at least minimumSize().
  setMinimumSize(TwipsToPixels(kMinimumWindowWidth), TwipsToPixels(kMinimumWindowHeight));
  PlaceCentred();

  toolbar_ = addToolBar(tr("Toolbar"));
  toolbar_->setObjectName("toolbarStrip");
  toolbar_->setMovable(false);
  toolbar_->setFloatable(false);
  // With its toggle action disabled, the toolbar cannot be hidden from the toolbar context menu.
  toolbar_->toggleViewAction()->setEnabled(false);
  // The address strip sits under the toolbar strip.
  addToolBarBreak();
  auto* addressStrip = new QToolBar(tr("Address"), this);
  addressStrip->setObjectName("addressStrip");
  addressStrip->setMovable(false);
  addressStrip->setFloatable(false);
  addressStrip->addWidget(MakeAddressStrip());
  addToolBar(addressStrip);

  // The special paths are filled before the body and trees are made.
  paths_ = startup::FillPaths(values_);
  setCentralWidget(MakeBody());
  MakeTrees();
  MakeStatusBar();
  PlaceSplitters();
  // Runs after PlaceSplitters so the stored first-splitter position replaces the default one.
  if (store_ != nullptr) ApplySettings();
  sizes_ = new FolderSizeJob(this);
  // Each folder size computed by the job is written into the list model under the item's key.
  connect(sizes_, &FolderSizeJob::SizeReady, this,
          [this](const QString& key, quint64 bytes) { Items()->SetFolderSize(key, bytes); });
  deferred_ = new DeferredActions(this);
  tray_ = new tree::TrayIcon(this);
  connect(tray_, &tree::TrayIcon::ShowRequested, this, &BrowserWindow::ShowFromTray);
  connect(tray_, &tree::TrayIcon::ExitRequested, this, &BrowserWindow::Exit);
  loader_ = new FolderLoader(this);
  connect(loader_, &FolderLoader::RowsArrived, this, &BrowserWindow::OnRows);
  connect(loader_, &FolderLoader::Finished, this, &BrowserWindow::OnListingFinished);
  // Until a word is registered here, Run returns "" for it.
  RegisterDeferredWords(runTable_);
  RegisterPanelWords(runTable_);
  RegisterHistoryWords(runTable_);
  RegisterPlaceWords(runTable_);
  RegisterListingWords(runTable_);
  RegisterMyComputerWord(runTable_, values_.MyComputerName);
  RegisterSearchWords(runTable_);
  RegisterImageWords(runTable_);
  RegisterToolbarWords(runTable_);
  RegisterSelectionWords(runTable_);
  RegisterFileCommandWords(runTable_);
  RegisterFileOperationWords(runTable_);
  MakeSearchFrame();
  MakeImageBuilds(liveImages);
  MakeNavigation();
  listKeys_ = new ItemListKeys(*this);
  MakeMenus();
  ApplyViewOptions();
  selection_ = new SelectionUpdate(*this);
  new ItemMenus(*this);  // owned by the window
  tips_ = new ItemTooltip(*this);
  selectionStatus_ = new SelectionStatus(*this);
  drags_ = new ItemDrag(*this);
  fileOps_ = new FileOperationFlow(*this);
  commands_ = new FileCommands(*this);
  thumbnails_ = new ThumbnailPass(*this);
  // Each finished listing starts a thumbnail pass.
  connect(this, &BrowserWindow::ListingFinished, thumbnails_, &ThumbnailPass::Start);
  ConnectPreview();
  lists_ = new AccessoriesWindow(*this);
  // The lambda reads lists_ each time the tray menu is filled, not when the filler is set.
  tray_->SetMenuFiller([this](QMenu& menu) { lists_->Timer()->FillTrayMenu(menu); });
  RegisterAccessoriesWords(runTable_);
  // The browse mode starts as "no mode"; Shutdown's ChangeBrowseMode("X") stores the columns of
  // whatever mode is active then.
  cells_[startup::kCellBrowseMode] = std::string(startup::kNoBrowseMode);
}

// "E&xit" and the tray's Exit: the program ends, whatever closing the window would do.
void BrowserWindow::Exit() {
  // With both flags cleared, closeEvent neither hides nor asks and goes straight to Shutdown.
  hideOnClose_ = false;
  askBeforeClosing_ = false;
  close();
}

std::string BrowserWindow::Run(std::string_view com, std::string& svar, std::string& svar1) {
  // The word is folded before lookup, so "UP" and "up" find the same handler; no handler gives an
  // empty string.
  const RunHandler handler = runTable_.Find(text::Fold(com));
  return handler ? handler(*this, svar, svar1) : std::string();
}

// svar is a copy and svar1 a local, so changes a handler makes to either never reach the caller.
std::string BrowserWindow::Run(std::string_view com, std::string svar) {
  std::string svar1;
  return Run(com, svar, svar1);
}

void BrowserWindow::SetCaptionField(int field, const QString& text) {
  // at() throws std::out_of_range for a field outside 0 to 2.
  caption_.at(field) = text;
  UpdateCaption();
}

QString BrowserWindow::CaptionField(int field) const { return caption_.at(field); }

// Trailing empty fields are dropped: {"Kavo Browser", "Docs", ""} gives "Kavo Browser - Docs",
// while {"Kavo Browser", "", "C:"} gives "Kavo Browser -  - C:".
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

void BrowserWindow::ApplySettings() {
  ApplyPlacement();
  // A closed first splitter is stored as a negative position: the left panel starts shut.
  const int left = std::max(0, TwipsToPixels(settings_.firstSplitter));
  // The item list gets at least 1 pixel even when the stored left width exceeds the window.
  first_->setSizes({left, qMax(1, width() - left)});
  statusBar()->setVisible(settings_.statusBar);
  // Appearance is applied only when it differs from a default-constructed Appearance.
  if (CurrentAppearance() != startup::Appearance()) ApplyAppearance(*this, CurrentAppearance());
}

startup::Appearance BrowserWindow::CurrentAppearance() const {
  return {settings_.foreColor, settings_.backColor, settings_.font};
}

void BrowserWindow::SetAppearance(const startup::Appearance& appearance) {
  settings_.foreColor = appearance.foreColor;
  settings_.backColor = appearance.backColor;
  settings_.font = appearance.font;
  ApplyAppearance(*this, appearance);
  // settings_ and the widgets already show the new look; only the store write can fail, and that
  // failure is reported in the status.
  if (store_ != nullptr && !startup::WriteAppearance(*store_, appearance)) {
    Ask().Status("The appearance could not be stored in the settings.");
  }
}

void BrowserWindow::ApplyPlacement() {
  const startup::WindowSettings& s = settings_;
  if (!s.placed) {
    PlaceCentred();
    return;
  }
  // A stored size with a positive width plus height is used as is, converted from twips.
  if (s.width + s.height > 0) {
    setGeometry(TwipsToPixels(s.left), TwipsToPixels(s.top), TwipsToPixels(s.width),
                TwipsToPixels(s.height));
    return;
  }
  // A stored size of 0 x 0: inset from the screen's corner.
  const QRect area = ScreenArea();
  const int inset = TwipsToPixels(kUnsizedWindowInset);
  setGeometry(area.x() + inset, area.y() + inset, area.width() - 2 * inset,
              area.height() - 2 * inset);
}

// The first window on a screen: a good share of it, in the middle.
void BrowserWindow::PlaceCentred() {
  const QRect area = ScreenArea();
  // Scaled to kDefaultWindowPercent of the available area, then enlarged to the minimum size if
  // smaller.
  const QSize size = (area.size() * kDefaultWindowPercent / 100).expandedTo(minimumSize());
  QRect placed(QPoint(), size);
  placed.moveCenter(area.center());
  setGeometry(placed);
}

QRect BrowserWindow::ScreenArea() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  // With no primary screen, a fixed 1280 x 800 area is assumed.
  return screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
}

void BrowserWindow::CollectSettings() {
  const QRect placed = geometry();
  // Pixels become twips by multiplying by kTwipsPerPixel, the inverse of TwipsToPixels used when
  // applying them.
  settings_.left = placed.x() * kTwipsPerPixel;
  settings_.top = placed.y() * kTwipsPerPixel;
  settings_.width = placed.width() * kTwipsPerPixel;
  settings_.height = placed.height() * kTwipsPerPixel;
  // A closed left panel has width 0, so both firstSplitter and leftPanel store 0.
  const int leftPanel = first_->sizes().value(0) * kTwipsPerPixel;
  settings_.firstSplitter = leftPanel;
  settings_.leftPanel = leftPanel;
  settings_.foldersFrame = side_->Frame(SideFrame::kFolders)->width() * kTwipsPerPixel;
  settings_.hoverSelect = itemView_->HoverSelect();
  // Icons is kept as Thumbnails: both are the icon view.
  settings_.view = itemView_->View() == kIconsView ? kThumbnailsView : itemView_->View();
}

void BrowserWindow::SaveSettings() {
  if (store_ == nullptr) return;
  CollectSettings();
  // Tells the writer whether the window is neither minimised nor maximised.
  const bool normalState = !isMinimized() && !isMaximized();
  startup::WriteWindowSettings(*store_, settings_, normalState);
  store_->SaveRecords();
}

void BrowserWindow::closeEvent(QCloseEvent* event) {
  // Once shuttingDown_ is set, every later close goes straight through; a window already hidden is
  // not hidden again.
  if (!shuttingDown_ && hideOnClose_ && isVisible()) {
    // Closing the only window keeps the program running in the tray.
    event->ignore();
    HideToTray();
    return;
  }
  if (!shuttingDown_ && askBeforeClosing_) {
    const MsgAnswer answer = prompter_->Show(
        {"Do you want to close this window?", "", MsgIcon::kWarning, MsgButtons::kYesNo});
    // Any answer but Yes keeps the window running in the tray, and later closes hide without
    // asking.
    if (answer != MsgAnswer::kYes) {
      event->ignore();
      hideOnClose_ = true;  // later requests hide instead of asking again
      HideToTray();
      return;
    }
  }
  // Shutdown runs before the base handler, which accepts the event.
  Shutdown();
  QMainWindow::closeEvent(event);
}

void BrowserWindow::Shutdown() {
  // Guarded so a second call does nothing.
  if (shuttingDown_) return;
  shuttingDown_ = true;
  // The live images, the image build and the loader are stopped before the settings are collected
  // and saved.
  live_->StopAll();
  EndImageBuild();
  loader_->Stop();
  // The present columns are kept for the next time this kind of place is shown.
  ChangeBrowseMode("X");
  SaveSettings();
  tray_->Remove();
  std::error_code ec;
  // The resume file is removed only when TmpPrefix is set; a removal error is ignored through ec.
  if (!values_.TmpPrefix.empty()) platform::RemoveFile(values_.ResumeFile(), ec);
}

void BrowserWindow::HideToTray() {
  // With a tray, the icon is refreshed before the window hides, so the window stays reachable from
  // it.
  if (tree::TrayIcon::Available()) {
    tray_->Refresh();
    hide();
    return;
  }
  // No tray on this desktop: the window would be unreachable once hidden.
  showMinimized();
  // The message is shown at most once per window, for 10000 ms.
  if (toldAboutMinimising_) return;
  toldAboutMinimising_ = true;
  statusBar()->showMessage(
      tr("There is no system tray here: the window was minimised and keeps running."), 10000);
}

void BrowserWindow::Reopen(const std::string& argument) {
  ShowFromTray();
  // An argument shorter than two characters only shows the window.
  if (argument.size() >= 2) OpenFolder(argument);
}

void BrowserWindow::KeepInTray() {
  tray_->Refresh();
  // Without a tray the window is minimised, since hiding it would leave it unreachable.
  if (!tree::TrayIcon::Available()) showMinimized();
}

bool BrowserWindow::OpenNewWindow(const std::string& place) {
  // The argument keeps the new process out of the one-window-per-user rule.
  const QString argument = QString::fromStdString(place.empty() ? values_.MyComputerName : place);
  return QProcess::startDetached(QCoreApplication::applicationFilePath(), {argument});
}

void BrowserWindow::ShowFromTray() {
  // ShowBlending runs before the window is shown, raised and activated.
  ShowBlending(*this);
  showNormal();
  raise();
  activateWindow();
}

QWidget* BrowserWindow::MakeAddressStrip() {
  auto* strip = new QWidget(this);
  auto* layout = new QHBoxLayout(strip);
  const int top = TwipsToPixels(kAddressLabelTop);
  const int extra = TwipsToPixels(kAddressStripExtraHeight);
  // The top and bottom margins are the extra strip height.
  layout->setContentsMargins(TwipsToPixels(kAddressLabelLeft), extra, top, extra);
  auto* label = new QLabel(tr("Address"), strip);
  label->setObjectName("addressLabel");
  label->setMinimumWidth(TwipsToPixels(kAddressLabelWidth));
  QPalette grey = label->palette();
  grey.setColor(QPalette::WindowText, QColor(100, 100, 100));
  label->setPalette(grey);
  auto* address = new AddressCombo(strip);
  // dropDown_ and address_ are read when the popup opens, not when the lambda is made.
  address->showPlaces = [this] { dropDown_->ShowUnder(address_); };
  address_ = address;
  address_->setObjectName("addressBar");
  address_->setEditable(true);
  address_->setInsertPolicy(QComboBox::NoInsert);
  address_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  label->setBuddy(address_);
  // Enter, the other keys and drops: Navigation (MakeNavigation).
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
  // The item list, not the left panel, takes any extra width when the window grows.
  first_->setStretchFactor(1, 1);
  preview_ = new QFrame(second_);
  preview_->setObjectName("previewPanel");
  previewPane_ = new PreviewPanel(Ask(), preview_);
  auto* previewLayout = new QVBoxLayout(preview_);
  previewLayout->setContentsMargins(0, 0, 0, 0);
  previewLayout->addWidget(previewPane_);
  second_->addWidget(first_);
  second_->addWidget(preview_);
  second_->setStretchFactor(0, 1);
  // Valid only because both splitters were created by MakeSplitter.
  ConnectSplitterClicks(*this, *static_cast<ClickSplitter*>(first_),
                        *static_cast<ClickSplitter*>(second_));
  return second_;
}

QWidget* BrowserWindow::MakeItemList() {
  // first_ must already exist, which MakeBody ensures by creating it before calling here.
  itemView_ = new ItemView(first_);
  itemView_->setObjectName("itemList");
  opener_ = new ItemOpener(*this);
  // The order is: the "nothing found" row is ignored, then a present path from "findpath" is
  // opened, then the file is shown in its image, and otherwise the key itself is opened.
  connect(itemView_, &ItemView::Activated, this, [this](const QString& key) {
    if (key == QLatin1String(kNothingFoundKey)) return;  // a search's "nothing found" line
    active_ = ActiveControl::kItemList;
    // A file of a disk image opens from a drive that holds it now.
    const std::string present = MenuCommand(*this, "findpath", key.toStdString());
    if (!present.empty()) {
      opener_->Activate(QString::fromStdString(present));
      return;
    }
    if (ShowFileInImage(key)) return;
    opener_->Activate(key);
  });
  return itemView_;
}

void BrowserWindow::MakeStatusBar() {
  for (int i = 0; i < kStatusPanelCount; ++i) {
    auto* panel = new QLabel(statusBar());
    // The panels are named statusPanel1 to statusPanel3.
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
  // The default left width comes from kFirstSplitterDefault; the item list keeps at least 1 pixel.
  first_->setSizes({left, qMax(1, width() - left)});
  // The preview panel starts closed: the item list takes the whole width.
  second_->setSizes({width(), 0});
}

}  // namespace kavo::window
