// Drive words: the kind of a path's drive, folders mounted as drives.
#include <string>
#include <system_error>

#include "platform/drive_facts.h"
#include "storage/utility_command.h"

namespace kavo {

namespace {

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// "D", "d:" or "D:\" name drive D; the system took the first character as the letter.
// The result stands where a task id stood: "1" (non-zero) when it worked, "0" when not.
std::string MountOrUnmount(std::string_view letterText, std::string_view folder) {
  if (letterText.empty() || !IsAsciiLetter(letterText.front())) return "0";
  std::error_code ec;
  const bool done = folder.empty() ? platform::UnmountFolder(letterText.front(), ec)
                                   : platform::MountFolder(letterText.front(), folder, ec);
  return done ? "1" : "0";
}

}  // namespace

void RegisterDriveWords(UtilityCommandTable& table) {
  table.Register("DrvTyp", [](UtilityContext&, std::string& a1, std::string&, std::string&) {
    return std::to_string(platform::DriveKindValue(a1));
  });
  table.Register("MDrv", [](UtilityContext&, std::string& a1, std::string& a2, std::string&) {
    return MountOrUnmount(a1, a2);
  });
}

}  // namespace kavo
