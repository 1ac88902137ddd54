/*
 * Runs the browser window's periodic background work from one QTimer and carries out deferred
 * actions when DeferredActions signals them due. On each tick it checks the wallpaper date, the
 * settings file, the listed folder and the previewed file, unless an image build, a search or an
 * open question holds it back. It then collects folder-change notifications and starts a backup
 * pass. The pass runs on a std::jthread with its own EzIO store and a prompter that answers
 * nothing, and posts its result back to the GUI thread. There OnPassDone records waiting files,
 * reports copies and asks about missing files. Only one pass runs at a time, because
 * StartBackupPass refuses while worker_ is joinable and OnPassDone joins it.
 */
#include "window/accessories_timer.h"

#include <QApplication>
#include <QCursor>
#include <QDate>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QStatusBar>
#include <QToolBar>
#include <QToolTip>
#include <QTreeWidgetItem>
#include <chrono>

#include "fileops/backup_files.h"
#include "fileops/backup_layout.h"
#include "fileops/backup_versions.h"
#include "platform/file_system.h"
#include "storage/record_layout.h"
#include "window/accessories_window.h"
#include "window/browser_window.h"
#include "window/preview_panel.h"
#include "window/core/deferred_duties.h"
#include "window/core/list_menu.h"
#include "window/navigation.h"
#include "window/selection_update.h"
#include "window/tool_flows.h"
#include "window/window_layout.h"
#include "tree/folder_tree.h"
#include "tree/tray_icon.h"

namespace kavo::window {

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// The worker asks nobody: a missing file is handed back to the window, which asks.
class NoQuestions final : public Prompter {
 public:
  MsgAnswer Show(const Message&) override { return MsgAnswer::kCancel; }
  // Returning no input means any step on the worker that wants typed text gets none.
  std::optional<std::string> Input(const InputRequest&) override { return std::nullopt; }
  void Beep() override {}
  void Status(std::string_view) override {}
};

// Keys of tree nodes whose children CheckSettingsFile clears; a key the tree does not hold is
// skipped.
constexpr const char* kAccessoriesRoots[] = {"accessories\\My Backups", "accessories\\My Picks",
                                             "accessories\\WL\\"};

}  // namespace

// The timer starts only when the window has a settings store, and Reload runs first so the first
// tick has files and watches to use. Deferred actions are connected either way.
BackgroundTimer::BackgroundTimer(BrowserWindow& window, AccessoriesWindow& lists)
    : QObject(&window), window_(window), lists_(lists) {
  tick_.setInterval(kBackgroundTickMs);
  connect(&tick_, &QTimer::timeout, this, &BackgroundTimer::RunTick);
  connect(&window_.Deferred(), &DeferredActions::Due, this, &BackgroundTimer::CarryOut);
  if (window_.Store() != nullptr) {
    Reload();
    tick_.start();
  }
}

// The worker's closure captures this and posts back to it, so a running pass is stopped and joined
// before the members go away.
BackgroundTimer::~BackgroundTimer() { FinishPass(); }

void BackgroundTimer::FinishPass() {
  if (!worker_.joinable()) return;
  // The worker loop tests this stop request before each file, and Examine receives the same token;
  // join then blocks until the thread returns.
  worker_.request_stop();
  worker_.join();
}

// Returns the change in list size, for example 3 entries before and 5 after gives 2; a shorter
// list gives a negative number. Without a store nothing changes and 0 is returned.
int BackgroundTimer::Reload() {
  if (window_.Store() == nullptr) return 0;
  const auto before = static_cast<int>(files_.size());
  files_ = fileops::LoadBackupList(*window_.Store());
  backupWatch_.RemoveAll();
  // Draining after RemoveAll drops notifications about folders that may no longer be listed.
  backupWatch_.Read(0);  // what the old watches still had queued
  for (const fileops::BackupEntry& entry : files_) {
    std::error_code ec;
    // A folder that cannot be watched is not fatal here: FilesToExamine retries the watch and
    // examines its files meanwhile.
    backupWatch_.AddFolder(fileops::ParentFolderOf(entry.path), ec);
  }
  examineAll_ = true;  // a new entry gets its first version at once
  // Ticks do nothing until the first Reload has set this.
  passEnabled_ = true;
  return static_cast<int>(files_.size()) - before;
}

