#pragma once

// The selection update every selection change runs: SelPath follows the selected item (or the
// place shown when nothing is selected), and the menus, the Tasks list and the caption follow
// SelPath. Changes made in one turn of the event loop are worked out once.

#include <QObject>
#include <QStringList>
#include <string>

#include "window/core/menu_state.h"

namespace kavo::window {

class BrowserWindow;

class SelectionUpdate : public QObject {
  Q_OBJECT

 public:
  explicit SelectionUpdate(BrowserWindow& window);

  // "" a plain update, "+" after a left click, "X" a right click, "RL" no beep for an
  // encrypted file, "^" state only (menus untouched); any other text is made the selection.
  // The selection's attribute code.
  std::string Update(const std::string& text = "");
  // Runs a pending update now (a menu about to open must show the present selection).
  void Flush();

  const std::string& SelKey() const { return selKey_; }
  const std::string& SelAttr() const { return selAttr_; }
  // An item of the list is selected (not only the place shown).
  bool ItemSelected() const { return itemSelected_; }
  // The facts the last update found.
  const SelectionFacts& Facts() const { return facts_; }

  // "selc" / "selc+": remember the selected keys, and select again those still listed.
  void Remember();
  void Restore();

 private:
  void Schedule();
  bool ReadSelection(const std::string& text);  // whether an item (not the place) is selected
  SelectionFacts FactsOfSelection(int count) const;
  void ApplyTitle(const MenuState& state);
  void FollowResult();

  BrowserWindow& window_;
  bool pending_ = false;
  std::string selKey_;
  std::string selAttr_;
  bool itemSelected_ = false;
  SelectionFacts facts_;
  QStringList remembered_;
};

}  // namespace kavo::window
