/*
 * Classifies paths that are typed or browsed to, and derives related places. CheckFolder
 * normalises a path with FixPath and sorts it into one of seven cases: drive root, missing drive,
 * existing file, existing folder, missing path, collection place or other place. PathKindBits
 * gives a separate bit value for a path. ParentFolder, StartupFolderFor and UpPlace work out the
 * folder to open or to go up to. Drive tests read the platform drive table and drive facts, and
 * file tests read the file system status.
 */
#include "window/core/path_checks.h"

#include <cctype>
#include <optional>
#include <system_error>

#include "platform/drive_facts.h"
#include "platform/drive_table.h"
#include "platform/file_system.h"
#include "storage/gen_run.h"
#include "storage/io.h"
#include "storage/text.h"
#include "storage/utility_command.h"

namespace kavo::window {

namespace {

constexpr std::string_view kArchives = "Archives";
constexpr std::size_t kDriveRootChars = 3;  // "C:\": a shorter path names a drive root

// The drive letter a path begins with, when it begins with an ASCII letter.
std::optional<char> LeadingLetter(std::string_view path) {
  if (path.empty() || !std::isalpha(static_cast<unsigned char>(path.front()))) return std::nullopt;
  return path.front();
}

bool DriveExists(std::string_view path) {
  const std::optional<char> letter = LeadingLetter(path);
  return letter && platform::Drives().Find(*letter) != nullptr;
}

bool DriveReady(std::string_view path) {
  const std::optional<char> letter = LeadingLetter(path);
  if (!letter) return false;
  const std::optional<platform::DriveFacts> facts = platform::ReadDriveFacts(*letter);
  return facts && facts->ready;
}

// What a path below a drive root names: folder, file, or nothing.
int ExistingKind(std::string_view path) {
  std::error_code ec;
  const std::optional<platform::FileStatus> status = platform::Status(path, ec);
  // Any status failure counts as missing; the error code is not inspected.
  if (!status) return kMissingPath;
  return status->IsDirectory() ? kExistingFolder : kExistingFile;
}

bool IsCollectionPlace(std::string_view path) {
  return text::StartsWithIgnoreCase(path, kArchives) || path.starts_with("//") ||
         path.starts_with("NTW");
}

std::string FirstField(std::string_view text) { return io::VL(text, 0, ">"); }

}  // namespace

int CheckFolder(std::string_view path) {
  const std::string fixed = FixPath(path);
  // The first character may be any one character, so its byte length decides where ":" is.
  const std::size_t colon = PrefixBytes(fixed, 1);
  if (colon < fixed.size() && fixed[colon] == ':') {
    // A bare "X:" is a drive root when the drive table holds its letter.
    if (colon + 1 == fixed.size()) return DriveExists(fixed) ? kDriveRoot : kMissingDrive;
    // Only "X:\..." is looked up on disk; "X:foo" falls through to the place checks below.
    if (fixed[colon + 1] == '\\') return ExistingKind(fixed);
  }
  return IsCollectionPlace(fixed) ? kCollectionPlace : kOtherPlace;
}

int PathKindBits(std::string_view path, std::string_view myComputerName) {
  if (path.starts_with("NTW")) return 0;  // a network place: the caller takes it for a folder
  // Three characters or fewer are taken as a drive root: 4 when the drive is ready, else 0.
  if (CharCount(path) <= kDriveRootChars) return DriveReady(path) ? 4 : 0;
  std::error_code ec;
  const std::optional<platform::FileStatus> status = platform::Status(path, ec);
  if (!status) return 0;
  // Folders give 2, except those under "Archives" in any case, which give 0.
  if (status->IsDirectory()) return text::StartsWithIgnoreCase(path, kArchives) ? 0 : 2;
  const bool ownPlace =
      text::EqualsIgnoreCase(path, kArchives) || text::EqualsIgnoreCase(path, myComputerName);
  // Files give 1 unless the path is "Archives" or the My Computer name, ignoring case.
  return ownPlace ? 0 : 1;
}

std::string ParentFolder(std::string_view path) {
  // One trailing backslash is dropped first: "C:\a\b\" gives "C:\a", "C:\a" gives "C:", and a path
  // with no backslash gives the empty string.
  if (path.ends_with('\\')) path.remove_suffix(1);
  const std::size_t slash = path.rfind('\\');
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash));
}

std::string StartupFolderFor(std::string_view path, bool parentWanted) {
  // A two-character path such as "C:" gets a backslash appended, which makes it a root.
  if (CharCount(path) <= 2) return std::string(path) + "\\";
  return parentWanted ? ParentFolder(path) : std::string(path);
}

std::string UpPlace(const UpContext& context) {
  if (context.myComputer) return {};
  // Inside a zip the place comes from the selected node's tag; otherwise a parent tag wins over
  // the parent folder of the current path.
  if (context.curPath.starts_with("ZIP")) return FirstField(context.selectedNodeTag);
  if (!context.selectedParentTag.empty()) return FirstField(context.selectedParentTag);
  return FirstField(ParentFolder(context.curPath));
}

}  // namespace kavo::window
