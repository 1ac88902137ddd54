// Lexical helpers over host paths ("/"-separated). They never touch the disk.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kavo::platform::posix {

// The names of `path` split at any of `separators`, with empty names and "." dropped and ".."
// taking back the name before it (never climbing above the start).
std::vector<std::string_view> SplitNormalised(std::string_view path, std::string_view separators);

// An absolute form of `path`: a relative path is taken from the current folder; repeated
// separators, "." and ".." are resolved lexically; no trailing "/" except for "/" itself.
std::string NormaliseHostPath(std::string_view path);

// `root` (normalised) followed by `names`.
std::string JoinHostPath(std::string_view root, const std::vector<std::string>& names);

// The last name of a normalised path ("" for "/"), and everything before it ("/" for a name
// directly under the root).
std::string_view LastName(std::string_view normalised);
std::string_view ParentPath(std::string_view normalised);

// True when `path` is `root` or lies below it (a prefix ending at a name boundary).
bool IsUnderRoot(std::string_view path, std::string_view root);

}  // namespace kavo::platform::posix