void BackgroundTimer::RunTick() {
  // During an image build the tick shortens to kBuildTickMs and does nothing; the first tick after
  // the build restores kBackgroundTickMs.
  if (window_.ImageBuildRunning()) {
    tick_.setInterval(kBuildTickMs);
    return;
  }
  tick_.setInterval(kBackgroundTickMs);
  // While one of this timer's questions is open, a tick does nothing, so a second question or pass
  // does not start on top of it.
  if (!passEnabled_ || window_.Searching() || asking_) return;
  BackgroundDuties();
}

void BackgroundTimer::BackgroundDuties() {
  KeepWallpaperDate();
  CheckSettingsFile();
  WatchListedFolder();
  CheckPreviewedFile();
  // Read(0) takes what is queued without waiting. A batch flagged rescanAll makes the next pass
  // examine every file.
  const platform::ChangeBatch batch = backupWatch_.Read(0);
  if (batch.rescanAll) examineAll_ = true;
  // Changed folders pile up until FilesToExamine clears them, so changes reported while a pass
  // runs are kept for the next pass.
  for (const platform::FolderChange& change : batch.changes) changedFolders_.insert(change.folder);
  StartBackupPass();
}

// The previewed file changed on disk: offered again, once per change.
void BackgroundTimer::CheckPreviewedFile() {
  PreviewPanel* preview = window_.PreviewPane();
  if (preview == nullptr || !window_.isVisible() || !window_.PreviewOpen() ||
      !preview->ShownFileChanged()) {
    return;
  }
  // The change is noted before asking, so later ticks do not offer it again whatever the answer.
  preview->NoteFileChange();
  asking_ = true;
  const MsgAnswer answer =
      window_.Ask().Show({"This file has changed recently. Do you want to update the preview?", "",
                          MsgIcon::kInformation, MsgButtons::kYesNo});
  asking_ = false;
  if (answer == MsgAnswer::kYes) preview->Refresh();
}

// The calendar changes at midnight.
void BackgroundTimer::KeepWallpaperDate() {
  // The Julian day modulo 100000 only serves to notice a new date, for example 60123 after 60122.
  const int day = static_cast<int>(QDate::currentDate().toJulianDay() % 100000);
  if (day == wallpaperDay_) return;
  // The first call only records the day, since wallpaperDay_ starts at -1; each later change of
  // date redraws the wallpaper.
  if (wallpaperDay_ >= 0) RefreshWallpaper(window_);
  wallpaperDay_ = day;
}

// A settings file deleted from outside takes the lists' entries with it; the roots stay.
void BackgroundTimer::CheckSettingsFile() {
  const std::string set =
      window_.Store()->UserName() + std::string(record_layout::kDefaultSetSuffix);
  const bool there = platform::Exists(EzIO::RecordFilePath(set));
  // Only a change from present to absent empties the lists. Because hadSettingsFile_ starts false,
  // the first tick only records the state.
  if (hadSettingsFile_ && !there) {
    for (const char* root : kAccessoriesRoots) {
      QTreeWidgetItem* node = window_.AccessoriesTree()->Node(QString::fromLatin1(root));
      if (node == nullptr) continue;
      // Keys are gathered first because RemoveNode changes the child list being walked.
      QStringList keys;
      for (int k = 0; k < node->childCount(); ++k) {
        keys << tree::FolderTree::KeyOfItem(node->child(k));
      }
      for (const QString& key : keys) window_.AccessoriesTree()->RemoveNode(key);
    }
  }
  hadSettingsFile_ = there;
}

// The listed folder is refreshed, as F5 would, when something in it changed.
void BackgroundTimer::WatchListedFolder() {
  // The accessories tree or a non-empty browse mode gives an empty path, which leaves no folder
  // watched.
  const bool realFolder =
      window_.Active() != ActiveControl::kAccessoriesTree && window_.BrowseMode().empty();
  const std::string path = realFolder ? window_.CurPath() : std::string();
  // A new listed folder replaces the watch and drains its queue; that tick returns without
  // refreshing.
  if (path != watchedListing_) {
    folderWatch_.RemoveAll();
    folderWatch_.Read(0);
    watchedListing_ = path;
    std::error_code ec;
    if (!path.empty()) folderWatch_.AddFolder(path, ec);
    return;
  }
  // The queue is drained even while a listing is running, so changes reported during a listing
  // cause no refresh afterwards.
  if (folderWatch_.Read(0).Empty() || window_.Listing()) return;
  window_.Navigator()->Refresh();
}

