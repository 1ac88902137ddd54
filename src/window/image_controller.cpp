/*
 * Runs one disk-image refresh at a time on a worker thread and reports on it in the window. Start
 * works out the places and each place's status text on the GUI thread, then the worker calls
 * search::RefreshImages. Meanwhile a 250 ms timer reads the shared Run's atomic place index and
 * progress count to update the status panels and the caption. The worker asks its questions
 * through a prompter bound to this object, and its last act is to queue Finish on the GUI thread.
 * Finish joins the worker, turns the result into caption, status and message text, and clears
 * run_. Stop only requests a stop, while StopAndWait and the destructor also join the worker.
 */
#include "window/image_controller.h"

#include <QLabel>
#include <QMetaObject>
#include <QTreeWidgetItem>
#include <algorithm>

#include "platform/drive_facts.h"
#include "platform/program_folder.h"
#include "storage/text.h"
#include "tree/folder_tree.h"
#include "ui/gui_thread_prompter.h"
#include "window/browser_window.h"
#include "window/core/image_build_text.h"

namespace kavo::window {
namespace {

// Progress is sampled four times a second instead of being pushed for each item.
constexpr int kPollMilliseconds = 250;
// Status panel 0 shows the place being imaged and panel 1 the item count, while caption fields 1
// and 2 mirror them.
constexpr int kListedPanel = 0;
constexpr int kCountPanel = 1;
constexpr int kImagingField = 1;
constexpr int kCountField = 2;

QString Q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

// The result becomes ImagingText's first argument for each place.
bool OnFixedDrive(const std::string& place) {
  return platform::DriveKindValue(place) == static_cast<int>(platform::DriveKind::kFixed);
}

// The timer is a child of this object, so it is deleted along with it, and it only starts in
// Start.
ImageController::ImageController(BrowserWindow* window)
    : QObject(window), window_(window), poll_(new QTimer(this)) {
  poll_->setInterval(kPollMilliseconds);
  connect(poll_, &QTimer::timeout, this, &ImageController::ShowProgress);
}

ImageController::~ImageController() {
  // The worker posts to this object and asks through it: it must end while it exists.
  if (run_) run_->stop.request_stop();
  if (worker_.joinable()) worker_.join();
}

std::vector<std::string> RefreshedPlaces(BrowserWindow& window, const std::string& place) {
  // A place counts as My Computer when it matches the window's configured name in any case, or
  // when it equals the search constant exactly. Both forms become kMyComputerPlace so that
  // RefreshPlaces can expand it.
  const bool myComputer = text::EqualsIgnoreCase(place, window.Values().MyComputerName) ||
                          place == search::kMyComputerPlace;
  const std::string refreshed = myComputer ? std::string(search::kMyComputerPlace) : place;
  // The window's store is used when there is one; otherwise a temporary EzIO built from the
  // window's prompt and the user name answers the lookup.
  if (EzIO* settings = window.Store()) return search::RefreshPlaces(*settings, refreshed);
  EzIO defaults(window.Ask(), platform::UserName());
  return search::RefreshPlaces(defaults, refreshed);
}

std::string DriveDisplayName(const BrowserWindow& window, const std::string& place) {
  if (platform::DriveKindValue(place) == 0) return place;  // no drive: the build will say so
  // The first two characters are taken as the drive: "D:\Data" gives "d:" for the tree lookup, or
  // "D:" when the tree has no node for it.
  const QString drive = Q(place.substr(0, 2)).toLower();
  if (const tree::FolderTree* folders = window.Folders()) {
    if (const QTreeWidgetItem* node = folders->Node(drive)) return node->text(0).toStdString();
  }
  return drive.toUpper().toStdString();
}

bool ImageController::Start(const std::string& place) {
  // Only one build runs at a time: a second Start while run_ is set changes nothing.
  if (run_) return false;
  // Both run_ and the worker's lambda hold the Run, so it stays alive until both have let go of
  // it.
  auto run = std::make_shared<Run>();
  run->places = RefreshedPlaces(*window_, place);
  // The texts are built here because DriveDisplayName reads the folder tree, so ShowProgress only
  // has to index into them.
  for (const std::string& drive : run->places) {
    run->texts.push_back(ImagingText(OnFixedDrive(drive), DriveDisplayName(*window_, drive)));
  }
  search::ImageBuildOptions options;
  // The lister is made from this run's stop token, so a stop request also ends a folder walk it is
  // holding.
  if (makeLister_) options.listFolder = makeLister_(run->stop.get_token());
  // run_ is set before the thread starts so that the queued Finish can match it and the
  // ShowProgress call below has something to show.
  run_ = run;
  // Capturing this is only valid because the destructor joins the worker before this object goes
  // away.
  worker_ = std::jthread([this, run, options] { Work(run, options); });
  // The status shows the first place at once, without waiting for the first timer tick.
  ShowProgress();
  poll_->start();
  emit RunningChanged(true);
  return true;
}

void ImageController::Work(const std::shared_ptr<Run>& run,
                           const search::ImageBuildOptions& options) {
  // The prompter is tied to this object and to the run's stop token, and it lives only as long as
  // this call.
  ui::GuiThreadPrompter prompter(window_->Ask(), this, run->stop.get_token());
  EzIO zio(prompter, platform::UserName());
  UtilityContext utility(prompter);
  // The callback stores the index of the place now being imaged, and ShowProgress loads it from
  // the GUI thread.
  run->result = search::RefreshImages(zio, utility, run->places, options, run->progress,
                                      [&run](std::size_t index) { run->current.store(index); });
  // Because the call is queued, Finish runs on the GUI thread after this function has returned,
  // which is why Finish still joins.
  QMetaObject::invokeMethod(
      this, [this, run] { Finish(run); }, Qt::QueuedConnection);
}

void ImageController::Stop() {
  // This is only a request: the worker notices it and posts Finish as it normally would.
  if (run_) run_->stop.request_stop();
}

void ImageController::StopAndWait() {
  if (!run_) return;
  run_->stop.request_stop();
  // Joining first ensures the worker has written result before Finish reads it.
  if (worker_.joinable()) worker_.join();
  Finish(run_);  // the end the worker posted finds no build any more
}

void ImageController::ShowProgress() {
  // The text list is empty when the refresh produced no places, and then nothing is shown.
  if (!run_ || run_->texts.empty()) return;
  // The index is clamped: with three texts, a stored index of 3 shows the text at index 2.
  const std::size_t index = std::min(run_->current.load(), run_->texts.size() - 1);
  const QString imaging = Q(run_->texts[index]);
  const QString count = Q(ItemsListedText(run_->progress.ItemsDone()));
  window_->StatusPanel(kListedPanel)->setText(imaging);
  window_->StatusPanel(kCountPanel)->setText(count);
  // The lead replaces only the caption's imaging text; the status panel still names the place.
  window_->SetCaptionField(kImagingField, lead_.isEmpty() ? imaging : lead_);
  window_->SetCaptionField(kCountField, count);
}

void ImageController::Finish(std::shared_ptr<Run> run) {
  // This drops a stale post, for example the worker's own Finish arriving after StopAndWait has
  // already reset run_.
  if (run != run_) return;
  poll_->stop();
  if (worker_.joinable()) worker_.join();  // it posted this as its last act
  lead_.clear();  // it belongs to this build
  // The last progress is drawn before run_ is reset, because ShowProgress returns early when run_
  // is empty.
  ShowProgress();
  // From here on Running() reports false, and the local run keeps the result alive.
  run_.reset();
  const ImageBuildEnd end = DescribeBuildEnd(run->result, run->places);
  // The count field is cleared first so that it shows only what the end text adds.
  window_->SetCaptionField(kCountField, {});
  if (!end.firstField.empty()) window_->SetCaptionField(kImagingField, Q(end.firstField));
  if (!end.appended.empty()) window_->SetCaptionField(kCountField, Q(end.appended));
  window_->StatusPanel(kListedPanel)->setText(Q(end.listed));
  window_->StatusPanel(kListedPanel)->setText(Q(end.ready));
  // Errors take precedence over problems, and only the first entry of the chosen list reaches the
  // count panel.
  const std::vector<std::string>& told = end.errors.empty() ? end.problems : end.errors;
  window_->StatusPanel(kCountPanel)->setText(told.empty() ? QString() : Q(told.front()));
  const std::vector<search::ImageBuildResult>& builds = run->result.builds;
  // The flag is false for a stopped run or an empty build list; for example, two kDone builds plus
  // one other outcome also give false.
  lastWhole_ = !run->result.stopped && !builds.empty() &&
               std::all_of(builds.begin(), builds.end(), [](const search::ImageBuildResult& b) {
                 return b.outcome == search::ImageBuildOutcome::kDone;
               });
  // The signal is emitted after run_ is reset, so a listener that calls Running() sees false.
  emit RunningChanged(false);
  if (const std::string message = BuildEndMessage(end); !message.empty()) {
    // The icon is a warning when there are only problems and critical when there are errors.
    window_->Ask().Show({message, "", end.errors.empty() ? MsgIcon::kWarning : MsgIcon::kCritical,
                         MsgButtons::kOk});
  }
  // Only the last entry of kindFolders is opened.
  if (!end.kindFolders.empty()) window_->OpenFolder(end.kindFolders.back());
}

}  // namespace kavo::window
