#include "window/core/new_item_name.h"

namespace kavo::window {
namespace {

// Enough for any folder a person fills by hand; beyond it the folder is not sane.
constexpr int kMaxNumber = 100000;

std::string Candidate(NewItemKind kind, int number) {
  switch (kind) {
    case NewItemKind::kFolder:
      return number == 0 ? "New Folder" : "New Folder (" + std::to_string(number) + ")";
    case NewItemKind::kTextDocument:
      return "New Text Document" + (number == 0 ? std::string() : std::to_string(number)) + ".txt";
    case NewItemKind::kRichTextDocument:
      return "New Rich Text Document" + (number == 0 ? std::string() : std::to_string(number)) +
             ".rtf";
  }
  return {};
}

}  // namespace

std::string NewItemName(NewItemKind kind, const std::function<bool(const std::string&)>& taken) {
  for (int number = 0; number <= kMaxNumber; ++number) {
    std::string name = Candidate(kind, number);
    if (!taken(name)) return name;
  }
  return {};
}

}  // namespace kavo::window
