/*
 * Builds the context-menu text for places in the Archives collection and in accessories, and turns
 * a chosen entry into a deferred action on a stored disk image, an entry inside one, or a
 * category. KindOf sorts a path by its shape and the selection's attribute, and both
 * CollectionMenu and CollectionAction branch on that kind. Actions ask through the window's
 * prompter, write through the search layer, and then refresh the folder tree and the item list. A
 * rename or delete that touches the place on view first moves the window to the renamed place or
 * to the parent.
 */
#include "window/collection_menu.h"

#include <QString>
#include <algorithm>
#include <optional>

#include "platform/drive_facts.h"
#include "platform/file_system.h"
#include "platform/program_folder.h"
#include "search/entry_comments.h"
#include "search/image_facts.h"
#include "storage/text.h"
#include "tree/collection_delete.h"
#include "tree/folder_tree.h"
#include "tree/places.h"
#include "window/browser_window.h"
#include "window/folder_list_model.h"
#include "window/selection_update.h"

namespace kavo::window {
namespace {

constexpr char kArchives[] = "Archives";
constexpr char kImageRootMenu[] = "Comment...|Lend to...|-|Rename|Delete|";
constexpr char kImageEntryMenu[] = " Comment...|";
constexpr char kCategoryMenu[] = "Rename|Delete|";
constexpr char kAddCategory[] = "Add a new category|-|";
constexpr char kCreateFrom[] = "Create from &";
constexpr char kCategoryTag[] = "ct";

constexpr char kAccessories[] = "accessories";
constexpr char kLatestPicks[] = "accessories\\My Picks\\Latest";
constexpr char kBackups[] = "accessories\\My Backups";

constexpr char kCommentPrompt[] = "Comment";
constexpr char kLendPrompt[] = "Lend this disk to";
constexpr char kEraseQuestion[] = "Do you want to erase this comment?";
constexpr char kCategoryPrompt[] = "Please enter a category name";
constexpr char kRenamePrompt[] = "How would you want to rename this ";
constexpr char kRenameTitle[] = "Rename";
constexpr char kSelectFirst[] = "Please select an item first";
constexpr char kNotCategory[] = "This target is not a category!";

// kNone covers paths outside Archives and folders that do not exist on disk; for these
// CollectionMenu offers nothing and CollectionAction returns an empty function.
enum class EntryKind { kNone, kArchives, kKindFolder, kCategory, kImageRoot, kInsideImage };

// Counts backslash-separated parts: "Archives" is 1 and "Archives\HD" is 2, and an empty path
// still counts 1.
std::size_t PartCount(const std::string& path) {
  return static_cast<std::size_t>(std::count(path.begin(), path.end(), '\\')) + 1;
}

// A failed status read leaves no status, so any error counts as "not a folder" and KindOf falls
// back to kNone.
bool IsFolderInProgramFolder(const std::string& path) {
  std::error_code ec;
  const std::optional<platform::FileStatus> status =
      platform::Status(platform::ProgramFolder() + "\\" + path, ec);
  return status && status->IsDirectory();
}

// An image root ends in ":"; a kind folder has two parts; a category is a folder deeper down.
EntryKind KindOf(const std::string& path, const std::string& attr) {
  if (!text::StartsWithIgnoreCase(path, kArchives)) return EntryKind::kNone;
  if (text::EqualsIgnoreCase(path, kArchives)) return EntryKind::kArchives;
  // The two ":" tests come before the attribute test, so a path inside an image is never taken for
  // a category even when attr is "ct".
  if (path.ends_with(':')) return EntryKind::kImageRoot;
  if (path.find(':') != std::string::npos) return EntryKind::kInsideImage;
  if (attr == kCategoryTag) return EntryKind::kCategory;
  // "Archives\HD" is a kind folder; a deeper path without the "ct" tag counts as a category only
  // when its folder really exists under the program folder.
  if (PartCount(path) <= 2) return EntryKind::kKindFolder;
  return IsFolderInProgramFolder(path) ? EntryKind::kCategory : EntryKind::kNone;
}

// "Create from" entries for the drives an image can be made of here: on a kind folder only
// the drives of that kind.
std::string CreateEntries(const std::string& path,
                          const std::vector<platform::DriveFacts>& drives) {
  // The text after the first backslash gives the kind: "Archives\HD\Cat" yields kind "HD\Cat" and
  // kindCode "HD". Plain "Archives" leaves kindCode empty, which lets drives of every kind
  // through.
  const std::string kind = PartCount(path) >= 2 ? path.substr(path.find('\\') + 1) : "";
  const std::string kindCode = kind.substr(0, kind.find('\\'));
  std::string list;
  for (const platform::DriveFacts& facts : drives) {
    // Drives that are not ready are left out, and so is drive A.
    if (!facts.ready || facts.letter == 'A') continue;
    const std::string_view code = platform::KindCode(facts.kind);
    if (facts.kind == platform::DriveKind::kUnknown) continue;
    if (!kindCode.empty() && !text::EqualsIgnoreCase(code, kindCode)) continue;
    const std::string key = std::string(1, facts.letter) + ":\\";
    list +=
        "|" + std::string(kCreateFrom) + tree::DriveDisplayText(facts).toStdString() + ">" + key;
  }
  // Each entry is added with a leading "|", so the first one is dropped and a closing "|" is
  // added. For drives C and D this gives "Create from &<C text>>C:\|Create from &<D text>>D:\|".
  // With no drive it gives "".
  return list.empty() ? list : list.substr(1) + "|";
}

std::string AccessoriesMenu(const std::string& path, const std::string& head) {
  // The Latest picks folder gets only "Clear All|", without `head`.
  if (text::EqualsIgnoreCase(path, kLatestPicks)) return "Clear All|";
  std::string menu = head + "Add a new category|";
  // Only places below a top-level accessories folder can be renamed. Places under My Backups can
  // never be removed, but they do get the main-backup entry.
  if (PartCount(path) > 2) {
    menu += "Rename this category|";
    if (!text::StartsWithIgnoreCase(path, kBackups)) menu += "Remove this category|";
  }
  if (text::StartsWithIgnoreCase(path, kBackups)) menu += "Open &Main Backup Folder|-|";
  return menu;
}

std::string Trimmed(const std::string& text) {
  return QString::fromStdString(text).trimmed().toStdString();
}

std::string LastPart(const std::string& path) {
  std::string name = path.substr(path.rfind('\\') + 1);  // npos + 1 == 0
  // The image root "Archives\HD\C:" yields "C", which is the old name the rename prompt shows.
  if (name.ends_with(':')) name.pop_back();
  return name;
}

// Whether the place shown is `path` or lies inside it; names keep their case.
bool IsWithin(const std::string& place, const std::string& path) {
  // The added backslash keeps "Archives\HD\Category" from counting as inside "Archives\HD\Cat".
  return place == path || place.starts_with(path + "\\");
}

std::string ParentOf(const std::string& path) {
  const std::size_t slash = path.rfind('\\');
  // A path without a backslash has no parent and gives "".
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

void Tell(BrowserWindow& window, const std::string& text, MsgIcon icon = MsgIcon::kInformation) {
  Message message;
  message.text = text;
  message.icon = icon;
  window.Ask().Show(message);
}

bool Confirm(BrowserWindow& window, const std::string& text) {
  Message message;
  message.text = text;
  message.icon = MsgIcon::kQuestion;
  message.buttons = MsgButtons::kYesNo;
  return window.Ask().Show(message) == MsgAnswer::kYes;
}

// The tree's node of `folder` lists its children again; the item list shows the place anew.
void ShowChange(BrowserWindow& window, const std::string& folder) {
  // The window may have no folder tree; the item list is refreshed either way.
  if (tree::FolderTree* tree = window.Folders()) tree->Relist(QString::fromStdString(folder));
  window.ListAgain();
}

// Asks for a new text in place of `old` (asking before it is emptied) and has `write` store
// it; the list then shows it.
void EditText(BrowserWindow& window, const char* prompt, const std::string& old,
              const std::function<bool(const std::string&, std::string&)>& write) {
  std::optional<std::string> answer = window.Ask().Input({prompt, prompt, old});
  if (!answer) return;
  const std::string value = Trimmed(*answer);
  // An unchanged answer writes nothing. An emptied one erases only after the person confirms.
  if (value == old) return;
  if (value.empty() && !Confirm(window, kEraseQuestion)) return;
  std::string error;
  // On failure `write` fills `error`, which is shown as a critical message, and the list is left
  // as it was.
  if (!write(value, error)) {
    Tell(window, error, MsgIcon::kCritical);
    return;
  }
  window.ListAgain();
}

void EditFact(BrowserWindow& window, const std::string& image, search::ImageFact fact) {
  Prompter& prompter = window.Ask();
  EditText(window, fact == search::ImageFact::kLentTo ? kLendPrompt : kCommentPrompt,
           search::ReadImageFact(prompter, image, fact),
           [&](const std::string& value, std::string& error) {
             return search::WriteImageFact(prompter, image, fact, value, error);
           });
}

void EditEntryComment(BrowserWindow& window, const std::string& entry) {
  Prompter& prompter = window.Ask();
  EditText(window, kCommentPrompt, search::ReadEntryComment(prompter, entry),
           [&](const std::string& value, std::string& error) {
             return search::WriteEntryComment(prompter, entry, value, error);
           });
}

void AskRename(BrowserWindow& window, const std::string& path, bool category) {
  const std::string old = LastPart(path);
  const std::string prompt = std::string(kRenamePrompt) + (category ? "category?" : "archive?");
  const std::optional<std::string> answer = window.Ask().Input({prompt, kRenameTitle, old});
  if (!answer) return;
  const std::string name = Trimmed(*answer);
  // A blank or unchanged name ends the rename silently, without a message.
  if (name.empty() || name == old) return;
  RenameCollectionEntry(window, path, name);
}

void AddCategory(BrowserWindow& window, const std::string& parent) {
  const std::optional<std::string> answer =
      window.Ask().Input({kCategoryPrompt, kCategoryPrompt, search::ProposedCategoryName(parent)});
  if (!answer) return;
  const std::string name = Trimmed(*answer);
  if (name.empty()) return;
  std::error_code ec;
  if (!search::AddCategory(parent, name, ec)) {
    // The name check's refusal wins over the error code. Next comes "already exists", and last the
    // system's own message.
    const std::string refusal = search::NameRefusal(name);
    Tell(window,
         !refusal.empty() ? refusal
         : ec == std::errc::file_exists
             ? "A category named \"" + name + "\" already exists."
             : "The category \"" + name + "\" could not be created: " + ec.message(),
         MsgIcon::kCritical);
    return;
  }
  // The new category sits under `parent`, so that node lists its children again.
  ShowChange(window, parent);
}

void Delete(BrowserWindow& window, const std::string& path, bool category) {
  // When the delete is declined or fails, the list, the tree and the place shown stay as they are.
  if (!tree::DeleteCollectionEntry(window.Ask(), {path, category}, window.Folders())) return;
  window.Items()->RemoveKey(QString::fromStdString(path));
  const std::string& place = window.CurPath();
  // An entry shown, or holding the place shown, leaves its parent on view.
  if (IsWithin(place, path)) {
    window.OpenFolder(ParentOf(path));
    return;
  }
  window.ListAgain();
}

}  // namespace

std::string CollectionMenu(const std::string& path, const std::string& attr,
                           const std::string& head,
                           const std::vector<platform::DriveFacts>& drives) {
  // Accessories paths are handled before KindOf, so they never reach the switch.
  if (text::StartsWithIgnoreCase(path, kAccessories)) return AccessoriesMenu(path, head);
  switch (KindOf(path, attr)) {
    case EntryKind::kImageRoot:
      return head + kImageRootMenu;
    case EntryKind::kInsideImage:
      return head + kImageEntryMenu;
    case EntryKind::kCategory:
      return head + kCategoryMenu;
    case EntryKind::kArchives:
      return head + CreateEntries(path, drives);
    case EntryKind::kKindFolder:
      return head + CreateEntries(path, drives) + kAddCategory;
    case EntryKind::kNone:
      break;
  }
  // For kNone even `head` is dropped, so the caller gets an empty menu.
  return {};
}

bool IsRenamableCollectionEntry(const std::string& path, const std::string& attr) {
  const EntryKind kind = KindOf(path, attr);
  return kind == EntryKind::kImageRoot || kind == EntryKind::kCategory;
}

bool RenameCollectionEntry(BrowserWindow& window, const std::string& path,
                           const std::string& newName) {
  // A trailing ":" marks an image root; any other path is renamed as a category.
  const bool image = path.ends_with(':');
  std::error_code ec;
  const bool done =
      image ? search::RenameImage(path, newName, ec) : search::RenameCategory(path, newName, ec);
  if (!done) {
    const std::string refusal = search::NameRefusal(newName);
    std::string why = refusal;
    // The refusal text comes first, then "already exists" for file_exists, then the system
    // message.
    if (why.empty() && ec == std::errc::file_exists) {
      why = std::string(image ? "A disk image" : "A category") + " named \"" + newName +
            "\" already exists here.";
    }
    if (why.empty()) {
      why = "Unable to rename \"" + LastPart(path) + "\": " + ec.message();
    }
    Tell(window, why, MsgIcon::kCritical);
    return false;
  }
  const std::string parent = ParentOf(path);
  // "Archives\HD\C:" renamed to "Work" becomes "Archives\HD\Work:"; an image keeps its trailing
  // ":".
  const std::string renamed = parent + "\\" + newName + (image ? ":" : "");
  // The old node is removed from the tree before the parent is listed again under the new name.
  if (tree::FolderTree* tree = window.Folders()) tree->RemoveNode(QString::fromStdString(path));
  const std::string& place = window.CurPath();
  if (IsWithin(place, path)) {
    if (tree::FolderTree* tree = window.Folders()) tree->Relist(QString::fromStdString(parent));
    // The part of the shown place below the old path is kept: "Archives\HD\C:\docs" becomes
    // "Archives\HD\Work:\docs". The substring is built before OpenFolder runs.
    window.OpenFolder(renamed + place.substr(path.size()));
    return true;
  }
  ShowChange(window, parent);
  return true;
}

std::function<void()> CollectionAction(BrowserWindow& window, const std::string& entryKey,
                                       const ListMenuEntry&) {
  // The selection is read now and the path is copied into each returned function, so later changes
  // to the selection do not redirect the action.
  const std::string path = window.SelPath();
  const EntryKind kind = KindOf(path, window.Selection()->SelAttr());
  if (kind == EntryKind::kNone) return {};
  // The returned functions hold a raw pointer, so the window must outlive them.
  BrowserWindow* w = &window;
  if (entryKey == "comme" || entryKey == "lend ") {
    const search::ImageFact fact =
        entryKey == "comme" ? search::ImageFact::kComment : search::ImageFact::kLentTo;
    // Comment and Lend work only on an image root; elsewhere they only tell the person to select
    // an item.
    if (kind != EntryKind::kImageRoot) return [w] { Tell(*w, kSelectFirst); };
    return [w, path, fact] { EditFact(*w, path, fact); };
  }
  if (entryKey == " comm") {
    // The selected item itself: the selection's path of an entry inside a zip is the zip.
    const std::string entry = window.Selection()->SelKey();
    // The key of the selected item is classified on its own, and only an entry inside an image
    // gets an entry comment.
    if (KindOf(entry, window.Selection()->SelAttr()) != EntryKind::kInsideImage) return {};
    return [w, entry] { EditEntryComment(*w, entry); };
  }
  if (entryKey == "renam" || entryKey == "&rena") {
    if (kind != EntryKind::kImageRoot && kind != EntryKind::kCategory) {
      return [w] { Tell(*w, kNotCategory, MsgIcon::kWarning); };
    }
    return [w, path, kind] { AskRename(*w, path, kind == EntryKind::kCategory); };
  }
  if (entryKey == "delet") {
    if (kind != EntryKind::kImageRoot && kind != EntryKind::kCategory) {
      return [w] { Tell(*w, kNotCategory, MsgIcon::kWarning); };
    }
    return [w, path, kind] { Delete(*w, path, kind == EntryKind::kCategory); };
  }
  if (entryKey == "add a") {
    // New categories go under a kind folder or another category only.
    if (kind != EntryKind::kKindFolder && kind != EntryKind::kCategory) {
      return [w] { Tell(*w, kNotCategory, MsgIcon::kWarning); };
    }
    return [w, path] { AddCategory(*w, path); };
  }
  // An unknown key yields an empty function, so another handler can take the entry.
  return {};
}

}  // namespace kavo::window
