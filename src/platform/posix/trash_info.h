// The .trashinfo file that records where a trashed item came from and when it left: three
// lines of text that other desktops' trash views read too, so the layout is theirs.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

namespace kavo::platform::posix {

constexpr std::string_view kTrashInfoHeader = "[Trash Info]";
constexpr std::string_view kTrashInfoPathKey = "Path=";
constexpr std::string_view kTrashInfoDateKey = "DeletionDate=";
constexpr std::string_view kTrashInfoExtension = ".trashinfo";
constexpr std::string_view kTrashFilesFolder = "files";
constexpr std::string_view kTrashInfoFolder = "info";
constexpr std::string_view kDeletionDateFormat = "%Y-%m-%dT%H:%M:%S";  // local time
constexpr std::size_t kDeletionDateChars = 19;                         // YYYY-MM-DDThh:mm:ss
static_assert(kDeletionDateChars == 4 + 1 + 2 + 1 + 2 + 1 + 2 + 1 + 2 + 1 + 2);

// A host path as a URL path: unreserved characters (letters, digits, - _ . ! ~ * ' ( )) and
// "/" stay, every other byte becomes %XX (upper-case hex), so UTF-8 names encode byte by byte.
std::string PercentEncodePath(std::string_view hostPath);

// `local` as YYYY-MM-DDThh:mm:ss.
std::string FormatDeletionDate(const std::tm& local);

// The whole file: header, Path= (`pathValue` encoded) and DeletionDate= lines, each ended
// by "\n".
std::string TrashInfoText(std::string_view pathValue, const std::tm& deletedLocal);

}  // namespace kavo::platform::posix
