#include "window/navigation.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCompleter>
#include <QCoreApplication>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QStatusBar>
#include <QStringListModel>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <algorithm>
#include <chrono>

#include "fileops/file_crypt.h"
#include "platform/enumerate.h"
#include "platform/file_system.h"
#include "platform/paths.h"
#include "platform/shell.h"
#include "storage/ezio.h"
#include "storage/gen_run.h"
#include "storage/text.h"
#include "storage/utility_command.h"
#include "window/browser_window.h"
#include "window/collection_menu.h"
#include "window/core/column_layout.h"
#include "window/core/history.h"
#include "window/core/path_checks.h"
#include "window/item_icons.h"
#include "window/item_list_keys.h"
#include "window/menu_command.h"
#include "window/selection_update.h"
#include "window/tool_flows.h"

namespace kavo::window {
namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// Names shown in menus are data: an "&" in them is a character, not a mnemonic.
std::string Literal(std::string name) {
  for (std::size_t at = 0; (at = name.find('&', at)) != std::string::npos; at += 2) {
    name.insert(at, 1, '&');
  }
  return name;
}

std::string Trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

bool IsPath(std::string text) { return IsPathLike(text); }

// The icon of each image key the rows use.
QIcon IconOf(const std::string& imageKey) {
  if (imageKey == "gbck") return ThemeIcon({"go-previous"});
  if (imageKey == "gfwd") return ThemeIcon({"go-next"});
  if (imageKey == "gup") return ThemeIcon({"go-up"});
  if (imageKey == "fldr") return ThemeIcon({"folder"});
  if (imageKey == "fnd") return ThemeIcon({"system-search", "edit-find"});
  if (imageKey == "upd") return ThemeIcon({"starred", "emblem-favorite"});
  if (imageKey == "tsk") return ThemeIcon({"system-run", "applications-system"});
  // Symbolic icons are drawings only a picture plug-in may read; the sort arrows are not.
  if (imageKey == "viw") {
    return ThemeIcon(
        {"view-list-details", "view-list", "view-list-symbolic", "view-sort-ascending"});
  }
  if (imageKey == "iprv") return ThemeIcon({"document-print-preview", "image-x-generic"});
  if (imageKey == "fwd") return ThemeIcon({"go-jump", "go-next"});
  return {};
}

constexpr std::string_view kPicksFolder = "accessories\\My Picks";
constexpr std::string_view kBackupsFolder = "accessories\\My Backups";
constexpr std::string_view kMemoList = "WL";
constexpr std::string_view kSwapEntry = "&Swap Panels   F12>|-|";
constexpr int kSelectAddressAction = 89;  // deferred: the whole address text is selected
constexpr int kMaxCompletions = 5000;
constexpr std::chrono::milliseconds kCompletionDeadline{250};

const char* const kLaterTip = "Not available yet for this selection";
const char* const kPicksLaterTip = "Not available yet: adding picks comes with My Picks";

}  // namespace

Navigation::Navigation(BrowserWindow& window, QToolBar* mainStrip)
    : QObject(&window), window_(window) {
  rows_[kMainToolbarRow].strip = mainStrip;
  webOpener_ = [](const std::string& address, std::error_code& ec) {
    return platform::OpenWebAddress(address, ec);
  };
  searcher_ = [this](const std::string& text, SearchTrigger trigger) {
    window_.StartSearch(text, trigger);
  };
  MakeGoStrip();
  AttachAddressBar();
  // Alt+Left and Alt+Right in the item list: one step back or forward.
  window_.ItemList()->DetailsView()->installEventFilter(this);
  window_.ItemList()->IconsView()->installEventFilter(this);
  // OpenFolder shows the new place's name in the address bar right after it changed the
  // history, long before a slow listing finishes.
  connect(address_, &QLineEdit::textChanged, this, &Navigation::RefreshHistoryButtons);
  connect(&window_, &BrowserWindow::ListingFinished, this, &Navigation::RefreshHistoryButtons);
  connect(&window_, &BrowserWindow::SearchFinished, this, &Navigation::RefreshHistoryButtons);
}

