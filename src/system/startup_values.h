// The values the process works out once at start and many parts read: the start argument,
// the user's special folder names, the drive-kind cells, the window's special paths, the
// resume file, and the folders and folder records the program needs before the window opens.
#pragma once

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "storage/ezio.h"

namespace kavo::startup {

inline constexpr std::string_view kMyComputer = "My Computer";
inline constexpr std::string_view kMyComputerFrench = "Poste de travail";
inline constexpr std::string_view kFrenchDesktop = "Bureau";
inline constexpr std::string_view kNoUser = "All_Users";
inline constexpr std::string_view kResumeName = "Ls1";  // after TmpPrefix
// A resume file older than 0.005 days belongs to an earlier session.
inline constexpr std::chrono::milliseconds kResumeMaxAge{432000};

struct StartValues {
  std::string StartArg;
  std::string DesktopName;
  std::string DocsName;
  std::string MyComputerName;
  std::string User;
  std::string ProfilePath;
  std::string TmpPrefix;
  std::string ResumeFile() const { return TmpPrefix + std::string(kResumeName); }
};

// The command line without double quotes, trimmed.
std::string StartArgFrom(std::string_view commandLine);
std::string MyComputerNameFor(std::string_view desktopName);
// Every value from the platform's special folders and the given command line.
StartValues ReadStartValues(std::string_view commandLine);

// The process-wide text cells; 1-5 hold the drive-kind codes by drive type, 6-10 their
// headings (type + 5).
inline constexpr std::size_t kCellCount = 32;
using Cells = std::array<std::string, kCellCount>;
inline constexpr std::size_t kCellDocsFromRoot = 30;  // "Uz" when documents are on the root
inline constexpr std::string_view kDocsFromRootMark = "Uz";
inline constexpr std::size_t kCellWallpaperTime = 14;
inline constexpr std::size_t kCellWallpaper = 15;
// The browse mode: a value no mode has, so the first listing rebuilds the columns.
inline constexpr std::size_t kCellBrowseMode = 23;
inline constexpr std::string_view kNoBrowseMode = "...";
Cells InitialCells();

// The window's special paths: My Computer's name, the documents folder, the desktop folder.
struct SpecialPaths {
  std::vector<std::string> paths;  // [0] My Computer, [1] documents, [2] desktop
  std::vector<std::string> keys;   // lower-case value; none for My Computer
  bool docsFromDriveRoot = false;  // documents were not found inside the profile
};
SpecialPaths FillPaths(const StartValues& values);

// The cells preparation sets besides the drive kinds: the wallpaper and its file time, the
// drive-root documents mark and the browse mode.
void MarkCells(Cells& cells, const SpecialPaths& paths, std::string_view wallpaper);

// The path of the last completed folder opening when it was written less than kResumeMaxAge
// before `now`; nothing otherwise.
std::optional<std::string> ReadResume(std::string_view resumeFile, platform::FileTime now);
bool WriteResume(std::string_view resumeFile, std::string_view openedPath);
// An empty start argument becomes the recent resume path, if any.
void ApplyResume(StartValues& values, platform::FileTime now);

// "Archives" with one folder per drive kind, and "My Backups", under the program folder.
void EnsureProgramFolders(std::string_view programFolder);
// The accessories folder records in the settings store's current record set.
inline constexpr std::array<std::string_view, 3> kAccessoriesFolders{
    "accessories\\My Backups\\", "accessories\\My Picks\\", "accessories\\My Picks\\Latest\\"};
void EnsureAccessoriesRecords(EzIO& store);

}  // namespace kavo::startup
