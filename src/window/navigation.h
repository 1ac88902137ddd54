#pragma once

// Moving between places without the folder tree: the main toolbar (back, forward and up with
// their history lists, the panel buttons and the Accessories, Tasks, Views and Display
// drop-downs), the "Go" strip at the right end of the address bar, and the address bar's
// keys, completion and drops.

#include <QObject>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "window/core/list_menu.h"
#include "window/core/toolbar_row.h"

class QAction;
class QKeyEvent;
class QLineEdit;
class QMenu;
class QMimeData;
class QStringListModel;
class QToolBar;
class QToolButton;

namespace kavo::window {

class BrowserWindow;
enum class SearchTrigger;

class Navigation : public QObject {
  Q_OBJECT

 public:
  // Opens a web address in the desktop's browser; false with `ec` set when it could not.
  using WebOpener = std::function<bool(const std::string& address, std::error_code& ec)>;
  using Searcher = std::function<void(const std::string& text, SearchTrigger trigger)>;

  // The main row goes into `mainStrip`; the Go strip is added to the address bar's own strip.
  Navigation(BrowserWindow& window, QToolBar* mainStrip);

  // "ti": builds row 0 (the main toolbar) or row 1 (the Go strip, with "Go" in front) from
  // the buttons' source text.
  void BuildRow(const std::string& buttons, int row);
  const std::vector<ToolbarButton>& Buttons(int row) const { return rows_.at(row).buttons; }
  QAction* Action(int row, std::string_view key) const;
  QToolButton* Button(int row, std::string_view key) const;
  QToolBar* Strip(int row) const { return rows_.at(row).strip; }
  // The button's drop-down, filled as it would be when opened now.
  QMenu* PreparedMenu(int row, std::string_view key);
  // Writes a button's menu list (the recently previewed files of "disp", the Tasks list of
  // the menu state). Until a Tasks list is written, it is worked out when the menu opens.
  void SetButtonMenu(int row, std::string_view key, std::string list);
  // A run-time list menu whose entries act as the Tasks list's do.
  void FillListMenu(QMenu& menu, const std::string& list);

  // Enter in the address bar, and the Go button: a place opens, a web address goes to the
  // desktop's browser, other text is searched for.
  void GoToAddress(const std::string& typed);

  // Seams: what opens web addresses and what starts a search.
  void SetWebOpener(WebOpener opener) { webOpener_ = std::move(opener); }
  void SetSearcher(Searcher searcher) { searcher_ = std::move(searcher); }

  // The address bar's completions for a typed path: the children of its folder.
  QStringList Completions() const;

  // F5: the place shown now, listed again in place; the history stays as it is.
  void Refresh();

  // A passing hint in the address bar (a search result's folder); the text it replaced comes
  // back with RestoreAddress.
  void ShowAddressHint(const QString& text);
  void RestoreAddress();
  bool ShowingHint() const { return hinting_; }

 signals:
  // A context button of the Go strip (after Go) was pressed; its action is the preview's.
  void PreviewCommand(const QString& key);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct RowState {
    QToolBar* strip = nullptr;
    std::vector<ToolbarButton> buttons;
    std::map<std::string, QAction*, std::less<>> actions;
    std::vector<QObject*> owned;  // actions and menus, gone when the row is built again
  };

  void MakeGoStrip();
  void AttachAddressBar();
  void AddButton(int row, const ToolbarButton& button);
  void Press(int row, const std::string& key, int mouseButton);
  void FillMenu(int row, const std::string& key, QMenu& menu);
  void FillHistory(bool back, QMenu& menu);
  void FillFromList(int row, const std::string& key, const std::string& list, QMenu& menu);
  std::function<void()> EntryAction(const std::string& key, const ListMenuEntry& entry, int index);
  std::string ViewList() const;
  std::string PicksList() const;
  std::function<void()> TaskAction(const std::string& entryKey);
  void OpenAccessoriesList(const std::string& place);
  void BrowseSelection();
  void RefreshHistoryButtons();
  bool OnAddressKey(QKeyEvent& key);
  void OnAddressEdited(const QString& text);
  void PassKeyToList(const QKeyEvent& key);
  void OnDrop(const QMimeData& data);
  void ListCompletions(const QString& typed);

  BrowserWindow& window_;
  QLineEdit* address_ = nullptr;
  std::array<RowState, 2> rows_;
  QStringListModel* completions_ = nullptr;
  std::string completedFolder_;  // the folder whose children the completer holds
  bool editedSinceFocus_ = false;
  bool hinting_ = false;
  QString textBeforeHint_;
  QString hintText_;
  WebOpener webOpener_;
  Searcher searcher_;
};

}  // namespace kavo::window
