/*
 * Tests how a volume fade is planned in centibels and how centibels convert to a linear amplitude
 * and back.
 */
#include "window/core/volume_fade.h"

#include <gtest/gtest.h>

namespace kavo::window {
namespace {

TEST(VolumeFadeTest, LevelsStepDownToTheFloor) {
  // Starting at 0, the levels fall by 100 centibels each down to -3000, which gives 31 values.
  const std::vector<int> full = FadeLevels(0);
  ASSERT_EQ(full.size(), 31u);  // 0, -100, ..., -3000
  EXPECT_EQ(full.front(), 0);
  EXPECT_EQ(full[1], -100);
  EXPECT_EQ(full.back(), -3000);
  const struct {
    int start;
    size_t count;
    int last;
  } cases[] = {{-2950, 1, -2950}, {-3000, 1, -3000}, {-2900, 2, -3000}, {-1234, 18, -2934}};
  for (const auto& row : cases) {
    SCOPED_TRACE(row.start);
    const std::vector<int> levels = FadeLevels(row.start);
    ASSERT_EQ(levels.size(), row.count);
    EXPECT_EQ(levels.front(), row.start);
    EXPECT_EQ(levels.back(), row.last);
  }
  EXPECT_TRUE(FadeLevels(-3001).empty());  // already below: nothing to fade
}

// The checks match linear = 10^(centibels/2000). Zero or tiny amplitudes clamp to
// kFadeFloorCentibels.
TEST(VolumeFadeTest, LinearAndDecibelVolumesAgree) {
  EXPECT_DOUBLE_EQ(LinearVolume(0), 1.0);
  EXPECT_NEAR(LinearVolume(-2000), 0.1, 1e-12);  // -20 dB is a tenth of the amplitude
  EXPECT_NEAR(LinearVolume(-600), 0.501, 0.001);
  EXPECT_EQ(CentibelsOf(1.0), 0);
  EXPECT_EQ(CentibelsOf(0.1), -2000);
  EXPECT_EQ(CentibelsOf(0.0), kFadeFloorCentibels);
  EXPECT_EQ(CentibelsOf(1e-9), kFadeFloorCentibels);
  // A round trip through both conversions returns each whole-centibel level unchanged.
  for (int level : {0, -100, -1250, -3000}) {
    SCOPED_TRACE(level);
    EXPECT_EQ(CentibelsOf(LinearVolume(level)), level);
  }
}

}  // namespace
}  // namespace kavo::window
