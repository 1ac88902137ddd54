/*
 * Runs the window's search panel: it builds the search box, the search and options buttons, the
 * image-build progress area and the criteria panel, and it turns each SearchJob batch of result
 * rows into list items. Every request passes through Begin. Begin records the wanted text and its
 * trigger, then either starts RunNext at once or stops a running job so that OnFinished can start
 * the newest text. RunNext and EndLoop bracket each run. RunNext puts the window in search mode,
 * clears the list and starts the job and the progress timer. EndLoop stops both, sets the button
 * caption, remembers a fruitful text and emits SearchFinished. The members running_, wanted_,
 * lastRun_, fromEnter_, abandoned_ and abortedByUser_ carry state between these steps, and
 * MakeFrame must run before any search because the box, button and Esc shortcut it creates are
 * used throughout.
 */
#include "window/search_controller.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QShortcut>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>

#include "platform/drive_facts.h"
#include "platform/program_folder.h"
#include "search/gui/criteria_panel.h"
#include "storage/gen_run.h"
#include "storage/text.h"
#include "storage/utility_command.h"
#include "system/startup_values.h"
#include "window/core/search_box.h"
#include "window/core/status_text.h"
#include "window/image_controller.h"
#include "window/scan_and_turn_off.h"
#include "window/search_job.h"
#include "window/window_layout.h"

namespace kavo::window {
namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

constexpr std::size_t kLeastSearchChars = 2;    // shorter typed texts wait for more
constexpr std::size_t kLeastRememberChars = 3;  // shorter texts are not worth remembering
constexpr std::uint64_t kManyResults = 300;     // more than this: progress in the caption
// Progress is polled every 150 ms while a search runs.
constexpr int kProgressPollMs = 150;
// Messages stay in the status bar for 10 seconds.
constexpr int kMessageMs = 10000;
constexpr int kSizeDigits = 8;
constexpr std::uint64_t kKilo = 1024;

// The line edit of the search box hands its keys to the panel before and after editing.
class SearchLineEdit final : public QLineEdit {
 public:
  SearchLineEdit(SearchController& panel, QWidget* parent) : QLineEdit(parent), panel_(panel) {}

 protected:
  // When KeyBefore returns true, the key is consumed and the edit never sees it. KeyAfter runs
  // only after the edit has applied the key, so it reads the new text.
  void keyPressEvent(QKeyEvent* event) override {
    if (panel_.KeyBefore(*this, *event)) return;
    QLineEdit::keyPressEvent(event);
    panel_.KeyAfter(*this, *event);
  }

 private:
  SearchController& panel_;
};

// The last component of a place, for captions: "D:\notes\" -> "notes", "D:\" -> "D:".
std::string LastComponent(std::string_view place) {
  // The size test keeps a lone "\" intact. "D:\notes\" becomes "D:\notes", the last separator sits
  // at index 2, and "notes" is returned. "D:\" becomes "D:", which has no separator and is
  // returned whole.
  if (place.size() > 1 && place.ends_with('\\')) place.remove_suffix(1);
  const std::size_t cut = place.rfind('\\');
  return std::string(cut == std::string_view::npos ? place : place.substr(cut + 1));
}

bool IsClick(SearchTrigger trigger) {
  // A full search counts as a click, so Enter, Shift+Enter and typing are the only non-click
  // triggers.
  return trigger == SearchTrigger::kClick || trigger == SearchTrigger::kFullSearch;
}

bool IsTypedOrEnter(SearchTrigger trigger) { return !IsClick(trigger); }

QString GroupedNumber(std::uint64_t value) {
  QString digits = QString::number(value);
  // Commas are inserted from the right moving left, so earlier positions stay valid. "1234567"
  // gets a comma at 4 and then at 1, giving "1,234,567". The test at > 0 stops a leading comma:
  // "123456" becomes "123,456".
  for (qsizetype at = digits.size() - 3; at > 0; at -= 3) digits.insert(at, QLatin1Char(','));
  return digits;
}

// " Size": whole KB rounded up, right-aligned in 8 characters, then " KB".
QString ResultSizeText(std::uint64_t bytes) {
  // Division rounds up. 1 byte gives "       1 KB", and 1,500,000 bytes give 1465, shown as "
  // 1,465 KB". A longer number is not truncated by the right-justify step.
  return GroupedNumber((bytes + kKilo - 1) / kKilo).rightJustified(kSizeDigits, u' ') +
         QStringLiteral(" KB");
}

// Files and zip entries both become file rows. The switch lists every ResultKind, so a new kind
// would show up as a compiler warning here.
search::RowKind PlaceKindOf(search::ResultKind kind) {
  switch (kind) {
    case search::ResultKind::kFolder:
      return search::RowKind::kFolder;
    case search::ResultKind::kZip:
      return search::RowKind::kZip;
    case search::ResultKind::kFile:
    case search::ResultKind::kZipEntry:
      break;
  }
  return search::RowKind::kFile;
}

// The folder without its closing separator (a drive root keeps it).
std::string_view BareFolder(std::string_view folder) {
  // The length test keeps a drive root such as "D:\" (three characters) whole, while "D:\notes\"
  // loses its separator.
  if (folder.size() > 3 && folder.ends_with('\\')) folder.remove_suffix(1);
  return folder;
}

// A result's folder in the Path and Folder columns: with the Folder column the path stops at
// the folder's parent (D:\notes -> "D:\ ...") and the Folder column names the folder itself.
struct ShownFolder {
  QString path;
  QString folder;
};

ShownFolder ShowFolder(std::string_view resultFolder, bool folderColumn) {
  const std::string_view folder = BareFolder(resultFolder);
  const std::size_t cut = folder.rfind('\\');
  // A drive root, a folder with no separator, or an unchecked Folder column shows the whole bare
  // folder in Path and leaves the Folder column empty.
  if (!folderColumn || cut == std::string_view::npos || folder.size() <= 3) {
    return {Q(std::string(folder)), QString()};
  }
  return {Q(std::string(folder.substr(0, cut + 1)) + " ..."),
          Q(std::string(folder.substr(cut + 1)))};
}

// The listing row behind a result item, so the rest of the window treats it as any item.
search::PlaceRow PlaceRowOf(const search::ResultRow& row) {
  search::PlaceRow place;
  place.name = row.name;
  place.key = row.path;
  place.kind = PlaceKindOf(row.kind);
  place.size = row.size;
  place.dateTime = row.dateTime;
  // Only folders get a type text here. A file's type comes from the icon store when ItemOf fills
  // the Type column.
  if (place.kind == search::RowKind::kFolder) place.type = "File Folder";
  return place;
}

}  // namespace

