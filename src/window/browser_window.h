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
#include <thread>
#include <vector>

#include "platform/drive_facts.h"
#include "search/place_listing.h"
#include "storage/ezio.h"
#include "storage/prompter.h"
#include "system/startup_values.h"
#include "system/appearance.h"
#include "system/window_settings.h"
#include "window/core/history.h"
#include "window/core/list_filter.h"
#include "window/deferred_actions.h"
#include "window/folder_list_model.h"
#include "window/folder_loader.h"
#include "window/item_view.h"
#include "window/run.h"
#include "window/side_panel.h"

namespace kavo::tree {
class FolderTree;
class Places;
class PlacesDropDown;
class TrayIcon;
}  // namespace kavo::tree

namespace kavo::window {

inline constexpr int kStatusPanelCount = 3;
// The views' menu captions, in view order.
inline constexpr std::array<const char*, 4> kViewCaptions{"&Thumbnails", "&Icons", "&List",
                                                          "&Details"};
// The caption while folder sizes are being worked out.
inline constexpr char kRetrievingFolderInfo[] = "Retrieving folder info. Please Wait...";

class FolderSizeJob;
class SearchController;
class ImageController;
class LiveImages;
class Navigation;
class ItemOpener;
class ItemListKeys;
class MainMenus;
class SelectionUpdate;
class PreviewPanel;
class ToolFlows;
class ItemTooltip;
class SelectionStatus;
class ItemDrag;
class FileOperationFlow;
class FileCommands;
class ThumbnailPass;
class AccessoriesWindow;

// What started a search: the search button, or a key in the search box or the address bar.
enum class SearchTrigger {
  kClick,       // the search button: the text runs even when it ran last time
  kFullSearch,  // "Full Search" or the button's right click: the disks are walked
  kTyped,       // a typed character: a vague text searches nothing, silently
  kEnter,       // Enter: a vague text says so
  kShiftEnter,  // Enter with Shift
};

// How OpenFolder treats a place besides listing it.
struct OpenFlags {
  bool noClear = false;    // keep the present items: refresh in place
  bool noListing = false;  // only the tree and the window's state follow; no items
  bool isFile = false;     // the path names a file even when it does not exist
};

// Which control the present selection came from.
enum class ActiveControl : int { kFolderTree = 0, kAccessoriesTree = 1, kItemList = 3 };

// What the window starts from. Tests leave most of it at its defaults.
struct WindowStart {
  EzIO* store = nullptr;          // settings; none: defaults, nothing written
  startup::StartValues values;    // names and paths; My Computer's name defaults
  Prompter* prompter = nullptr;   // none: the window's own dialogs
  bool hideOnClose = false;       // the only window of its user: closing hides it
  bool askBeforeClosing = false;  // a further window: closing by hand asks first
  bool liveImages = false;        // keep the local disks' images current while it runs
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
  EzIO* Store() const { return store_; }
  // The shutdown steps that exist so far: the settings into the store, the store to disk.
  void SaveSettings();

  SidePanel* Side() const { return side_; }
  ItemView* ItemList() const { return itemView_; }
  QTreeView* DetailsList() const { return itemView_->DetailsView(); }
  tree::FolderTree* Folders() const { return folders_; }
  tree::FolderTree* AccessoriesTree() const { return accessories_; }
  tree::PlacesDropDown* PlacesList() const { return dropDown_; }
  QWidget* Preview() const { return preview_; }
  PreviewPanel* PreviewPane() const { return previewPane_; }
  QComboBox* AddressBar() const { return address_; }
  QToolBar* ToolbarStrip() const { return toolbar_; }
  QSplitter* FirstSplitter() const { return first_; }
  QSplitter* SecondSplitter() const { return second_; }
  QLabel* StatusPanel(int index) const { return status_.at(index); }
  FolderListModel* Items() const { return itemView_->Model(); }
  DeferredActions& Deferred() { return *deferred_; }

  // The command dispatcher: `com` in any case; unknown words return "" and do nothing.
  std::string Run(std::string_view com, std::string& svar, std::string& svar1);
  std::string Run(std::string_view com, std::string svar = {});

  // Shows a place: a folder or drive root (a file: its folder, with the file selected), My
  // Computer, the desktop and documents places, "Archives" and what lies inside it. A place's
  // display name as the places list shows it opens that place. The rows arrive from a worker;
  // ListingFinished says when they are all there. A newer call overtakes a listing still
  // running. A place that cannot be shown (missing, unreadable, a damaged image) is told to
  // the person and the place shown before stays or comes back; false when that is known at
  // once (no ListingFinished follows then).
  bool OpenFolder(const std::string& path, OpenFlags flags = {});
  bool Listing() const { return loader_->Busy(); }
  const std::string& CurPath() const { return curPath_; }
  const std::string& SelPath() const { return selPath_; }
  const std::string& BrowseMode() const { return cells_[startup::kCellBrowseMode]; }
  const startup::SpecialPaths& Paths() const { return paths_; }
  ActiveControl Active() const { return active_; }

