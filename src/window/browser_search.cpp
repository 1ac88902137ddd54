// The search panel in the window: the search frame's content, the searches the window and
// its commands start, and stored searches opened as places.

#include "storage/text.h"
#include "storage/utility_command.h"
#include "window/browser_window.h"
#include "window/core/place_path.h"
#include "window/run.h"
#include "window/search_controller.h"

namespace kavo::window {

void BrowserWindow::MakeSearchFrame() {
  search_ = new SearchController(*this);
  side_->SetFrameContent(SideFrame::kSearch, search_->MakeFrame());
}

void BrowserWindow::StartSearch(const std::string& text, SearchTrigger trigger) {
  search_->Box()->setEditText(QString::fromStdString(text));
  search_->Request(text, trigger);
}

bool BrowserWindow::Searching() const { return search_->Running(); }

void BrowserWindow::StopSearch() { search_->Stop(); }

QComboBox* BrowserWindow::SearchBox() const { return search_->Box(); }

// "Search result for TEXT>PLACE>TEXT": the search runs again instead of a folder listing.
bool BrowserWindow::OpenStoredSearch(const std::string& key) {
  const PlaceRequest request = ParsePlaceRequest(key);
  if (request.searchText.empty()) return false;
  search_->Box()->setEditText(QString::fromStdString(request.searchText));
  const std::string place =
      request.searchFolder.empty() ? values_.MyComputerName : request.searchFolder;
  search_->RunPlace(request.searchText, place, SearchTrigger::kEnter);
  return true;
}

// "find" place, mode: one place searched; mode 1 walks its disk instead of reading its image.
void RegisterSearchWords(RunTable& table) {
  table.Register("find", [](BrowserWindow& window, std::string& svar, std::string& svar1) {
    if (svar.empty() || svar.starts_with('>')) return std::string();
    const bool full = LeadingNumber(svar1) == 1;
    const std::string text = window.SearchBox()->currentText().toStdString();
    window.search_->RunPlace(text, svar, full ? SearchTrigger::kFullSearch : SearchTrigger::kEnter);
    return std::string();
  });
}

}  // namespace kavo::window