// The job and the timer are parented to the controller. The timer drives PollProgress, the job's
// batches and its end go to OnRows and OnFinished, and image-build changes reach OnImageBuild.
SearchController::SearchController(BrowserWindow& window)
    : QObject(&window),
      window_(window),
      job_(new SearchJob(this)),
      progressTimer_(new QTimer(this)) {
  progressTimer_->setInterval(kProgressPollMs);
  connect(progressTimer_, &QTimer::timeout, this, &SearchController::PollProgress);
  connect(job_, &SearchJob::RowsArrived, this, &SearchController::OnRows);
  connect(job_, &SearchJob::Finished, this, &SearchController::OnFinished);
  connect(&window_, &BrowserWindow::ImageBuildChanged, this, &SearchController::OnImageBuild);
}

SearchController::~SearchController() = default;

QWidget* SearchController::MakeFrame() {
  auto* frame = new QWidget(&window_);
  frame->setObjectName("searchPanel");
  auto* layout = new QVBoxLayout(frame);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* row = new QHBoxLayout();
  box_ = new QComboBox(frame);
  box_->setObjectName("searchBox");
  box_->setEditable(true);
  // The custom edit routes every key through KeyBefore and KeyAfter.
  box_->setLineEdit(new SearchLineEdit(*this, box_));
  // Typed texts are never added by the box itself. Its entries come only from FillList.
  box_->setInsertPolicy(QComboBox::NoInsert);
  box_->setCompleter(nullptr);  // completion follows the list's own rule (AutoComplete)
  box_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // The filter groups are long: sized by them, the box would widen the whole left panel.
  box_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  box_->setMinimumContentsLength(6);
  box_->setToolTip(tr("Type a name, part of a name or a pattern such as .mp3"));
  // Choosing an entry of the list puts its text in the box; the button or Enter searches it.
  button_ = new QPushButton(tr(kSearchCaption), frame);
  button_->setObjectName("searchButton");
  button_->setContextMenuPolicy(Qt::CustomContextMenu);
  // The filter lets eventFilter see the button lose focus and reset its caption.
  button_->installEventFilter(this);
  connect(button_, &QPushButton::clicked, this, [this] { OnButton(false); });
  // A right click asks for the context menu, which OnButton treats as a request for a full search.
  connect(button_, &QPushButton::customContextMenuRequested, this, [this] { OnButton(true); });
  auto* options = new QToolButton(frame);
  options->setObjectName("searchOptions");
  options->setText(tr("Options"));
  options->setToolTip(tr("Search options"));
  options->setPopupMode(QToolButton::InstantPopup);
  options_ = new QMenu(options);
  options->setMenu(options_);
  // The box takes the panel's whole width; the buttons sit under its right end.
  layout->addWidget(box_);
  row->addStretch(1);
  row->addWidget(button_);
  row->addWidget(options);
  layout->addLayout(row);
  // The progress area stays hidden until OnImageBuild reports a build.
  layout->addWidget(MakeBuildProgress(frame));
  criteria_ = new search::gui::CriteriaPanel(frame);
  criteria_->setObjectName("criteriaPanel");
  layout->addWidget(criteria_);
  layout->addStretch(1);
  connect(criteria_, &search::gui::CriteriaPanel::Changed, this,
          &SearchController::OnCriteriaChanged);
  connect(criteria_, &search::gui::CriteriaPanel::SearchRequested, this,
          &SearchController::OnEnter);
  // MakeOptions must run before the zip connection below, because it creates zipAction_.
  MakeOptions();
  // Esc in the item list while results arrive stops the search too; between searches the
  // key stays the list's own.
  abortKey_ = new QShortcut(QKeySequence(Qt::Key_Escape), window_.ItemList(), nullptr, nullptr,
                            Qt::WidgetWithChildrenShortcut);
  // The shortcut is enabled only between RunNext and the end of the run, when EndLoop or the
  // abandoned path in OnFinished disables it again.
  abortKey_->setEnabled(false);
  connect(abortKey_, &QShortcut::activated, this, &SearchController::AbortByUser);
  // The zip option is greyed out while any criterion is on.
  connect(criteria_, &search::gui::CriteriaPanel::AnyOnChanged, zipAction_,
          [this](bool anyOn) { zipAction_->setEnabled(!anyOn); });
  // FillList needs box_, so it runs after the box is built.
  FillList();
  return frame;
}