// The Go strip sits at the right end of the address bar's own strip.
void Navigation::MakeGoStrip() {
  QWidget* holder = window_.AddressBar()->parentWidget();
  auto* strip = new QToolBar(holder);
  strip->setObjectName("goStrip");
  strip->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  strip->setIconSize(QSize(16, 16));
  if (QLayout* layout = holder->layout()) layout->addWidget(strip);
  rows_[kAddressToolbarRow].strip = strip;
}

void Navigation::AttachAddressBar() {
  address_ = window_.AddressBar()->lineEdit();
  address_->installEventFilter(this);
  window_.AddressBar()->installEventFilter(this);
  address_->setAcceptDrops(true);
  // Only a completion chosen with Enter reaches the line edit's own Enter handling.
  connect(address_, &QLineEdit::returnPressed, this,
          [this] { GoToAddress(address_->text().toStdString()); });
  connect(address_, &QLineEdit::textEdited, this, &Navigation::OnAddressEdited);
  // A click into the address bar selects the whole text once the click itself is done.
  connect(&window_.Deferred(), &DeferredActions::Due, this, [this](int action, const QString&) {
    // Text typed since the focus came stays as it is: selected, the next key would replace it.
    if (action != kSelectAddressAction || editedSinceFocus_) return;
    if (window_.isVisible()) address_->setFocus(Qt::OtherFocusReason);
    address_->selectAll();
  });
  // On the line edit itself: the combo box would take a chosen completion for one of its
  // own items.
  auto* completer = new QCompleter(this);
  completions_ = new QStringListModel(completer);
  completer->setModel(completions_);
  completer->setCaseSensitivity(Qt::CaseSensitive);
  completer->setModelSorting(QCompleter::UnsortedModel);
  completer->setCompletionMode(QCompleter::PopupCompletion);
  address_->setCompleter(completer);
}

// --- Rows -----------------------------------------------------------------------------------

void Navigation::BuildRow(const std::string& buttons, int row) {
  RowState& state = rows_.at(row);
  state.strip->clear();
  // Later: the row may be rebuilt from one of its own buttons' handlers.
  for (QObject* object : state.owned) object->deleteLater();
  state.owned.clear();
  state.actions.clear();
  state.buttons = ParseToolbarRow(buttons, row);
  for (const ToolbarButton& button : state.buttons) AddButton(row, button);
  if (row == kMainToolbarRow) RefreshHistoryButtons();
}

void Navigation::AddButton(int row, const ToolbarButton& button) {
  RowState& state = rows_[row];
  if (button.Separator()) {
    state.owned.push_back(state.strip->addSeparator());
    return;
  }
  auto* action = new QAction(IconOf(button.imageKey), Q(button.caption), state.strip);
  action->setToolTip(Q(button.tooltip));
  action->setObjectName(Q(button.key));
  state.owned.push_back(action);
  state.actions[button.key] = action;
  const std::string key = button.key;
  if (button.dropDown != DropDown::kNone) {
    auto* menu = new QMenu(state.strip);
    menu->setToolTipsVisible(true);
    state.owned.push_back(menu);
    action->setMenu(menu);
    connect(menu, &QMenu::aboutToShow, this, [this, row, key, menu] { FillMenu(row, key, *menu); });
  }
  state.strip->addAction(action);
  if (auto* tool = qobject_cast<QToolButton*>(state.strip->widgetForAction(action))) {
    if (button.dropDown != DropDown::kNone) {
      tool->setPopupMode(button.dropDown == DropDown::kArrow ? QToolButton::MenuButtonPopup
                                                             : QToolButton::InstantPopup);
    }
    tool->installEventFilter(this);  // the right button of the panel buttons
  }
  connect(action, &QAction::triggered, this, [this, row, key] { Press(row, key, 1); });
}

QAction* Navigation::Action(int row, std::string_view key) const {
  const auto& actions = rows_.at(row).actions;
  const auto found = actions.find(key);
  return found == actions.end() ? nullptr : found->second;
}

QToolButton* Navigation::Button(int row, std::string_view key) const {
  QAction* action = Action(row, key);
  return action ? qobject_cast<QToolButton*>(rows_.at(row).strip->widgetForAction(action))
                : nullptr;
}

QMenu* Navigation::PreparedMenu(int row, std::string_view key) {
  QAction* action = Action(row, key);
  if (action == nullptr || action->menu() == nullptr) return nullptr;
  FillMenu(row, std::string(key), *action->menu());
  return action->menu();
}

