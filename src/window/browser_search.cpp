// Placeholder until the search panel lands: nothing is searched yet.

#include "window/browser_window.h"
#include "window/run.h"

namespace kavo::window {

void BrowserWindow::MakeSearchFrame() {}
void BrowserWindow::StartSearch(const std::string&, SearchTrigger) {}
bool BrowserWindow::Searching() const { return false; }
void BrowserWindow::StopSearch() {}
QComboBox* BrowserWindow::SearchBox() const { return nullptr; }

void RegisterSearchWords(RunTable&) {}

}  // namespace kavo::window
