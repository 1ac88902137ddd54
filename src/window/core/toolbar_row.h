// The toolbar rows as text tables: six fields per button (caption, image key, drop-down flag,
// tooltip, menu list, command key), built by "ti" from a source text, and the run-time menu
// lists ("|"-separated entries) that the buttons drop down.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kavo::window {

inline constexpr int kMainToolbarRow = 0;     // the strip at the top of the window
inline constexpr int kAddressToolbarRow = 1;  // the strip at the right end of the address bar
inline constexpr int kToolbarHeaderFields = 6;
inline constexpr int kFieldsPerButton = 6;

// The "Go" button that heads the address bar's row; the context buttons follow it.
inline constexpr std::string_view kGoButtonText =
    "Go,fwd,&,Go to,&Customize_Picks|&Add_this_Folder_to_My_Picks|-|,go,-,,,,,,";

// The main toolbar. The history lists, the Tasks list and the view list are filled when their
// menus open.
inline constexpr std::string_view kMainToolbarText =
    "Back,gbck,&,Go_Back,,bck,"
    ",gfwd,&,Go_Forward,,fwd,"
    ",gup,,Go_Up,,up,"
    "-,,,,,,"
    "Folders,fldr,,Folders_Panel,,folders,"
    "Search,fnd,,Find_Files_and_Folders_-_F8,,search,"
    "Accessories,upd,&,Browse_Backup_or_Favourites_Folders_-_F9,"
    "My_Backups|My_Picks|My_Memos|,fav,"
    "-,,,,,,"
    "Tasks,tsk,*,Run_Various_Tasks_on_Selected_Files,,tasks,"
    ",viw,*,View_Mode,,view,"
    "-,,,,,,"
    "Display,iprv,&,Display_Selected_Item_-_F12,,disp";

enum class DropDown {
  kNone,         // "": a plain button
  kArrow,        // "&": a separate arrow beside the button opens the menu
  kWholeButton,  // "*": the whole button opens the menu
};

struct ToolbarButton {
  std::string caption;  // "-" makes the group a separator
  std::string imageKey;
  DropDown dropDown = DropDown::kNone;
  std::string tooltip;
  std::string menu;  // the drop-down's entries, "|"-separated
  std::string key;   // what the button does
  int field = 0;     // the group's first field in the row's table; commands get it

  bool Separator() const { return caption == "-"; }
};

// "ti": the buttons of a row from their source text. Row 1 gets the "Go" button in front.
// Every space is removed and every "_" becomes a space, so only "_" makes a space. A group cut
// short at the end is filled with empty fields; an empty one is no button.
std::vector<ToolbarButton> ParseToolbarRow(std::string_view buttons, int row);

// The button of a command key; nullptr when the row has none.
const ToolbarButton* FindButton(const std::vector<ToolbarButton>& buttons, std::string_view key);


}  // namespace kavo::window
