/*
 * Looks up a file recorded in the Archives collection on the drives present now. The two
 * characters after "Archives\" give the drive kind, and the text two characters past the first ":"
 * is the path on the drive. Each letter from B to V whose drive reports the same kind code is
 * tried in turn.
 */
#include "window/core/find_path.h"

#include "platform/drive_facts.h"
#include "platform/file_system.h"
#include "storage/text.h"

namespace kavo::window {
namespace {

constexpr std::string_view kCollection = "Archives\\";
constexpr std::size_t kKindAt = kCollection.size();  // "HD" follows the collection's name
constexpr char kFirstLetter = 'B';
constexpr char kLastLetter = 'V';

}  // namespace

std::optional<std::string> FindPresentFile(std::string_view archivesPath) {
  // The shortest path accepted has 12 characters; a path ending in ":" or "\" names an image root
  // or a folder.
  if (!text::StartsWithIgnoreCase(archivesPath, kCollection) ||
      archivesPath.size() < kKindAt + 3 || archivesPath.ends_with(':') ||
      archivesPath.ends_with('\\')) {
    return std::nullopt;
  }
  const std::string_view kind = archivesPath.substr(kKindAt, 2);
  const std::size_t colon = archivesPath.find(':');
  // For "Archives\HD\D:\docs\a.txt", `inside` is "docs\a.txt"; a path with nothing after ":\"
  // finds nothing.
  if (colon == std::string_view::npos || colon + 2 >= archivesPath.size()) return std::nullopt;
  const std::string_view inside = archivesPath.substr(colon + 2);
  for (char letter = kFirstLetter; letter <= kLastLetter; ++letter) {
    const std::string root = std::string(1, letter) + ":\\";
    const int value = platform::DriveKindValue(root);
    // A drive value of 0 is skipped, as is any drive of another kind.
    if (value == 0 || platform::KindCode(static_cast<platform::DriveKind>(value)) != kind) {
      continue;
    }
    std::string candidate = root + std::string(inside);
    const std::optional<std::uint32_t> attributes = platform::Attributes(candidate);
    // Letters are tried in ascending order, and the first match that exists and is not a folder
    // wins.
    if (attributes && (*attributes & platform::kAttrDirectory) == 0) return candidate;
  }
  return std::nullopt;
}

}  // namespace kavo::window