  // The search field's text as the listing filter (matching files first, then a separator).
  void SetFilterText(const std::string& text);
  const std::string& FilterText() const { return filterText_; }
  // The place shown now, listed afresh (after its filter changed).
  void ListAgain() { Relist(); }

  // "col": the columns of a browse mode; the layout of the mode being left is stored.
  void ChangeBrowseMode(const std::string& mode);
  // "tags" / "tagx": refresh in place.
  void MarkUnconfirmed();
  void RemoveUnconfirmed();
  // "chktree": the place whose display text this is, else the text.
  std::string PlaceForText(const std::string& text) const;
  // "desk": the desktop's system places as items.
  void ListDesktopPlaces();
  // The places in the trees, listed again (drives read on a worker).
  void RefreshPlaces(bool force);
  // The drives as the places last read them (never read on the GUI thread).
  const std::vector<platform::DriveFacts>& KnownDrives() const { return knownDrives_; }
  // "up": the place Up goes to.
  std::string UpTarget() const;
  // The command's shared result list ("rcf"): files found below a folder.
  const std::vector<std::string>& FoundFiles() const { return foundFiles_; }
  bool FindFilesBelow(const std::string& folder, const std::string& pattern);

  // View options.
  void SetView(int view);
  void SetGridLines(bool on);
  void SetHoverSelect(bool on);
  void SetHiddenFiles(bool shown);
  // Turning folder sizes on asks first; false when the person said No.
  bool SetFolderSizes(bool on);
  void SetStatusBarShown(bool shown);
  QAction* ViewAction(int index) const;  // 0-3 views, 4 grid, 5 hover, 6 hidden, 7 size, 8 bar

  // The caption: "Kavo Browser" and up to two further " - " fields.
  void SetCaptionField(int field, const QString& text);
  QString CaptionField(int field) const;

  // Panels. The left panel (first splitter) and the preview panel (second splitter).
  bool LeftPanelOpen() const;
  bool PreviewOpen() const;
  void ToggleLeftPanel();
  void TogglePreview(int widthTwips = 0);
  // The preview follows the selection while its panel is open.
  void UpdatePreview();
  // The colours and font of Options > Appearance; setting them applies and stores them.
  startup::Appearance CurrentAppearance() const;
  void SetAppearance(const startup::Appearance& appearance);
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
  // The toolbar rows, the Go strip and the address bar's keys (browser_navigation.cpp).
  Navigation* Navigator() const { return navigation_; }
  ItemDrag* Drags() const { return drags_; }  // drag and drop of the list and the folder tree
  FileOperationFlow* FileOps() const { return fileOps_; }  // copy, move, delete, undo
  FileCommands* Commands() const { return commands_; }  // clipboard, new items, items list
  ThumbnailPass* Thumbnails() const { return thumbnails_; }
  AccessoriesWindow* Lists() const { return lists_; }  // My Backups, My Picks, My Memos
  ItemOpener* Opener() const { return opener_; }  // what activating an item does
  ItemListKeys* ListKeys() const { return listKeys_; }
  ItemTooltip* Tips() const { return tips_; }  // the item list's tooltip and folder hint
  SelectionStatus* SelectionText() const { return selectionStatus_; }  // status panel 1

  // --- Search (browser_search.cpp) ---
  // Puts `text` into the search box and searches as that trigger does. A search already
  // running is asked to stop and the newest text runs after it; never two at once.
  void StartSearch(const std::string& text, SearchTrigger trigger);
  bool Searching() const;
  void StopSearch();  // Esc, "End Search"
  QComboBox* SearchBox() const;

  // --- Images made from the window (browser_images.cpp) ---
  // Creates or refreshes the image of `place` on a worker (My Computer: every local disk of
  // the search place list); false when a build or a search runs already or it was refused.
  bool StartImageRefresh(const std::string& place);
  LiveImages* Live() const { return live_; }
  bool ImageBuildRunning() const;
  void StopImageBuild();  // "End Update": the image stays as it was
  bool LastImageBuildWhole() const;  // the last build made every image it was to make

  // A later start handed its argument over: show the window and open that place, if any.
  void Reopen(const std::string& argument);
  // "E&xit": the program ends, also when closing would only hide the window.
  void Exit();
  MainMenus* Menus() const { return menus_; }
  ToolFlows* Tools() const { return tools_; }
  // The selection update: SelPath, the menus, the Tasks list and the caption follow the
  // selection of the item list (or the folder shown when nothing is selected).
  SelectionUpdate* Selection() const { return selection_; }

  // A background start: the window stays hidden, reachable from the tray.
  void KeepInTray();
  // "New Window": a further process showing `place`.
  bool OpenNewWindow(const std::string& place);

