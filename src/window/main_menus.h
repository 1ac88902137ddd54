#pragma once

// The window's menus: the bar's File, Search, View, Tools, Options and Help menus and the item
// list's own menu. Every entry is named by its menu's control name and its index ("file11",
// "pop8"), so the selection update and the tests reach the same entry. Entries whose work
// comes in a later release are present, disabled, and say so in their tooltip.

#include <QObject>
#include <QString>
#include <map>
#include <string>
#include <string_view>

#include "window/core/menu_state.h"

class QAction;
class QMenu;
class QMenuBar;

namespace kavo::window {

// The item list menu's last entry, "&Undo <what>" ("pop15").
inline constexpr int kPopUndo = 15;

class BrowserWindow;
class FilterMenu;
class ToolFlows;

class MainMenus : public QObject {
  Q_OBJECT

 public:
  MainMenus(BrowserWindow& window, ToolFlows& flows);

  void Build(QMenuBar* bar);
  QMenu* Pop() const { return pop_; }
  QMenu* Search() const { return search_; }
  // The entry `control` `index`, e.g. ("file", 11); null for none.
  QAction* Entry(std::string_view control, int index) const;

  // The selection update's menu rules.
  void Apply(const MenuState& state);
  // "file": File entry 5 + i shows when the i-th field of `mask` is empty.
  void ApplyFileMask(std::string_view mask);

  // The item list's menu at `globalPos`; "&Copy Selected Item Path" with one item selected,
  // "&Copy Folder Path" otherwise.
  void ShowPop(const QPoint& globalPos, bool oneItem);

 private:
  QAction* Add(QMenu* menu, std::string_view control, int index, const QString& caption);
  QAction* Later(QMenu* menu, std::string_view control, int index, const QString& caption,
                 const char* missing);
  void MakeFile(QMenuBar* bar);
  void MakeView(QMenuBar* bar);
  void MakeTools(QMenuBar* bar);
  void MakeOptions(QMenuBar* bar);
  void MakeHelp(QMenuBar* bar);
  void MakePop();
  void MakeUndoEntry();
  void MakeBrowseWith(QMenu* menu);
  void RunCryptOrIcon();
  void RunLock();
  void CopyPath();
  void RefreshSelected();
  void ShowAbout();

  BrowserWindow& window_;
  ToolFlows& flows_;
  void RegisterNamed(QMenu* menu);

  QMenu* pop_ = nullptr;
  QMenu* search_ = nullptr;
  std::map<std::string, QAction*, std::less<>> entries_;
};

}  // namespace kavo::window
