// A folder read in two steps, for a listing that must show its first rows before every entry
// of a large folder has been looked at: first the names and kinds the folder itself records
// (one pass over the folder, no status call per entry), then an entry's details when they are
// wanted. On a cold disk the status calls are most of the cost of a listing.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/enumerate.h"

namespace kavo::platform {

// An entry as its folder records it.
struct FolderName {
  std::string name;  // logical name (see HostNameToLogical)
  // The bits the kind and name give, as FolderEntry has them: kAttrDirectory (a symbolic link
  // to a folder too), kAttrArchive, kAttrReparsePoint, kAttrHidden.
  std::uint32_t kindAttributes = 0;
  std::string hostName;        // as the host spells it; empty when that is `name`
  unsigned char hostKind = 0;  // the kind the folder records, in the host's terms
};

class FolderNames {
 public:
  FolderNames();
  ~FolderNames();  // closes the folder
  FolderNames(const FolderNames&) = delete;
  FolderNames& operator=(const FolderNames&) = delete;

  // Opens the folder `logicalPath` (giving up on the open after `deadline`) and hands each of
  // its names, never "." or "..", to onName in the order the host gives them; onName returning
  // false ends the reading with kStopped. The folder stays open for Details.
  ListResult Read(std::string_view logicalPath,
                  const std::function<bool(FolderName&& name)>& onName,
                  std::chrono::milliseconds deadline, std::error_code& ec);

  // Fills `entry` as ForEachInFolder would report the entry `name` of the folder read last;
  // false when the entry has gone since, or no folder is open.
  bool Details(const FolderName& name, FolderEntry& entry) const;

 private:
  struct Open;
  std::unique_ptr<Open> open_;
};

}  // namespace kavo::platform
