// Where a single-instance claim keeps its socket and its lock file.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace kavo::platform::posix {

struct InstancePaths {
  std::string socket;  // the listener of the holder
  std::string lock;    // flock'ed by the holder; never removed, or two could hold it at once
};

// $XDG_RUNTIME_DIR/kavolane-<name>.sock and .lock when that variable names a folder; else
// <fallbackParent>/kavolane-<uid>/<name>.sock and .lock, in a folder that only this user may
// enter: it is made (mode 0700) when `create` is set, and refused (ec permission_denied) when
// it is a link or belongs to another user. Characters of `name` other than letters, digits,
// ".", "-" and "_" become "_". Nothing with ec set when the folder is missing or refused, or
// the socket path is too long for a socket address.
std::optional<InstancePaths> FindInstancePaths(std::string_view name,
                                               std::string_view fallbackParent, bool create,
                                               std::error_code& ec);

}  // namespace kavo::platform::posix
