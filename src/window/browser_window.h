#pragma once

// The browser window "Kavo Browser": address strip and toolbar strip on top,
// the left panel | item list | preview panel body with its two splitters, and
// the status bar with three panels.

#include <QComboBox>
#include <QLabel>
#include <QMainWindow>
#include <QSplitter>
#include <QToolBar>
#include <QTreeView>
#include <array>
#include <string>

#include "search/place_listing.h"
#include "storage/ezio.h"
#include "system/window_settings.h"
#include "window/folder_list_model.h"
#include "window/folder_loader.h"
#include "window/side_panel.h"

namespace kavo::window {

inline constexpr int kStatusPanelCount = 3;

class BrowserWindow : public QMainWindow {
  Q_OBJECT

 public:
  // With a settings store the window takes its placement, panels and options from it and
  // writes them back when it closes; without one it keeps the defaults and writes nothing.
  explicit BrowserWindow(EzIO* settingsStore = nullptr,
                         const std::string& myComputerName = "My Computer",
                         QWidget* parent = nullptr);

  const startup::WindowSettings& Settings() const { return settings_; }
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

  // Shows a place in the item list: a folder or drive root, My Computer, "Archives" and what
  // lies inside it. The rows arrive from a worker; ListingFinished says when they are all
  // there. A newer call overtakes a listing still running. False when `path` names no place
  // (the list is then empty and ListingFinished follows at once).
  bool OpenFolder(const std::string& path);
  bool Listing() const { return loader_->Busy(); }
  const std::string& CurPath() const { return curPath_; }

 signals:
  void ListingFinished();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void ApplySettings();
  void ApplyPlacement();
  void CollectSettings();
  QWidget* MakeAddressStrip();
  QWidget* MakeBody();
  QTreeView* MakeItemList();
  void MakeStatusBar();
  void PlaceSplitters();
  void OnListingFinished(const ListingSummary& summary);
  void FitColumns();
  void ShowTotals(const ListingSummary& summary);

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
  EzIO* store_ = nullptr;
  startup::WindowSettings settings_;
};

}  // namespace kavo::window
