// The texts of the status bar's totals panels and of the My Computer summary.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "search/place_listing.h"

namespace kavo::window {

// A count grouped in thousands ("1,234"); 0 shows as nothing.
std::string CountText(std::uint64_t count);

// Panel 2 of a folder: "Total: 1,234 Files (1.21 MB)    ", with " Filtered" before " Files"
// while a filter text is set. The blanks keep the text clear of the next panel.
std::string FolderTotalsText(std::uint64_t files, bool filtered, std::uint64_t bytes);
// Panel 2 of a search result list: "Total: 12 Items(3.00 KB)    ".
std::string SearchTotalsText(std::uint64_t items, std::uint64_t bytes);
// Panel 3 of a drive or an image: "C: 1.20 GB Free, 20.0 GB total".
std::string DriveTotalsText(std::string_view label, std::uint64_t freeBytes,
                            std::uint64_t totalBytes);
// Panel 3 of My Computer, over the fixed drives ("C;D"): "C;D 1.20 GB Free, 20.0 GB Total".
std::string MyComputerTotalsText(std::string_view fixedLetters, std::uint64_t freeBytes,
                                 std::uint64_t totalBytes);
// A fixed drive as My Computer's summary counts it.
struct FixedDrive {
  char letter = 'C';
  std::uint32_t serial = 0;  // the file system's; 0 when unknown
  std::uint64_t freeBytes = 0;
  std::uint64_t totalBytes = 0;
};

struct FixedDriveTotals {
  std::string letters;  // "C;D": every drive
  std::uint64_t freeBytes = 0;
  std::uint64_t totalBytes = 0;
};

// Adds up the space of the drives, each file system once: several letters may name one file
// system (folders made drives, mounts of one device), and its space is there only once. A
// drive whose serial is unknown counts on its own.
FixedDriveTotals SumFixedDrives(const std::vector<FixedDrive>& drives);

// What the person is told when a place cannot be shown: a place that does not exist, a drive
// that does not answer, a folder that may not be read; any other failure in the listing's own
// words ("The disk image of D: is damaged. ..."), which the listing gives for what it checked.
std::string PlaceProblemText(search::ListStatus status, std::string_view error,
                             std::string_view place);

// Said when a file inside a disk image is opened: it is a record of the drive, not on disk.
std::string FileInImageText(std::string_view name, std::string_view imageLabel);

// The drive label of a place inside a disk image: "Archives\HD\C:\Windows" -> "C:".
std::string ImageDriveLabel(std::string_view archivesPath);

}  // namespace kavo::window
