/*
 * Checks the drag-and-drop rules between file system paths. OfferFor decides what a drag offers,
 * DefaultEffect proposes a move or a copy for a drop, and EffectFor applies the Ctrl and Shift
 * keys to that proposal. CheckDrop then rejects drops onto the item itself, into its own subtree,
 * or a move back into its own folder. TransferTarget and TransferQuestion build the destination
 * path and the confirming question.
 */
#include "window/core/drop_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kavo::window {
namespace {

TEST(DropRulesTest, OfferIsCopyOnlyWhenAskedOrTheItemCannotMove) {
  struct Case {
    bool copyHeld;
    bool fixed;
    bool moveAllowed;
    DropEffect preferred;
  };
  // A move is allowed only when copy is not held and the item is not fixed; then it is also
  // preferred.
  const Case cases[] = {
      {false, false, true, DropEffect::kMove},
      {true, false, false, DropEffect::kCopy},
      {false, true, false, DropEffect::kCopy},
      {true, true, false, DropEffect::kCopy},
  };
  for (const Case& c : cases) {
    const DragOffer offer = OfferFor(c.copyHeld, c.fixed);
    EXPECT_EQ(offer.moveAllowed, c.moveAllowed) << c.copyHeld << c.fixed;
    EXPECT_EQ(offer.preferred, c.preferred) << c.copyHeld << c.fixed;
  }
}

TEST(DropRulesTest, DefaultIsAMoveOnTheSameDriveElseACopy) {
  struct Case {
    std::vector<std::string> sources;
    const char* target;
    DropEffect effect;
  };
  // A move needs every source on the target's drive. The drive letter is compared without case, so
  // "d:" matches "D:". One source on another drive, or an empty source, makes it a copy.
  const Case cases[] = {
      {{"D:\\a\\f.txt"}, "D:\\b", DropEffect::kMove},
      {{"d:\\a\\f.txt", "D:\\g"}, "D:\\", DropEffect::kMove},
      {{"E:\\a\\f.txt"}, "D:\\b", DropEffect::kCopy},
      {{"D:\\a\\f.txt", "E:\\g"}, "D:\\b", DropEffect::kCopy},
      {{""}, "D:\\b", DropEffect::kCopy},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DefaultEffect(c.sources, c.target), c.effect) << c.sources.front() << c.target;
  }
}

TEST(DropRulesTest, CtrlForcesCopyShiftForcesMoveElseTheProposalStays) {
  // Ctrl wins when both keys are held; with neither key, the proposal passes through unchanged.
  EXPECT_EQ(EffectFor(DropEffect::kMove, true, false), DropEffect::kCopy);
  EXPECT_EQ(EffectFor(DropEffect::kMove, true, true), DropEffect::kCopy);
  EXPECT_EQ(EffectFor(DropEffect::kCopy, false, true), DropEffect::kMove);
  EXPECT_EQ(EffectFor(DropEffect::kCopy, false, false), DropEffect::kCopy);
  EXPECT_EQ(EffectFor(DropEffect::kMove, false, false), DropEffect::kMove);
}

TEST(DropRulesTest, ChecksTheTargetAgainstTheItem) {
  struct Case {
    const char* source;
    const char* target;
    DropEffect effect;
    DropCheck check;
  };
  // A trailing backslash and the drive letter's case are ignored when comparing. A subtree match
  // needs a separator after the item's path, and a drive root contains everything on its drive.
  // "D:" and "D:\\" name the same root.
  const Case cases[] = {
      {"D:\\a", "D:\\a", DropEffect::kCopy, DropCheck::kOntoItself},
      {"D:\\a\\", "d:\\a", DropEffect::kMove, DropCheck::kOntoItself},
      {"D:\\a", "D:\\a\\b", DropEffect::kMove, DropCheck::kIntoOwnSubtree},
      {"D:\\a", "D:\\a\\b\\c", DropEffect::kCopy, DropCheck::kIntoOwnSubtree},
      {"D:\\", "D:\\x", DropEffect::kCopy, DropCheck::kIntoOwnSubtree},
      // A sibling whose name starts with the item's name is no child of it.
      {"D:\\a", "D:\\ab", DropEffect::kMove, DropCheck::kFine},
      // Names are case-sensitive: "A" is another folder than "a".
      {"D:\\a", "D:\\A\\b", DropEffect::kMove, DropCheck::kFine},
      {"D:\\a\\f.txt", "D:\\a", DropEffect::kMove, DropCheck::kAlreadyThere},
      {"D:\\f.txt", "D:\\", DropEffect::kMove, DropCheck::kAlreadyThere},
      {"D:\\f.txt", "D:", DropEffect::kMove, DropCheck::kAlreadyThere},
      // A copy into its own folder is the caller's to refuse by the existing name.
      {"D:\\a\\f.txt", "D:\\a", DropEffect::kCopy, DropCheck::kFine},
      {"D:\\a\\f.txt", "D:\\b", DropEffect::kMove, DropCheck::kFine},
      {"D:\\a\\f.txt", "E:\\a", DropEffect::kMove, DropCheck::kFine},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CheckDrop(c.source, c.target, c.effect), c.check) << c.source << " -> " << c.target;
  }
}

TEST(DropRulesTest, TargetIsTheFolderJoinedWithTheName) {
  // The source's last name, ignoring a trailing backslash, is joined to the folder with one
  // backslash. A drive root source contributes its letter without the colon.
  EXPECT_EQ(TransferTarget("D:\\b", "D:\\a\\f.txt"), "D:\\b\\f.txt");
  EXPECT_EQ(TransferTarget("D:\\b\\", "D:\\a\\sub\\"), "D:\\b\\sub");
  EXPECT_EQ(TransferTarget("D:\\", "E:\\x\\Name"), "D:\\Name");
  EXPECT_EQ(TransferTarget("D:", "E:\\x"), "D:\\x");
  EXPECT_EQ(TransferTarget("D:\\b", "E:\\"), "D:\\b\\E");
}

TEST(DropRulesTest, TransferQuestionNamesTheItemAndTheTarget) {
  const struct {
    const char* source;
    const char* target;
    DropEffect effect;
    const char* question;
  } kCases[] = {
      {"D:\\docs\\a.txt", "D:\\dest", DropEffect::kMove,
       "Are you sure you want to move 'a.txt' to 'dest'"},
      {"D:\\docs\\sub\\", "E:\\x\\y\\", DropEffect::kCopy,
       "Are you sure you want to copy 'sub' to 'y'"},
      {"D:\\", "E:\\backup", DropEffect::kCopy, "Are you sure you want to copy 'D:\\' to 'backup'"},
      {"D:", "E:\\backup", DropEffect::kCopy, "Are you sure you want to copy 'D:' to 'backup'"},
      {"D:\\a.txt", "E:", DropEffect::kMove, "Are you sure you want to move 'a.txt' to 'E:\\'"},
      {"D:\\a.txt", "E:\\", DropEffect::kMove, "Are you sure you want to move 'a.txt' to 'E:\\'"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(TransferQuestion(c.source, c.target, c.effect), c.question) << c.source;
  }
}

}  // namespace
}  // namespace kavo::window
