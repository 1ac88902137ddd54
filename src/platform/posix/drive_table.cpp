#include "platform/drive_table.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <optional>

#include "platform/posix/drive_letter.h"
#include "platform/posix/host_io.h"
#include "platform/posix/host_path.h"
#include "platform/posix/mount_info.h"
#include "platform/posix/mounted_drives.h"
#include "platform/posix/program_host_folder.h"

namespace kavo::platform {

namespace {

constexpr char kHostRootLetter = 'C';
constexpr char kFirstMountLetter = 'D';
constexpr char kLastLetter = 'Z';
// A RAM disk has no code of its own; "RAM" names one in KAVO_DRIVES.
constexpr std::array<std::string_view, 6> kKindCodes = {"UN", "RM", "HD", "ND", "CD", "RAM"};
constexpr std::string_view kLineEnd = "\r\n";  // as in the program's other text files

std::optional<std::string> KindCode(std::string_view code) {
  std::string upper;
  for (char c : code) upper += posix::ToUpperAscii(c);
  if (std::find(kKindCodes.begin(), kKindCodes.end(), upper) == kKindCodes.end()) {
    return std::nullopt;
  }
  return upper;
}

// The letter of "D:=rest" (upper case), with `rest` left in `item`.
std::optional<char> TakeLetterPrefix(std::string_view& item) {
  item.remove_prefix(std::min(item.find_first_not_of(" \t"), item.size()));
  if (item.size() < 4 || !posix::IsDriveLetter(item[0]) || item.substr(1, 2) != ":=") {
    return std::nullopt;
  }
  const char letter = posix::ToUpperAscii(item[0]);
  item.remove_prefix(3);
  return letter;
}

// Why an item has no "LETTER:=" in front.
std::string LetterProblem(std::string_view item) {
  item.remove_prefix(std::min(item.find_first_not_of(" \t"), item.size()));
  if (item.size() >= 3 && item.substr(1, 2) == ":=") {
    if (!posix::IsDriveLetter(item[0])) {
      return "'" + std::string(1, item[0]) + "' is not a drive letter (A to Z)";
    }
    return "no host folder after '" + std::string(item.substr(0, 3)) + "'";
  }
  return "not of the form LETTER:=/host/folder";
}

// "D:=/srv/data" or "E:=/tmp/stick:RM". A ":" in the root needs a kind code after it. `why`
// tells what is wrong with an item that is neither.
std::optional<DriveEntry> ParseDriveItem(std::string_view item, std::string& why) {
  std::string_view rest = item;
  const std::optional<char> letter = TakeLetterPrefix(rest);
  if (!letter) {
    why = LetterProblem(item);
    return std::nullopt;
  }
  DriveEntry entry;
  entry.letter = *letter;
  std::string_view root = rest;
  if (const std::size_t colon = root.rfind(':'); colon != std::string_view::npos) {
    const std::optional<std::string> kind = KindCode(root.substr(colon + 1));
    if (!kind) {
      why = "'" + std::string(root.substr(colon + 1)) +
            "' is not a drive kind (UN, RM, HD, ND, CD or RAM)";
      return std::nullopt;
    }
    entry.kindCode = *kind;
    root = root.substr(0, colon);
  }
  if (!root.starts_with('/')) {
    why = "'" + std::string(root) + "' is not an absolute host folder";
    return std::nullopt;
  }
  entry.hostRoot = posix::NormaliseHostPath(root);
  return entry;
}

// Calls onItem(item) for each ";"-separated item of a KAVO_DRIVES value that is not blank.
template <typename OnItem>
void ForEachKavoDrivesItem(std::string_view value, OnItem&& onItem) {
  while (!value.empty()) {
    const std::size_t end = value.find(';');
    const std::string_view item = value.substr(0, end);
    if (item.find_first_not_of(" \t") != std::string_view::npos) onItem(item);
    value.remove_prefix(end == std::string_view::npos ? value.size() : end + 1);
  }
}

std::vector<DriveEntry> ParseKavoDrives(std::string_view value) {
  std::vector<DriveEntry> entries;
  std::string why;
  ForEachKavoDrivesItem(value, [&](std::string_view item) {
    if (auto entry = ParseDriveItem(item, why)) entries.push_back(std::move(*entry));
  });
  return entries;
}

// Each problem of a KAVO_DRIVES value goes to standard error once per process, however
// often the table is built again from the same value.
void WarnAboutKavoDrives(std::string_view value) {
  static std::mutex mutex;
  static std::string warnedValue;
  std::lock_guard lock(mutex);
  if (value == warnedValue) return;
  warnedValue = value;
  for (const std::string& problem : KavoDrivesProblems(value)) {
    std::fprintf(stderr, "KAVO_DRIVES: ignored %s\n", problem.c_str());
  }
}

std::optional<char> NextFreeLetter(const DriveTable& table) {
  for (char letter = kFirstMountLetter; letter <= kLastLetter; ++letter) {
    if (table.Find(letter) == nullptr) return letter;
  }
  return std::nullopt;
}

// An alias does not count: a stick mounted as a folder alias keeps its own letter too.
bool HasRoot(const DriveTable& table, std::string_view hostRoot) {
  const auto& entries = table.Entries();
  return std::any_of(entries.begin(), entries.end(), [&](const DriveEntry& entry) {
    return !entry.alias && entry.hostRoot == hostRoot;
  });
}

std::optional<DriveEntry> ParseMountedDriveLine(std::string_view line) {
  const std::optional<char> letter = TakeLetterPrefix(line);
  if (!letter || *letter == kHostRootLetter || !line.starts_with('/')) return std::nullopt;
  return DriveEntry{*letter, posix::NormaliseHostPath(line), "", true};
}

// Letters named in KAVO_DRIVES are taken first, so that a test drive never hides a mounted
// stick: the mounts take the letters that are still free.
void AddMounts(DriveTable& table, const std::vector<posix::MountEntry>& mounts) {
  for (const posix::MountEntry& mount : mounts) {
    if (HasRoot(table, mount.mountPoint)) continue;
    const std::optional<char> letter = NextFreeLetter(table);
    if (!letter) return;
    table.Set({*letter, mount.mountPoint, "", false});
  }
}

DriveTable BuildFromThisMachine() {
  std::error_code ec;
  const std::string mountInfo = posix::ReadThisMachinesMountInfo();
  // A missing or unreadable list only means that no folder is mounted as a drive.
  const std::string mounted = posix::ReadHostFile(posix::MountedDrivesHostPath(), ec);
  const char* kavoDrives = std::getenv("KAVO_DRIVES");
  WarnAboutKavoDrives(kavoDrives ? kavoDrives : "");
  return posix::BuildDriveTable(mountInfo, kavoDrives ? kavoDrives : "", mounted,
                                posix::IsHostFolder);
}

// Every table ever built stays alive, so that a reference from Drives() held by another
// thread stays valid across a reload; a reload is rare and a table is small.
struct LiveTables {
  std::mutex mutex;
  std::deque<DriveTable> built;
};

LiveTables& Live() {
  static LiveTables tables;
  return tables;
}

}  // namespace

std::vector<std::string> KavoDrivesProblems(std::string_view kavoDrives) {
  std::vector<std::string> problems;
  std::string why;
  ForEachKavoDrivesItem(kavoDrives, [&](std::string_view item) {
    if (!ParseDriveItem(item, why)) problems.push_back("'" + std::string(item) + "': " + why);
  });
  return problems;
}

DriveTable posix::BuildDriveTable(std::string_view mountInfo, std::string_view kavoDrives,
                                  const std::function<bool(const std::string&)>& isFolder) {
  return BuildDriveTable(mountInfo, kavoDrives, "", isFolder);
}

// KAVO_DRIVES names its letters explicitly, so it wins over an alias kept from an earlier run;
// both win over the mounts, which only take the letters still free.
DriveTable posix::BuildDriveTable(std::string_view mountInfo, std::string_view kavoDrives,
                                  std::string_view mountedDrives,
                                  const std::function<bool(const std::string&)>& isFolder) {
  DriveTable table;
  table.Set({kHostRootLetter, "/", "", false});
  for (DriveEntry& entry : ParseMountedDrives(mountedDrives)) table.Set(std::move(entry));
  for (DriveEntry& entry : ParseKavoDrives(kavoDrives)) table.Set(std::move(entry));
  AddMounts(table, SelectDriveMounts(ParseMountInfo(mountInfo), isFolder));
  return table;
}

std::string posix::MountedDrivesHostPath() {
  return ProgramHostFolder() + "/" + std::string(kMountedDrivesFileName);
}

std::vector<DriveEntry> posix::ParseMountedDrives(std::string_view text) {
  std::vector<DriveEntry> entries;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (auto entry = ParseMountedDriveLine(line)) entries.push_back(std::move(*entry));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  return entries;
}

std::string posix::FormatMountedDrives(const std::vector<DriveEntry>& aliases) {
  std::string text;
  for (const DriveEntry& alias : aliases) {
    text += alias.letter;
    text += ":=";
    text += alias.hostRoot;
    text += kLineEnd;
  }
  return text;
}

DriveTable DriveTable::Build(std::string_view mountInfo, std::string_view kavoDrives) {
  return posix::BuildDriveTable(mountInfo, kavoDrives, [](const std::string&) { return true; });
}

const DriveEntry* DriveTable::Find(char letter) const {
  letter = posix::ToUpperAscii(letter);
  for (const DriveEntry& entry : entries_) {
    if (entry.letter == letter) return &entry;
  }
  return nullptr;
}

const DriveEntry* DriveTable::FindByHostPath(std::string_view hostPath) const {
  const DriveEntry* best = nullptr;
  for (const DriveEntry& entry : entries_) {
    if (!posix::IsUnderRoot(hostPath, entry.hostRoot)) continue;
    if (best == nullptr || entry.hostRoot.size() > best->hostRoot.size()) best = &entry;
  }
  return best;
}

void DriveTable::Set(DriveEntry entry) {
  entry.letter = posix::ToUpperAscii(entry.letter);
  const auto at = std::lower_bound(
      entries_.begin(), entries_.end(), entry.letter,
      [](const DriveEntry& existing, char letter) { return existing.letter < letter; });
  if (at != entries_.end() && at->letter == entry.letter) {
    *at = std::move(entry);
  } else {
    entries_.insert(at, std::move(entry));
  }
}

bool DriveTable::Remove(char letter) {
  letter = posix::ToUpperAscii(letter);
  const auto removed = std::remove_if(entries_.begin(), entries_.end(),
                                      [letter](const DriveEntry& e) { return e.letter == letter; });
  if (removed == entries_.end()) return false;
  entries_.erase(removed, entries_.end());
  return true;
}

const DriveTable& Drives() {
  LiveTables& live = Live();
  std::lock_guard lock(live.mutex);
  if (live.built.empty()) live.built.push_back(BuildFromThisMachine());
  return live.built.back();
}

void ReloadDrives() {
  DriveTable table = BuildFromThisMachine();
  LiveTables& live = Live();
  std::lock_guard lock(live.mutex);
  live.built.push_back(std::move(table));
}

}  // namespace kavo::platform