void Navigation::SetButtonMenu(int row, std::string_view key, std::string list) {
  for (ToolbarButton& button : rows_.at(row).buttons) {
    if (!button.Separator() && button.key == key) button.menu = std::move(list);
  }
}

// `mouseButton`: 1 the left button, 2 the right one.
void Navigation::Press(int row, const std::string& key, int mouseButton) {
  auto run = [this](std::string_view word, std::string svar = {}, std::string svar1 = {}) {
    return window_.Run(word, svar, svar1);
  };
  if (row == kAddressToolbarRow) {
    if (key == "go") {
      GoToAddress(address_->text().toStdString());
    } else {
      emit PreviewCommand(Q(key));
    }
    return;
  }
  const ToolbarButton* button = FindButton(rows_[row].buttons, key);
  if (key == "folders") {
    run("v1", {}, std::to_string(mouseButton));
  } else if (key == "disp") {
    run("v2", {}, std::to_string(mouseButton));
  } else if ((key == "search" || key == "fav") && button != nullptr) {
    run(key, std::to_string(button->field));
  } else if (key == "bck" && !window_.Visited().Back().empty()) {
    run("fbb", "1");
  } else if (key == "fwd" && !window_.Visited().Forward().empty()) {
    run("fbb", "-1");
  } else if (key == "up") {
    const std::string up = run("up");
    if (!up.empty()) window_.OpenFolder(up);
  }
}

// Back leads to the last place left; both buttons are off while there is nowhere to go.
void Navigation::RefreshHistoryButtons() {
  const History& history = window_.Visited();
  if (QAction* back = Action(kMainToolbarRow, "bck")) {
    const ToolbarButton* button = FindButton(rows_[kMainToolbarRow].buttons, "bck");
    back->setEnabled(!history.Back().empty());
    back->setToolTip(history.Back().empty() ? Q(button->tooltip) : Q(history.BackTooltip()));
  }
  if (QAction* forward = Action(kMainToolbarRow, "fwd")) {
    forward->setEnabled(!history.Forward().empty());
  }
}

// --- Drop-down menus --------------------------------------------------------------------------

void Navigation::FillMenu(int row, const std::string& key, QMenu& menu) {
  menu.clear();
  if (row == kMainToolbarRow && (key == "bck" || key == "fwd")) {
    FillHistory(key == "bck", menu);
    return;
  }
  // The Tasks list is the selection's: an update still pending runs first.
  if (key == "tasks") window_.Selection()->Flush();
  const ToolbarButton* button = FindButton(rows_.at(row).buttons, key);
  std::string list = button != nullptr ? button->menu : std::string();
  if (key == "view") {
    list = ViewList();
  } else if (key == "disp") {
    list = std::string(kSwapEntry) + list;
  } else if (key == "go") {
    list += PicksList();
  }
  FillFromList(row, key, list, menu);
  if (key == "tasks" && menu.isEmpty()) {
    QAction* none = menu.addAction(tr("No tasks for this selection yet"));
    none->setEnabled(false);
    none->setToolTip(tr(kLaterTip));
  }
}

// Nearest first; choosing the n-th goes n steps.
void Navigation::FillHistory(bool back, QMenu& menu) {
  const History& history = window_.Visited();
  const std::vector<std::string>& entries = back ? history.Back() : history.Forward();
  int steps = 0;
  for (const std::string& entry : entries) {
    ++steps;
    std::string name = entry.substr(0, entry.find('>'));
    if (name.empty()) name = EntryTarget(entry);  // never a blank entry
    QAction* action = menu.addAction(Q(Literal(name)));
    action->setToolTip(Q(EntryTarget(entry)));
    const std::string signedSteps = std::to_string(back ? steps : -steps);
    connect(action, &QAction::triggered, this, [this, signedSteps] {
      std::string svar = signedSteps;
      std::string svar1;
      window_.Run("fbb", svar, svar1);
    });
  }
}

void Navigation::FillListMenu(QMenu& menu, const std::string& list) {
  FillFromList(kMainToolbarRow, {}, list, menu);
}

