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

#include "window/side_panel.h"

namespace kavo::window {

inline constexpr int kStatusPanelCount = 3;

class BrowserWindow : public QMainWindow {
  Q_OBJECT

 public:
  explicit BrowserWindow(QWidget* parent = nullptr);

  SidePanel* Side() const { return side_; }
  QTreeView* ItemList() const { return itemList_; }
  QWidget* Preview() const { return preview_; }
  QComboBox* AddressBar() const { return address_; }
  QToolBar* ToolbarStrip() const { return toolbar_; }
  QSplitter* FirstSplitter() const { return first_; }
  QSplitter* SecondSplitter() const { return second_; }
  QLabel* StatusPanel(int index) const { return status_.at(index); }

 private:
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
};

}  // namespace kavo::window
