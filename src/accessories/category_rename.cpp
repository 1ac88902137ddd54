#include "accessories/category_rename.h"

#include <system_error>

#include "fileops/backup_layout.h"
#include "fileops/backup_list.h"
#include "platform/file_system.h"
#include "storage/text.h"

namespace kavo::accessories {
namespace {

struct Split {
  std::string parent;
  std::string name;
};

Split SplitKey(std::string_view key) {
  const std::size_t cut = key.rfind('\\');
  if (cut == std::string_view::npos) return {{}, std::string(key)};
  return {std::string(key.substr(0, cut)), std::string(key.substr(cut + 1))};
}

// The category's path below My Backups ("Work\Old"), or nothing outside My Backups.
std::optional<std::string> BackupCategoryOf(std::string_view folder) {
  const std::string_view list = fileops::kBackupListFolder;
  if (folder.size() <= list.size() + 1 || !text::StartsWithIgnoreCase(folder, list) ||
      folder[list.size()] != '\\') {
    return std::nullopt;
  }
  return std::string(folder.substr(list.size() + 1));
}

bool FolderExists(EzIO& zio, const std::string& folder) {
  return zio.GetValue(folder, "\r", 1) != "\r" || zio.GetValue(folder, "\r", -1) != "\r";
}

// Any entry or folder of that name in any letter case: the settings set would mix them.
bool NameTaken(EzIO& zio, const std::string& parent, std::string_view name) {
  FolderListing listing;
  zio.ListAll(parent, listing, false, false, true);
  for (std::size_t k = 1; k < listing.List.size(); ++k) {
    if (text::EqualsIgnoreCase(listing.List[k], name)) return true;
  }
  return false;
}

// The entry in the list above and the record folder itself; a folder line exists only once
// something was put into the category.
void MoveRecords(EzIO& zio, const std::string& from, const std::string& to) {
  const bool hasFolder = FolderExists(zio, from);
  zio.Record(from, "", false, 0, true);
  zio.Record(to, "");
  if (hasFolder) zio.Move(from, to, 1);
}

}  // namespace

std::string RenameCategory(EzIO& zio, std::string_view folder, std::string_view newName) {
  if (newName.empty()) return "a category needs a name";
  if (newName.find('\\') != std::string_view::npos) return "a category name cannot hold \\";
  if (const std::optional<std::string> problem = fileops::CategoryProblem(newName)) {
    return *problem;
  }
  const Split old = SplitKey(folder);
  if (old.parent.empty()) return "'" + std::string(folder) + "' is not a category";
  if (old.name == newName) return {};
  const std::string to = old.parent + "\\" + std::string(newName);
  // The settings set ignores letter case, so only a change of case may meet the same name.
  const bool caseOnly = text::EqualsIgnoreCase(old.name, newName);
  if (!caseOnly && NameTaken(zio, old.parent, newName)) {
    return "a category named '" + std::string(newName) + "' is already there";
  }

  std::string copiesFrom, copiesTo;
  if (const std::optional<std::string> category = BackupCategoryOf(folder)) {
    copiesFrom = fileops::BackupsRoot() + "\\" + *category;
    copiesTo = fileops::BackupsRoot() + "\\" + *BackupCategoryOf(to);
    std::error_code ec;
    if (platform::Exists(copiesFrom) && !platform::RenameFile(copiesFrom, copiesTo, ec)) {
      return "cannot rename '" + copiesFrom + "': " + ec.message();
    }
  }
  if (caseOnly) {
    const std::string step = old.parent + "\\" + std::string(newName) + "?renaming";
    MoveRecords(zio, std::string(folder), step);
    MoveRecords(zio, step, to);
  } else {
    MoveRecords(zio, std::string(folder), to);
  }
  if (!zio.SaveRecords()) {
    std::error_code ec;
    if (!copiesTo.empty() && platform::Exists(copiesTo)) platform::RenameFile(copiesTo, copiesFrom, ec);
    return "could not write " + zio.DataPath();
  }
  return {};
}

}  // namespace kavo::accessories
