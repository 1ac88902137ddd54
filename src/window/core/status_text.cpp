/*
 * Formats the status bar's totals and messages. Sizes go through FormatFileSize, and counts are
 * grouped in thousands. SumFixedDrives adds up the fixed drives' space, counting each known serial
 * once. PlaceProblemText picks the message for a place that could not be listed, and
 * ImageDriveLabel takes a drive label out of a disk-image path.
 */
#include "window/core/status_text.h"

#include <string>
#include <unordered_set>

#include "storage/file_size_text.h"

namespace kavo::window {

namespace {

// Appended to both panel 2 texts.
constexpr std::string_view kPanelGap = "    ";

std::string SizeText(std::uint64_t bytes) { return FormatFileSize(static_cast<double>(bytes)); }

std::string FreeAndTotal(std::string_view label, std::uint64_t freeBytes, std::uint64_t totalBytes,
                         std::string_view totalWord) {
  std::string text(label);
  text += ' ' + SizeText(freeBytes) + " Free, " + SizeText(totalBytes) + ' ';
  text += totalWord;
  return text;
}

}  // namespace

std::string CountText(std::uint64_t count) {
  // With zero files, FolderTotalsText therefore shows no number after "Total: ".
  if (count == 0) return {};
  const std::string digits = std::to_string(count);
  std::string text;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes before each digit that has a multiple of three digits left: for 1234567, commas
    // come before indexes 1 and 4, giving "1,234,567".
    if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
    text += digits[i];
  }
  return text;
}

std::string FolderTotalsText(std::uint64_t files, bool filtered, std::uint64_t bytes) {
  std::string text = "Total: " + CountText(files);
  if (filtered) text += " Filtered";
  text += " Files (" + SizeText(bytes) + ")";
  text += kPanelGap;
  return text;
}

std::string SearchTotalsText(std::uint64_t items, std::uint64_t bytes) {
  std::string text = "Total: " + CountText(items) + " Items(" + SizeText(bytes) + ")";
  text += kPanelGap;
  return text;
}

std::string DriveTotalsText(std::string_view label, std::uint64_t freeBytes,
                            std::uint64_t totalBytes) {
  return FreeAndTotal(label, freeBytes, totalBytes, "total");
}

std::string MyComputerTotalsText(std::string_view fixedLetters, std::uint64_t freeBytes,
                                 std::uint64_t totalBytes) {
  return FreeAndTotal(fixedLetters, freeBytes, totalBytes, "Total");
}

FixedDriveTotals SumFixedDrives(const std::vector<FixedDrive>& drives) {
  FixedDriveTotals totals;
  // Holds the serials already added.
  std::unordered_set<std::uint32_t> counted;
  for (const FixedDrive& drive : drives) {
    // Every drive's letter is listed, duplicates of a file system too.
    if (!totals.letters.empty()) totals.letters += ';';
    totals.letters += drive.letter;
    // Serial 0 is never inserted, so every unknown drive adds its space. C and D with serial 7
    // give letters "C;D" but one drive's space.
    if (drive.serial != 0 && !counted.insert(drive.serial).second) continue;
    totals.freeBytes += drive.freeBytes;
    totals.totalBytes += drive.totalBytes;
  }
  return totals;
}

std::string PlaceProblemText(search::ListStatus status, std::string_view error,
                             std::string_view place) {
  // Every message shows the place in single quotes.
  const std::string quoted = "'" + std::string(place) + "'";
  switch (status) {
    case search::ListStatus::kNotFound:
      return "Cannot find " + quoted + ". Check the spelling and try again.";
    case search::ListStatus::kNotReady:
      return quoted + " is not accessible: the drive is not ready.";
    case search::ListStatus::kAccessDenied:
      return quoted + " is not accessible: access is denied.";
    // Any other status falls through to the listing's own text.
    default:
      break;
  }
  // Without that text, a general message is used.
  if (!error.empty()) return std::string(error);
  return quoted + " could not be listed.";
}

std::string FileInImageText(std::string_view name, std::string_view imageLabel) {
  return "'" + std::string(name) + "' is recorded in the disk image of " +
         std::string(imageLabel) + ". The file itself is on the drive; open it from there.";
}

std::string ImageDriveLabel(std::string_view archivesPath) {
  const std::string_view beforeColon = archivesPath.substr(0, archivesPath.find(':'));
  // Without a colon, the whole path is taken. "Archives\HD\C:\Windows" cuts to "Archives\HD\C",
  // then to "C", giving "C:".
  return std::string(beforeColon.substr(beforeColon.rfind('\\') + 1)) + ":";  // npos + 1 == 0
}

}  // namespace kavo::window
