// Logical paths are the program's own (C:\dir\name, drive letters, "\" separators); host
// paths are what the operating system opens. Only the platform layer knows host paths.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kavo::platform {

// Maps a logical path (drive letter + ":" + "\"-separated names; "/" is accepted as a
// separator too) to a host path through the drive table. Empty when the path names no drive
// of the table or is not absolute.
std::optional<std::string> ToHostPath(std::string_view logical);

// Maps an absolute host path to its logical path: the drive whose host root holds it (the
// longest root wins), then each name mapped with HostNameToLogical.
std::string ToLogicalPath(std::string_view host);

// One name (no separators). Characters a Windows name cannot hold (\ : * ? " < > |) become
// U+F000 + their code; bytes that are not valid UTF-8 become U+F080 + (byte - 0x80), so that
// every host name round-trips and none can break the record format.
std::string HostNameToLogical(std::string_view hostName);
std::string LogicalNameToHost(std::string_view logicalName);

}  // namespace kavo::platform
