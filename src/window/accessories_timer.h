#pragma once

// The window's background timer: every 2.5 seconds (also while the window is hidden in the
// tray) it keeps the wallpaper's calendar current, notices a settings file that went away,
// refreshes the listed folder when it changed, and runs the backup pass on a worker thread.
// Both the listed folder and the watched files' folders are followed through change
// notifications; only files whose folder reported a change (or that wait for their delay, or
// are missing) are examined. It also carries out the deferred actions when they fall due.

#include <QObject>
#include <QString>
#include <QTimer>
#include <atomic>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "fileops/backup_list.h"
#include "fileops/backup_pass.h"
#include "platform/change_watch.h"

class QMenu;

namespace kavo::window {

class BrowserWindow;
class AccessoriesWindow;

inline constexpr int kBackgroundTickMs = 2500;
inline constexpr int kBuildTickMs = 1000;

class BackgroundTimer : public QObject {
  Q_OBJECT

 public:
  BackgroundTimer(BrowserWindow& window, AccessoriesWindow& lists);
  ~BackgroundTimer() override;

  // "bkload": the watched files and their folders' watches afresh; the number gained.
  int Reload();
  const std::vector<fileops::BackupEntry>& Watched() const { return files_; }
  QTimer& Tick() { return tick_; }
  bool PassRunning() const { return worker_.joinable(); }
  // One tick now (tests; the timer calls it on its own).
  void RunTick();
  // Waits for a backup pass on the worker to end (closing, tests).
  void FinishPass();
  // The tray's menu: new memo, the shown memos, the wallpaper switches, Open, New, Exit.
  void FillTrayMenu(QMenu& menu);

 signals:
  void PassFinished(int copies);

 private:
  struct PassResult {
    std::vector<fileops::BackupExamined> examined;
  };

  void BackgroundDuties();
  void KeepWallpaperDate();
  void CheckSettingsFile();
  void CheckPreviewedFile();
  void WatchListedFolder();
  void StartBackupPass();
  std::vector<std::string> FilesToExamine();
  void OnPassDone(const PassResult& result);
  void AskAboutMissing(const std::string& path);
  void CarryOut(int action, const QString& tag);
  void RunFileMenuAction(const std::string& key);
  void ShowTrayMenu();
  void AddTrayEntry(QMenu& menu, const std::string& entry);

  BrowserWindow& window_;
  AccessoriesWindow& lists_;
  QTimer tick_;
  std::vector<fileops::BackupEntry> files_;
  platform::ChangeWatch backupWatch_;
  platform::ChangeWatch folderWatch_;
  std::string watchedListing_;   // the listed folder the folder watch follows
  std::set<std::string> changedFolders_;
  std::set<std::string> waiting_;   // changed within their delay: looked at again
  std::set<std::string> silenced_;  // missing, and the person said not to ask this run
  bool examineAll_ = true;          // the first pass, and after lost notifications
  bool passEnabled_ = false;
  bool asking_ = false;             // a question of the pass is open
  bool hadSettingsFile_ = false;
  int wallpaperDay_ = -1;
  std::jthread worker_;
};

}  // namespace kavo::window