void SearchController::MakeOptions() {
  options_->setTitle(tr("&Search"));
  options_->setToolTipsVisible(true);
  // The helper adds a checkable entry with an object name and a starting state, and returns it so
  // the caller can connect it.
  auto tick = [this](QMenu* menu, const char* name, const char* caption, bool on) {
    QAction* action = menu->addAction(tr(caption));
    action->setObjectName(QString::fromLatin1(name));
    action->setCheckable(true);
    action->setChecked(on);
    return action;
  };
  QAction* synch = tick(options_, "media0", kAutoSynchOption, window_.settings_.autoSynch);
  synch->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
  // The auto-synch option is written straight into the window's settings.
  connect(synch, &QAction::toggled, this, [this](bool on) { window_.settings_.autoSynch = on; });
  QAction* wild = tick(options_, "media1", kWildCardsOption, true);
  // Wild cards and smart extensions both start on. They live only in this controller, where
  // MakeRequest reads them.
  connect(wild, &QAction::toggled, this, [this](bool on) { wildCards_ = on; });
  QAction* smart = tick(options_, "media2", kSmartExtensionsOption, true);
  connect(smart, &QAction::toggled, this, [this](bool on) { smartExtensions_ = on; });
  options_->addSeparator();
  MakeDisplayOptions(options_->addMenu(tr("Display Options")));
  options_->addSeparator();
  // The zip option starts from the window's settings, and toggling it goes through
  // ToggleZipSearch.
  zipAction_ = tick(options_, "media40", kZipOption, window_.settings_.zipSearch);
  connect(zipAction_, &QAction::toggled, this, &SearchController::ToggleZipSearch);
  folderOnlyAction_ =
      tick(options_, "media50", kFolderOnlyOption, window_.settings_.searchSelectedOnly);
  connect(folderOnlyAction_, &QAction::toggled, this, &SearchController::ToggleFolderOnly);
  options_->addSeparator();
  QAction* powerOff = options_->addAction(tr(kPowerOffOption));
  powerOff->setObjectName(QStringLiteral("media90"));
  powerOff->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F4));
  // The ScanAndTurnOff constructor makes the entry checkable and connects its trigger to Start, so
  // nothing more is wired here.
  new ScanAndTurnOff(window_, *powerOff);  // owned by the window
  diskImageAction_ = options_->addAction(tr(kDiskImageDefault));
  diskImageAction_->setObjectName(QStringLiteral("media100"));
  connect(diskImageAction_, &QAction::triggered, this, &SearchController::AskDiskImage);
  // The entry says whether the image would be created or refreshed, as "disks" tells.
  connect(options_, &QMenu::aboutToShow, this, [this] {
    // The caption is recomputed each time the menu opens. An empty answer from "disks" falls back
    // to the default caption.
    const std::string caption = window_.Run("disks", window_.Values().MyComputerName);
    diskImageAction_->setText(caption.empty() ? tr(kDiskImageDefault) : Q(caption));
  });
}

// Which columns search results show.
void SearchController::MakeDisplayOptions(QMenu* display) {
  display->setObjectName(QStringLiteral("sShow"));
  QAction* container = display->addAction(tr("&Container(Zip File) Column"));
  container->setObjectName(QStringLiteral("sShow5"));
  container->setCheckable(true);
  container->setChecked(true);
  container->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
  // The entry stays checked but is never shown.
  container->setVisible(false);  // the column follows "Search Within Zip Files"
  QAction* path = display->addAction(tr("Path/&Folder Column"));
  path->setObjectName(QStringLiteral("sShow10"));
  path->setCheckable(true);
  path->setChecked(window_.settings_.pathColumn);
  connect(path, &QAction::toggled, this, [this](bool on) {
    window_.settings_.pathColumn = on;
    // "searchagain" repeats the search only in search mode. Otherwise it shows a message that the
    // change applies to the next search.
    window_.Run("searchagain");
  });
  display->addSeparator();
  QAction* grid = display->addAction(tr("&Grid Lines"));
  grid->setObjectName(QStringLiteral("sShow20"));
  grid->setCheckable(true);
  // The tick is copied from the window's view action each time the menu opens, so it follows
  // changes made elsewhere. Setting it fires toggled, which applies the same value again.
  connect(display, &QMenu::aboutToShow, grid,
          [this, grid] { grid->setChecked(window_.ViewAction(4)->isChecked()); });
  connect(grid, &QAction::toggled, this, [this](bool on) { window_.SetGridLines(on); });
}

void SearchController::FillList() {
  // Without a settings store, the in-memory list is kept as it was.
  if (window_.Store() != nullptr) remembered_ = search::RememberedSearches(*window_.Store());
  // The edit text is saved before clear() and restored after the rebuild, and index -1 leaves no
  // entry chosen. This keeps what the person typed.
  const QString text = box_->currentText();
  box_->clear();
  for (const std::string& entry : SearchBoxEntries(remembered_)) box_->addItem(Q(entry));
  box_->setCurrentIndex(-1);
  box_->setEditText(text);
}

// --- Starting and stopping -----------------------------------------------------------------

