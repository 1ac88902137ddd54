/*
 * Decides what a drag offers, which effect a drop takes and whether a drop may go ahead, working
 * on path text alone. The one exception is LiesInsideAFile, which asks CheckFolder about each
 * folder on the way. Trimmed evens out trailing "\" so "D:\a\" and "D:\a" compare alike, and "D:"
 * and "D:\" too. SamePath compares exactly except for the drive letter's case, and Below builds on
 * SamePath to tell when one folder lies inside another.
 */
#include "window/core/drop_rules.h"

#include <cctype>

#include "window/core/path_checks.h"

namespace kavo::window {

namespace {

// One trailing "\" dropped, except on a drive root, which keeps its "\" ("D:\").
std::string Trimmed(std::string_view path) {
  std::string text(path);
  // "D:\a\" becomes "D:\a", while "D:\" keeps its "\" because it is only three characters long.
  if (text.size() > 3 && text.back() == '\\') text.pop_back();
  if (text.size() == 2 && text[1] == ':') text += '\\';
  return text;
}

bool SamePath(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // The drive letter ignores case only when `a` has ":" second: "d:\A" matches "D:\A", but "D:\a"
  // does not match "D:\A".
  if (a.size() >= 2 && a[1] == ':' &&
      std::toupper(static_cast<unsigned char>(a[0])) !=
          std::toupper(static_cast<unsigned char>(b[0]))) {
    return false;
  }
  return a.substr(1) == b.substr(1);
}

// `inner` lies below `outer` (not the same path).
bool Below(const std::string& inner, const std::string& outer) {
  // The prefix ends in "\" so "D:\ab" is not taken to lie below "D:\a".
  const std::string prefix = outer.back() == '\\' ? outer : outer + '\\';
  return inner.size() > prefix.size() && SamePath(inner.substr(0, prefix.size()), prefix);
}

}  // namespace

DragOffer OfferFor(bool copyHeld, bool anyFixed) {
  // Either condition makes copy the preferred effect and rules out a move.
  if (copyHeld || anyFixed) return {false, DropEffect::kCopy};
  return {true, DropEffect::kMove};
}

DropEffect DefaultEffect(const std::vector<std::string>& sources, std::string_view targetFolder) {
  const auto sameDrive = [&](const std::string& source) {
    // A source without ":" as its second character, including "", counts as another drive.
    return source.size() >= 2 && targetFolder.size() >= 2 && source[1] == ':' &&
           SamePath(source.substr(0, 2), targetFolder.substr(0, 2));
  };
  for (const std::string& source : sources) {
    if (!sameDrive(source)) return DropEffect::kCopy;
  }
  // An empty source list also reaches here and gives a move.
  return DropEffect::kMove;
}

DropEffect EffectFor(DropEffect proposed, bool ctrl, bool shift) {
  // When both keys are held, Ctrl wins.
  if (ctrl) return DropEffect::kCopy;
  if (shift) return DropEffect::kMove;
  return proposed;
}

DropCheck CheckDrop(std::string_view source, std::string_view targetFolder, DropEffect effect) {
  const std::string from = Trimmed(source);
  const std::string into = Trimmed(targetFolder);
  // The checks run in order: "D:\a" onto "D:\a" is itself, and "D:\a" into "D:\a\b" is its own
  // subtree. Copying "D:\a\f.txt" into "D:\a" passes, but moving it there is already there.
  if (SamePath(from, into)) return DropCheck::kOntoItself;
  if (Below(into, from)) return DropCheck::kIntoOwnSubtree;
  // The parent is trimmed again so a root parent compares with a trimmed target.
  if (effect == DropEffect::kMove && SamePath(Trimmed(ParentFolder(from)), into)) {
    return DropCheck::kAlreadyThere;
  }
  return DropCheck::kFine;
}

bool LiesInsideAFile(std::string_view path) {
  // The search starts past "D:\", and each prefix ending before a "\" is checked. For
  // "D:\a.zip\b\c.txt", "D:\a.zip" is a file, so the result is true; the last name itself is never
  // checked.
  for (std::size_t cut = path.find('\\', 3); cut != std::string_view::npos;
       cut = path.find('\\', cut + 1)) {
    const int check = CheckFolder(path.substr(0, cut));
    if ((check & kExistingFile) != 0) return true;
    // A prefix that is neither a file nor a folder ends the search with false.
    if ((check & kExistingFolder) == 0) return false;
  }
  return false;
}

std::string TransferTarget(std::string_view targetFolder, std::string_view source) {
  const std::string from = Trimmed(source);
  const bool driveRoot = from.size() == 3 && from[1] == ':';
  // A dropped drive root is named by its letter: "E:\" into "D:\dest" gives "D:\dest\E".
  const std::string name = driveRoot ? from.substr(0, 1) : from.substr(from.rfind('\\') + 1);
  std::string into = Trimmed(targetFolder);
  if (into.back() != '\\') into += '\\';
  return into + name;
}

std::string TransferQuestion(std::string_view source, std::string_view targetFolder,
                             DropEffect effect) {
  constexpr std::size_t kDriveLength = 3;      // "D:\"
  constexpr std::size_t kBareDriveLength = 2;  // "D:"
  // A source of three characters or fewer, such as "E:\", is shown whole and untrimmed.
  const std::string from = source.size() <= kDriveLength ? std::string(source) : Trimmed(source);
  const std::string sourceName =
      source.size() <= kDriveLength ? from : from.substr(from.rfind('\\') + 1);
  std::string into = Trimmed(targetFolder);
  // "E:\" becomes "E:" and then shows as "E:\"; "D:\dest" shows as "dest".
  if (into.size() == kDriveLength && into.back() == '\\') into.pop_back();  // "E:\" as "E:"
  const std::string targetName =
      into.size() <= kBareDriveLength ? into + "\\" : into.substr(into.rfind('\\') + 1);
  return std::string("Are you sure you want to ") +
         (effect == DropEffect::kCopy ? "copy '" : "move '") + sourceName + "' to '" + targetName +
         "'";
}

}  // namespace kavo::window
