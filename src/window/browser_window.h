#pragma once

// The browser window "Kavo Browser": address strip and toolbar strip on top,
// the left panel | item list | preview panel body with its two splitters, and
// the status bar with three panels.

#include <QComboBox>
#include <QLabel>
#include <QMainWindow>
#include <QSplitter>
#include <QStandardItemModel>
#include <QToolBar>
#include <QTreeView>
#include <array>
#include <string>

#include "storage/ezio.h"
#include "system/window_settings.h"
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

  SidePanel* side_ = nullptr;
  QTreeView* itemList_ = nullptr;
  QStandardItemModel* items_ = nullptr;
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
