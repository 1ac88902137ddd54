// Files on the clipboard as file managers put them there: text/uri-list (file URLs), the
// x-special/gnome-copied-files form that also says whether the files were cut, and the plain
// paths as text. Reading takes any of these forms, so files copied elsewhere paste here.
#pragma once

#include <string>
#include <vector>

class QMimeData;

namespace kavo::window {

struct ClipboardFiles {
  std::vector<std::string> hostPaths;  // absolute host paths, no trailing "/"
  bool cut = false;                    // the files are to be moved, not copied
};

// The clipboard data for `hostPaths`; the caller owns it (QClipboard takes it over).
QMimeData* MimeForFiles(const std::vector<std::string>& hostPaths, bool cut);

// The files the data holds; none for data that holds anything but local files.
ClipboardFiles FilesIn(const QMimeData* data);

}  // namespace kavo::window