std::vector<std::string> BackgroundTimer::FilesToExamine() {
  std::vector<std::string> paths;
  for (const fileops::BackupEntry& entry : files_) {
    const std::string folder = fileops::ParentFolderOf(entry.path);
    std::error_code ec;
    // A folder made again (or never there) is watched again; until then it is looked at.
    const bool watched = backupWatch_.Watching(folder) || backupWatch_.AddFolder(folder, ec);
    const bool missing = !platform::Exists(entry.path) && !silenced_.contains(entry.path);
    if (examineAll_ || !watched || missing || changedFolders_.contains(folder) ||
        waiting_.contains(entry.path)) {
      paths.push_back(entry.path);
    }
  }
  changedFolders_.clear();
  examineAll_ = false;
  return paths;
}

// The copies are made on a worker with its own view of the settings; the window hears the
// outcome when the whole pass is done.
void BackgroundTimer::StartBackupPass() {
  // While worker_ stays joinable, until OnPassDone joins it, ticks start no new pass; folder
  // changes keep collecting.
  if (worker_.joinable() || files_.empty()) return;
  std::vector<std::string> paths = FilesToExamine();
  if (paths.empty()) return;
  const std::string user = window_.Store()->UserName();
  // The worker gets its own copies of the paths, the user name and silenced_, so it does not read
  // these members while the GUI thread changes them.
  const std::set<std::string> silenced = silenced_;
  worker_ = std::jthread([this, paths = std::move(paths), user, silenced](std::stop_token stop) {
    NoQuestions prompter;
    EzIO store(prompter, user);
    fileops::BackupWatch watch;
    // The list is read afresh from the worker's store. paths only chooses which of its entries are
    // examined, so an entry added since FilesToExamine is skipped this pass.
    watch.Reload(store);
    PassResult result;
    const auto now = std::chrono::system_clock::now();
    for (std::size_t i = 0; i < watch.Files().size() && !stop.stop_requested(); ++i) {
      const std::string& path = watch.Files()[i].path;
      if (std::ranges::find(paths, path) == paths.end()) continue;
      // A missing file is not examined. Unless silenced, it is reported as kNotRestored so the GUI
      // thread can ask about it.
      if (!platform::Exists(path)) {
        if (!silenced.contains(path)) {
          result.examined.push_back({path, fileops::BackupOutcome::kNotRestored, {}, false, {}});
        }
        continue;
      }
      result.examined.push_back(watch.Examine(i, store, prompter, now, stop));
    }
    // The queued call runs OnPassDone on the GUI thread with a copy of the result, including the
    // partial result of a stopped pass.
    QMetaObject::invokeMethod(
        this, [this, result] { OnPassDone(result); }, Qt::QueuedConnection);
  });
}

void BackgroundTimer::OnPassDone(const PassResult& result) {
  // Posting back is the worker's last act, so this join frees worker_ for the next pass.
  if (worker_.joinable()) worker_.join();
  int copies = 0;
  for (const fileops::BackupExamined& examined : result.examined) {
    // Files still within their delay stay in waiting_, so FilesToExamine takes them again until
    // another outcome removes them.
    if (examined.outcome == fileops::BackupOutcome::kWaiting) {
      waiting_.insert(examined.path);
    } else {
      waiting_.erase(examined.path);
    }
    if (examined.outcome == fileops::BackupOutcome::kCopied) {
      ++copies;
      const std::string name = fileops::BackupFileName(examined.path);
      window_.SetCaptionField(
          1, Q("New backup performed for \"" + name + "\""));
      window_.Run("ltr", "5000");
    }
  }
  // Missing files are asked about only after waiting_ and the captions reflect the whole result.
  for (const fileops::BackupExamined& examined : result.examined) {
    if (examined.outcome == fileops::BackupOutcome::kNotRestored) AskAboutMissing(examined.path);
  }
  // When a copy was made while My Backups is listed, the folder is opened again so the new
  // versions appear.
  if (copies > 0 && ListOfPlace(window_.CurPath()) == AccessoriesList::kBackups) {
    window_.OpenFolder(window_.CurPath());
  }
  emit PassFinished(copies);
}

