// The drive table: which host folder each drive letter stands for.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kavo::platform {

struct DriveEntry {
  char letter = 'C';     // upper case
  std::string hostRoot;  // absolute host path, no trailing "/" except for "/" itself
  std::string kindCode;  // "" = detect; else "UN","RM","HD","ND","CD", or "RAM" (a RAM disk)
  bool alias = false;    // a folder mounted as a drive
};

class DriveTable {
 public:
  // C: is the host root; further user-data mounts of `mountInfo` (the text of
  // /proc/self/mountinfo) take the next free letters from D:; `kavoDrives` (the value of
  // KAVO_DRIVES, "D:=/srv/data;E:=/tmp/stick:RM") adds or replaces entries.
  // The letters KAVO_DRIVES names are taken before the mounts get theirs, and a mount point
  // that is already a drive's root gets no second letter; malformed items are ignored (the
  // live table warns about them, see KavoDrivesProblems). Pure: reads no disk (the live table
  // also drops bind mounts of single files).
  static DriveTable Build(std::string_view mountInfo, std::string_view kavoDrives);

  const std::vector<DriveEntry>& Entries() const { return entries_; }  // sorted by letter
  const DriveEntry* Find(char letter) const;                           // any case
  // The drive whose host root holds `hostPath` (longest root wins).
  const DriveEntry* FindByHostPath(std::string_view hostPath) const;

  void Set(DriveEntry entry);  // adds or replaces the entry of entry.letter
  bool Remove(char letter);

 private:
  std::vector<DriveEntry> entries_;
};

// The items of a KAVO_DRIVES value that the table ignores, each as "'ITEM': why". Blank items
// are no problem. The process-wide table writes these to standard error once per process
// (once per value of KAVO_DRIVES) when it is built.
std::vector<std::string> KavoDrivesProblems(std::string_view kavoDrives);

// The process-wide table, built on first use from this machine's mounts, the folders mounted
// as drives (kept in the program folder) and KAVO_DRIVES.
const DriveTable& Drives();
// Builds it again (after KAVO_DRIVES or the mounts changed).
void ReloadDrives();

}  // namespace kavo::platform
