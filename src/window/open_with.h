#pragma once

// The "Open With" menu: the applications the desktop registers for a file's type, the
// default one first, each starting that application with the file.

#include <QString>
#include <functional>
#include <string>
#include <vector>

class QMenu;

namespace kavo::window {

// The MIME types of a file (logical path): its own type first, then those it is a kind of.
std::vector<std::string> MimeTypesOf(const QString& logicalPath);

// Empties `menu` and fills it with one entry per application for the file; choosing one
// starts it with the file, and a start that fails is told to `onProblem`. Without any
// application a single disabled entry says so.
void FillOpenWithMenu(QMenu* menu, const QString& logicalPath,
                      const std::function<void(const QString& problem)>& onProblem);

}  // namespace kavo::window
