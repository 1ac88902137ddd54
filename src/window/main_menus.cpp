/*
 * Builds the menu bar and the item list's pop-up menu, storing each action in a map under its
 * control name plus index. `Build` must run before anything else, because `Apply`,
 * `ApplyFileMask`, `ShowPop` and the handlers look entries up by name, and several use the result
 * unchecked. `Apply` turns a MenuState into enabled, visible and caption changes, but never
 * enables entries marked "later". The crypt, lock and copy-path handlers read an entry's current
 * caption to choose what to do, so captions double as state.
 */
#include "window/main_menus.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMenuBar>

#include "platform/autostart.h"
#include "system/program_version.h"
#include "system/startup_options.h"
#include "window/appearance.h"
#include "window/accessories_window.h"
#include "window/browser_window.h"
#include "window/file_commands.h"
#include "window/file_operation_flow.h"
#include "window/filter_menu.h"
#include "window/item_opener.h"
#include "window/menu_images.h"
#include "window/search_controller.h"
#include "window/tool_flows.h"

namespace kavo::window {
namespace {

// What a disabled entry waits for, in its tooltip.
constexpr char kNeedsIcons[] = "Not yet available: comes with folder icons";
constexpr char kNeedsHiddenDrives[] = "Not yet available: comes with hidden drives";
constexpr char kNeedsMounting[] = "Not yet available: comes with mounting folders as drives";
constexpr char kNeedsHelp[] = "Not yet available: comes with the help";

// Upper bound of ApplyFileMask's loop: File indices from kFileMaskFirst up to 17 are the ones a
// mask can show or hide.
constexpr int kFileEntryCount = 18;
constexpr char kAboutNotice[] = "A file manager whose search answers from stored disk images.";

// Uses the view's length rather than a terminator, so a string_view that is not null-terminated
// converts correctly.
QString Q(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Joins the control name and index with no separator, e.g. ("file", 11) gives "file11". Add and
// Entry both build names this way, so they match.
std::string NameOf(std::string_view control, int index) {
  return std::string(control) + std::to_string(index);
}

}  // namespace

MainMenus::MainMenus(BrowserWindow& window, ToolFlows& flows)
    : QObject(&window), window_(window), flows_(flows) {}

// Gives null for any name that Add and RegisterNamed never stored.
QAction* MainMenus::Entry(std::string_view control, int index) const {
  const auto found = entries_.find(NameOf(control, index));
  return found == entries_.end() ? nullptr : found->second;
}

// A caption of exactly "-" makes a separator, and separators are registered too, so their indices
// stay taken. Adding the same name twice overwrites the earlier pointer.
QAction* MainMenus::Add(QMenu* menu, std::string_view control, int index,
                        const QString& caption) {
  QAction* action = caption == QLatin1String("-") ? menu->addSeparator() : menu->addAction(caption);
  const std::string name = NameOf(control, index);
  action->setObjectName(Q(name));
  entries_[name] = action;
  return action;
}

// Apply's enable helper checks the "later" property, so the selection update never turns these
// placeholders on.
QAction* MainMenus::Later(QMenu* menu, std::string_view control, int index, const QString& caption,
                          const char* missing) {
  QAction* action = Add(menu, control, index, caption);
  action->setEnabled(false);
  action->setToolTip(tr(missing));
  action->setProperty("later", true);  // stays disabled whatever the selection
  return action;
}

// The Search menu comes from the search controller and is registered after File so its named
// entries can be looked up. PutMenuImages runs last so every entry it names already exists.
void MainMenus::Build(QMenuBar* bar) {
  MakeFile(bar);
  search_ = window_.search_->Options();
  bar->addMenu(search_);
  RegisterNamed(search_);
  MakeView(bar);
  MakeTools(bar);
  MakeOptions(bar);
  MakeHelp(bar);
  MakePop();
  PutMenuImages(*this);
}

// The entries another part made, under the names they were given.
void MainMenus::RegisterNamed(QMenu* menu) {
  // Recurses into submenus. Actions with an empty object name are skipped, so only entries their
  // maker named can be reached through Entry.
  for (QAction* action : menu->actions()) {
    if (!action->objectName().isEmpty()) entries_[action->objectName().toStdString()] = action;
    if (action->menu() != nullptr) RegisterNamed(action->menu());
  }
}

// Indices 4, 6, 10, 13 and 16 are separators between the named entries. The loop at the end hides
// a set of entries at first. Apply and ApplyFileMask may show them again later.
void MainMenus::MakeFile(QMenuBar* bar) {
  QMenu* file = bar->addMenu(tr("&File"));
  file->setToolTipsVisible(true);
  QAction* newWindow = Add(file, "file", kFileNewWindow, tr("&New Window"));
  newWindow->setShortcut(QKeySequence::New);
  connect(newWindow, &QAction::triggered, this, [this] { window_.Commands()->NewWindow(); });
  // The opener inserts its Open With entries between New Window and Switch to Explorer.
  window_.Opener()->AddOpenWithMenu(file);
  QAction* browse = Add(file, "file", kFileSwitchToBrowser, tr("Switch to Explorer"));
  browse->setShortcut(Qt::Key_F11);
  connect(browse, &QAction::triggered, this, [this] { window_.Run("browse"); });
  Add(file, "file", 4, "-");
  QAction* split = Add(file, "file", kFileSplit, tr("Spli&t"));
  connect(split, &QAction::triggered, this, [this] { flows_.Split(flows_.SelectedFile()); });
  Add(file, "file", 6, "-");
  connect(Add(file, "file", kFileBrowseBackups, tr("Browse &Backup Folder")), &QAction::triggered,
          this, [this] { window_.Lists()->BrowseBackupFolder(window_.SelPath()); });
  connect(Add(file, "file", kFileBackupCopy, tr("Make a Backup &Copy")), &QAction::triggered,
          this, [this] { window_.Lists()->MakeBackupCopy(window_.SelPath()); });
  connect(Add(file, "file", kFileAutoBackup, tr("Add To &Auto-Backup List")), &QAction::triggered,
          this, [this] { window_.Lists()->AddToBackups(window_.SelPath()); });
  Add(file, "file", 10, "-");
  // These two start with the encrypt and lock captions. Their handlers read the caption back to
  // choose what to run, so Apply's caption changes steer them.
  connect(Add(file, "file", kFileCryptOrIcon, tr(kEncryptCaption)), &QAction::triggered, this,
          &MainMenus::RunCryptOrIcon);
  connect(Add(file, "file", kFileLock, tr(kLockCaption)), &QAction::triggered, this,
          &MainMenus::RunLock);
  Add(file, "file", 13, "-");
  Add(file, "file", kFileSaveList, tr("&Save Items List"));
  Add(file, "file", kFileExport, tr("Ex&port Disk Image"));
  Add(file, "file", 16, "-");
  connect(Add(file, "file", kFileExit, tr("E&xit")), &QAction::triggered, &window_,
          &BrowserWindow::Exit);
  // These start hidden: split, the backup copy and auto-backup entries, crypt/icon, lock, export
  // and the separators 6 and 10. Each must be registered, because Entry's result is used
  // unchecked.
  for (const int hidden : std::initializer_list<int>{kFileSplit, 6, kFileBackupCopy, kFileAutoBackup, 10, kFileCryptOrIcon,
                     kFileLock, kFileExport}) {
    Entry("file", hidden)->setVisible(false);
  }
}

void MainMenus::MakeView(QMenuBar* bar) {
  QMenu* view = bar->addMenu(tr("&View"));
  window_.MakePanelsMenu(view);
  view->addSeparator();
  window_.MakeViewMenu(view);
}

void MainMenus::MakeTools(QMenuBar* bar) {
  QMenu* tools = bar->addMenu(tr("&Tools"));
  tools->setToolTipsVisible(true);
  auto* filter = new FilterMenu(window_, tools);
  filter->setTitle(tr("Fi&lter Files"));
  // The filter submenu is named "Tool10" both as object name and in the map, so the menu image
  // table and Apply can reach it.
  filter->menuAction()->setObjectName(QStringLiteral("Tool10"));
  entries_["Tool10"] = tools->addMenu(filter);
  QMenu* computer = tools->addMenu(tr("&My Computer"));
  computer->setToolTipsVisible(true);
  computer->menuAction()->setObjectName(QStringLiteral("Tool20"));
  entries_["Tool20"] = computer->menuAction();
  // The My Computer submenu holds only placeholders made by Later, with separator 1 between them.
  Later(computer, "HDrv", 0, tr("&List of Hidden Drives"), kNeedsHiddenDrives);
  Add(computer, "HDrv", 1, "-");
  Later(computer, "HDrv", 2, tr("&Mount Folder"), kNeedsMounting);
  Later(computer, "HDrv", 3, tr("&Unmount Folder"), kNeedsMounting);
  connect(Add(tools, "Tool", 30, tr("&Recover File")), &QAction::triggered, &flows_,
          &ToolFlows::RecoverSelected);
  Add(tools, "Tool", 50, "-");
  QAction* pick = Add(tools, "Tool", 60, tr("Add to My Pic&ks"));
  pick->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
  connect(pick, &QAction::triggered, this, [this] { window_.Lists()->AddToPicks(window_.SelPath()); });
}

void MainMenus::MakeOptions(QMenuBar* bar) {
  QMenu* options = bar->addMenu(tr("&Options"));
  options->setToolTipsVisible(true);
  QMenu* skin = options->addMenu(tr("&Appeareance"));
  skin->setToolTipsVisible(true);
  skin->menuAction()->setObjectName(QStringLiteral("opt10"));
  entries_["opt10"] = skin->menuAction();
  auto* appearance = new AppearanceMenu(window_);
  connect(Add(skin, "skin", 0, tr("&Foreground Color")), &QAction::triggered, appearance,
          &AppearanceMenu::ChooseForeground);
  connect(Add(skin, "skin", 10, tr("&Background Color")), &QAction::triggered, appearance,
          &AppearanceMenu::ChooseBackground);
  Add(skin, "skin", 20, "-");
  connect(Add(skin, "skin", 30, tr("F&ont")), &QAction::triggered, appearance,
          &AppearanceMenu::ChooseFont);
  Add(skin, "skin", 40, "-");
  connect(Add(skin, "skin", 50, tr("&Reset")), &QAction::triggered, appearance,
          &AppearanceMenu::Reset);
  // What the desktop will do at logon is the autostart entry, whatever the settings say.
  QAction* startup = Add(options, "opt", 20, tr("Run Program at Startup"));
  startup->setCheckable(true);
  startup->setChecked(platform::AutostartEntryOn());
  // The tick shows the outcome, not the click. With no store the click is undone, e.g. ticking
  // gives on=true and the box is reset to false. Otherwise it shows what SwitchRunAtStartup
  // returned.
  connect(startup, &QAction::triggered, this, [this, startup](bool on) {
    EzIO* store = window_.Store();
    const bool now = store != nullptr &&
                     startup::SwitchRunAtStartup(*store, window_.Ask(), on,
                                                 platform::ExecutablePath());
    startup->setChecked(store == nullptr ? !on : now);
  });
  Add(options, "opt", 30, "-");
  QAction* here = Add(options, "opt", 40, tr("Set Here as Startup Path"));
  here->setCheckable(true);
  // The tick starts from the settings. A click calls SetStartupPath with the current path only
  // when a store exists, and the tick keeps whatever state Qt toggled it to either way.
  here->setChecked(window_.Settings().startupPathSet);
  connect(here, &QAction::triggered, this, [this](bool on) {
    if (EzIO* store = window_.Store()) {
      startup::SetStartupPath(*store, window_.CurPath(), on, window_.Values().MyComputerName);
    }
  });
}

void MainMenus::MakeHelp(QMenuBar* bar) {
  QMenu* help = bar->addMenu(tr("&Help"));
  help->setToolTipsVisible(true);
  // Checkable but disabled by Later, so it cannot be ticked from the menu.
  Later(help, "About", 0, tr("&Quick Start"), kNeedsHelp)->setCheckable(true);
  Later(help, "About", 1, tr("&Help"), kNeedsHelp);
  Add(help, "About", 2, "-");
  connect(Add(help, "About", 3, tr("About")), &QAction::triggered, this, &MainMenus::ShowAbout);
}

// Browse 0 and 1 are later enabled by Apply from the state's browseWith and commandPrompt flags.
void MainMenus::MakeBrowseWith(QMenu* menu) {
  connect(Add(menu, "Browse", 0, tr("&Explorer")), &QAction::triggered, this,
          [this] { window_.Run("browse"); });
  connect(Add(menu, "Browse", 1, tr("&Command Prompt")), &QAction::triggered, this,
          [this] { window_.Run("prompt"); });
  Add(menu, "Browse", 2, "-");
  connect(Add(menu, "Browse", 3, tr("&New Window")), &QAction::triggered, this,
          [this] { window_.Commands()->NewWindow(); });
}

void MainMenus::MakePop() {
  // Built once and parented to the window, so it is destroyed with it. ShowPop only changes one
  // caption before showing it.
  pop_ = new QMenu(&window_);
  pop_->setObjectName(QStringLiteral("popMenu"));
  pop_->setToolTipsVisible(true);
  QMenu* browse = pop_->addMenu(tr("&Browse With"));
  // Submenu actions are stored directly under pop0, pop1, pop2 and pop13, because Add does not
  // create them.
  entries_["pop0"] = browse->menuAction();
  MakeBrowseWith(browse);
  QMenu* views = pop_->addMenu(tr("&View"));
  entries_["pop1"] = views->menuAction();
  // The exclusive group makes ticking one view untick the rest. Each time the submenu opens,
  // aboutToShow ticks the entry for the list's present view, e.g. view 2 ticks "v2".
  auto* group = new QActionGroup(views);
  for (int i = 0; i < int(kViewCaptions.size()); ++i) {
    QAction* action = Add(views, "v", i, tr(kViewCaptions[i]));
    action->setCheckable(true);
    group->addAction(action);
    connect(action, &QAction::triggered, this, [this, i] { window_.SetView(i); });
  }
  connect(views, &QMenu::aboutToShow, this,
          [this] { Entry("v", window_.ItemList()->View())->setChecked(true); });
  auto* filter = new FilterMenu(window_, pop_);
  filter->setTitle(tr("&Filter"));
  for (QAction* action : filter->actions()) action->setShortcut({});  // the bar's entry has it
  entries_["pop2"] = pop_->addMenu(filter);
  Add(pop_, "pop", 3, "-");
  connect(Add(pop_, "pop", 4, tr("&Copy Folder Path")), &QAction::triggered, this,
          &MainMenus::CopyPath);
  Add(pop_, "pop", 5, "-");
  connect(Add(pop_, "pop", 6, tr("&Refresh")), &QAction::triggered, this,
          &MainMenus::RefreshSelected);
  Add(pop_, "pop", 7, "-");
  connect(Add(pop_, "pop", 8, tr("Cop&y to...")), &QAction::triggered, this,
          [this] { window_.FileOps()->TransferToPicked(platform::TransferMode::kCopy); });
  connect(Add(pop_, "pop", 9, tr("&Move to...")), &QAction::triggered, this,
          [this] { window_.FileOps()->TransferToPicked(platform::TransferMode::kMove); });
  Add(pop_, "pop", 10, "-");
  Add(pop_, "pop", 11, tr("&Paste"));
  Add(pop_, "pop", 12, "-");
  QMenu* fresh = pop_->addMenu(tr("&New"));
  fresh->setToolTipsVisible(true);
  entries_["pop13"] = fresh->menuAction();
  Add(fresh, "newD", 1, tr("&Folder"));
  Add(fresh, "newD", 2, tr("&Text Document"));
  Add(fresh, "newD", 3, tr("&Rich Text Document"));
  // Must come last so the Undo entry and its separator close the menu after the New submenu.
  MakeUndoEntry();
}

// Last in the menu: takes back the last file operation, named after it.
void MainMenus::MakeUndoEntry() {
  // The separator takes index 14 (kPopUndo - 1), right after pop13.
  Add(pop_, "pop", kPopUndo - 1, "-");
  QAction* undo = Add(pop_, "pop", kPopUndo, tr("&Undo"));
  connect(undo, &QAction::triggered, this, [this] { window_.FileOps()->Undo(); });
  // Text and enabled state are refreshed every time the pop-up opens. With something to undo, the
  // caption becomes "&Undo <UndoWhat()>". The entry is disabled while an operation is running or
  // when nothing can be undone.
  connect(pop_, &QMenu::aboutToShow, this, [this, undo] {
    const FileOperationFlow& operations = *window_.FileOps();
    undo->setText(operations.CanUndo() ? tr("&Undo %1").arg(operations.UndoWhat()) : tr("&Undo"));
    undo->setEnabled(operations.CanUndo() && !operations.Running());
  });
}

// Sets pop4's caption before showing. CopyPath later compares that caption to choose between the
// selected item's path and the current folder.
void MainMenus::ShowPop(const QPoint& globalPos, bool oneItem) {
  Entry("pop", 4)->setText(oneItem ? tr("&Copy Selected Item Path") : tr("&Copy Folder Path"));
  pop_->popup(globalPos);
}

void MainMenus::Apply(const MenuState& state) {
  // Skips missing entries and those marked by Later, so no state can enable a placeholder.
  auto enable = [this](std::string_view control, int index, bool on) {
    QAction* action = Entry(control, index);
    if (action != nullptr && !action->property("later").toBool()) action->setEnabled(on);
  };
  // Split, crypt/icon and lock are enabled only while no tool flow is running.
  const bool idle = !flows_.Running();
  enable("Browse", 0, state.browseWith);
  enable("file", kFileSwitchToBrowser, state.browseWith);
  enable("Browse", 1, state.commandPrompt);
  // Export's visibility comes straight from the state, overriding its hidden start in MakeFile.
  Entry("file", kFileExport)->setVisible(state.exportImage);
  enable("file", kFileSplit, idle);
  // Optional fields left empty leave their entries as they are.
  if (state.fileMask) ApplyFileMask(*state.fileMask);
  if (state.cryptOrIconCaption) {
    QAction* entry = Entry("file", kFileCryptOrIcon);
    entry->setText(Q(*state.cryptOrIconCaption));
    // Folder icons are drawn by the icons of a later release; until then the entry waits.
    const bool icon = state.cryptOrIconCaption->find("Icon") != std::string::npos;
    // E.g. the caption "Folder Icon" contains "Icon", so the entry stays disabled with the
    // kNeedsIcons tooltip even when idle. Any other caption is enabled when idle and has its
    // tooltip cleared.
    entry->setEnabled(idle && !icon);
    entry->setToolTip(icon ? tr(kNeedsIcons) : QString());
  }
  if (state.lockCaption) {
    Entry("file", kFileLock)->setText(Q(*state.lockCaption));
    enable("file", kFileLock, idle);
  }
}

void MainMenus::ApplyFileMask(std::string_view mask) {
  // Only indices where MaskShows returns a value change, and separators registered in this range
  // are toggled like entries.
  for (int index = kFileMaskFirst; index < kFileEntryCount; ++index) {
    const std::optional<bool> shows = MaskShows(mask, index);
    QAction* entry = Entry("file", index);
    if (shows && entry != nullptr) entry->setVisible(*shows);
  }
}

void MainMenus::RunCryptOrIcon() {
  // The caption picks the action. A caption that is neither the encrypt nor the decrypt text, such
  // as an icon caption, runs nothing.
  const QString caption = Entry("file", kFileCryptOrIcon)->text();
  const std::string file = flows_.SelectedFile();
  if (caption == tr(kEncryptCaption)) flows_.Encrypt(file);
  if (caption == tr(kDecryptCaption)) flows_.Decrypt(file);
}

void MainMenus::RunLock() {
  const std::string folder = flows_.SelectedFolder();
  // Any caption other than the unlock text locks the folder.
  if (Entry("file", kFileLock)->text() == tr(kUnlockCaption)) {
    flows_.UnlockFolder(folder);
  } else {
    flows_.LockFolder(folder);
  }
}

void MainMenus::CopyPath() {
  // ShowPop's pop4 caption decides which path is copied. Both sides use tr(), so they compare the
  // same translated text.
  const bool one = Entry("pop", 4)->text() == tr("&Copy Selected Item Path");
  const std::string& path = one ? window_.SelPath() : window_.CurPath();
  QApplication::clipboard()->setText(Q(path));
}

void MainMenus::RefreshSelected() { window_.ListAgain(); }

void MainMenus::ShowAbout() {
  // The version line follows a blank line and is indented with 16 spaces.
  const std::string text = std::string(kAboutNotice) + "\n\n" + std::string(16, ' ') +
                           "Kavolane " + kProgramVersion;
  window_.Ask().Show({text, "About ", MsgIcon::kInformation, MsgButtons::kOk});
}

}  // namespace kavo::window
