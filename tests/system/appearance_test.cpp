/*
 * Checks color numbers with red in the low byte, the round trip of the stored font text, and
 * ShiftColor's offsets, scaling, clamping and averaging.
 */
#include "system/appearance.h"

#include <gtest/gtest.h>

#include <string>

namespace kavo::startup {
namespace {

TEST(AppearanceTest, ColorNumbersKeepRedInTheLowByte) {
  EXPECT_EQ(RgbOfColorNumber(255), (Rgb{255, 0, 0}));
  // 200 + 200×256 + 255×65536 = 16763080.
  EXPECT_EQ(RgbOfColorNumber(16763080), (Rgb{200, 200, 255}));
  EXPECT_EQ(RgbOfColorNumber(kDefaultBackColor), (Rgb{255, 255, 255}));
  EXPECT_EQ(ColorNumberOf({200, 200, 255}), 16763080);
  EXPECT_EQ(ColorNumberOf({-5, 300, 0}), 0x00FF00);  // parts kept within 0..255
}

TEST(AppearanceTest, StoredFontReadsAndWritesBack) {
  // The text is name>size>bold; a missing bold field reads as false, while an empty name, a
  // non-numeric size or a negative size gives no font.
  const std::pair<const char*, std::optional<StoredFont>> cases[] = {
      {"DejaVu Sans>10>True", StoredFont{"DejaVu Sans", 10, true}},
      {"MS Sans Serif>8.25>False", StoredFont{"MS Sans Serif", 8.25, false}},
      {"Mono>9", StoredFont{"Mono", 9, false}},
      {"", std::nullopt},
      {">10>True", std::nullopt},
      {"Mono>big>True", std::nullopt},
      {"Mono>-3>False", std::nullopt},
  };
  for (const auto& [text, font] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(ParseStoredFont(text), font);
    if (font) {
      EXPECT_EQ(ParseStoredFont(StoredFontText(*font)), font);
    }
  }
  EXPECT_EQ(StoredFontText({"DejaVu Sans", 10, true}), "DejaVu Sans>10>True");
}

TEST(AppearanceTest, ShiftColorShadesAndAverages) {
  // Red and green move by the offsets, blue in proportion to itself.
  EXPECT_EQ(ShiftColor(ColorNumberOf({100, 100, 96}), 20, -20, 192, 1, false),
            ColorNumberOf({120, 80, 192}));
  // With zero offsets and 2 as the fifth argument, red and green are halved: 200 becomes 100 and
  // 100 becomes 50.
  EXPECT_EQ(ShiftColor(ColorNumberOf({200, 100, 0}), 0, 0, 0, 2, false),
            ColorNumberOf({100, 50, 0}));
  // 250 + 20 is clamped to 255, and 10 − 20 is clamped to 0.
  EXPECT_EQ(ShiftColor(ColorNumberOf({250, 10, 0}), 20, -20, 0, 0, false),
            ColorNumberOf({255, 0, 0}));
  // The true flag returns the mean of the three parts as a plain number: (30 + 60 + 90) / 3 = 60.
  EXPECT_EQ(ShiftColor(ColorNumberOf({30, 60, 90}), 0, 0, 0, 1, true), 60);
}

}  // namespace
}  // namespace kavo::startup