void SearchController::OnButton(bool rightButton) {
  const QString caption = button_->text();
  // "End Update" is checked before the general "End" prefix because it also starts with "End". It
  // stops the image build rather than a search.
  if (caption == QLatin1String(kEndUpdateCaption)) {
    window_.StopImageBuild();
    return;
  }
  if (caption.startsWith(QLatin1String("End"))) {
    Stop();
    return;
  }
  // A right click, or a caption starting with "Full", runs a full scan. Anything else runs a plain
  // click search of the box text.
  const bool full = rightButton || caption.startsWith(QLatin1String("Full"));
  Request(box_->currentText().toStdString(),
          full ? SearchTrigger::kFullSearch : SearchTrigger::kClick);
}

void SearchController::Request(const std::string& text, SearchTrigger trigger) {
  // No place is given, so SearchedPlace chooses one when the run starts.
  Begin(text, trigger, std::nullopt);
}

void SearchController::RunPlace(const std::string& text, const std::string& place,
                                SearchTrigger trigger) {
  Begin(text, trigger, place);
}

void SearchController::Begin(const std::string& text, SearchTrigger trigger,
                             std::optional<std::string> place) {
  trigger_ = trigger;
  // Every trigger except typing sets fromEnter_, which lets texts shorter than two characters run.
  fromEnter_ = trigger != SearchTrigger::kTyped;
  placeOverride_ = std::move(place);
  wanted_ = text;
  // lastRun_ is cleared so RunNext cannot skip this text as a repeat.
  lastRun_.clear();  // a request runs its text even when it ran last
  if (running_) {
    job_->Stop(true);  // the newest text runs once the stale search has returned
    return;
  }
  // While an image is being built, nothing starts. The wanted text is still recorded, though.
  if (window_.ImageBuildRunning()) return;
  running_ = true;
  RunNext();
}

void SearchController::Stop() {
  // Clearing wanted_ makes OnFinished's rerun test fail, so the stopped run's outcome is shown and
  // the loop ends.
  wanted_.clear();
  fromEnter_ = false;
  if (running_) job_->Stop(false);  // what was listed so far stays
}

void SearchController::AbortByUser() {
  if (!running_) return;
  Stop();
  // The flag is read by ShowOutcome when the stopped outcome arrives, and RunNext resets it for
  // the next run.
  abortedByUser_ = true;
  window_.Ask().Beep();
}

void SearchController::Abandon() {
  if (!running_) return;
  wanted_.clear();
  fromEnter_ = false;
  // With this flag set, OnFinished skips ShowOutcome and EndLoop: there is no caption, nothing is
  // remembered and the missing-image question is not asked.
  abandoned_ = true;
  job_->Stop(true);
}

void SearchController::RunNext() {
  const bool differs = wanted_ != lastRun_;
  // The same text as the last run, or a typed text under two characters, ends the loop at once
  // with kNoText. For example, typing "a" clears the caption, while pressing Enter on "a" searches
  // it.
  if (!differs || (CharCount(wanted_) < kLeastSearchChars && !fromEnter_)) {
    search::SearchOutcome nothing;
    nothing.status = search::SearchStatus::kNoText;
    EndLoop(nothing);
    return;
  }
  // lastRun_ is recorded before the job starts, so OnFinished can tell a newer wanted_ from this
  // run.
  lastRun_ = wanted_;
  abandoned_ = false;
  abortedByUser_ = false;
  // Before the first results: the place being left goes into the history.
  if (!IsSearchMode(window_.BrowseMode()) && !window_.movingInHistory_) {
    window_.history_.CutForward();
    window_.RecordPlaceLeft();
  }
  window_.loader_->Stop();  // a listing still arriving would mix with the results
  // The place is fixed for the whole run. Captions, progress and MakeRequest all read runPlace_.
  runPlace_ = SearchedPlace();
  window_.ChangeBrowseMode(std::string(1, kModeSearch));
  ColumnOptions columns;
  columns.pathFolderColumn = window_.settings_.pathColumn;
  columns.zipSearch = window_.settings_.zipSearch;
  // The columns follow the Path and zip settings as they were when the run started.
  window_.itemView_->ApplyColumns(window_.BrowseMode(), columns);
  window_.Items()->Clear();
  listed_ = 0;
  // The status panels from index 1 on are cleared, and panel 0 is left as it is.
  for (int i = 1; i < kStatusPanelCount; ++i) window_.StatusPanel(i)->clear();
  // With runPlace_ "D:\notes" and "mp3", the caption is "notes - Please wait...Kavo is searching
  // for mp3 in notes". For My Computer, the " in" part is left off.
  std::string caption =
      LastComponent(runPlace_) + " - Please wait...Kavo is searching for " + wanted_;
  if (!text::EqualsIgnoreCase(runPlace_, window_.Values().MyComputerName)) {
    caption += " in " + LastComponent(runPlace_);
  }
  // A full search keeps its previous caption.
  if (trigger_ != SearchTrigger::kFullSearch) SetCaption(caption);
  SetButton(kEndSearchCaption);
  abortKey_->setEnabled(true);
  // The stored user name wins, and the platform's name is used only when it is empty.
  const std::string user =
      window_.Values().User.empty() ? platform::UserName() : window_.Values().User;
  job_->Start(MakeRequest(), user);
  progressTimer_->start();
}

