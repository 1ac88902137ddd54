// A file of a disk image found again on a drive that is present: the image keeps where the
// file lay ("Archives\HD\D:\docs\a.txt"); any drive of the same kind that holds the same
// path now can stand for it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kavo::window {

// The first existing file "X:\docs\a.txt" for drives B to V of the image's kind; nothing for
// an image root, a kind folder, a folder path ending in "\" or a path outside the collection.
std::optional<std::string> FindPresentFile(std::string_view archivesPath);

}  // namespace kavo::window
