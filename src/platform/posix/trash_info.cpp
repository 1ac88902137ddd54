/*
 * Builds the text of a .trashinfo record. PercentEncodePath turns the recorded path into URL form
 * byte by byte, FormatDeletionDate renders the local time, and TrashInfoText joins the header,
 * Path= and DeletionDate= lines.
 */
#include "platform/posix/trash_info.h"

#include <array>

namespace kavo::platform::posix {

namespace {

constexpr std::string_view kHexDigits = "0123456789ABCDEF";
constexpr std::string_view kUnreservedMarks = "-_.!~*'()";
constexpr unsigned kNibbleBits = 4;
constexpr unsigned kNibbleMask = 0xF;

bool KeepsAsIs(char c) {
  const bool alphaNumeric =
      (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  return alphaNumeric || c == '/' || kUnreservedMarks.find(c) != std::string_view::npos;
}

}  // namespace

std::string PercentEncodePath(std::string_view hostPath) {
  std::string out;
  out.reserve(hostPath.size());
  for (char c : hostPath) {
    if (KeepsAsIs(c)) {
      out += c;
      continue;
    }
    const auto byte = static_cast<unsigned char>(c);
    out += '%';
    // The high nibble picks the first hex digit and the low nibble the second: byte 0xC3 gives
    // "%C3", and a space (0x20) gives "%20".
    out += kHexDigits[byte >> kNibbleBits];
    out += kHexDigits[byte & kNibbleMask];
  }
  return out;
}

std::string FormatDeletionDate(const std::tm& local) {
  std::array<char, kDeletionDateChars + 1> buffer{};
  // The buffer holds the 19 characters plus the terminating NUL. strftime returns the count
  // written without the NUL, so no trailing byte gets into the string.
  const std::size_t written =
      std::strftime(buffer.data(), buffer.size(), kDeletionDateFormat.data(), &local);
  return std::string(buffer.data(), written);
}

std::string TrashInfoText(std::string_view pathValue, const std::tm& deletedLocal) {
  std::string text(kTrashInfoHeader);
  text += '\n';
  text += kTrashInfoPathKey;
  text += PercentEncodePath(pathValue);
  text += '\n';
  text += kTrashInfoDateKey;
  text += FormatDeletionDate(deletedLocal);
  text += '\n';
  return text;
}

}  // namespace kavo::platform::posix
