// What a drag offers and what a drop does with the paths it carries: the decisions only, on
// logical paths ("D:\a\b"), so that the list and the tree agree.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kavo::window {

enum class DropEffect { kNone, kCopy, kMove };

// What a drag out offers: copy only when copy is asked for (Ctrl or the right button) or an
// item may not be moved (read-only, a drive); else move, with copy still allowed.
struct DragOffer {
  bool moveAllowed = true;
  DropEffect preferred = DropEffect::kMove;
};
DragOffer OfferFor(bool copyHeld, bool anyFixed);

// The effect a drop takes without keys: a move when every item lies on the target's drive,
// else a copy (an item on no drive, "", counts as elsewhere).
DropEffect DefaultEffect(const std::vector<std::string>& sources, std::string_view targetFolder);

// The effect a drop takes: Ctrl forces copy, Shift forces move, else the proposed one stays.
DropEffect EffectFor(DropEffect proposed, bool ctrl, bool shift);

enum class DropCheck {
  kFine,
  kOntoItself,      // the target folder is the item
  kIntoOwnSubtree,  // a folder into a folder below it
  kAlreadyThere,    // a move into the folder that holds it: nothing to do
};
// Whether `source` may go into `targetFolder` with `effect`. Names compare exactly (file
// systems are case-sensitive); only the drive letter ignores case.
DropCheck CheckDrop(std::string_view source, std::string_view targetFolder, DropEffect effect);

// Whether a path names something inside a file (an entry of a zip): one of the folders it
// passes through is a file on disk.
bool LiesInsideAFile(std::string_view path);

// The path the item gets in the target folder: the folder joined with the item's name.
std::string TransferTarget(std::string_view targetFolder, std::string_view source);

// The question a dropped item is confirmed with: "Are you sure you want to move 'a.txt' to
// 'dest'". A drive dropped is shown whole; a drive as the target gets its "\".
std::string TransferQuestion(std::string_view source, std::string_view targetFolder,
                             DropEffect effect);

}  // namespace kavo::window
