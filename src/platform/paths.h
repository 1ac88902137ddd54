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
// Repeated separators collapse, "." names are dropped and ".." takes back the name before it
// (never climbing above the drive). A UNC path (\\server\share) has no host path yet; nor
// has a name that would map to "." or ".." or hold "/" or NUL on the host.
std::optional<std::string> ToHostPath(std::string_view logical);

// Maps an absolute host path to its logical path: the drive whose host root holds it (the
// longest root wins), then each name mapped with HostNameToLogical.
// A relative path is taken from the current folder. The root of a drive is "X:\"; a path on
// no drive of the table gives "".
std::string ToLogicalPath(std::string_view host);

// One name (no separators). Characters a Windows name cannot hold (\ : * ? " < > |) become
// U+F000 + their code; bytes that are not valid UTF-8 become U+F080 + (byte - 0x80), so that
// every host name round-trips and none can break the record format. Control characters
// U+0001..U+001F, which Windows names cannot hold either, are escaped the same way, and a
// host name holding a code point of U+F000..U+F0FF itself keeps it as escaped bytes, so that
// the mapping stays one-to-one.
std::string HostNameToLogical(std::string_view hostName);
// A text that stands for names (what a search looks for) in the form logical names hold
// them: mapped as HostNameToLogical maps a name, except for the ASCII characters in `keep`
// (the wildcards "*" and "?"), which stay as they are.
std::string HostTextToLogical(std::string_view text, std::string_view keep);
std::string LogicalNameToHost(std::string_view logicalName);

}  // namespace kavo::platform
