#pragma once

// The filter menu of the folder listing: the search box text doubles as the listing filter,
// and files matching it are listed first. "All Files of Selected Type", "Select Type" (one
// entry per file type of the listed items), "Edit" and "Reset" each set that text and list
// the folder again.

#include <QMenu>
#include <string>

namespace kavo::window {

class BrowserWindow;

class FilterMenu : public QMenu {
  Q_OBJECT

 public:
  explicit FilterMenu(BrowserWindow& window, QWidget* parent = nullptr);

  // Names the selected item's type in "All Files of Selected Type" and fills "Select Type"
  // from the listed items; runs each time the menu opens.
  void Prepare();

  void ShowSelectedType();                  // "." + the selected item's extension
  void Edit();                              // the filter typed by hand
  void Reset();                             // no filter
  void ChooseType(const std::string& tag);  // a "Select Type" entry, tagged "." + extension

  QAction* SelectedTypeAction() const { return selectedType_; }
  QMenu* TypeMenu() const { return types_; }

 private:
  void PrepareSelectedType(const std::string& key);
  void PrepareTypes(const std::string& key);
  void Apply(const std::string& text);
  std::string PresentText() const;

  BrowserWindow& window_;
  QAction* selectedType_ = nullptr;
  QMenu* types_ = nullptr;
  std::string selectedExtension_;
};

}  // namespace kavo::window
