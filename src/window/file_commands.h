// The window's commands that make, copy and list files: Cut, Copy and Paste through the
// clipboard, new folders and documents in the listed folder, the listed items saved as an
// HTML table, a disk image's files copied out, and a new window on the listed folder.
#pragma once

#include <QObject>
#include <string>
#include <vector>

#include "window/core/new_item_name.h"

namespace kavo::window {

class BrowserWindow;

// The object name of the dialog that asks where the items list goes (tests answer it).
inline constexpr char kSaveItemsListDialog[] = "kavoSaveItemsList";
inline constexpr char kNewItemFailed[] = "Unable to create new item";

class FileCommands : public QObject {
  Q_OBJECT

 public:
  explicit FileCommands(BrowserWindow& window);

  // The selected files and folders onto the clipboard, to be copied or (`cut`) moved.
  void CopySelected(bool cut);
  // The clipboard's files copied (or, when they were cut, moved) into `folder`, the listed
  // folder when empty. False when nothing starts; otherwise the file operations' Finished
  // follows.
  bool Paste(const std::string& folder = {});
  // Whether a paste into the listed folder can start: a real folder is listed and the
  // clipboard holds files.
  bool CanPaste() const;
  // Whether the clipboard holds files at all.
  static bool HasFiles();
  // A new folder or empty document in the listed folder, selected and being renamed.
  bool NewItem(NewItemKind kind);
  // Asks for a file name and writes the listed items there as an HTML table.
  bool SaveItemsList();
  // Copies the selected disk image's files into a folder the person picks.
  bool ExportImage();
  // Another window of the program on the listed folder.
  bool NewWindow();

 private:
  bool RealFolderListed() const;
  void EnableForPlace();
  std::string ItemsListHtmlOfList() const;
  std::string ProposedListName() const;
  std::string SaveStartFolder() const;
  void Tell(const std::string& text, const std::string& title);

  BrowserWindow& window_;
  std::string lastSaveFolder_;  // host folder of the last saved list
};

}  // namespace kavo::window