void Navigation::FillFromList(int row, const std::string& key, const std::string& list,
                              QMenu& menu) {
  int index = 0;
  for (const ListMenuEntry& entry : ParseListMenu(list)) {
    if (entry.separator) {
      menu.addSeparator();
      continue;
    }
    QAction* action = menu.addAction(Q(entry.caption));
    action->setCheckable(entry.ticked);
    action->setChecked(entry.ticked);
    const std::function<void()> run = row == kMainToolbarRow || key == "go"
                                          ? EntryAction(key, entry, index)
                                          : std::function<void()>();
    ++index;
    if (entry.disabled || !run) {
      action->setEnabled(false);
      if (!run) {
        const bool pick = MenuEntryKey(entry.caption) == "&add ";
        action->setToolTip(tr(pick ? kPicksLaterTip : kLaterTip));
      }
      continue;
    }
    connect(action, &QAction::triggered, this, run);
  }
}

// What a chosen entry does; nothing for the entries whose work is not here yet.
std::function<void()> Navigation::EntryAction(const std::string& key, const ListMenuEntry& entry,
                                              int index) {
  if (key == "view") return [this, index] { window_.SetView(index); };
  // A recently previewed file: ">:" and its path.
  if (entry.tag.starts_with(':')) {
    const std::string path = entry.tag.substr(1);
    return [this, path] { window_.OpenFolder(path); };
  }
  if (key == "go" && !entry.tag.empty()) {
    const std::string path = entry.tag;
    return [this, path] { window_.OpenFolder(path); };
  }
  const std::string entryKey = MenuEntryKey(entry.caption);
  if (entryKey == "my ba") return [this] { OpenAccessoriesList(std::string(kBackupsFolder)); };
  if (entryKey == "my pi" || entryKey == "&cust") {
    return [this] { OpenAccessoriesList(std::string(kPicksFolder)); };
  }
  if (entryKey == "my me") return [this] { OpenAccessoriesList(std::string(kMemoList)); };
  if (entryKey == "&swap") {
    return [this] {
      std::string svar;
      std::string svar1 = "2";
      window_.Run("v2", svar, svar1);
    };
  }
  if (entryKey == "brows") return [this] { BrowseSelection(); };
  if (std::function<void()> action = CollectionAction(window_, entryKey, entry)) return action;
  if (std::function<void()> task = TaskAction(entryKey)) return task;
  if (entryKey == "refre" || entryKey == "creat") {
    // The tag names the drive ("C:\") or, by its first two characters, My Computer.
    const std::string place = entry.tag.substr(0, 2);
    if (place.empty()) return {};
    return [this, entryKey, place] { MenuCommand(window_, entryKey, place); };
  }
  return {};
}

// The Tasks list's entries that act on the selected item.
std::function<void()> Navigation::TaskAction(const std::string& entryKey) {
  ToolFlows* tools = window_.Tools();
  if (entryKey == "&rena") return [this] { window_.ListKeys()->StartRename(); };
  if (entryKey == "&spli") return [tools] { tools->Split(tools->SelectedFile()); };
  if (entryKey == "e&ncr") return [tools] { tools->Encrypt(tools->SelectedFile()); };
  if (entryKey == "&decr") return [tools] { tools->Decrypt(tools->SelectedFile()); };
  if (entryKey == "&lock") return [tools] { tools->LockFolder(tools->SelectedFolder()); };
  if (entryKey == "&unlo") return [tools] { tools->UnlockFolder(tools->SelectedFolder()); };
  return {};
}

std::string Navigation::ViewList() const {
  const std::string& mode = window_.BrowseMode();
  const bool inArchives = text::StartsWithIgnoreCase(window_.CurPath(), "Archives");
  const bool noThumbnails = !mode.empty() && !IsSearchMode(mode) && !inArchives;
  std::string list;
  for (int view = 0; view < static_cast<int>(kViewCaptions.size()); ++view) {
    if (view == 0 && noThumbnails) list += '/';
    if (view == window_.ItemList()->View()) list += '<';
    list += kViewCaptions[view];
    list += '|';
  }
  return list;
}