std::string SearchController::SearchedPlace() const {
  // The priority is an explicit place, then the current path when the selected-folder option is
  // on, then My Computer.
  if (placeOverride_) return *placeOverride_;
  if (window_.settings_.searchSelectedOnly && !window_.CurPath().empty()) {
    return window_.CurPath();
  }
  return window_.Values().MyComputerName;
}

search::SearchRequest SearchController::MakeRequest() const {
  search::SearchRequest request;
  request.text = wanted_;
  request.options.zipFiles = window_.settings_.zipSearch;
  request.options.wildCards = wildCards_;
  request.options.smartExtensions = smartExtensions_;
  // The core knows My Computer by its own name, whatever the window calls it.
  const bool everywhere = text::EqualsIgnoreCase(runPlace_, window_.Values().MyComputerName);
  request.options.selectedFolderOnly = !everywhere;
  request.place = everywhere ? std::string(search::kMyComputer) : runPlace_;
  // Criteria are sent only when FilterActive holds.
  if (FilterActive()) request.criteria = search::CriteriaFromBoxes(criteria_->Boxes());
  request.mode = trigger_ == SearchTrigger::kFullSearch ? search::SearchMode::kFullScan
                                                        : search::SearchMode::kInstant;
  // This is true for typing, Enter and Shift+Enter, and false for clicks and full searches.
  request.typed = IsTypedOrEnter(trigger_);
  request.remember = false;  // the window's own settings store remembers it
  return request;
}

bool SearchController::FilterActive() const {
  // Criteria count only when the panel exists, the search frame is the open side frame, the left
  // panel is open and at least one criterion is on.
  return criteria_ != nullptr && window_.side_->OpenedFrame() == SideFrame::kSearch &&
         window_.LeftPanelOpen() && criteria_->AnyOn();
}

// --- Results -------------------------------------------------------------------------------

ListItem SearchController::ItemOf(const search::ResultRow& row) {
  const QString name = Q(row.name);
  const bool folder = row.kind == search::ResultKind::kFolder;
  ListItem item;
  item.key = Q(row.path);
  // A file is listed without its extension, while a folder keeps its whole name.
  item.text = folder ? name : NameWithoutExtension(name);
  item.iconKey = folder ? QString::fromLatin1(kFolderIconKey) : ExtensionKey(name);
  // A file found inside a zip gets the zip-entry form of its icon key.
  if (!folder && !row.zippedIn.empty()) item.iconKey = ZipEntryKey(item.iconKey);
  item.tag = Q(row.path + ">16");
  item.row = PlaceRowOf(row);
  const ShownFolder shown = ShowFolder(row.folder, window_.settings_.pathColumn);
  const std::vector<Column>& columns = window_.Items()->Columns();
  // Column 0 holds the item's text, so sub-items start at 1. One sub-item per column keeps the
  // cells aligned, and an unknown title gets an empty cell.
  for (std::size_t i = 1; i < columns.size(); ++i) {
    const std::string& title = columns[i].title;
    if (title == "Path") {
      item.subItems << shown.path;
    } else if (title == kFolderColumnTitle) {
      item.subItems << shown.folder;
    } else if (title == kZippedInColumnTitle) {
      item.subItems << Q(row.zippedIn);
    } else if (title == " Size") {
      // A size is shown only for a file whose size is known.
      item.subItems << (row.size && !folder ? ResultSizeText(*row.size) : QString());
    } else if (title == "Type") {
      item.subItems << icons_.TypeOf(item.row);
    } else if (title == "Date Modified") {
      item.subItems << Q(row.dateTime);
    } else {
      item.subItems << QString();
    }
  }
  return item;
}

void SearchController::OnRows(const std::vector<search::ResultRow>& batch) {
  std::vector<ListItem> items;
  items.reserve(batch.size());
  for (const search::ResultRow& row : batch) items.push_back(ItemOf(row));
  // listed_ counts every item appended in this run, and PollProgress compares it with
  // kManyResults.
  listed_ += items.size();
  window_.Items()->AppendItems(std::move(items));
}

void SearchController::PollProgress() {
  const Progress* progress = job_->CurrentProgress();
  if (progress == nullptr) return;
  const std::string status = progress->Status();
  // An empty status leaves panel 2 as it was.
  if (!status.empty()) window_.StatusPanel(2)->setText(Q(status));
  const bool filter = FilterActive();
  // The caption changes only after more than 300 items are listed or while a filter is active, and
  // it then shows the count so far.
  if (listed_ <= kManyResults && !filter) return;
  SetCaption(LastComponent(runPlace_) + " - Sending " + (filter ? "filtered " : "") +
             "result to list(" + CountText(listed_) + " items so far)");
}

void SearchController::OnFinished(const search::SearchOutcome& outcome) {
  // The person typed on: the stale outcome is dropped and the newest text runs.
  if (wanted_ != lastRun_ && (CharCount(wanted_) >= kLeastSearchChars || fromEnter_)) {
    RunNext();
    return;
  }
  // An abandoned run resets the search state and the button without showing an outcome, then still
  // emits SearchFinished.
  if (abandoned_) {
    abandoned_ = false;
    abortKey_->setEnabled(false);
    progressTimer_->stop();
    running_ = false;
    SetButton(window_.ImageBuildRunning() ? kEndUpdateCaption : kSearchCaption);
    emit window_.SearchFinished();
    return;
  }
  ShowOutcome(outcome);
  EndLoop(outcome);
}

