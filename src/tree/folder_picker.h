// The folder picker several commands open: a folder dialog over logical paths.
#pragma once

#include <QString>
#include <QWidget>
#include <optional>
#include <string>

namespace kavo::tree {

inline constexpr char kDefaultPickerTitle[] = "Select A Directory";
inline constexpr char kPickerObjectName[] = "kavoFolderPicker";

// Asks for a folder, starting at `startFolder` (a logical path; a trailing "\" is ignored).
// The chosen folder as a logical path, or nothing when cancelled or outside every drive.
// The dialog is Qt's own (named kPickerObjectName), so that tests can answer it.
std::optional<std::string> PickFolder(QWidget* owner, const QString& title,
                                      const std::string& startFolder);

}  // namespace kavo::tree