// The picks: each entry's record name is its path with "?" for "\".
std::string Navigation::PicksList() const {
  EzIO* store = window_.Store();
  if (store == nullptr) return {};
  FolderListing listing;
  store->ListAll(kPicksFolder, listing);
  std::string list;
  for (std::size_t k = 1; k <= listing.entries && k < listing.List.size(); ++k) {
    std::string path = listing.List[k];
    std::replace(path.begin(), path.end(), '?', '\\');
    const std::string fixed = FixPath(path);
    const std::string name = fixed.substr(fixed.rfind('\\') + 1);  // npos + 1 == 0
    list += Literal(name.empty() ? path : name) + ">" + path + "|";
  }
  return list;
}

// My Backups, My Picks and My Memos show in the item list with the Accessories panel open.
void Navigation::OpenAccessoriesList(const std::string& place) {
  if (!window_.LeftPanelOpen()) window_.ToggleLeftPanel();
  const SideFrame frame = window_.Side()->OpenedFrame();
  if (frame != SideFrame::kAccessories) {
    // "fav" switches between the two, and names the other on its menu entry.
    if (frame != SideFrame::kFolders) window_.Side()->OpenFrame(SideFrame::kFolders);
    std::string svar;
    std::string svar1;
    window_.Run("fav", svar, svar1);
  }
  window_.OpenFolder(place);
}

// The desktop's file manager shows the selection.
void Navigation::BrowseSelection() { window_.Run("browse"); }

// --- The address bar ---------------------------------------------------------------------------

void Navigation::GoToAddress(const std::string& typed) {
  const std::string text = Trim(typed);
  if (text.empty()) return;
  const bool place = window_.PlaceForText(text) != text;
  const bool inMyComputer =
      text::EqualsIgnoreCase(window_.CurPath(), window_.Values().MyComputerName);
  if (CheckFolder(text) < kOtherPlace || place || inMyComputer) {
    window_.active_ = ActiveControl::kItemList;
    std::string fixed = FixPath(text, "/");
    window_.OpenFolder(fixed.empty() ? text : fixed);
    return;
  }
  if (platform::IsWebAddress(text)) {
    std::error_code ec;
    if (!webOpener_(text, ec)) {
      window_.statusBar()->showMessage(tr("Could not open %1: %2").arg(Q(text), Q(ec.message())),
                                       10000);
    }
    return;
  }
  searcher_(text, SearchTrigger::kEnter);
}

bool Navigation::eventFilter(QObject* watched, QEvent* event) {
  // The combo box takes the focus for its line edit.
  if (watched == window_.AddressBar() && event->type() == QEvent::FocusIn) {
    editedSinceFocus_ = false;
    std::string action = std::to_string(kSelectAddressAction);
    std::string none;
    window_.Run("ltr", action, none);
    return false;
  }
  // Keys reach the combo box, the focus widget, which hands most of them to its line edit
  // directly; a key sent to the line edit itself would reach the combo box afterwards.
  if (event->type() == QEvent::KeyPress &&
      (watched == address_ || watched == window_.AddressBar())) {
    return OnAddressKey(*static_cast<QKeyEvent*>(event));
  }
  if (watched == address_) {
    switch (event->type()) {
      case QEvent::DragEnter:
      case QEvent::DragMove:
        static_cast<QDropEvent*>(event)->acceptProposedAction();
        return true;
      case QEvent::Drop:
        static_cast<QDropEvent*>(event)->acceptProposedAction();
        OnDrop(*static_cast<QDropEvent*>(event)->mimeData());
        return true;
      default:
        return false;
    }
  }
  if (event->type() == QEvent::KeyPress && (watched == window_.ItemList()->DetailsView() ||
                                            watched == window_.ItemList()->IconsView())) {
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool left = key->key() == Qt::Key_Left;
    if (key->modifiers() == Qt::AltModifier && (left || key->key() == Qt::Key_Right)) {
      Press(kMainToolbarRow, left ? "bck" : "fwd", 1);
      return true;
    }
    return false;
  }
  // The right button on Folders and Display swaps the panels instead.
  if (event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
    auto* tool = qobject_cast<QToolButton*>(watched);
    QAction* action = tool != nullptr ? tool->defaultAction() : nullptr;
    if (action != nullptr && tool->parent() == rows_[kMainToolbarRow].strip) {
      const std::string key = action->objectName().toStdString();
      if (key == "folders" || key == "disp") {
        Press(kMainToolbarRow, key, 2);
        return true;
      }
    }
  }
  return QObject::eventFilter(watched, event);
}