void SearchController::ShowOutcome(const search::SearchOutcome& outcome) {
  switch (outcome.status) {
    // No text, no images, too vague and no such place all return early, so they skip the column
    // fit and the totals below. Only a stopped or found run reaches them.
    case search::SearchStatus::kNoText:
    case search::SearchStatus::kNoImages:
      SetCaption({});
      return;
    case search::SearchStatus::kTooVague:
      SetCaption(std::string(search::kTooVagueCaption));
      return;
    case search::SearchStatus::kNoSuchPlace:
      SetCaption(outcome.error);
      window_.statusBar()->showMessage(Q(outcome.error), kMessageMs);
      window_.Ask().Show({outcome.error, "", MsgIcon::kWarning, MsgButtons::kOk});
      return;
    case search::SearchStatus::kStopped:
      SetCaption(abortedByUser_ ? std::string(kAbortedCaption)
                                : std::string(search::kSearchEndedCaption));
      break;
    case search::SearchStatus::kDone:
    case search::SearchStatus::kDamaged:
      ShowFound(outcome);
      break;
  }
  window_.FitColumns();  // sizes and dates are never cut short
  window_.StatusPanel(1)->setText(Q(SearchTotalsText(outcome.resultCount, outcome.totalBytes)));
  window_.StatusPanel(2)->setText(
      Q("Searched for " + outcome.patterns + " in '" + outcome.searchedPlace + "'"));
}

void SearchController::ShowFound(const search::SearchOutcome& outcome) {
  // The stored search: history and the next start show these results again.
  window_.cells_[startup::kCellBrowseMode] = outcome.storedSearch;
  // The resume file is written only when a temporary prefix is set.
  if (!window_.values_.TmpPrefix.empty()) {
    startup::WriteResume(window_.values_.ResumeFile(), outcome.storedSearch);
  }
  // The last caption is the damage report when an image was damaged; the one before it
  // tells what was found.
  const bool damaged = outcome.status == search::SearchStatus::kDamaged;
  // With three captions, a damaged run shows index 1 and a whole run shows index 2. With no
  // captions, or a damaged run with one caption, the unsigned subtraction wraps past the size, and
  // the check below shows nothing.
  const std::size_t shown = outcome.captions.size() - (damaged ? 2 : 1);
  if (shown < outcome.captions.size()) SetCaption(outcome.captions[shown]);
  // A run that found nothing gets a placeholder row, with its own text in the thumbnails view.
  if (outcome.resultCount == 0) {
    ItemSpec none;
    none.key = QString::fromLatin1(kNothingFoundKey);
    none.text = window_.itemView_->View() == kThumbnailsView
                    ? QString::fromLatin1(kNothingFoundThumbnail)
                    : QString::fromLatin1(kNothingFoundText);
    none.iconKey = QStringLiteral("none");
    none.tag = QStringLiteral("0");
    window_.Items()->Linc(std::move(none));
  }
  if (damaged) {
    window_.statusBar()->showMessage(Q(outcome.error), kMessageMs);
    window_.Ask().Show({outcome.error, "", MsgIcon::kWarning, MsgButtons::kOk});
  }
}

void SearchController::EndLoop(const search::SearchOutcome& outcome) {
  abortKey_->setEnabled(false);
  progressTimer_->stop();
  running_ = false;
  // A too-vague outcome counts as stopped.
  const bool stopped = outcome.status == search::SearchStatus::kStopped ||
                       outcome.status == search::SearchStatus::kTooVague;
  const bool found = outcome.status == search::SearchStatus::kDone ||
                     outcome.status == search::SearchStatus::kDamaged;
  if (window_.ImageBuildRunning()) {
    SetButton(kEndUpdateCaption);
  } else {
    // After a completed search that found nothing, the button offers "Full Search".
    SetButton(found && outcome.resultCount == 0 ? kFullSearchCaption : kSearchCaption);
  }
  if (found && outcome.resultCount > 0 && !stopped) Remember();
  // The caret is placed only for texts of three or more characters. With wanted "not" and the edit
  // showing "notes", the selection runs from 5 back by 2, so "es" stays selected and the caret
  // sits after "not". Otherwise the caret goes to the searched length, limited to the text.
  if (CharCount(wanted_) >= kLeastRememberChars) {
    // The caret after the text searched; a completed tail stays selected.
    QLineEdit* edit = box_->lineEdit();
    const int typed = static_cast<int>(Q(wanted_).size());
    if (edit->text().startsWith(Q(wanted_)) && edit->text().size() > typed) {
      edit->setSelection(static_cast<int>(edit->text().size()), typed - edit->text().size());
    } else {
      edit->setCursorPosition(std::min(typed, static_cast<int>(edit->text().size())));
    }
  }
  // After a click, focus goes to the button. After keys, the caption is reset so "Full Search" is
  // not offered.
  if (IsClick(trigger_)) {
    button_->setFocus();
  } else {
    ResetButton();  // keys hand the button its loss of focus: "Full Search" is for clicks
  }
  // SearchFinished is held back only when the question started a new full search, which will emit
  // it when it ends.
  if (outcome.status == search::SearchStatus::kNoImages && AskAboutMissingImages()) return;
  emit window_.SearchFinished();
}

