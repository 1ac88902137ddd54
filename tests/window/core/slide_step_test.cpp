#include "window/core/slide_step.h"

#include <gtest/gtest.h>

namespace kavo::window {
namespace {

TEST(SlideStepTest, OneFrameMovesASixthOfTheRestPlusTheMinimum) {
  const struct {
    int value, finish;
    bool growing;
    int next;
  } cases[] = {
      {450, 3000, true, 450 + 425 + 27},  // 2550 / 6 = 425
      {2980, 3000, true, 2980 + 3 + 27},  // near the end the minimum step carries it
      {3000, 450, false, 3000 - 425 - 27},
      {460, 450, false, 460 - 1 - 27},  // -10 / 6 truncates to -1
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(testing::Message() << row.value << " -> " << row.finish);
    EXPECT_EQ(NextSlideValue(row.value, row.finish, row.growing), row.next);
  }
}

TEST(SlideStepTest, StopRule) {
  EXPECT_FALSE(SlideArrived(2982, 3000, true));
  EXPECT_TRUE(SlideArrived(2983, 3000, true));  // 17 short is close enough when growing
  EXPECT_FALSE(SlideArrived(449, 450, false));
  EXPECT_TRUE(SlideArrived(448, 450, false));  // shrinking goes 2 past the finish
}

TEST(SlideStepTest, FramesEndExactlyAndMoveOneWay) {
  const struct {
    int begin, finish;
  } cases[] = {{450, 3000}, {3000, 450}, {450, 480}, {100, 9000}, {9000, 0}};
  for (const auto& row : cases) {
    SCOPED_TRACE(testing::Message() << row.begin << " -> " << row.finish);
    const std::vector<SlideFrame> frames = SlideFrames(row.begin, row.finish, 0, 0);
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.back().value, row.finish);
    const bool growing = row.finish > row.begin;
    int previous = row.begin;
    for (size_t i = 0; i + 1 < frames.size(); ++i) {
      EXPECT_GT(frames[i].value, 0);
      EXPECT_EQ(frames[i].value > previous, growing) << "frame " << i;
      previous = frames[i].value;
    }
    // 15 ms frames: even the longest slide is over in well under half a second.
    EXPECT_LE(frames.size(), 25u);
  }
}

TEST(SlideStepTest, NoMotionWhenAlreadyThere) {
  const std::vector<SlideFrame> frames = SlideFrames(700, 700, 0, 0);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].value, 700);
}

TEST(SlideStepTest, CompanionGivesUpTheRoomTaken) {
  // The closed frame (450) opens to 3000 while the open one (3000) closes to 450.
  const std::vector<SlideFrame> frames = SlideFrames(450, 3000, 3000, 450);
  ASSERT_GE(frames.size(), 3u);
  EXPECT_EQ(frames[0].value, 902);
  EXPECT_EQ(frames[0].companion, 3000 + 450 - 902);
  for (size_t i = 0; i + 1 < frames.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(frames[i].value + frames[i].companion, 3450);  // the two together keep their room
  }
  EXPECT_EQ(frames.back().companion, 450);
}

TEST(SlideStepTest, CompanionWaitsUntilTheObjectHasTakenMoreThanItsFinal) {
  // The companion's final size is 1000: it gives up nothing until the object grew by more.
  const std::vector<SlideFrame> frames = SlideFrames(450, 3000, 3000, 1000);
  ASSERT_GE(frames.size(), 2u);
  EXPECT_EQ(frames[0].value, 902);  // grew by 452 only
  EXPECT_EQ(frames[0].companion, 0);
  bool gaveUp = false;
  for (const SlideFrame& frame : frames) gaveUp = gaveUp || frame.value - 450 > 1000;
  EXPECT_TRUE(gaveUp);
  EXPECT_EQ(frames.back().companion, 1000);
}

}  // namespace
}  // namespace kavo::window
