/*
 * Gathers start-up values from the platform and prepares the shared cells, special paths and
 * program folders. ReadStartValues fills StartValues, ApplyResume may then replace an empty start
 * argument with a recent resume path, and FillPaths derives the documents and desktop paths from
 * those values. MarkCells then writes the results and the wallpaper into the cells that
 * InitialCells seeded.
 */
#include "system/startup_values.h"

#include <system_error>

#include "platform/enumerate.h"
#include "platform/program_folder.h"
#include "platform/special_folders.h"
#include "storage/text.h"

namespace kavo::startup {
namespace {

constexpr std::string_view kBlanks = " \t\r\n";
// Drive-kind codes by drive type, then the headings of the kinds that get one.
constexpr std::string_view kCellsSeed =
    "|UN|RM|HD|ND|CD||Removable Disks||Network Drives|Compact Disks";
constexpr std::string_view kProfilesFallback = ":\\Windows\\Profiles\\";
// In the drive-root case the profile loses "\Profiles\" and the user name.
constexpr std::size_t kProfilesPartExtra = 10;
constexpr std::string_view kArchives = "Archives";
constexpr std::string_view kBackups = "My Backups";
constexpr std::array<std::string_view, 4> kKindFolders{"RM", "HD", "ND", "CD"};

std::string LastComponent(std::string_view path) {
  const std::size_t slash = path.find_last_of('\\');
  // No backslash gives the whole text; "C:\Users\Guest\Desktop" gives "Desktop", and a trailing
  // backslash gives "".
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

bool IsFolder(std::string_view path) {
  std::error_code ec;
  const auto status = platform::Status(path, ec);
  // A failed status read counts as not a folder.
  return status && status->IsDirectory();
}

std::string ProfilePathFor(std::string_view user) {
  std::string profile = platform::SpecialFolderPath(platform::SpecialFolder::kProfile);
  if (!profile.empty()) return profile;
  const std::string program = platform::ProgramFolder();
  std::string fallback = program.empty() ? std::string("C") : program.substr(0, 1);
  // E.g. program folder "D:\Prog" and user "Guest" give "D:\Windows\Profiles\Guest"; with no
  // program folder the drive is "C".
  return fallback.append(kProfilesFallback).append(user);
}

}  // namespace

std::string StartArgFrom(std::string_view commandLine) {
  std::string arg;
  for (char c : commandLine) {
    // Quotes are dropped anywhere, not only at the ends, while blanks are trimmed only at the
    // ends: "C:\My Files" followed by a space gives C:\My Files.
    if (c != '"') arg.push_back(c);
  }
  const std::size_t first = arg.find_first_not_of(kBlanks);
  if (first == std::string::npos) return {};
  return arg.substr(first, arg.find_last_not_of(kBlanks) - first + 1);
}

std::string MyComputerNameFor(std::string_view desktopName) {
  return std::string(desktopName == kFrenchDesktop ? kMyComputerFrench : kMyComputer);
}

StartValues ReadStartValues(std::string_view commandLine) {
  StartValues values;
  values.DesktopName =
      LastComponent(platform::SpecialFolderPath(platform::SpecialFolder::kDesktop));
  values.DocsName = LastComponent(platform::SpecialFolderPath(platform::SpecialFolder::kDocuments));
  // MyComputerName depends on DesktopName, and ProfilePath on the substituted user, so these steps
  // keep their order.
  values.MyComputerName = MyComputerNameFor(values.DesktopName);
  values.User = platform::User();
  if (values.User.empty()) values.User = kNoUser;
  values.StartArg = StartArgFrom(commandLine);
  values.ProfilePath = ProfilePathFor(values.User);
  values.TmpPrefix = platform::TmpPrefix();
  return values;
}

Cells InitialCells() {
  Cells cells;
  std::size_t index = 0;
  std::string_view rest = kCellsSeed;
  // Piece 0 is the text before the first bar, so the codes land in 1-5; the empty pieces leave 6
  // and 8 blank, the last piece has no bar and ends the loop, and 11-31 stay empty.
  while (index < kCellCount) {
    const std::size_t bar = rest.find('|');
    cells[index++] = std::string(rest.substr(0, bar));
    if (bar == std::string_view::npos) break;
    rest.remove_prefix(bar + 1);
  }
  return cells;
}

SpecialPaths FillPaths(const StartValues& values) {
  SpecialPaths out;
  out.paths.push_back(values.MyComputerName);
  std::string profile = values.ProfilePath;
  std::string docs = profile + "\\" + values.DocsName;
  if (!IsFolder(docs)) {
    out.docsFromDriveRoot = true;
    docs = profile.substr(0, 2) + "\\" + values.DocsName;
    // E.g. profile "C:\Windows\Profiles\Guest" (25 chars) with cut 5 + 10 = 15 leaves
    // "C:\Windows", so the desktop becomes "C:\Windows\Desktop"; a profile no longer than the cut
    // becomes empty.
    const std::size_t cut = values.User.size() + kProfilesPartExtra;
    profile.resize(profile.size() > cut ? profile.size() - cut : 0);
  }
  out.paths.push_back(docs);
  out.paths.push_back(profile + "\\" + values.DesktopName);
  // Keys follow the paths' order, with an empty key for My Computer.
  out.keys = {"", text::Fold(out.paths[1]), text::Fold(out.paths[2])};
  return out;
}

void MarkCells(Cells& cells, const SpecialPaths& paths, std::string_view wallpaper) {
  cells[kCellWallpaper] = std::string(wallpaper);
  if (!wallpaper.empty()) {
    // An unreadable file time leaves cell 14 as it was.
    if (const auto time = platform::ModifiedTime(wallpaper)) {
      cells[kCellWallpaperTime] = platform::LocalDateTimeText(*time);
    }
  }
  if (paths.docsFromDriveRoot) cells[kCellDocsFromRoot] = kDocsFromRootMark;
  cells[kCellBrowseMode] = kNoBrowseMode;
}

std::optional<std::string> ReadResume(std::string_view resumeFile, platform::FileTime now) {
  const auto written = platform::ModifiedTime(resumeFile);
  // E.g. a file written 300 seconds before now is read; one 432 seconds old or older, a missing
  // file or a failed read gives nothing.
  if (!written || now - *written >= kResumeMaxAge) return std::nullopt;
  std::error_code ec;
  std::string path = platform::ReadWholeFile(resumeFile, ec);
  if (ec) return std::nullopt;
  return path;
}

bool WriteResume(std::string_view resumeFile, std::string_view openedPath) {
  std::error_code ec;
  return platform::ReplaceFile(resumeFile, openedPath, ec);
}

void ApplyResume(StartValues& values, platform::FileTime now) {
  // A start argument from the command line always wins over the resume file.
  if (!values.StartArg.empty()) return;
  if (auto resumed = ReadResume(values.ResumeFile(), now)) values.StartArg = std::move(*resumed);
}

void EnsureProgramFolders(std::string_view programFolder) {
  const std::string root(programFolder);
  std::error_code ec;  // each folder on its own: one failure must not stop the others
  for (std::string_view kind : kKindFolders) {
    // E.g. root "D:\Prog" gives "D:\Prog\Archives\HD".
    platform::CreateFolder(root + "\\" + std::string(kArchives) + "\\" + std::string(kind), ec);
  }
  platform::CreateFolder(root + "\\" + std::string(kBackups), ec);
}

void EnsureAccessoriesRecords(EzIO& store) {
  for (std::string_view folder : kAccessoriesFolders) {
    constexpr std::string_view kMissing = "\x01";  // no stored value can hold this
    // Only a missing record is added; an existing one, even an empty one, is kept.
    if (store.GetValue(folder, kMissing, -1) != kMissing) continue;
    // A nameless key makes the folder line without an entry.
    store.Record(std::string(folder), "");
  }
}

}  // namespace kavo::startup