// A click found no image of the local disks: make one now, or walk the disks instead.
bool SearchController::AskAboutMissingImages() {
  // Only a plain click asks. A "yes" starts an image refresh, and announceSnapshot_ tells
  // OnImageBuild to report a whole one. A "no" offers a full scan of the last text. The function
  // returns true only when that scan was requested.
  if (trigger_ != SearchTrigger::kClick) return false;
  const MsgAnswer make = window_.Ask().Show(
      {"To beneficiate from instant search results an image of your local disks has to de "
       "created first.\r\nThis usually takes less than 5 minutes.\r\nDo you want to start "
       "this operation now.",
       "", MsgIcon::kInformation, MsgButtons::kYesNo});
  if (make == MsgAnswer::kYes) {
    announceSnapshot_ = window_.StartImageRefresh(window_.Values().MyComputerName);
    return false;
  }
  const MsgAnswer full = window_.Ask().Show({"Do you prefer a full scan for this item instead?", "",
                                             MsgIcon::kQuestion, MsgButtons::kYesNo});
  if (full != MsgAnswer::kYes) return false;
  Request(lastRun_, SearchTrigger::kFullSearch);
  return true;
}

void SearchController::Remember() {
  // A filter-group entry chosen from the list and left unchanged is not remembered.
  if (IsFilterGroupIndex(box_->currentIndex()) &&
      box_->currentText() == box_->itemText(box_->currentIndex())) {
    return;
  }
  // The text as typed: an auto-completed tail is not part of it.
  QLineEdit* edit = box_->lineEdit();
  // The typed part ends at the selection start or the caret. A caret at 0 keeps the whole text.
  const int caret = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
  const QString typed = caret > 0 ? edit->text().left(caret) : edit->text();
  if (CharCount(typed.toStdString()) < kLeastRememberChars) return;
  const std::string text = typed.toStdString();
  if (IsFilterGroupText(text)) return;
  if (window_.Store() != nullptr) search::RememberSearch(*window_.Store(), text);
  // The in-memory list is updated too, so FillList shows the text even without a settings store.
  remembered_ = RememberedAfter(remembered_, text);
  // The box's signals are blocked while it is refilled. Setting the typed text afterwards drops
  // any completed tail.
  const QSignalBlocker quiet(box_);
  FillList();
  box_->setEditText(Q(text));
}

// --- Keys ----------------------------------------------------------------------------------

bool SearchController::KeyBefore(QLineEdit&, QKeyEvent& key) {
  // During an image build, every key goes to the edit untouched.
  if (window_.ImageBuildRunning()) return false;
  switch (key.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      OnEnter((key.modifiers() & Qt::ShiftModifier) != 0);
      return true;
    case Qt::Key_Escape:
      Stop();
      return true;
    case Qt::Key_F5:
      // F5 reopens the selected path and does not type into the box.
      window_.OpenFolder(window_.SelPath());
      return true;
    case Qt::Key_Backspace:
      // Returning false here lets the edit still delete the character after the results are
      // cleared.
      if (IsSearchMode(window_.BrowseMode())) window_.Items()->Clear();
      return false;
    default:
      break;
  }
  return false;
}

void SearchController::KeyAfter(QLineEdit& edit, QKeyEvent& key) {
  if (window_.ImageBuildRunning()) return;
  switch (key.key()) {
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Left:
    case Qt::Key_Right:
      // Caret movement starts a search only when it clears a completed selection.
      if (!edit.hasSelectedText()) return;
      break;
    default: {
      const QString text = key.text();
      // Keys whose text is empty or unprintable start no search; Backspace and Delete are among
      // these.
      if (text.isEmpty() || !text.front().isPrint()) return;
      break;
    }
  }
  OnTyped(edit);
}

void SearchController::OnEnter(bool shift) {
  QLineEdit* edit = box_->lineEdit();
  // The caret moves to the end without selecting, so an auto-completed tail is searched along with
  // the rest.
  edit->end(false);
  Request(edit->text().toStdString(), shift ? SearchTrigger::kShiftEnter : SearchTrigger::kEnter);
}

void SearchController::OnTyped(QLineEdit& edit) {
  const QString text = edit.text();
  // Completion is tried only with the caret at the end of the text.
  if (edit.cursorPosition() == text.size()) {
    std::vector<std::string> entries;
    for (int i = 0; i < box_->count(); ++i) entries.push_back(box_->itemText(i).toStdString());
    const std::string typed = text.toStdString();
    // This is the index of an entry equal to the text in case, or -1, and AutoComplete receives
    // it.
    const int shown = box_->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (const std::optional<Completion> completion =
            AutoComplete(typed, typed.size(), entries, shown)) {
      const QSignalBlocker quiet(box_);
      box_->setCurrentIndex(completion->index);
      // AutoComplete counts in bytes. This converts the kept prefix into the UTF-16 length the
      // line edit uses.
      const int kept = static_cast<int>(Q(completion->text.substr(0, completion->typed)).size());
      const int whole = static_cast<int>(edit.text().size());
      // Caret after the typed characters, the completed tail selected for the next key.
      edit.setSelection(whole, kept - whole);
    }
  }
  // The selection start is given as a UTF-8 byte offset so it matches the caret text's length, and
  // it is npos when nothing is selected.
  const std::size_t selectionStart =
      edit.hasSelectedText()
          ? static_cast<std::size_t>(edit.text().left(edit.selectionStart()).toUtf8().size())
          : std::string::npos;
  const std::string caretText = edit.text().left(edit.cursorPosition()).toStdString();
  Request(TypedSearchText(edit.text().toStdString(), caretText.size(), selectionStart),
          SearchTrigger::kTyped);
}

