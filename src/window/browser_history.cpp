// Where the window has been: the back and forward lists and the current place's descriptor.

#include "window/browser_window.h"

namespace kavo::window {
namespace {

// A drive root is named by its drive ("D:"): after its "\" there is no name.
std::string_view LastName(std::string_view path) {
  while (path.ends_with('\\')) path.remove_suffix(1);
  const std::size_t slash = path.rfind('\\');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string BrowserWindow::DescribePlace() const {
  const std::string& mode = cells_[startup::kCellBrowseMode];
  if (mode.starts_with('S')) return SearchDescriptor(mode, selPath_);
  return PlaceDescriptor(LastName(curPath_), curPath_, selPath_, selectionIsFile_);
}

void BrowserWindow::RecordPlaceLeft() {
  if (curPath_.empty()) return;
  const std::string descriptor = DescribePlace();
  if (descriptor.size() > 1) history_.Push(descriptor);
}

std::string BrowserWindow::MoveInHistory(bool back, int steps) {
  const std::optional<std::string> target = history_.Move(back, steps, DescribePlace());
  if (!target) return {};
  movingInHistory_ = true;
  OpenFolder(EntryTarget(*target));
  movingInHistory_ = false;
  return *target;
}

}  // namespace kavo::window
