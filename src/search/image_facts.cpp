/*
 * Reads and writes the "Lent to" and "Comment" values on an image's drive facts line, renames
 * images and category folders, and adds category folders under the program folder. Facts go
 * through an EzIO store opened on the image's record file with SetStreamAs and are written back
 * with SaveRecords; a missing record file is taken as a missing image. RenameImage, RenameCategory
 * and AddCategory all pass the new name through NameRefusal before touching the disk. RenameImage
 * moves the record, info and preview files in that order and undoes a partial move with MoveBack.
 */
#include "search/image_facts.h"

#include <optional>
#include <utility>

#include "platform/file_system.h"
#include "platform/program_folder.h"
#include "search/image_files.h"
#include "search/image_layout.h"
#include "storage/ezio.h"
#include "storage/record_layout.h"
#include "storage/text.h"

namespace kavo::search {

namespace il = image_layout;
namespace rl = record_layout;

namespace {

// FactPath joins these record names to the facts folder, giving paths such as "::\lend " with its
// blank kept.
constexpr std::string_view kLentToName = "lend ";
constexpr std::string_view kCommentName = "comme";
constexpr std::string_view kNewCategory = "New Category";
// NameRefusal rejects any of these characters and shows this same text in its message.
constexpr std::string_view kForbidden = "\\/:*?\"<>|";

// Drops one trailing ":" so "Archives\HD\C:" and "Archives\HD\C" reach the same files.
std::string WithoutRootMark(std::string_view imageName) {
  if (imageName.ends_with(':')) imageName.remove_suffix(1);
  return std::string(imageName);
}

std::string FactPath(ImageFact fact) {
  return std::string(il::kFactsFolder) + "\\" + std::string(FactRecordName(fact));
}

std::string InProgramFolder(std::string_view path) {
  return platform::ProgramFolder() + "\\" + std::string(path);
}

// Moves back, newest first, the files already renamed when a later one failed.
void MoveBack(const std::vector<std::pair<std::string, std::string>>& moved) {
  // Renames each pair from its new path back to its old one; errors are dropped because the caller
  // already returns the error of the rename that failed.
  for (auto it = moved.rbegin(); it != moved.rend(); ++it) {
    std::error_code ignored;
    platform::RenameFile(it->second, it->first, ignored);
  }
}

}  // namespace

std::string_view FactRecordName(ImageFact fact) {
  return fact == ImageFact::kLentTo ? kLentToName : kCommentName;
}

// A missing record file or a nonzero SetStreamAs result both give "", the same answer as a fact
// that was never set.
std::string ReadImageFact(Prompter& prompter, std::string_view imageName, ImageFact fact) {
  const std::string name = WithoutRootMark(imageName);
  if (!platform::Exists(ImageFiles::Named(name).Record())) return {};
  EzIO zio(prompter, platform::UserName());
  if (zio.SetStreamAs(name, 0)) return {};
  return zio.GetValue(FactPath(fact));
}

bool WriteFactsRecord(Prompter& prompter, std::string_view imageName, std::string_view path,
                      std::string_view value, std::string& error) {
  const std::string name = WithoutRootMark(imageName);
  if (!platform::Exists(ImageFiles::Named(name).Record())) {
    error = "The disk image " + name + " does not exist.";
    return false;
  }
  EzIO zio(prompter, platform::UserName());
  if (zio.SetStreamAs(name, 0)) {
    error = "The disk image " + name + " could not be opened.";
    return false;
  }
  // The facts line carries no info lines, so the image's info file stays as it is.
  zio.Record(path, value, false, 0, value.empty());
  // SaveRecords writes the record set back under the image's own name.
  if (!zio.SaveRecords(name)) {
    error = "The disk image " + name + " could not be written.";
    return false;
  }
  return true;
}

bool WriteImageFact(Prompter& prompter, std::string_view imageName, ImageFact fact,
                    std::string_view value, std::string& error) {
  return WriteFactsRecord(prompter, imageName, FactPath(fact), value, error);
}

// Write errors are dropped, and an empty value is never written, so `to` keeps whatever value it
// already had for a fact that `from` lacks.
void CopyImageFacts(Prompter& prompter, std::string_view from, std::string_view to) {
  for (const ImageFact fact : {ImageFact::kLentTo, ImageFact::kComment}) {
    const std::string value = ReadImageFact(prompter, from, fact);
    std::string error;
    if (!value.empty()) WriteImageFact(prompter, to, fact, value, error);
  }
}

// RenameImage relies on this order: the first file must exist, while the later ones may be
// missing.
std::vector<std::string> ImageFileSet(std::string_view imageName) {
  const ImageFiles files = ImageFiles::Named(WithoutRootMark(imageName));
  return {files.Record(), files.Info(), files.Preview()};
}

std::string NameRefusal(std::string_view name) {
  // A name made only of blanks, "." or ".." counts as empty.
  if (name.find_first_not_of(' ') == std::string_view::npos || name == "." || name == "..") {
    return "The name is empty.";
  }
  if (name.find_first_of(kForbidden) != std::string_view::npos) {
    return "A name cannot contain any of these characters: " + std::string(kForbidden);
  }
  // Such a record file would read as a companion file of another image.
  for (std::string_view suffix : {rl::kInfoFileSuffix, il::kPreviewSuffix}) {
    // Each companion suffix loses the record extension first, so a name ending in that stem, in
    // any letter case, is refused.
    suffix.remove_suffix(rl::kFileExtension.size());
    if (name.size() >= suffix.size() &&
        text::EqualsIgnoreCase(name.substr(name.size() - suffix.size()), suffix)) {
      return "A name cannot end in \"" + std::string(suffix) + "\".";
    }
  }
  return {};
}

std::string Renamed(std::string_view from, std::string_view newName) {
  // Keeps everything up to and including the last backslash: "Archives\HD\C" with "D" gives
  // "Archives\HD\D"; a path without a backslash is replaced whole.
  const std::size_t slash = from.rfind('\\');
  const std::string_view parent = slash == std::string_view::npos ? "" : from.substr(0, slash + 1);
  return std::string(parent) + std::string(newName);
}

bool RenameImage(std::string_view imageName, std::string_view newName, std::error_code& ec) {
  ec.clear();
  if (!NameRefusal(newName).empty()) {
    ec = std::make_error_code(std::errc::invalid_argument);
    return false;
  }
  const std::string oldName = WithoutRootMark(imageName);
  const std::vector<std::string> from = ImageFileSet(oldName);
  const std::vector<std::string> to = ImageFileSet(Renamed(oldName, newName));
  // Only the record file must exist; the info and preview files may be missing.
  if (!platform::Exists(from.front())) {
    ec = std::make_error_code(std::errc::no_such_file_or_directory);
    return false;
  }
  // Every target is checked before any file moves, so a refusal leaves the disk unchanged.
  for (const std::string& target : to) {
    if (platform::Exists(target)) {
      ec = std::make_error_code(std::errc::file_exists);
      return false;
    }
  }
  std::vector<std::pair<std::string, std::string>> moved;
  for (std::size_t i = 0; i < from.size(); ++i) {
    if (i > 0 && !platform::Exists(from[i])) continue;  // an image without a preview yet
    if (!platform::RenameFile(from[i], to[i], ec)) {
      // `ec` keeps the error of the failed rename; MoveBack uses its own error codes and leaves it
      // alone.
      MoveBack(moved);
      return false;
    }
    moved.emplace_back(from[i], to[i]);
  }
  return true;
}

bool RenameCategory(std::string_view category, std::string_view newName, std::error_code& ec) {
  ec.clear();
  if (!NameRefusal(newName).empty()) {
    ec = std::make_error_code(std::errc::invalid_argument);
    return false;
  }
  const std::string from = InProgramFolder(category);
  const std::optional<platform::FileStatus> status = platform::Status(from, ec);
  if (!status || !status->IsDirectory()) {
    // Status sets `ec` when it fails; a path that exists but is no folder gets not_a_directory
    // here.
    if (!ec) ec = std::make_error_code(std::errc::not_a_directory);
    return false;
  }
  return platform::RenameFile(from, InProgramFolder(Renamed(category, newName)), ec);
}

std::string ProposedCategoryName(std::string_view parent) {
  const std::string folder = InProgramFolder(parent) + "\\";
  std::string name(kNewCategory);
  // Tries "New Category", then "New Category 2", "New Category 3" and so on until no file or
  // folder of that name exists; nothing is created, so two calls made before an AddCategory return
  // the same name.
  for (int n = 2; platform::Exists(folder + name); ++n) {
    name = std::string(kNewCategory) + " " + std::to_string(n);
  }
  return name;
}

bool AddCategory(std::string_view parent, std::string_view name, std::error_code& ec) {
  ec.clear();
  if (!NameRefusal(name).empty()) {
    ec = std::make_error_code(std::errc::invalid_argument);
    return false;
  }
  const std::string folder = InProgramFolder(parent) + "\\" + std::string(name);
  // A taken name is refused with file_exists before CreateFolder is tried.
  if (platform::Exists(folder)) {
    ec = std::make_error_code(std::errc::file_exists);
    return false;
  }
  return platform::CreateFolder(folder, ec);
}

}  // namespace kavo::search
