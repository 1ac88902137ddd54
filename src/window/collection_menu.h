// The collection's context-menu entries: their text for each kind of place, and what the
// chosen entry does to a stored disk image or a category.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/drive_facts.h"
#include "window/core/list_menu.h"

namespace kavo::window {

class BrowserWindow;

// The entries offered for `path` ("Archives...", or an accessories place), after `head`;
// "" for any other place. `attr` is the selected item's attribute code ("ct": a category);
// `drives` the drives as last read (images are offered of those that were ready).
std::string CollectionMenu(const std::string& path, const std::string& attr,
                           const std::string& head,
                           const std::vector<platform::DriveFacts>& drives);

// What the entry of key `entryKey` does to the selection in Archives; nothing when the
// selection is elsewhere or the entry's work is not here.
std::function<void()> CollectionAction(BrowserWindow& window, const std::string& entryKey,
                                       const ListMenuEntry& entry);

// Renames the image root ("Archives\HD\C:") or category `path` to `newName`, telling the
// person why when it cannot; then the list and the folder tree show the new name.
bool RenameCollectionEntry(BrowserWindow& window, const std::string& path,
                           const std::string& newName);

// An image root or a category: what F2 and "Rename" rename in Archives.
bool IsRenamableCollectionEntry(const std::string& path, const std::string& attr);

}  // namespace kavo::window
