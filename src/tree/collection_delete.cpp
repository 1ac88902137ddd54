/*
 * Deletes an entry of My Collection after asking first. Every deletion begins with one yes/no
 * question. A category whose folder, or any nested category, holds a record file also needs a
 * second, warning confirmation. The category is then deleted permanently, and a failure is shown
 * through the prompter. An image's files are handed to search::DeleteImage. Once deleted, the node
 * is removed from the tree, first by the path as passed and then by the path without its trailing
 * ":".
 */
#include "tree/collection_delete.h"

#include <QString>

#include "platform/drive_facts.h"
#include "platform/enumerate.h"
#include "platform/program_folder.h"
#include "platform/shell.h"
#include "search/image_files.h"
#include "storage/record_layout.h"
#include "storage/text.h"
#include "tree/folder_tree.h"

namespace kavo::tree {
namespace {

constexpr char kAskPrefix[] = "Are you sure you want to ";
constexpr char kImageQuestion[] = "delete this image file?";
constexpr char kCategoryQuestion[] = "delete this category?";
constexpr char kContentsWarning[] = "You are about to delete this category along with its contents";
constexpr char kDoThis[] = "do this?";

// Only Yes counts as consent; any other answer is taken as a decline.
bool Confirm(Prompter& prompter, std::string text, MsgIcon icon) {
  Message message;
  message.text = std::move(text);
  message.icon = icon;
  message.buttons = MsgButtons::kYesNo;
  return prompter.Show(message) == MsgAnswer::kYes;
}

// Looks through the category and the categories inside it.
bool HoldsImages(const std::string& folder) {
  // found holds the result for the latest entry checked, and the callback returns !found. A
  // subfolder counts through a recursive look inside it. An unreadable folder leaves found false,
  // so no contents warning is shown for it.
  bool found = false;
  std::error_code ec;
  platform::ForEachInFolder(
      folder,
      [&](const platform::FolderEntry& entry) {
        if ((entry.attributes & platform::kAttrDirectory) != 0) {
          found = HoldsImages(folder + "\\" + entry.name);
        } else {
          const std::string_view ext = record_layout::kFileExtension;
          // The test is "greater than", so a file whose whole name is the extension does not
          // count. The comparison ignores case.
          found = entry.name.size() > ext.size() &&
                  text::EqualsIgnoreCase(
                      std::string_view(entry.name).substr(entry.name.size() - ext.size()), ext);
        }
        return !found;
      },
      platform::kDriveDeadline, ec);
  return found;
}

bool DeleteCategory(Prompter& prompter, const std::string& path) {
  const std::string folder = platform::ProgramFolder() + "\\" + path;
  // An empty category, or one that could not be read, goes straight to deletion after the single
  // first question.
  if (HoldsImages(folder) &&
      !Confirm(prompter, std::string(kContentsWarning) + "\n" + kAskPrefix + kDoThis,
               MsgIcon::kWarning)) {
    return false;
  }
  std::error_code ec;
  // On failure ec carries the reason, which is quoted in the message. The category's node is left
  // in the tree.
  if (platform::DeletePermanently(folder, ec)) return true;
  Message failed;
  failed.text = "The category \"" + path + "\" could not be deleted: " + ec.message() +
                ". Close the programs that use its files and try again.";
  failed.icon = MsgIcon::kCritical;
  prompter.Show(failed);
  return false;
}

}  // namespace

bool DeleteCollectionEntry(Prompter& prompter, const CollectionEntry& entry, FolderTree* tree) {
  std::string path = entry.path;
  // For images the trailing ":" is dropped: "Archives\HD\C:" is deleted as "Archives\HD\C".
  // Category paths are used as given.
  if (!entry.category && path.ends_with(':')) path.pop_back();
  const char* question = entry.category ? kCategoryQuestion : kImageQuestion;
  if (!Confirm(prompter, std::string(kAskPrefix) + question, MsgIcon::kQuestion)) return false;
  if (entry.category) {
    if (!DeleteCategory(prompter, path)) return false;
  } else {
    // No result is read here, so this branch always goes on to remove the node and return true.
    search::DeleteImage(search::ImageFiles::Named(path));
  }
  if (tree != nullptr) {
    // The key is tried first with the path as passed, e.g. ending in ":", and then with the
    // trimmed path.
    const QString key = KeyOf(QString::fromStdString(entry.path));
    if (!tree->RemoveNode(key)) tree->RemoveNode(KeyOf(QString::fromStdString(path)));
  }
  return true;
}

}  // namespace kavo::tree
