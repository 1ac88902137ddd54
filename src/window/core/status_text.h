// The texts of the status bar's totals panels and of the My Computer summary.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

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
// The drive label of a place inside a disk image: "Archives\HD\C:\Windows" -> "C:".
std::string ImageDriveLabel(std::string_view archivesPath);

}  // namespace kavo::window