void SearchController::OnCriteriaChanged() {
  // lastRun_ is cleared so the same text runs again with the new criteria.
  lastRun_.clear();
  if (running_) {
    job_->Stop(true);  // the loop runs the text again with the new criteria
    return;
  }
  const std::string text = box_->currentText().toStdString();
  // Between searches, the text reruns only in search mode and only when the box has text.
  if (IsSearchMode(window_.BrowseMode()) && !text.empty()) Request(text, SearchTrigger::kEnter);
}

// --- Options -------------------------------------------------------------------------------

void SearchController::ToggleZipSearch(bool on) {
  window_.settings_.zipSearch = on;
  std::string caption(kZipOption);
  std::string state = on ? "True" : "False";
  // "cap" strips the ampersands from the caption and writes it with " Enabled" or " Disabled" into
  // caption field 1.
  window_.Run("cap", caption, state);
  window_.Run("searchagain");
}

void SearchController::ToggleFolderOnly(bool on) {
  window_.settings_.searchSelectedOnly = on;
  std::string caption(kFolderOnlyOption);
  std::string state = on ? "True" : "False";
  window_.Run("cap", caption, state);
  // Only turning the option on shows the message.
  if (!on) return;
  window_.Ask().Show({"Your search span will now be limited to '" + window_.CurPath() +
                          "' only. To resume searching through 'My Computer' you will need to "
                          "uncheck this menu again.",
                      "", MsgIcon::kInformation, MsgButtons::kOk});
}

void SearchController::AskDiskImage() {
  const std::string selected =
      window_.SelPath().empty() ? window_.Values().MyComputerName : window_.SelPath();
  DisplayPaths names;
  names.myComputer = window_.Values().MyComputerName;
  // For a drive path, the drive's display name is keyed by its folded first two characters, such
  // as "D:" from "D:\notes", so the question names the drive.
  if (platform::DriveKindValue(selected) != 0) {
    names.drives[text::Fold(selected.substr(0, 2))] = DriveDisplayName(window_, selected);
  }
  const MsgAnswer answer =
      window_.Ask().Show({"You are about to refresh the local disks image for " +
                              ShortDisplayPath(names, selected, selected) +
                              ".\rThis may take a few minutes. Do you want to continue?",
                          "", MsgIcon::kQuestion, MsgButtons::kOkCancel});
  // Cancel leaves everything as it was.
  if (answer == MsgAnswer::kOk) window_.StartImageRefresh(selected);
}

// A busy bar and a word on what runs: the counts are in the status bar.
QWidget* SearchController::MakeBuildProgress(QWidget* parent) {
  buildProgress_ = new QWidget(parent);
  buildProgress_->setObjectName("imageBuildProgress");
  auto* layout = new QVBoxLayout(buildProgress_);
  layout->setContentsMargins(0, 4, 0, 4);
  auto* label = new QLabel(tr("Updating the image. End Update stops it and keeps the image as "
                              "it was."),
                           buildProgress_);
  label->setWordWrap(true);
  auto* bar = new QProgressBar(buildProgress_);
  bar->setRange(0, 0);  // no total is known before the walk ends
  bar->setTextVisible(false);
  bar->setMaximumHeight(TwipsToPixels(kBuildProgressHeight));
  layout->addWidget(label);
  layout->addWidget(bar);
  // The area starts hidden, and OnImageBuild shows it only while a build runs.
  buildProgress_->hide();
  return buildProgress_;
}

void SearchController::OnImageBuild(bool running) {
  buildProgress_->setVisible(running);
  // exchange clears the announce flag at every build end. The message appears only when that build
  // ended whole.
  if (!running && std::exchange(announceSnapshot_, false) && window_.LastImageBuildWhole()) {
    window_.Ask().Show({"A snapshot of your local disks has been successfully created.", "",
                        MsgIcon::kInformation, MsgButtons::kOk});
  }
  if (running) {
    SetButton(kEndUpdateCaption);
  } else {
    // When a build ends, the button goes back to "End Search" if a search is still running.
    SetButton(running_ ? kEndSearchCaption : kSearchCaption);
  }
}

// --- Captions ------------------------------------------------------------------------------

// A caption "place - text" fills the window caption's two fields; a bare text the first.
void SearchController::SetCaption(const std::string& caption) {
  // Only the first " - " splits. "notes - Sending..." puts "notes" in field 1 and "Sending..." in
  // field 2, while a caption without it clears field 2.
  const std::size_t cut = caption.find(" - ");
  if (cut == std::string::npos) {
    window_.SetCaptionField(2, {});
    window_.SetCaptionField(1, Q(caption));
    return;
  }
  window_.SetCaptionField(1, Q(caption.substr(0, cut)));
  window_.SetCaptionField(2, Q(caption.substr(cut + 3)));
}

void SearchController::SetButton(const char* caption) { button_->setText(tr(caption)); }

// The button's loss of focus: between searches and image builds it offers a plain search.
void SearchController::ResetButton() {
  // During a search or image build, the caption is left as it is.
  if (!running_ && !window_.ImageBuildRunning()) SetButton(kSearchCaption);
}

bool SearchController::eventFilter(QObject* watched, QEvent* event) {
  // The event is passed on unchanged, so the button still handles its focus loss.
  if (watched == button_ && event->type() == QEvent::FocusOut) ResetButton();
  return QObject::eventFilter(watched, event);
}

}  // namespace kavo::window
