/*
 * Derives menu state from a SelectionFacts value. ReadSelectionFacts classifies a path by
 * checking, in order, for an empty path, the My Computer name, a drive root, a path it cannot
 * stat, a folder and a file, and it reads the folder and file markers from disk. MenuStateFor sets
 * the flags that depend only on the kind and picks the Tasks list. It stops early for places that
 * are not real items and for multiple or empty selections; otherwise FileRules, FolderRules or
 * PlaceRules fill in the kind's captions, mask and copy-move setting. MaskShows reads a mask
 * string field by field.
 */
#include "window/core/menu_state.h"

#include <array>
#include <cctype>
#include <vector>

#include "fileops/file_crypt.h"
#include "platform/file_system.h"
#include "storage/gen_run.h"
#include "storage/text.h"

namespace kavo::window {
namespace {

// The File menu masks, one field per entry from entry 5 on: "." hides, empty shows.
constexpr char kFileMask[] = ".,.,,,.,,,.,,";       // 7, 8, 10, 11, 13, 14
constexpr char kFolderMask[] = ".,.,,,,,,,";        // 7 to 13
constexpr char kOtherMask[] = ".,.,,.,.,,.,.,.";    // 7 and 10
constexpr std::size_t kEncryptedMinimum = 32;       // a shorter file cannot carry the trailer

bool IsListPlace(std::string_view path) {
  // Case is ignored in these prefixes; such places take their Tasks list from facts.listMenu
  // instead of the item list.
  return text::StartsWithIgnoreCase(path, "Archives") ||
         text::StartsWithIgnoreCase(path, "accessories") ||
         text::StartsWithIgnoreCase(path, "ZI") || text::StartsWithIgnoreCase(path, "WL\\");
}

bool StartsWithDriveKind(std::string_view path) {
  static constexpr std::array<std::string_view, 5> kKinds{"UN", "RM", "HD", "ND", "CD"};
  for (std::string_view kind : kKinds) {
    if (path.starts_with(kind)) return true;
  }
  return false;
}

// A selection the item entries apply to: a place, a file or folder, or a row of a zip.
bool IsRealItem(const SelectionFacts& facts) {
  switch (facts.kind) {
    case SelectedKind::kFile:
    case SelectedKind::kFolder:
    case SelectedKind::kDrive:
    case SelectedKind::kMyComputer:
      return true;
    default:
      break;
  }
  // For any other kind, kNothing and kOther included, the selection still counts in four cases: a
  // path under four characters, a drive-kind or "NTW" prefix, or a search result inside a zip.
  return facts.path.size() < 4 || StartsWithDriveKind(facts.path) ||
         facts.path.starts_with("NTW") || (facts.searchResult && facts.inContainer);
}

bool IsDriveRoot(std::string_view path) {
  // Only "X:" and "X:\" with an ASCII letter match; "C:\a" does not.
  return (path.size() == 2 || (path.size() == 3 && path[2] == '\\')) &&
         std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
}

void FileRules(const SelectionFacts& facts, bool quietEncrypted, MenuState& state) {
  state.copyMove = true;
  state.fileMask = kFileMask;
  // The caption is set before tasks is built because the tasks string reads it back.
  state.cryptOrIconCaption = facts.encrypted ? kDecryptCaption : kEncryptCaption;
  if (facts.encrypted) {
    state.titleNote = "Encrypted File";
    // quietEncrypted suppresses only the beep; the title note is still set.
    state.beep = !quietEncrypted;
  }
  state.tasks = std::string(kTasksOfItem) + "&Rename|-|&Edit|&Split|" +
                *state.cryptOrIconCaption + "|";
}

void FolderRules(const SelectionFacts& facts, MenuState& state) {
  state.copyMove = true;
  state.fileMask = kFolderMask;
  state.lockCaption = facts.locked ? kUnlockCaption : kLockCaption;
  state.titleSuffixLocked = facts.locked;
  state.cryptOrIconCaption = facts.customIcon ? kResetIconCaption : kChangeIconCaption;
  state.tasks = std::string(kTasksOfItem) + "&Rename|-|Map Network Drive|" +
                *state.cryptOrIconCaption + "|" + *state.lockCaption + "|";
}

// My Computer and drives: the image entry of the drive, tagged with the drive.
void PlaceRules(const SelectionFacts& facts, MenuState& state) {
  // My Computer never enables copy and move; a drive enables them only when it is ready.
  state.copyMove = facts.kind == SelectedKind::kDrive && facts.driveReady;
  // The disks entry is tagged with up to three leading path characters, so "D:\" stays whole and
  // "D:" gives "D:".
  state.tasks = "Browse in Explorer>|-|" + facts.disksCaption + ">" + facts.path.substr(0, 3) +
                "|-|";
}

}  // namespace

MenuState MenuStateFor(const SelectionFacts& facts, bool quietEncrypted) {
  MenuState state;
  const SelectedKind kind = facts.kind;
  const bool fileOrFolder = kind == SelectedKind::kFile || kind == SelectedKind::kFolder;
  // These first flags are set for every selection, including those that return early below.
  state.unmountFolder = kind == SelectedKind::kFolder;
  state.browseWith = fileOrFolder || kind == SelectedKind::kMyComputer;
  state.commandPrompt = fileOrFolder;
  // A stored image ("Archives\HD\Disk1:") can be exported as well.
  const bool image =
      text::StartsWithIgnoreCase(facts.path, "Archives\\") && facts.path.ends_with(':');
  state.exportImage = facts.attr == "ct" || image;
  state.backupCopy = kind == SelectedKind::kFile;
  if (IsListPlace(facts.path)) {
    state.tasks = facts.listMenu;
  } else {
    // A selection that is neither a list place nor a real item gets only the kind flags and the
    // default tasks "|".
    if (!IsRealItem(facts)) return state;
    if (facts.path.size() > 3) state.tasks = kTasksOfItem;
  }
  // Several selected items, or no path, keep the tasks chosen above but get no per-item captions,
  // mask or copy-move setting.
  if (facts.count > 1 || facts.path.empty()) return state;
  switch (kind) {
    case SelectedKind::kFile:
      FileRules(facts, quietEncrypted, state);
      break;
    case SelectedKind::kFolder:
      FolderRules(facts, state);
      break;
    case SelectedKind::kDrive:
    case SelectedKind::kMyComputer:
      PlaceRules(facts, state);
      break;
    default:
      // Other kinds disable copy and move outright rather than leave them unset.
      state.copyMove = false;
      state.fileMask = kOtherMask;
      break;
  }
  return state;
}

std::optional<bool> MaskShows(std::string_view mask, int index) {
  // Example: with kFileMask, index 7 reads field 2, which is empty, so true; index 12 reads field
  // 7, ".", so false; an index past the last field gives nothing.
  if (index < kFileMaskFirst) return std::nullopt;
  int field = index - kFileMaskFirst;
  std::size_t start = 0;
  while (field > 0) {
    const std::size_t comma = mask.find(',', start);
    if (comma == std::string_view::npos) return std::nullopt;
    start = comma + 1;
    --field;
  }
  const std::size_t end = mask.find(',', start);
  // The last field runs to the end of the string.
  const std::string_view value = mask.substr(start, end == std::string_view::npos ? end : end - start);
  return value.empty();
}

SelectionFacts ReadSelectionFacts(std::string_view path, std::string_view myComputerName) {
  SelectionFacts facts;
  facts.path = std::string(path);
  if (path.empty()) return facts;
  if (path == myComputerName) {
    facts.kind = SelectedKind::kMyComputer;
    return facts;
  }
  if (IsDriveRoot(path)) {
    facts.kind = SelectedKind::kDrive;
    // Readiness is tested by whether "X:\" exists, for either written form of the root.
    facts.driveReady = platform::Exists(std::string(path.substr(0, 2)) + "\\");
    return facts;
  }
  std::error_code ec;
  const std::optional<platform::FileStatus> status = platform::Status(path, ec);
  // A path that cannot be stat'ed is kOther, not kNothing.
  if (!status) {
    facts.kind = SelectedKind::kOther;
    return facts;
  }
  if (status->IsDirectory()) {
    facts.kind = SelectedKind::kFolder;
    facts.locked = path.ends_with(kLockSuffix);
    const std::string ini = platform::ReadWholeFile(std::string(path) + "\\Desktop.ini", ec);
    // A failed read leaves customIcon false.
    facts.customIcon = !ec && ini.starts_with("==");
    return facts;
  }
  facts.kind = SelectedKind::kFile;
  // The size check comes first, so IsEncryptedFile is not called for files too short to carry the
  // trailer.
  facts.encrypted = status->size >= kEncryptedMinimum && fileops::IsEncryptedFile(path);
  return facts;
}

}  // namespace kavo::window
