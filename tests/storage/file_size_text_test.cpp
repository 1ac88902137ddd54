#include "storage/file_size_text.h"

#include <gtest/gtest.h>

namespace kavo {
namespace {

struct SizeCase {
  double bytes;
  const char* text;
};

constexpr SizeCase kSizeCases[] = {
    {0, "0 Bytes"},
    {1023, "1023 Bytes"},
    {1023.5, ""},  // between the byte and the kilobyte ranges
    {-1, ""},
    {1024, "1.00 KB"},
    {1536, "1.50 KB"},
    {1048575, "1,024.00 KB"},  // rounds up, still in kilobytes
    {1048576, "1.00 MB"},      // 7 digits: two decimals
    {5000000, "4.77 MB"},
    {50000000, "47.7 MB"},  // 8 digits: one
    {500000000, "477 MB"},  // 9 digits: none
    {1073741823, "1,024 MB"},
    {1073741824, "1.00 GB"},
    {2147483648.0, "2.00 GB"},
    {5497558138880.0, "5,120.00 GB"},
};

TEST(FormatFileSizeTest, RangesDecimalsAndGrouping) {
  for (const SizeCase& c : kSizeCases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(FormatFileSize(c.bytes), c.text);
  }
}

}  // namespace
}  // namespace kavo
