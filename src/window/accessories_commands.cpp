// The Accessories lists' pop-up commands, drops and window words.

#include <QFileDialog>
#include <QMenu>
#include <algorithm>
#include <chrono>

#include "accessories/category_rename.h"
#include "accessories/memo_layout.h"
#include "accessories/memo_store.h"
#include "accessories/pick_store.h"
#include "fileops/backup_files.h"
#include "fileops/backup_layout.h"
#include "fileops/backup_versions.h"
#include "platform/enumerate.h"
#include "platform/file_system.h"
#include "platform/paths.h"
#include "storage/text.h"
#include "storage/utility_command.h"
#include "tree/folder_tree.h"
#include "window/accessories_timer.h"
#include "window/accessories_window.h"
#include "window/browser_window.h"
#include "window/core/list_menu.h"
#include "window/item_opener.h"
#include "window/list_items.h"

namespace kavo::window {

namespace acc = accessories;

namespace {

constexpr char kVersionsQuestion[] =
    "Please enter the maximum number of backup versions this file is allowed to have.";
constexpr char kDelayLead[] =
    "You can specify a minimum amount of time between each backup update. A higher value helps "
    "keep older copies longer before replacement.\r\nAny of the given units can be used:\r\n    ";
constexpr char kDelayTail[] =
    "\r\nYou can use any format varying from '5 minutes' to '5m', as long as the first letter "
    "of the unit is specified.";
constexpr char kMemoTitle[] = "Wallpaper Memo";
constexpr char kNewMemoPrompt[] = "Please type your new memo below.";
constexpr char kEraseNote[] = "\r\n\r\nNote that you can press Cancel to erase this memo.";

QString Q(const std::string& text) { return QString::fromStdString(text); }

std::string Now() { return platform::LocalDateTimeText(std::chrono::system_clock::now()); }

// The text after the last '>' of a tag, so "a>b>c" gives "c"; a tag without '>' gives "".
std::string TagKind(const std::string& tag) {
  const std::size_t mark = tag.rfind('>');
  return mark == std::string::npos ? std::string() : tag.substr(mark + 1);
}

// Empty text does not count as all digits, so an empty answer keeps the version-count question
// asking.
bool AllDigits(const std::string& text) {
  return !text.empty() && std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

// The action's key comes from MenuEntryKey of the caption, and Command compares it with fixed keys
// such as "renam". A changed caption must still give a key that one of those branches matches.
void Add(QMenu& menu, AccessoriesWindow& lists, const QString& caption) {
  const std::string key = MenuEntryKey(caption.toStdString());
  menu.addAction(caption, &lists, [&lists, key] { lists.Command(key); });
}

// The list folder a category node or list root names ("accessories\My Backups\Work").
std::string ListKeyOf(const QString& nodeKey) {
  // Trailing backslashes are cut off, so "accessories\My Backups\Work\" gives "accessories\My
  // Backups\Work".
  std::string key = nodeKey.toStdString();
  while (key.ends_with('\\')) key.pop_back();
  return key;
}

}  // namespace

std::string AccessoriesWindow::SelectedKey() const {
  const QStringList keys = window_.ItemList()->SelectedKeys();
  // Only the first of several selected items counts; "" when nothing is selected.
  return keys.isEmpty() ? std::string() : keys.front().toStdString();
}

std::string AccessoriesWindow::SelectedTag() const {
  const std::optional<int> row = window_.Items()->RowOfKey(Q(SelectedKey()));
  // The tag kind of the selected item, or "" when nothing is selected or the key has no row.
  return row ? TagKind(window_.Items()->Item(*row).tag.toStdString()) : std::string();
}

// The watched file of the selection: a watched file itself, or the one a version belongs to.
std::optional<fileops::BackupEntry> AccessoriesWindow::SelectedBackup() const {
  const std::string key = SelectedKey();
  if (key.empty() || window_.Store() == nullptr) return std::nullopt;
  std::string path = key;
  // A version is tied to its watched file by the backup data in the version's folder, which gives
  // the watched path.
  if (SelectedTag() == kVersionTag) {
    const std::optional<std::string> watched =
        fileops::ReadBackupDataFile(fileops::ParentFolderOf(key));
    if (!watched) return std::nullopt;
    path = *watched;
  }
  return fileops::FindBackupEntry(*window_.Store(), path);
}

// Lists the current place again, clearing the list first.
void AccessoriesWindow::Relist() { window_.OpenFolder(window_.CurPath(), {.noClear = false}); }

void AccessoriesWindow::FillMenu(QMenu& menu, bool onItem) {
  const AccessoriesList list = ListOfPlace(window_.CurPath());
  // When the menu opens on empty space the tag is "", so only the entries for the whole list
  // follow.
  const std::string tag = onItem ? SelectedTag() : std::string();
  if (list == AccessoriesList::kMemos) {
    if (tag == kMemoTag) {
      Add(menu, *this, tr("&Edit Memo"));
      // The row exists, because SelectedTag gave kMemoTag only for a key with a row. The entry
      // offers the opposite of the memo's first sub-item, and MemoCommand handles "show " and
      // "hide ".
      const bool shown = window_.Items()->Item(*window_.Items()->RowOfKey(Q(SelectedKey())))
                             .subItems.value(0) == tr("Show");
      Add(menu, *this, shown ? QStringLiteral("Hide ") : QStringLiteral("Show "));
      Add(menu, *this, tr("&Delete Memo"));
      menu.addSeparator();
    }
    Add(menu, *this, tr("Add &New Memo"));
    return;
  }
  if (list == AccessoriesList::kBackups) {
    if (tag == kWatchedTag) {
      if (const std::optional<fileops::BackupEntry> entry = SelectedBackup()) {
        const fileops::BackupSettings& s = entry->settings;
        // The Short and Long entries show the current count and delay of the watched file;
        // BackupCommand sends "short" and "long " to EditBackupSetting.
        Add(menu, *this, Q("Short" + BackupTermText(std::to_string(s.shortCount), s.shortDelay)));
        Add(menu, *this, Q("Long" + BackupTermText(std::to_string(s.longCount), s.longDelay)));
        menu.addSeparator();
      }
      Add(menu, *this, tr("Remove from Backup List"));
    } else if (tag == kVersionTag) {
      Add(menu, *this, tr("&Restore this backup"));
      Add(menu, *this, tr("Co&py this backup to a new location"));
    }
    AddCategoryEntries(menu, tag);
    menu.addSeparator();
    const bool ofFile = tag == kWatchedTag || tag == kVersionTag;
    // BackupCommand opens the selected file's own backup folder when there is one, else the root
    // of all backups.
    Add(menu, *this, ofFile ? tr("Open Backup Folder") : tr("Open &Main Backup Folder"));
    return;
  }
  if (list == AccessoriesList::kPicks) {
    if (tag == kPickTag) {
      Add(menu, *this, tr("&Open"));
      Add(menu, *this, tr("Remove from This List"));
    }
    // The Latest list is only ever cleared, so it gets Clear All instead of the category entries.
    if (text::EqualsIgnoreCase(ListKeyOf(Q(window_.CurPath())), acc::kLatestList)) {
      Add(menu, *this, tr("Clear All"));
    } else {
      AddCategoryEntries(menu, tag);
    }
  }
}

// A selected category, else the category shown: "Rename/Remove this category" act on it.
void AccessoriesWindow::AddCategoryEntries(QMenu& menu, const std::string& tag) {
  // A separator only when entries already come before.
  if (!menu.isEmpty()) menu.addSeparator();
  Add(menu, *this, tr("Add a new category"));
  // Rename and Remove appear on a category item or on empty space, and only when TargetCategory
  // names one.
  if ((tag == kCategoryTag || tag.empty()) && !TargetCategory().empty()) {
    Add(menu, *this, tr("Rename this category"));
    Add(menu, *this, tr("Remove this category"));
  }
}

// The category the category commands act on: the selected one, else the one listed (a list
// root is no category).
std::string AccessoriesWindow::TargetCategory() const {
  // Latest is the program's own list: it is cleared, never renamed or removed.
  if (SelectedTag() == kCategoryTag) {
    const std::string key = SelectedKey();
    // The Latest list gives "" even when it is selected as a category.
    return text::EqualsIgnoreCase(key, acc::kLatestList) ? std::string() : key;
  }
  // An item of another kind is selected, so no category is targeted.
  if (!SelectedKey().empty()) return {};
  const std::string place = ListKeyOf(Q(window_.CurPath()));
  // The list roots themselves are not categories.
  const bool root = text::EqualsIgnoreCase(place, fileops::kBackupListFolder) ||
                    text::EqualsIgnoreCase(place, acc::kPicksList) ||
                    text::EqualsIgnoreCase(place, acc::kLatestList);
  const AccessoriesList list = ListOfPlace(place);
  if (root || (list != AccessoriesList::kBackups && list != AccessoriesList::kPicks)) return {};
  return place;
}

bool AccessoriesWindow::Command(const std::string& key) {
  // The category keys come first. "remov" goes to RemoveCategory only when a category is targeted;
  // otherwise it goes on to the backup and pick removal.
  if (key == "add a") {
    AddCategory();
    return true;
  }
  if (key == "renam") {
    RenameCategory();
    return true;
  }
  if (key == "remov" && !TargetCategory().empty()) {
    RemoveCategory();
    return true;
  }
  // The order matters for "remov": BackupCommand takes it only in My Backups, and PickCommand
  // takes the rest.
  return BackupCommand(key) || MemoCommand(key) || PickCommand(key);
}

// "New Category", or the first "New Category" + n that the list does not hold yet.
void AccessoriesWindow::AddCategory() {
  EzIO* store = window_.Store();
  const AccessoriesList kind = ListOfPlace(window_.CurPath());
  if (store == nullptr || (kind != AccessoriesList::kBackups && kind != AccessoriesList::kPicks)) {
    return;
  }
  const std::string list = ListKeyOf(Q(window_.CurPath()));
  std::string proposal = "New Category";
  // Tries "New Category", then "New Category1", "New Category2" and so on, with no space before
  // the number, until no listed row has that key.
  for (int n = 1; window_.Items()->RowOfKey(Q(list + "\\" + proposal)); ++n) {
    proposal = "New Category" + std::to_string(n);
  }
  const std::optional<std::string> name =
      window_.Ask().Input({"Please enter a category name", "Kavolane", proposal, false});
  // Cancel or an empty name adds nothing.
  if (!name || name->empty()) return;
  if (const std::optional<std::string> problem = fileops::CategoryProblem(*name)) {
    window_.Ask().Show({*problem, "Kavolane", MsgIcon::kWarning, MsgButtons::kOk});
    return;
  }
  fileops::SelectSettings(*store, true);
  // The category is stored as a record keyed list + "\" + name with an empty value, and is saved
  // at once.
  store->Record(list + "\\" + *name, "");
  store->SaveRecords();
  Relist();
}

// The category's record folder goes with everything in it, after a question.
void AccessoriesWindow::RemoveCategory() {
  EzIO* store = window_.Store();
  if (store == nullptr) return;
  // The menu offers Remove only when this is not empty, because Command checks TargetCategory
  // before calling.
  const std::string folder = TargetCategory();
  const Message sure{"Are you sure you want to remove this category together with its content?",
                     "Kavolane", MsgIcon::kWarning, MsgButtons::kYesNo};
  // Only Yes removes anything.
  if (window_.Ask().Show(sure) != MsgAnswer::kYes) return;
  fileops::SelectSettings(*store, false);
  store->Record(folder, "", false, -2);
  store->Record(folder, "", false, 0, true);
  store->SaveRecords();
  // Once the records have changed, the tree node, the backup timer's data and the listing are
  // brought up to date.
  window_.AccessoriesTree()->RemoveNode(Q(folder));
  BackupLoad();
  // A removed category that was on show gives way to its parent, which is the folder up to its
  // last '\'.
  ShowAfterCategoryChange(folder, folder.substr(0, folder.rfind('\\')));
}

// The node goes; the tree gets it again under its new name when its list is listed.
void AccessoriesWindow::RenameCategory() {
  EzIO* store = window_.Store();
  const std::string folder = TargetCategory();
  if (store == nullptr || folder.empty()) return;
  const std::string parent = folder.substr(0, folder.rfind('\\'));
  // For example "a\b\Work" gives parent "a\b" and name "Work".
  const std::string name = folder.substr(parent.size() + 1);
  const std::optional<std::string> answer = window_.Ask().Input(
      {"Please type in the new name for this category", "Rename", name, false});
  // Cancel, an empty name or the very same name changes nothing; a change of case alone still goes
  // on, as the comparison is exact.
  if (!answer || answer->empty() || *answer == name) return;
  fileops::SelectSettings(*store, false);
  // The returned text describes the problem and is empty on success.
  const std::string problem = acc::RenameCategory(*store, folder, *answer);
  if (!problem.empty()) {
    window_.Ask().Show({problem, "Rename", MsgIcon::kWarning, MsgButtons::kOk});
    return;
  }
  window_.AccessoriesTree()->RemoveNode(Q(folder));
  BackupLoad();
  ShowAfterCategoryChange(folder, parent + "\\" + *answer);
}

// Lists the place again, or `then` when the changed category was the place shown.
void AccessoriesWindow::ShowAfterCategoryChange(const std::string& folder,
                                                const std::string& then) {
  // The place is compared without case, so "...\work" matches the category "...\Work".
  if (text::EqualsIgnoreCase(ListKeyOf(Q(window_.CurPath())), folder)) {
    window_.OpenFolder(then);
  } else {
    Relist();
  }
}

bool AccessoriesWindow::BackupCommand(const std::string& key) {
  if (key == "short" || key == "long ") {
    EditBackupSetting(key == "short");
  } else if (key == "&rest") {
    RestoreSelected();
  } else if (key == "co&py") {
    CopySelectedVersion();
  } else if (key == "open ") {
    const std::optional<fileops::BackupEntry> entry = SelectedBackup();
    BrowseBackupFolder(entry ? entry->path : std::string());
  } else if (key == "remov" && ListOfPlace(window_.CurPath()) == AccessoriesList::kBackups) {
    RemoveSelected();
  } else {
    return false;
  }
  return true;
}

bool AccessoriesWindow::MemoCommand(const std::string& key) {
  if (key == "add &") {
    EditMemo({});
  } else if (key == "&edit" || key == "edit ") {
    const std::string selected = SelectedKey();
    // The memo name is the key after its first '\', so "x\Buy milk" gives "Buy milk"; a key
    // without '\' is used whole.
    if (SelectedTag() == kMemoTag) EditMemo(selected.substr(selected.find('\\') + 1));
  } else if (key == "show " || key == "hide ") {
    SetMemoShown(key == "show ");
  } else if (key == "&dele") {
    DeleteMemo();
  } else {
    return false;
  }
  return true;
}

bool AccessoriesWindow::PickCommand(const std::string& key) {
  // Without a store no pick command is handled, and the key is passed back as unhandled.
  if (window_.Store() == nullptr) return false;
  if (key == "&open") {
    if (SelectedTag() == kPickTag) window_.Opener()->Activate(Q(SelectedKey()));
  } else if (key == "remov") {
    // Only the entry goes: the file or folder it names is never touched.
    if (SelectedTag() != kPickTag) return true;
    // The entry is deleted from the list that is on show.
    acc::DeletePick(*window_.Store(), ListKeyOf(Q(window_.CurPath())), SelectedKey());
    Relist();
  } else if (key == "&add ") {
    AddCurrentFolderToPicks();
  } else if (key == "clear") {
    fileops::SelectSettings(*window_.Store(), false);
    acc::ClearLatest(*window_.Store());
    // Latest's tree node is removed along with its entries.
    window_.AccessoriesTree()->RemoveNode(Q(std::string(acc::kLatestList)));
    Relist();
  } else {
    return false;
  }
  return true;
}

// The count first (until it is a number), then, for a count above 0, the delay (until it is
// above 0; an empty answer drops the edit).
void AccessoriesWindow::EditBackupSetting(bool shortTerm) {
  std::optional<fileops::BackupEntry> entry = SelectedBackup();
  if (!entry) return;
  fileops::BackupSettings& s = entry->settings;
  int& count = shortTerm ? s.shortCount : s.longCount;
  long long& delay = shortTerm ? s.shortDelay : s.longDelay;
  std::optional<std::string> answer;
  // Cancel ends the edit; any text that is not all digits asks again.
  do {
    answer = window_.Ask().Input(
        {kVersionsQuestion, "Number of Backup Versions", std::to_string(count), false});
    if (!answer) return;
  } while (!AllDigits(*answer));
  // Only the first three digits count before the clamp to 0..kMaxVersionNumber, so "12345" gives
  // 123. Three digits also keep stoi from overflowing.
  count = std::clamp(std::stoi(answer->substr(0, 3)), 0, fileops::kMaxVersionNumber);
  // A count of 0 keeps no versions, so no delay is asked for.
  if (count > 0) {
    const std::string units = shortTerm ? "(S)econds - (M)inutes - (H)ours"
                                        : "(H)ours - (D)ays - (W)eeks";
    long long seconds = 0;
    do {
      answer = window_.Ask().Input({kDelayLead + units + kDelayTail,
                                    "Time Interval - " + std::to_string(count) + " Copies Queued",
                                    SecondsToWords(delay), false});
      if (!answer || answer->empty()) return;
      // WordsToSeconds gives text, and atoll turns unreadable text into 0, which asks again.
      seconds = std::atoll(WordsToSeconds(*answer).c_str());
    } while (seconds <= 0);
    delay = seconds;
  }
  // The edited entry is stored, the backup timer reloads it, and the list shows the new values.
  fileops::StoreBackupEntry(*window_.Store(), *entry);
  BackupLoad();
  Relist();
}

void AccessoriesWindow::RemoveSelected() {
  const std::optional<fileops::BackupEntry> entry = SelectedBackup();
  // Only a watched file itself can be removed, not one of its versions.
  if (!entry || SelectedTag() != kWatchedTag) return;
  const bool copies = fileops::AskDeleteCopies(window_.Ask());
  fileops::RemoveFromBackupList(*window_.Store(), *entry, copies, window_.Ask());
  // The tree key of a watched file is the list folder, the clash mark "/</" and the file's path.
  window_.AccessoriesTree()->RemoveNode(
      Q(std::string(fileops::kBackupListFolder) + "/</" + entry->path));
  BackupLoad();
  Relist();
}

void AccessoriesWindow::RestoreSelected() {
  if (SelectedTag() != kVersionTag) return;
  fileops::RestoreVersionFile(SelectedKey(), window_.Ask());
  Relist();
}

void AccessoriesWindow::CopySelectedVersion() {
  if (SelectedTag() != kVersionTag) return;
  const std::string version = SelectedKey();
  // saveAsker_ asks for the target; nothing or "" drops the copy.
  const std::optional<std::string> target = saveAsker_(version);
  if (!target || target->empty()) return;
  // An error text comes back only on failure.
  if (const std::optional<std::string> error = fileops::CopyVersion(version, *target)) {
    window_.Ask().Show({*error, "Failure", MsgIcon::kCritical, MsgButtons::kOk});
  }
}

std::optional<std::string> AccessoriesWindow::AskSaveName(const std::string& version) {
  // The suggested name is the part after the version's last '\', turned into a host name.
  const std::string name = version.substr(version.rfind('\\') + 1);
  const QString chosen = QFileDialog::getSaveFileName(
      &window_, tr("Copy this backup to a new location"),
      Q(platform::LogicalNameToHost(name)));
  if (chosen.isEmpty()) return std::nullopt;
  // The chosen host path is turned back into the program's logical form.
  return platform::ToLogicalPath(chosen.toStdString());
}

void AccessoriesWindow::SetMemoShown(bool shown) {
  EzIO* mio = Memos();
  if (mio == nullptr || SelectedTag() != kMemoTag) return;
  const std::string key = SelectedKey();
  acc::SetMemoShown(*mio, key.substr(key.find('\\') + 1), shown);
  Relist();
  // The wallpaper is refreshed after each memo change, since Wall builds its text from the memos.
  RefreshWallpaper(window_);
}

void AccessoriesWindow::DeleteMemo() {
  EzIO* mio = Memos();
  if (mio == nullptr || SelectedTag() != kMemoTag) return;
  const std::string key = SelectedKey();
  acc::DeleteMemo(*mio, key.substr(key.find('\\') + 1));
  Relist();
  RefreshWallpaper(window_);
}

std::string AccessoriesWindow::EditMemo(const std::string& name) {
  EzIO* mio = Memos();
  if (mio == nullptr) return {};
  std::optional<acc::Memo> old;
  // An empty name never matches, which makes this an add; when several memos share the name, the
  // last one wins.
  for (acc::Memo& memo : acc::ListMemos(*mio)) {
    if (!name.empty() && memo.name == name) old = std::move(memo);
  }
  const std::string prompt = std::string(kNewMemoPrompt) + (old ? kEraseNote : "");
  const std::optional<std::string> answer = window_.Ask().Input(
      {prompt, kMemoTitle, old ? acc::MemoInputText(old->text) : std::string(), false});
  // Cancel and an empty answer are treated alike, as empty text.
  const std::string typed = answer.value_or(std::string());
  if (typed.empty()) {
    // With nothing typed, a new memo is dropped silently and an existing one is erased only after
    // Yes.
    if (!old) return {};
    const Message erase{"Do you want to erase this memo?", kMemoTitle, MsgIcon::kQuestion,
                        MsgButtons::kYesNo};
    if (window_.Ask().Show(erase) != MsgAnswer::kYes) return {};
    acc::DeleteMemo(*mio, old->name);
  } else if (old) {
    acc::EditMemo(*mio, old->name, acc::MemoFromInput(typed), Now());
  } else {
    acc::AddMemo(*mio, acc::MemoFromInput(typed), Now());
  }
  // The list is redrawn only when BrowseMode is "O".
  if (window_.BrowseMode() == "O") Relist();
  RefreshWallpaper(window_);
  // Gives "" for every case that neither adds nor edits, including an erase.
  return typed;
}

std::optional<std::string> AccessoriesWindow::SaveMemoText(const std::string& name,
                                                           const std::string& text) {
  EzIO* mio = Memos();
  if (mio == nullptr) return std::nullopt;
  const acc::MemoResult result = acc::EditMemo(*mio, name, text, Now());
  if (result.outcome != acc::MemoOutcome::kDone) return std::nullopt;
  if (window_.BrowseMode() == "O") Relist();
  RefreshWallpaper(window_);
  // The name the edit result reports is returned, and it may differ from `name`.
  return result.memo.name;
}

std::string AccessoriesWindow::Wall(bool menu) {
  EzIO* mio = Memos();
  if (mio == nullptr) return {};
  const std::vector<acc::Memo> memos = acc::ListMemos(*mio);
  // Either the menu of shown memos or the text drawn on the wallpaper, both built from the same
  // memo list.
  return menu ? acc::ShownMemoMenu(memos) : acc::WallText(memos);
}

void AccessoriesWindow::RecordOpened(const std::string& path) {
  // Only pickable paths are recorded in the Latest list.
  if (window_.Store() == nullptr || !acc::IsPickablePath(path)) return;
  fileops::SelectSettings(*window_.Store(), true);
  acc::RecordLatest(*window_.Store(), path);
}

// A watched file's own backup folder, else the folder of all backups.
void AccessoriesWindow::BrowseBackupFolder(const std::string& path) {
  std::optional<fileops::BackupEntry> entry;
  if (window_.Store() != nullptr && !path.empty()) {
    entry = fileops::FindBackupEntry(*window_.Store(), path);
  }
  std::string folder = entry ? fileops::BackupFolderOf(*entry) : fileops::BackupsRoot();
  // A watched file's folder that does not exist falls back to the root. Creating it is tried and
  // its error is ignored, and the folder opens either way.
  if (!platform::Exists(folder)) folder = fileops::BackupsRoot();
  std::error_code ec;
  platform::CreateFolder(folder, ec);
  window_.OpenFolder(folder);
}

// The copy goes beside the versions: into the file's backup folder when it has one (a file
// of that name cannot sit where its folder is).
void AccessoriesWindow::MakeBackupCopy(const std::string& path) {
  std::error_code ec;
  const std::optional<platform::FileStatus> status = platform::Status(path, ec);
  // Folders, and paths whose status cannot be read, are not copied.
  if (!status || status->IsDirectory()) return;
  const std::string name = fileops::BackupFileName(path);
  std::string target = fileops::BackupsRoot() + "\\" + name;
  // When root\N already exists, such as the backup folder of a file named N, the copy goes to
  // root\N\N.
  if (platform::Exists(target)) target += "\\" + name;
  platform::CreateFolder(fileops::ParentFolderOf(target), ec);
  // On failure the error's message is shown and the success note does not follow.
  if (!fileops::CopyFileOver(path, target, ec)) {
    window_.Ask().Show({ec.message(), "Failure", MsgIcon::kCritical, MsgButtons::kOk});
    return;
  }
  window_.Ask().Show({"A copy of " + name + " has been created in the backup folder.",
                      "Kavolane", MsgIcon::kInformation, MsgButtons::kOk});
}

void AccessoriesWindow::AddToBackups(const std::string& path) {
  // An empty path is ignored; anything else is dropped on the My Backups list root.
  if (!path.empty()) Drop(QString::fromLatin1(fileops::kBackupListFolder.data(),
                                              fileops::kBackupListFolder.size()), {path});
}

// Ctrl+K: places of the Accessories themselves are not picked.
void AccessoriesWindow::AddToPicks(const std::string& path) {
  // A path that is itself a place of the Accessories lists is refused.
  if (path.empty() || ListOfPlace(path) != AccessoriesList::kNone) return;
  Drop(QString::fromLatin1(acc::kPicksList.data(), acc::kPicksList.size()), {path});
}

// The folder being browsed (the pop-up of My Picks offers it); not a drive-less place.
void AccessoriesWindow::AddCurrentFolderToPicks() {
  const std::string place = window_.CurPath();
  std::error_code ec;
  const std::optional<platform::FileStatus> status = platform::Status(place, ec);
  // Only an existing folder is added; a place that is no directory in the file system is ignored.
  if (status && status->IsDirectory()) AddToPicks(place);
}

// Returns whatever the timer's reload returns.
int AccessoriesWindow::BackupLoad() { return timer_->Reload(); }

bool AccessoriesWindow::TakesDrop(const QString& nodeKey) const {
  // The node key is normalised first, so a key with trailing '\' is judged by its list.
  const AccessoriesList list = ListOfPlace(ListKeyOf(nodeKey));
  return window_.Store() != nullptr &&
         (list == AccessoriesList::kBackups || list == AccessoriesList::kPicks);
}

// My Backups watches the dropped files (folders are refused with the reason); My Picks keeps
// files and folders alike.
int AccessoriesWindow::Drop(const QString& nodeKey, const std::vector<std::string>& paths) {
  // Nothing is added when there is no store or the list takes no drops.
  if (!TakesDrop(nodeKey)) return 0;
  EzIO& store = *window_.Store();
  const std::string list = ListKeyOf(nodeKey);
  int added = 0;
  std::string refusals;
  if (ListOfPlace(list) == AccessoriesList::kBackups) {
    // The category is what follows the backup list folder, leading '\' removed; the list root
    // gives "", which passes no category.
    std::string category = list.substr(std::min(list.size(), fileops::kBackupListFolder.size()));
    while (category.starts_with('\\')) category.erase(0, 1);
    for (const std::string& path : paths) {
      const fileops::AddResult result = fileops::AddToBackupList(
          store, path, category.empty() ? std::nullopt : std::optional(category), {});
      // Refusals are gathered so that all of them show in one box.
      if (!result.error.empty()) refusals += result.error + "\r\n";
      added += result.added ? 1 : 0;
    }
    BackupLoad();
  } else {
    fileops::SelectSettings(store, true);
    for (const std::string& path : paths) {
      // A path whose attributes cannot be read counts as a file.
      const bool folder = (platform::Attributes(path).value_or(0) & platform::kAttrDirectory) != 0;
      const acc::PickResult result =
          acc::AddPick(store, list, path, folder ? acc::PickKind::kFolder : acc::PickKind::kFile);
      added += result.outcome == acc::PickOutcome::kDone ? 1 : 0;
      // Only case clashes are reported; other outcomes that add nothing pass silently.
      if (result.outcome == acc::PickOutcome::kCaseClash) {
        refusals += "'" + result.other + "' is on the list already\r\n";
      }
    }
  }
  if (!refusals.empty()) {
    window_.Ask().Show({refusals, "Kavolane", MsgIcon::kWarning, MsgButtons::kOk});
  }
  // The list is relisted only when the drop target is the list on show.
  if (text::EqualsIgnoreCase(ListKeyOf(Q(window_.CurPath())), list)) Relist();
  // Returns the number of paths actually added.
  return added;
}

}  // namespace kavo::window
