// The name a new folder or document gets in the folder it is made in.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace kavo::window {

enum class NewItemKind { kFolder, kTextDocument, kRichTextDocument };

// The first free name of the kind: "New Folder", "New Folder (1)", ...; "New Text
// Document.txt", "New Text Document1.txt", ...; "New Rich Text Document.rtf", .... `taken`
// says whether a name is in use in the folder (by anything: a file blocks a folder's name on
// disk as much as a folder does). Empty when every number is taken.
std::string NewItemName(NewItemKind kind, const std::function<bool(const std::string&)>& taken);

}  // namespace kavo::window