 signals:
  void ListingFinished();
  void SearchFinished();                   // a search (or a run of restarted ones) ended
  void ImageBuildChanged(bool running);    // an image build started or ended

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void Prepare(WindowStart start);
  void ApplySettings();
  void ApplyPlacement();
  void PlaceCentred();
  static QRect ScreenArea();
  void CollectSettings();
  QWidget* MakeAddressStrip();
  QWidget* MakeBody();
  QWidget* MakeItemList();
  void MakeTrees();
  void MakeAccessoriesRoots();
  void ShowTreeMenu(const QString& key, const QPoint& globalPos);
  void MakeViewMenu(QMenu* view);
  void ApplyViewOptions();
  void MakeStatusBar();
  void ConnectPreview();
  void MakeMenus();
  void MakeToolbar();
  void MakeSearchFrame();  // browser_search.cpp
  void MakeImageBuilds(bool liveImages);  // browser_images.cpp
  void EndImageBuild();    // browser_images.cpp: stops a build and waits for it (closing)
  void MakeNavigation();   // browser_navigation.cpp
  friend class Navigation;  // opens places as the item list does, refreshes in place
  void MakePanelsMenu(QMenu* view);
  void PlaceSplitters();
  void StartListing(const search::Place& place, const std::string& token);
  void OnRows(const std::vector<search::PlaceRow>& batch);
  void OnListingFinished(const ListingSummary& summary);
  void AddFilteredFiles();
  void SyncTreeChildren();
  void Complete();
  void FitColumns();
  void ShowTotals(const ListingSummary& summary);
  void ShowMyComputerTotals();
  void Relist();
  std::string RelistTarget() const;  // the place shown now, as OpenFolder takes it
  void TellPlaceProblem(search::ListStatus status, const std::string& error,
                        const std::string& place);
  void ReturnFromFailedPlace(const ListingSummary& summary);
  bool OpenAccessoriesPlace(const std::string& path, const std::string& name, OpenFlags flags);
  bool ShowFileInImage(const QString& key);
  void UpdateCaption();
  void HideToTray();
  void ShowFromTray();
  void Shutdown();

  SidePanel* side_ = nullptr;
  ItemView* itemView_ = nullptr;
  tree::FolderTree* folders_ = nullptr;
  tree::FolderTree* accessories_ = nullptr;
  tree::PlacesDropDown* dropDown_ = nullptr;
  std::unique_ptr<tree::Places> places_;
  // Each owned by the window (QObject children), each kept in its own files.
  friend class SearchController;  // the search panel drives the item list and the captions
  friend void RegisterSearchWords(RunTable& table);
  bool OpenStoredSearch(const std::string& key);  // browser_search.cpp
  SearchController* search_ = nullptr;
  ImageController* images_ = nullptr;
  LiveImages* live_ = nullptr;
  Navigation* navigation_ = nullptr;
  FileCommands* commands_ = nullptr;
  ThumbnailPass* thumbnails_ = nullptr;
  AccessoriesWindow* lists_ = nullptr;
  ItemDrag* drags_ = nullptr;
  FileOperationFlow* fileOps_ = nullptr;
  ItemOpener* opener_ = nullptr;
  friend class ItemListKeys;  // a rename in place moves the selection's path and tree node
  ItemListKeys* listKeys_ = nullptr;
  friend class MainMenus;        // the bar's menus take the search menu and the view entries
  friend class SelectionUpdate;  // sets SelPath as the selection moves
  MainMenus* menus_ = nullptr;
  ToolFlows* tools_ = nullptr;
  SelectionUpdate* selection_ = nullptr;
  ItemTooltip* tips_ = nullptr;
  SelectionStatus* selectionStatus_ = nullptr;
  FolderLoader* loader_ = nullptr;
  FolderSizeJob* sizes_ = nullptr;
  std::string curPath_;
  std::string listingToken_;  // the path being listed; a newer listing changes it
  search::PlaceKind listedKind_ = search::PlaceKind::kFolder;
  bool refreshInPlace_ = false;
  std::string showItem_;  // the item to select once the listing is complete
  ListFilter filter_{""};
  std::string filterText_;
  std::vector<search::PlaceRow> heldFiles_;  // with a filter: the files, split at the end
  std::vector<QString> listedFolders_;       // child folders of the listed folder, for the tree
  std::vector<std::string> foundFiles_;
  std::array<QAction*, 9> viewActions_{};
  std::vector<std::jthread> placeReaders_;
  std::vector<platform::DriveFacts> knownDrives_;  // the drives of the places, read off the GUI thread
  QWidget* preview_ = nullptr;
  PreviewPanel* previewPane_ = nullptr;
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
  // What was shown before the present listing began, to come back to when it fails.
  struct PlaceBefore {
    std::string place;
    History history;
  };
  PlaceBefore placeBefore_;
  bool returning_ = false;  // listing the place shown before a failed one
  std::string selPath_;
  bool selectionIsFile_ = false;
  ActiveControl active_ = ActiveControl::kFolderTree;
  startup::SpecialPaths paths_;
  int rememberedLeftPanel_ = 0;  // pixels; the first splitter's open position
  bool hideOnClose_ = false;
  bool askBeforeClosing_ = false;
  bool shuttingDown_ = false;
  bool toldAboutMinimising_ = false;
};

}  // namespace kavo::window