bool Navigation::OnAddressKey(QKeyEvent& key) {
  switch (key.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Taken here: the combo box would hand the key to its line edit (a second time when
      // the line edit had it first), which says returnPressed each time.
      GoToAddress(address_->text().toStdString());
      return true;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Up:
    case Qt::Key_Down:
      if (key.modifiers() & Qt::AltModifier) return false;  // Alt+Down: the places list
      // Typed words move on into the list of what they found; a path stays put.
      if (!IsPath(address_->text().toStdString())) PassKeyToList(key);
      return true;
    case Qt::Key_F5:
      Refresh();
      return true;
    default:
      return false;
  }
}

void Navigation::PassKeyToList(const QKeyEvent& key) {
  QAbstractItemView* list = window_.ItemList()->Current();
  list->setFocus(Qt::OtherFocusReason);
  QKeyEvent copy(QEvent::KeyPress, key.key(), key.modifiers());
  QCoreApplication::sendEvent(list, &copy);
  const QModelIndex current = list->currentIndex();
  if (current.isValid()) {
    list->selectionModel()->select(current,
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  }
}

// F5: the place shown now, listed again in place; the history stays as it is.
void Navigation::Refresh() {
  const std::string again = window_.RelistTarget();
  if (again.empty()) return;
  OpenFlags flags;
  flags.noClear = true;
  window_.movingInHistory_ = true;
  window_.OpenFolder(again, flags);
  window_.movingInHistory_ = false;
}

void Navigation::ShowAddressHint(const QString& text) {
  if (!hinting_) textBeforeHint_ = address_->text();
  hinting_ = true;
  hintText_ = text;
  address_->setText(text);
}

void Navigation::RestoreAddress() {
  if (!hinting_) return;
  hinting_ = false;
  // A place opened meanwhile wrote its own text: that one stays.
  if (address_->text() == hintText_) address_->setText(textBeforeHint_);
}

// Search as you type: from the third character on, unless the text is a path.
void Navigation::OnAddressEdited(const QString& text) {
  editedSinceFocus_ = true;
  ListCompletions(text);
  const std::string typed = text.toStdString();
  if (address_->cursorPosition() > 2 && !IsPath(typed)) searcher_(typed, SearchTrigger::kTyped);
}

void Navigation::OnDrop(const QMimeData& data) {
  QString first;
  for (const QUrl& url : data.urls()) {
    if (url.isLocalFile()) {
      first = url.toLocalFile();
      break;
    }
  }
  if (first.isEmpty()) {
    window_.SetCaptionField(1, tr("Nothing dropped here was a file"));
    return;
  }
  const std::string logical = platform::ToLogicalPath(first.toStdString());
  if (logical.empty()) {
    window_.SetCaptionField(1, tr("%1 lies on no drive").arg(first));
    return;
  }
  window_.active_ = ActiveControl::kItemList;
  window_.OpenFolder(logical);
}

// --- Completion --------------------------------------------------------------------------------

QStringList Navigation::Completions() const { return completions_->stringList(); }

// The typed folder's children as logical paths, folders first, each part in name order.
void Navigation::ListCompletions(const QString& typed) {
  const std::string text = typed.toStdString();
  const std::size_t slash = text.rfind('\\');
  const bool drivePath = text.size() >= 3 && text[1] == ':' && text[2] == '\\';
  if (!drivePath || slash == std::string::npos) return;
  const std::string folder = text.substr(0, slash + 1);
  if (folder == completedFolder_) return;
  completedFolder_ = folder;
  std::vector<std::string> folders;
  std::vector<std::string> files;
  int count = 0;
  std::error_code ec;
  platform::ForEachInFolder(
      folder,
      [&](const platform::FolderEntry& entry) {
        const bool isFolder = (entry.attributes & platform::kAttrDirectory) != 0;
        (isFolder ? folders : files).push_back(folder + entry.name);
        return ++count < kMaxCompletions;
      },
      kCompletionDeadline, ec);
  std::sort(folders.begin(), folders.end());
  std::sort(files.begin(), files.end());
  QStringList paths;
  paths.reserve(count);
  for (const std::string& path : folders) paths << Q(path);
  for (const std::string& path : files) paths << Q(path);
  completions_->setStringList(paths);
}

}  // namespace kavo::window
