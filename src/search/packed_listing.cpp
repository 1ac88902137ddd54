/*
 * Packs a folder listing into one string and reads it back. The layout is a 4-byte entry count,
 * then for each entry a 25-byte head and the name's bytes, copied with memcpy in the machine's own
 * byte order so no field needs alignment. UnpackListing accepts a string only when its count,
 * heads and names use up every byte exactly.
 */
#include "search/packed_listing.h"

#include <cstdint>
#include <cstring>

namespace kavo::search {

namespace {

// Per entry: name length, attributes, size, time (ns since the epoch), flags, then the name.
struct PackedHead {
  std::uint32_t nameBytes;
  std::uint32_t attributes;
  std::uint64_t size;
  std::int64_t modified;
  std::uint8_t otherFileSystem;
};
// Fields are copied one by one at offsets 0, 4, 8, 16 and 24, so this is the packed size, not
// sizeof(PackedHead), which padding makes larger.
constexpr std::size_t kHeadBytes = 4 + 4 + 8 + 8 + 1;

void PutHead(std::string& out, const PackedHead& head) {
  const std::size_t at = out.size();
  out.resize(at + kHeadBytes);
  char* to = out.data() + at;
  std::memcpy(to, &head.nameBytes, 4);
  std::memcpy(to + 4, &head.attributes, 4);
  std::memcpy(to + 8, &head.size, 8);
  std::memcpy(to + 16, &head.modified, 8);
  std::memcpy(to + 24, &head.otherFileSystem, 1);
}

PackedHead ReadHead(const char* from) {
  PackedHead head{};
  std::memcpy(&head.nameBytes, from, 4);
  std::memcpy(&head.attributes, from + 4, 4);
  std::memcpy(&head.size, from + 8, 8);
  std::memcpy(&head.modified, from + 16, 8);
  std::memcpy(&head.otherFileSystem, from + 24, 1);
  return head;
}

}  // namespace

std::string PackListing(std::span<const platform::FolderEntry> entries) {
  // Room for the count plus every head and name, so the appends below never reallocate; three
  // entries named "a", "bc" and "" need 4 + 75 + 3 = 82 bytes.
  std::size_t bytes = sizeof(std::uint32_t);
  for (const platform::FolderEntry& entry : entries) bytes += kHeadBytes + entry.name.size();
  std::string out;
  out.reserve(bytes);
  const auto count = static_cast<std::uint32_t>(entries.size());
  out.append(reinterpret_cast<const char*>(&count), sizeof count);
  for (const platform::FolderEntry& entry : entries) {
    PutHead(out, {static_cast<std::uint32_t>(entry.name.size()), entry.attributes, entry.size,
                  static_cast<std::int64_t>(entry.modified.time_since_epoch().count()),
                  static_cast<std::uint8_t>(entry.otherFileSystem ? 1 : 0)});
    out.append(entry.name);
  }
  return out;
}

bool UnpackListing(std::string_view packed, std::vector<platform::FolderEntry>& out) {
  std::uint32_t count = 0;
  if (packed.size() < sizeof count) {
    out.clear();
    return false;
  }
  std::memcpy(&count, packed.data(), sizeof count);
  std::size_t at = sizeof count;
  // Every entry takes at least its head: a count past that is damage, not a size to make.
  if (count > (packed.size() - at) / kHeadBytes) {
    out.clear();
    return false;
  }
  out.resize(count);
  for (platform::FolderEntry& entry : out) {
    // Truncated input leaves the loop early with count still above zero, and the check below turns
    // that into failure.
    if (packed.size() - at < kHeadBytes) break;
    const PackedHead head = ReadHead(packed.data() + at);
    at += kHeadBytes;
    if (packed.size() - at < head.nameBytes) break;
    entry.name.assign(packed.data() + at, head.nameBytes);
    at += head.nameBytes;
    entry.attributes = head.attributes;
    entry.size = head.size;
    entry.modified = platform::FileTime(platform::FileTime::duration(head.modified));
    entry.otherFileSystem = head.otherFileSystem != 0;
    // Counts down the entries still expected; it reaches zero only when every one was read whole.
    --count;
  }
  if (count != 0 || at != packed.size()) {
    out.clear();
    return false;
  }
  return true;
}

}  // namespace kavo::search
