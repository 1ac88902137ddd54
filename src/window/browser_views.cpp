// The item list's look: the four views, grid lines, hover selection, hidden files, folder
// sizes and the status bar, with their View menu entries.

#include <QActionGroup>
#include <QMenu>
#include <QStatusBar>

#include "tree/folder_tree.h"
#include "window/browser_window.h"

namespace kavo::window {
namespace {

// The slots in viewActions_ from 0 to 3 hold the four view entries made in MakeViewMenu, so these
// toggle entries start at 4.
enum ViewEntry : int {
  kGridEntry = 4,
  kHoverEntry = 5,
  kHiddenEntry = 6,
  kFolderSizeEntry = 7,
  kStatusBarEntry = 8
};

constexpr char kFolderSizeWarning[] =
    "This option can slow down operation when browsing large folders. If this is the case "
    "uncheck it to resume normal speed.\nNote that clicking on the 'Size' column header can "
    "help identify the largest folders.\nAre you sure you want to continue?";

}  // namespace

QAction* BrowserWindow::ViewAction(int index) const { return viewActions_.at(index); }

void BrowserWindow::MakeViewMenu(QMenu* view) {
  // Grouping the view actions makes their checks exclusive: checking one view unchecks the others.
  auto* views = new QActionGroup(this);
  for (int i = 0; i < int(kViewCaptions.size()); ++i) {
    QAction* action = view->addAction(tr(kViewCaptions[i]), this, [this, i] { SetView(i); });
    action->setCheckable(true);
    views->addAction(action);
    viewActions_[i] = action;
  }
  view->addSeparator();
  // Each toggle is checkable, and its triggered(bool) signal passes the new check state straight
  // to the given setter.
  auto toggle = [this, view](int index, const char* name, QKeySequence keys, auto apply) {
    QAction* action = view->addAction(tr(name));
    action->setCheckable(true);
    action->setShortcut(keys);
    connect(action, &QAction::triggered, this, apply);
    viewActions_[index] = action;
  };
  toggle(kGridEntry, "&Grid Lines", QKeySequence(Qt::CTRL | Qt::Key_G),
         [this](bool on) { SetGridLines(on); });
  toggle(kHoverEntry, "&Hover Select", QKeySequence(Qt::CTRL | Qt::Key_H),
         [this](bool on) { SetHoverSelect(on); });
  toggle(kHiddenEntry, "Hidden Files", QKeySequence(), [this](bool on) { SetHiddenFiles(on); });
  toggle(kFolderSizeEntry, "Folder Si&ze", QKeySequence(), [this](bool on) { SetFolderSizes(on); });
  toggle(kStatusBarEntry, "&Status &Bar", QKeySequence(Qt::CTRL | Qt::Key_B),
         [this](bool on) { SetStatusBarShown(on); });
}

// The options as the settings left them; Hover Select always starts off.
void BrowserWindow::ApplyViewOptions() {
  // A stored view outside 0 to 3 falls back to Details; for example, a stored 7 opens in Details
  // view.
  const int view = settings_.view >= 0 && settings_.view <= 3 ? settings_.view : kDetailsView;
  itemView_->SetView(view);
  viewActions_[view]->setChecked(true);
  // The folder tree's hidden-files state is set in MakeTrees, so only the item view and the menu
  // check are set here.
  itemView_->SetShowHidden(settings_.hiddenFiles);
  viewActions_[kHiddenEntry]->setChecked(settings_.hiddenFiles);
  viewActions_[kStatusBarEntry]->setChecked(settings_.statusBar);
}

void BrowserWindow::SetView(int view) {
  viewActions_.at(view)->setChecked(true);
  itemView_->SetView(view);
  settings_.view = view;
  // The list is drawn again only when a folder is open.
  if (!curPath_.empty()) Relist();
}

void BrowserWindow::SetGridLines(bool on) {
  viewActions_[kGridEntry]->setChecked(on);
  itemView_->SetGridLines(on);
  std::string caption = "&Grid Lines";
  std::string state = on ? "True" : "False";
  // Grid lines are recorded through the "cap" word, with the caption and "True" or "False", rather
  // than in settings_.
  Run("cap", caption, state);
}

void BrowserWindow::SetHoverSelect(bool on) {
  viewActions_[kHoverEntry]->setChecked(on);
  itemView_->SetHoverSelect(on);
  settings_.hoverSelect = on;
}

void BrowserWindow::SetHiddenFiles(bool shown) {
  viewActions_[kHiddenEntry]->setChecked(shown);
  settings_.hiddenFiles = shown;
  itemView_->SetShowHidden(shown);
  folders_->SetShowHidden(shown);
  if (!curPath_.empty()) Relist();
}

bool BrowserWindow::SetFolderSizes(bool on) {
  // The warning appears only when switching sizes on while they are off. Answering anything but
  // Yes unchecks the entry and leaves the view unchanged; switching off never asks.
  if (on && !Items()->FolderSizes()) {
    const MsgAnswer answer =
        prompter_->Show({kFolderSizeWarning, "Warning", MsgIcon::kWarning, MsgButtons::kYesNo});
    if (answer != MsgAnswer::kYes) {
      viewActions_[kFolderSizeEntry]->setChecked(false);
      return false;
    }
  }
  viewActions_[kFolderSizeEntry]->setChecked(on);
  itemView_->SetFolderSizes(on);
  // Caption field 1 shows the retrieving note before the list is drawn again with the new setting.
  SetCaptionField(1, QString::fromLatin1(kRetrievingFolderInfo));
  if (!curPath_.empty()) Relist();
  return true;
}

void BrowserWindow::SetStatusBarShown(bool shown) {
  viewActions_[kStatusBarEntry]->setChecked(shown);
  settings_.statusBar = shown;
  statusBar()->setVisible(shown);
  // The option is written only when a store exists; settings_ and the bar itself change either
  // way.
  if (store_ != nullptr) startup::WriteStatusBarOption(*store_, shown);
}

}  // namespace kavo::window
