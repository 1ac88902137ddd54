#pragma once

// The Accessories lists in the window: My Backups (the watched files and their versions), My
// Picks with Latest, and My Memos. Lists them into the item list, offers their pop-up
// commands, takes drops on the accessories tree and keeps the backup watch running (the
// background timer lives in accessories_timer.*).

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fileops/backup_list.h"
#include "platform/desktop_wallpaper.h"
#include "platform/process.h"
#include "storage/ezio.h"

class QMenu;
class QPoint;

namespace kavo::window {

class BrowserWindow;
class BackgroundTimer;

// Which list an accessories place belongs to.
enum class AccessoriesList { kNone, kBackups, kPicks, kMemos };
AccessoriesList ListOfPlace(const std::string& path);

// Tags of the items listed here (after ">" and the attributes).
inline constexpr char kWatchedTag[] = "bke";
inline constexpr char kVersionTag[] = "bkv";
inline constexpr char kPickTag[] = "pick";
inline constexpr char kMemoTag[] = "WL";
inline constexpr char kCategoryTag[] = "fv";

// Draws the shown memos and the calendar on the wallpaper, through the desktop's commands
// (tests give their own runner and desktop).
void RefreshWallpaper(BrowserWindow& window);
void RefreshWallpaper(BrowserWindow& window, const platform::ProgramRunner& run,
                      platform::Desktop desktop);

class AccessoriesWindow : public QObject {
  Q_OBJECT

 public:
  explicit AccessoriesWindow(BrowserWindow& window);
  ~AccessoriesWindow() override;

  // Fills the item list with the place's entries (the list was emptied by the caller).
  void List(const std::string& path);
  // The address bar's text for an accessories place.
  static std::string AddressOf(const std::string& path);

  // The pop-up menu of the selected item of an accessories list (or of its empty space).
  void FillMenu(QMenu& menu, bool onItem);
  // The commands of the pop-up menus and the tray menu, by the caption's first five
  // characters in lower case ("&rest", "remov", "add &", ...); false for another key.
  bool Command(const std::string& key);

  // Drops of host files on the accessories tree node `nodeKey`; the number of entries added.
  int Drop(const QString& nodeKey, const std::vector<std::string>& logicalPaths);
  bool TakesDrop(const QString& nodeKey) const;

  // The File and Tools menu commands on the selected path.
  void BrowseBackupFolder(const std::string& path);
  void MakeBackupCopy(const std::string& path);
  void AddToBackups(const std::string& path);
  void AddToPicks(const std::string& path);

  // "bkload": the watched files read again; the number gained.
  int BackupLoad();
  // "mem": adds (empty name) or edits a memo by asking for its text; the answer.
  std::string EditMemo(const std::string& name);
  // The memo `name` takes `text` (edited in the preview) and is shown. Its name afterwards
  // (a changed text names it afresh), or nothing when it failed.
  std::optional<std::string> SaveMemoText(const std::string& name, const std::string& text);
  // A file opened from the item list goes to the top of Latest.
  void RecordOpened(const std::string& path);
  // "wall": the shown memos as menu text ("C") or as wallpaper text.
  std::string Wall(bool menu);

  // Asks where a version is copied to; tests answer without a dialog.
  using SaveAsker = std::function<std::optional<std::string>(const std::string& version)>;
  void SetSaveAsker(SaveAsker asker) { saveAsker_ = std::move(asker); }

  EzIO* Memos();  // the memo set, selected; null when there is no settings store
  BackgroundTimer* Timer() const { return timer_; }

 private:
  void AcceptDrops();
  void ShowTreeMenu(const QString& key, const QPoint& globalPos);
  void ListBackups(const std::string& category);
  void ListPicks(const std::string& list);
  void ListMemos();
  std::vector<std::string> SubLists(const std::string& list);
  void AddCategoryItems(const std::string& list, const std::vector<std::string>& categories);
  void AddCategoryNodes(const std::string& list, const std::vector<std::string>& categories);
  std::string SelectedKey() const;
  std::string SelectedTag() const;
  std::optional<fileops::BackupEntry> SelectedBackup() const;
  void Relist();

  bool BackupCommand(const std::string& key);
  bool MemoCommand(const std::string& key);
  bool PickCommand(const std::string& key);
  void AddCategoryEntries(QMenu& menu, const std::string& tag);
  void AddCategory();
  void RemoveCategory();
  void RenameCategory();
  void AddCurrentFolderToPicks();
  std::string TargetCategory() const;
  void ShowAfterCategoryChange(const std::string& folder, const std::string& then);
  void EditBackupSetting(bool shortTerm);
  void RemoveSelected();
  void RestoreSelected();
  void CopySelectedVersion();
  void SetMemoShown(bool shown);
  void DeleteMemo();

  std::optional<std::string> AskSaveName(const std::string& version);

  BrowserWindow& window_;
  std::unique_ptr<EzIO> mio_;
  SaveAsker saveAsker_;
  BackgroundTimer* timer_ = nullptr;
};

}  // namespace kavo::window