// OK restores the newest version; Cancel stops the question until the program ends.
void BackgroundTimer::AskAboutMissing(const std::string& path) {
  // A silenced path is not asked about again until the program ends.
  if (silenced_.contains(path)) return;
  asking_ = true;
  const MsgAnswer answer = window_.Ask().Show(fileops::MissingFileQuestion(path));
  asking_ = false;
  // Every answer other than OK, Cancel included, silences the path.
  if (answer != MsgAnswer::kOk) {
    silenced_.insert(path);
    return;
  }
  const std::optional<fileops::BackupEntry> entry =
      fileops::FindBackupEntry(*window_.Store(), path);
  // A file whose entry is gone or has no versions gets a failure message instead of a restore.
  if (!entry || fileops::ListVersions(*entry).empty()) {
    window_.Ask().Show(
        {"No backup was found for restoration.", "Failure", MsgIcon::kCritical, MsgButtons::kOk});
    return;
  }
  std::error_code ec;
  // The parent folder is made again first, and an error here is ignored.
  platform::CreateFolder(fileops::ParentFolderOf(path), ec);
  fileops::RestoreVersion(*entry, 1, "", window_.Ask());
}

// --- Deferred actions ------------------------------------------------------------------------

void BackgroundTimer::CarryOut(int action, const QString& tag) {
  // Each duty checks at the time it falls due that its condition still holds; a pressed mouse
  // button or the pointer over the control usually cancels it.
  const DeferredDutyOf what = DutyOfAction(action);
  const bool buttonsUp = QApplication::mouseButtons() == Qt::NoButton;
  switch (what.duty) {
    case DeferredDuty::kShowLocation:
      if (buttonsUp && !window_.ItemList()->underMouse() && !window_.Preview()->underMouse()) {
        window_.Run("arr", window_.CurPath());
      }
      break;
    case DeferredDuty::kResetPanelHover: {
      const QList<QLabel*> titles = window_.Side()->findChildren<QLabel*>();
      // A target beyond the number of labels, or a label still under the pointer, leaves the label
      // as it is.
      if (what.target >= titles.size() || titles[what.target]->underMouse()) break;
      QLabel* title = titles[what.target];
      QFont font = title->font();
      font.setUnderline(false);
      title->setFont(font);
      // The tag carries the colour; an invalid or empty tag leaves the style sheet unchanged.
      if (QColor colour(tag); colour.isValid()) {
        title->setStyleSheet(QStringLiteral("color: %1").arg(colour.name()));
      }
      break;
    }
    case DeferredDuty::kHideToolbarButton: {
      const QList<QAction*> buttons = window_.ToolbarStrip()->actions();
      // Nothing is hidden while a pop-up is open or when the target is out of range.
      if (what.target >= buttons.size() || QApplication::activePopupWidget() != nullptr) break;
      QWidget* button = window_.ToolbarStrip()->widgetForAction(buttons[what.target]);
      if (button != nullptr && !button->underMouse()) buttons[what.target]->setVisible(false);
      break;
    }
    case DeferredDuty::kTrayMenu:
      ShowTrayMenu();
      break;
    case DeferredDuty::kEndNoPaint:
      window_.ItemList()->update();
      window_.DetailsList()->viewport()->update();
      break;
    case DeferredDuty::kFocusItemList:
      if (window_.ItemList()->isVisible()) window_.ItemList()->setFocus(Qt::OtherFocusReason);
      break;
    case DeferredDuty::kStatusBarHover: {
      if (!buttonsUp || window_.statusBar()->underMouse()) break;
      // The pointer's height relative to the item list, converted with kTwipsPerPixel, lets
      // StatusBarShouldHide decide.
      const int below = window_.ItemList()->mapFromGlobal(QCursor::pos()).y() * kTwipsPerPixel;
      if (StatusBarShouldHide(below)) window_.statusBar()->hide();
      break;
    }
    case DeferredDuty::kFileMenuAction:
      RunFileMenuAction(tag.toStdString());
      break;
    case DeferredDuty::kHideTooltip:
      QToolTip::hideText();
      break;
    case DeferredDuty::kClearUpdatedRecord:
      // The updated record is written back as an empty value.
      if (window_.Store() != nullptr) window_.Store()->Record(std::string(kUpdatedRecord), "");
      break;
    case DeferredDuty::kRefreshToolbar:
      window_.Selection()->Update();
      break;
    case DeferredDuty::kSelectAddress:  // the address bar does this itself
    case DeferredDuty::kNone:
      break;
  }
}

