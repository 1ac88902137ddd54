#pragma once

// The browser window "Kavo Browser": address strip and toolbar strip on top,
// the left panel | item list | preview panel body with its two splitters, and
// the status bar with three panels.

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMainWindow>
#include <QSplitter>
#include <QToolBar>
#include <QTreeView>
#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "search/place_listing.h"
#include "storage/ezio.h"
#include "storage/prompter.h"
#include "system/startup_values.h"
#include "system/window_settings.h"
#include "window/core/history.h"
#include "window/deferred_actions.h"
#include "window/folder_list_model.h"
#include "window/folder_loader.h"
#include "window/run.h"
#include "window/side_panel.h"

namespace kavo::tree {
class TrayIcon;
}

namespace kavo::window {

inline constexpr int kStatusPanelCount = 3;

// What the window starts from. Tests leave most of it at its defaults.
struct WindowStart {
  EzIO* store = nullptr;          // settings; none: defaults, nothing written
  startup::StartValues values;    // names and paths; My Computer's name defaults
  Prompter* prompter = nullptr;   // none: the window's own dialogs
  bool hideOnClose = false;       // the only window of its user: closing hides it
  bool askBeforeClosing = false;  // a further window: closing by hand asks first
};

class BrowserWindow : public QMainWindow {
  Q_OBJECT

 public:
  explicit BrowserWindow(WindowStart start, QWidget* parent = nullptr);
  // With a settings store the window takes its placement, panels and options from it and
  // writes them back when it closes; without one it keeps the defaults and writes nothing.
  explicit BrowserWindow(EzIO* settingsStore = nullptr,
                         const std::string& myComputerName = "My Computer",
                         QWidget* parent = nullptr);
  ~BrowserWindow() override;

  const startup::WindowSettings& Settings() const { return settings_; }
  const startup::StartValues& Values() const { return values_; }
  startup::Cells& Cells() { return cells_; }
  Prompter& Ask() { return *prompter_; }
  // The shutdown steps that exist so far: the settings into the store, the store to disk.
  void SaveSettings();

  SidePanel* Side() const { return side_; }
  QTreeView* ItemList() const { return itemList_; }
  QWidget* Preview() const { return preview_; }
  QComboBox* AddressBar() const { return address_; }
  QToolBar* ToolbarStrip() const { return toolbar_; }
  QSplitter* FirstSplitter() const { return first_; }
  QSplitter* SecondSplitter() const { return second_; }
  QLabel* StatusPanel(int index) const { return status_.at(index); }
  FolderListModel* Items() const { return items_; }
  DeferredActions& Deferred() { return *deferred_; }

  // The command dispatcher: `com` in any case; unknown words return "" and do nothing.
  std::string Run(std::string_view com, std::string& svar, std::string& svar1);
  std::string Run(std::string_view com, std::string svar = {});

  // Shows a place in the item list: a folder or drive root, My Computer, "Archives" and what
  // lies inside it. The rows arrive from a worker; ListingFinished says when they are all
  // there. A newer call overtakes a listing still running. False when `path` names no place
  // (the list is then empty and ListingFinished follows at once).
  bool OpenFolder(const std::string& path);
  bool Listing() const { return loader_->Busy(); }
  const std::string& CurPath() const { return curPath_; }

  // The caption: "Kavo Browser" and up to two further " - " fields.
  void SetCaptionField(int field, const QString& text);
  QString CaptionField(int field) const;

  // Panels. The left panel (first splitter) and the preview panel (second splitter).
  bool LeftPanelOpen() const;
  bool PreviewOpen() const;
  void ToggleLeftPanel();
  void TogglePreview(int widthTwips = 0);
  void SwapPanels(bool previewLeads);
  void OpenSearchFrame();
  void SwitchFoldersAccessories();
  QAction* PanelAction(int index) const;  // 0 Search, 1 Folders/Accessories, 2 Swap

  // History. The descriptor of the current place ("nwp"); the place being left goes in front
  // of the back list ("adp"); `steps` entries back or forward are opened ("fbb").
  std::string DescribePlace() const;
  void RecordPlaceLeft();
  std::string MoveInHistory(bool back, int steps);
  const History& Visited() const { return history_; }

  // A later start handed its argument over: show the window and open that place, if any.
  void Reopen(const std::string& argument);
  // A background start: the window stays hidden, reachable from the tray.
  void KeepInTray();
  // "New Window": a further process showing `place`.
  bool OpenNewWindow(const std::string& place);

 signals:
  void ListingFinished();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void Prepare(WindowStart start);
  void ApplySettings();
  void ApplyPlacement();
  void CollectSettings();
  QWidget* MakeAddressStrip();
  QWidget* MakeBody();
  QTreeView* MakeItemList();
  void MakeStatusBar();
  void MakeMenus();
  void MakePanelsMenu(QMenu* view);
  void PlaceSplitters();
  void OnListingFinished(const ListingSummary& summary);
  void FitColumns();
  void ShowTotals(const ListingSummary& summary);
  void UpdateCaption();
  void HideToTray();
  void ShowFromTray();
  void Shutdown();

  SidePanel* side_ = nullptr;
  QTreeView* itemList_ = nullptr;
  FolderListModel* items_ = nullptr;
  FolderLoader* loader_ = nullptr;
  std::string curPath_;
  bool curIsMyComputer_ = false;
  QWidget* preview_ = nullptr;
  QComboBox* address_ = nullptr;
  QToolBar* toolbar_ = nullptr;
  QSplitter* first_ = nullptr;
  QSplitter* second_ = nullptr;
  std::array<QLabel*, kStatusPanelCount> status_{};
  std::array<QAction*, 3> panelActions_{};
  std::array<QString, 3> caption_;
  EzIO* store_ = nullptr;
  startup::WindowSettings settings_;
  startup::StartValues values_;
  startup::Cells cells_ = startup::InitialCells();
  std::unique_ptr<Prompter> ownPrompter_;
  Prompter* prompter_ = nullptr;
  DeferredActions* deferred_ = nullptr;
  tree::TrayIcon* tray_ = nullptr;
  RunTable runTable_;
  History history_;
  bool movingInHistory_ = false;  // a back/forward move opens its target without a new entry
  std::string selPath_;
  bool selectionIsFile_ = false;
  int rememberedLeftPanel_ = 0;  // pixels; the first splitter's open position
  bool hideOnClose_ = false;
  bool askBeforeClosing_ = false;
  bool shuttingDown_ = false;
  bool toldAboutMinimising_ = false;
};

}  // namespace kavo::window
