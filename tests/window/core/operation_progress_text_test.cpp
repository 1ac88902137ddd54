/*
 * Checks OperationProgressText. It writes the verb and item name, then the item count, adding the
 * bytes done and total once a byte total is known. A speed and time-left line appears once bytes
 * have moved.
 */
#include "window/core/operation_progress_text.h"

#include <gtest/gtest.h>

namespace kavo::window {
namespace {

constexpr std::uint64_t kMB = 1024 * 1024;

// The last field is elapsed milliseconds. For example, 3 MB in 2000 ms is 1.50 MB/s, and the 1 MB
// left takes 0.67 s, shown rounded up as 1 second. Likewise, 100 MB left at 1.00 MB/s is 100 s,
// shown as 2 minutes. Counts of one take the singular.
TEST(OperationProgressTextTest, SaysWhatHowFarHowFastAndHowLong) {
  const struct {
    const char* what;
    OperationProgress progress;
    const char* text;
  } kCases[] = {
      {"items only (a delete)",
       {"Deleting", "a.txt", 2, 5, 0, 0, 900},
       "Deleting a.txt\n2 of 5 items"},
      {"no bytes yet: no speed",
       {"Copying", "big.iso", 0, 1, 0, 4 * kMB, 300},
       "Copying big.iso\n0 of 1 item, 0 Bytes of 4.00 MB"},
      {"a quarter in a second",
       {"Copying", "big.iso", 0, 1, kMB, 4 * kMB, 1000},
       "Copying big.iso\n0 of 1 item, 1.00 MB of 4.00 MB\n1.00 MB/s, about 3 seconds left"},
      {"a part second rounds up",
       {"Moving", "x", 3, 4, 3 * kMB, 4 * kMB, 2000},
       "Moving x\n3 of 4 items, 3.00 MB of 4.00 MB\n1.50 MB/s, about 1 second left"},
      {"minutes past one minute",
       {"Copying", "x", 1, 9, kMB, 101 * kMB, 1000},
       "Copying x\n1 of 9 items, 1.00 MB of 101 MB\n1.00 MB/s, about 2 minutes left"},
      {"done: nothing left",
       {"Copying", "x", 9, 9, 4 * kMB, 4 * kMB, 4000},
       "Copying x\n9 of 9 items, 4.00 MB of 4.00 MB\n1.00 MB/s, about 0 seconds left"},
  };
  for (const auto& c : kCases) EXPECT_EQ(OperationProgressText(c.progress), c.text) << c.what;
}

}  // namespace
}  // namespace kavo::window