// Lock, unlock, encrypt and decrypt run once their menu has closed.
void BackgroundTimer::RunFileMenuAction(const std::string& key) {
  ToolFlows* tools = window_.Tools();
  // Keys are compared exactly and each one separately; an unknown key does nothing.
  if (key == "&lock") tools->LockFolder(tools->SelectedFolder());
  if (key == "&unlo") tools->UnlockFolder(tools->SelectedFolder());
  if (key == "e&ncr") tools->Encrypt(tools->SelectedFile());
  if (key == "&decr") tools->Decrypt(tools->SelectedFile());
}

void BackgroundTimer::ShowTrayMenu() {
  auto* menu = new QMenu(&window_);
  // The menu deletes itself once closed, so nothing keeps it.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  FillTrayMenu(*menu);
  menu->popup(QCursor::pos());
}

void BackgroundTimer::FillTrayMenu(QMenu& menu) {
  EzIO* store = window_.Store();
  // A single blank stored under WPS or WPM means the switch is on; anything else, including no
  // value, means off.
  const bool calendar = store != nullptr && store->GetValue("WPS", "") == " ";
  const bool memos = store != nullptr && store->GetValue("WPM", "") == " ";
  const std::string text = TrayMenuText(lists_.Wall(true), calendar, memos);
  std::size_t start = 0;
  // The text is split at '|'. Empty pieces are skipped, '-' becomes a separator, and text after
  // the last '|' is dropped. For example, "a|-|b|" gives a, a separator and b.
  for (std::size_t end; (end = text.find('|', start)) != std::string::npos; start = end + 1) {
    const std::string entry = text.substr(start, end - start);
    if (entry.empty()) continue;
    if (entry == "-") {
      menu.addSeparator();
    } else {
      AddTrayEntry(menu, entry);
    }
  }
}

void BackgroundTimer::AddTrayEntry(QMenu& menu, const std::string& entry) {
  // Text before ">Mem" is the memo's name, and choosing it opens that memo for editing.
  const std::size_t memoMark = entry.find(">Mem");
  if (memoMark != std::string::npos) {
    const std::string name = entry.substr(0, memoMark);
    menu.addAction(Q(name), this, [this, name] { lists_.EditMemo(name); });
    return;
  }
  const std::string key = MenuEntryKey(entry);
  // The run of blanks before the key name lines it up; a menu does that with a tab.
  QString caption = Q(entry);
  // For example, "Open  Ctrl" becomes "Open" and "Ctrl" split by a tab; single spaces stay.
  caption.replace(QRegularExpression(QStringLiteral(" {2,}")), QStringLiteral("\t"));
  // Key and entry are captured by value, so the action does not depend on the menu text once
  // built.
  menu.addAction(caption, this, [this, key, entry] {
    if (key == "&open") {
      // Through the tray, which knows how the window went there.
      if (auto* tray = window_.findChild<tree::TrayIcon*>()) {
        emit tray->ShowRequested();
      } else {
        window_.show();
        window_.raise();
      }
    } else if (key == "new") {
      window_.OpenNewWindow({});
    } else if (key == "e&xit") {
      window_.Exit();
    } else if (key == "show " || key == "hide ") {
      // Blank: shown, empty: hidden.
      window_.Store()->Record(entry.ends_with("emos") ? "WPM" : "WPS", key == "show " ? " " : "");
      window_.Store()->SaveRecords();
      RefreshWallpaper(window_);
    } else {
      // Every other key is handed to the lists' own command handling.
      lists_.Command(key);
    }
  });
}

}  // namespace kavo::window
