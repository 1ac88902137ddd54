/*
 * Tests the status bar texts against exact strings, trailing spaces included. CountText groups
 * digits by thousands and shows nothing for zero. The totals functions build the folder, search,
 * drive and My Computer lines from counts and 1024-based sizes. SumFixedDrives adds up drives
 * while counting each file system once. PlaceProblemText, FileInImageText and ImageDriveLabel turn
 * listing failures and disk image paths into messages.
 */
#include "window/core/status_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kavo::window {
namespace {

// The last row is the largest std::uint64_t, so the grouping must handle all twenty digits.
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

// Drives with the same non-zero serial share a file system and are added once, but every letter is
// listed, joined by ";". Serial 0 is unknown and each such drive counts. For example, C and E
// share serial 7 (1 GiB free of 4) and D has serial 9 (1 of 1), giving 2 GiB free of 5.
TEST(SumFixedDrivesTest, EachFileSystemCountsOnce) {
  constexpr std::uint64_t kGiB = 1073741824ull;
  struct Case {
    const char* name;
    std::vector<FixedDrive> drives;
    const char* letters;
    std::uint64_t freeBytes;
    std::uint64_t totalBytes;
  };
  const Case cases[] = {
      {"none", {}, "", 0, 0},
      {"two file systems", {{'C', 7, kGiB, 4 * kGiB}, {'D', 9, 2 * kGiB, 8 * kGiB}}, "C;D",
       3 * kGiB, 12 * kGiB},
      // Four letters on the root file system, as bind mounts and folders made drives give.
      {"one file system under four letters",
       {{'C', 7, kGiB, 4 * kGiB},
        {'D', 7, kGiB, 4 * kGiB},
        {'E', 7, kGiB, 4 * kGiB},
        {'F', 7, kGiB, 4 * kGiB}},
       "C;D;E;F", kGiB, 4 * kGiB},
      {"shared and own", {{'C', 7, kGiB, 4 * kGiB}, {'D', 9, kGiB, kGiB}, {'E', 7, kGiB, 4 * kGiB}},
       "C;D;E", 2 * kGiB, 5 * kGiB},
      {"unknown serials count on their own", {{'C', 0, kGiB, kGiB}, {'D', 0, kGiB, kGiB}}, "C;D",
       2 * kGiB, 2 * kGiB},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FixedDriveTotals totals = SumFixedDrives(c.drives);
    EXPECT_EQ(totals.letters, c.letters);
    EXPECT_EQ(totals.freeBytes, c.freeBytes);
    EXPECT_EQ(totals.totalBytes, c.totalBytes);
  }
}

// Not-found, not-ready and denied statuses get fixed wording around the path and ignore the error
// text. A failure shows its own error text as it is, or a generic line when that text is empty.
TEST(PlaceProblemTextTest, SaysWhatWentWrong) {
  using search::ListStatus;
  struct Case {
    ListStatus status;
    const char* error;
    const char* expected;
  };
  const Case cases[] = {
      {ListStatus::kNotFound, "no D:\\nope", "Cannot find 'D:\\nope'. Check the spelling and try again."},
      {ListStatus::kNotReady, "", "'D:\\nope' is not accessible: the drive is not ready."},
      {ListStatus::kAccessDenied, "Permission denied",
       "'D:\\nope' is not accessible: access is denied."},
      // The listing's own words for what it checked.
      {ListStatus::kFailed, "The disk image of D: is damaged. Refresh it to search it again.",
       "The disk image of D: is damaged. Refresh it to search it again."},
      {ListStatus::kFailed, "", "'D:\\nope' could not be listed."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(PlaceProblemText(c.status, c.error, "D:\\nope"), c.expected);
  }
  EXPECT_EQ(FileInImageText("letter.txt", "D:"),
            "'letter.txt' is recorded in the disk image of D:. The file itself is on the drive; "
            "open it from there.");
}

// The label is the component after the kind code, up to and including its first colon. A name
// without a colon has one added.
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
