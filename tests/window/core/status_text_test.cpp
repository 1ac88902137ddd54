#include "window/core/status_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace kavo::window {
namespace {

TEST(CountTextTest, GroupsThousandsAndHidesZero) {
  const std::pair<std::uint64_t, const char*> cases[] = {
      {0, ""},
      {1, "1"},
      {999, "999"},
      {1000, "1,000"},
      {1234, "1,234"},
      {999999, "999,999"},
      {1000000, "1,000,000"},
      {18446744073709551615ull, "18,446,744,073,709,551,615"},
  };
  for (const auto& [count, text] : cases) {
    SCOPED_TRACE(count);
    EXPECT_EQ(CountText(count), text);
  }
}

TEST(TotalsTextTest, PanelTexts) {
  EXPECT_EQ(FolderTotalsText(1234, false, 5000000), "Total: 1,234 Files (4.77 MB)    ");
  EXPECT_EQ(FolderTotalsText(3, true, 1536), "Total: 3 Filtered Files (1.50 KB)    ");
  EXPECT_EQ(FolderTotalsText(0, false, 0), "Total:  Files (0 Bytes)    ");
  EXPECT_EQ(SearchTotalsText(12, 3072), "Total: 12 Items(3.00 KB)    ");
  EXPECT_EQ(DriveTotalsText("C:", 1073741824, 2147483648ull), "C: 1.00 GB Free, 2.00 GB total");
  EXPECT_EQ(MyComputerTotalsText("C;D", 500000000, 2147483648ull),
            "C;D 477 MB Free, 2.00 GB Total");
}

TEST(ImageDriveLabelTest, NameBeforeTheImageColon) {
  const std::pair<const char*, const char*> cases[] = {
      {"Archives\\HD\\C:\\Windows", "C:"},
      {"Archives\\HD\\C:", "C:"},
      {"Archives\\RM\\My Stick:\\a:b", "My Stick:"},  // the first colon ends the name
      {"Archives\\CD\\Backup", "Backup:"},
  };
  for (const auto& [path, label] : cases) {
    SCOPED_TRACE(path);
    EXPECT_EQ(ImageDriveLabel(path), label);
  }
}

}  // namespace
}  // namespace kavo::window
