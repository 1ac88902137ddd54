#pragma once

// The search panel: the search box with its list and keys, the search button, the options
// menu and the criteria panel; and the driver loop that runs one search at a time, restarts
// with the newest text when the person typed on, and shows the outcome in the item list, the
// caption and the status bar.

#include <QAction>
#include <QComboBox>
#include <QObject>
#include <QPushButton>
#include <QTimer>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "search/search_driver.h"
#include "window/browser_window.h"
#include "window/item_icons.h"
#include "window/list_items.h"

class QKeyEvent;
class QLineEdit;
class QMenu;
class QShortcut;

namespace kavo::search::gui {
class CriteriaPanel;
}

namespace kavo::window {

class SearchJob;

// Search button captions.
inline constexpr char kSearchCaption[] = "&Search";
inline constexpr char kEndSearchCaption[] = "End Search";
inline constexpr char kFullSearchCaption[] = "Full Search";
inline constexpr char kEndUpdateCaption[] = "End Update";
// The item of a search that found nothing, and its texts.
inline constexpr char kAbortedCaption[] = "Search Aborted By User";
inline constexpr char kNothingFoundKey[] = "none>";
inline constexpr char kNothingFoundText[] = "Oops...no such items found";
inline constexpr char kNothingFoundThumbnail[] = "Item Not Found...";
// Option captions of the search panel's menu.
inline constexpr char kAutoSynchOption[] = "Auto Synch &Folders Panel to Selected Item";
inline constexpr char kWildCardsOption[] = "Auto Insert &Wild Cards(*)";
inline constexpr char kSmartExtensionsOption[] = "Enable Smart Extensions e.g '.mp3wma'";
inline constexpr char kZipOption[] = "Search Within Zip Files";
inline constexpr char kFolderOnlyOption[] = "Search Within Selected Folder Only";
inline constexpr char kPowerOffOption[] = "Refresh Local Disks Image && Turn PC Off";
inline constexpr char kDiskImageDefault[] = "Refresh Local Disks Image";

class SearchController : public QObject {
  Q_OBJECT

 public:
  explicit SearchController(BrowserWindow& window);
  ~SearchController() override;

  // The search frame's content: box, button, options and criteria.
  QWidget* MakeFrame();
  QComboBox* Box() const { return box_; }
  QPushButton* Button() const { return button_; }
  QMenu* Options() const { return options_; }
  search::gui::CriteriaPanel* Criteria() const { return criteria_; }

  // A search of `text` as `trigger` starts one; a running search is asked to stop and the
  // newest text runs once it has returned.
  void Request(const std::string& text, SearchTrigger trigger);
  // A stored search or the "find" command: `place` is searched, whatever the folder option.
  void RunPlace(const std::string& text, const std::string& place, SearchTrigger trigger);
  // Esc, "End Search": the running search stops at its next check.
  void Stop();
  bool Running() const { return running_; }
  // Another place is listed: the running search stops and shows nothing more.
  void Abandon();
  // Esc in the item list: the search stops with a beep and says so.
  void AbortByUser();

  // Keys of the box's line edit: before it edits (true: the key is used up) and after.
  bool KeyBefore(QLineEdit& edit, QKeyEvent& key);
  void KeyAfter(QLineEdit& edit, QKeyEvent& key);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* MakeBuildProgress(QWidget* parent);
  void Begin(const std::string& text, SearchTrigger trigger, std::optional<std::string> place);
  void MakeOptions();
  void MakeDisplayOptions(QMenu* display);
  void FillList();
  void OnButton(bool rightButton);
  void OnImageBuild(bool running);
  void OnCriteriaChanged();
  void OnEnter(bool shift);
  void OnTyped(QLineEdit& edit);
  void RunNext();
  search::SearchRequest MakeRequest() const;
  void OnRows(const std::vector<search::ResultRow>& batch);
  void OnFinished(const search::SearchOutcome& outcome);
  void ShowOutcome(const search::SearchOutcome& outcome);
  void ShowFound(const search::SearchOutcome& outcome);
  void EndLoop(const search::SearchOutcome& outcome);
  void Remember();
  bool AskAboutMissingImages();
  void PollProgress();
  void SetCaption(const std::string& caption);
  void SetButton(const char* caption);
  void ResetButton();
  bool FilterActive() const;
  std::string SearchedPlace() const;
  ListItem ItemOf(const search::ResultRow& row);
  void ToggleZipSearch(bool on);
  void ToggleFolderOnly(bool on);
  void AskDiskImage();

  BrowserWindow& window_;
  QComboBox* box_ = nullptr;
  QPushButton* button_ = nullptr;
  QWidget* buildProgress_ = nullptr;  // shown while an image is built
  bool announceSnapshot_ = false;     // the image was asked for: say when it is made
  QMenu* options_ = nullptr;
  QAction* zipAction_ = nullptr;
  QAction* folderOnlyAction_ = nullptr;
  QAction* diskImageAction_ = nullptr;
  bool wildCards_ = true;
  bool smartExtensions_ = true;
  QShortcut* abortKey_ = nullptr;
  search::gui::CriteriaPanel* criteria_ = nullptr;
  SearchJob* job_ = nullptr;
  QTimer* progressTimer_ = nullptr;
  ItemIcons icons_;  // type descriptions, once per extension
  std::vector<std::string> remembered_;

  // The driver loop's state.
  std::string wanted_;       // the text to run (typing changes it while a search runs)
  std::string lastRun_;      // the text last run: a search starts only when they differ
  SearchTrigger trigger_{};  // what started the newest request
  bool fromEnter_ = false;   // Enter or a click: a short text still runs (and says so)
  std::optional<std::string> placeOverride_;
  bool running_ = false;
  bool abandoned_ = false;      // the list belongs to a place listed since
  bool abortedByUser_ = false;  // Esc in the item list
  std::string runPlace_;        // the place the running search covers
  std::uint64_t listed_ = 0;
};

}  // namespace kavo::window
