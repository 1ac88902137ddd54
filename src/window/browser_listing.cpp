// OpenFolder: resolving what the window is asked to show, listing it on a worker, and
// finishing the listing (selection, refresh in place, status totals, the resume file).

#include <QStatusBar>
#include <algorithm>

#include "platform/file_system.h"
#include "platform/program_folder.h"
#include "storage/text.h"
#include "system/startup_values.h"
#include "tree/folder_tree.h"
#include "tree/tray_icon.h"
#include "tree/tree_nodes.h"
#include "window/accessories_window.h"
#include "window/browser_window.h"
#include "window/core/path_checks.h"
#include "window/core/place_path.h"
#include "window/core/status_text.h"
#include "window/folder_size_job.h"
#include "window/search_controller.h"

namespace kavo::window {
namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

constexpr int kProblemMessageMs = 10000;
constexpr int kFittedColumnShare = 3;  // a fitted column takes at most this share of the list

bool SameText(std::string_view a, std::string_view b) { return text::Fold(a) == text::Fold(b); }

// A folder inside an image whose path passes through a zip archive shows the zip's columns.
bool InsideZip(const search::Place& place) {
  const std::string inside = text::Fold(place.inside);
  return inside.find(".zip\\") != std::string::npos || inside.ends_with(".zip");
}

std::string BrowseModeFor(const search::Place& place) {
  switch (place.kind) {
    case search::PlaceKind::kMyComputer:
      return "M";
    case search::PlaceKind::kArchives:
      return "G";
    case search::PlaceKind::kCollection:
      return "C";
    case search::PlaceKind::kImage:
      // A folder of an image is a folder as it was on the drive: the folder columns.
      return InsideZip(place) ? "A" : "";
    case search::PlaceKind::kFolder:
      break;
  }
  return "";
}

bool IsFileRow(const search::PlaceRow& row) {
  return row.kind == search::RowKind::kFile || row.kind == search::RowKind::kZip;
}

bool Failed(search::ListStatus status) {
  return status != search::ListStatus::kListed && status != search::ListStatus::kStopped;
}

// A path that names nothing on its drive; other errors are for the listing to tell.
bool Missing(const std::error_code& ec) {
  return ec == std::errc::no_such_file_or_directory || ec == std::errc::not_a_directory;
}

}  // namespace

bool BrowserWindow::OpenFolder(const std::string& requested, OpenFlags flags) {
  if (IsStoredSearch(requested) && !flags.noListing) return OpenStoredSearch(requested);
  if (const std::optional<std::string> name = AccessoriesPlaceName(requested)) {
    return OpenAccessoriesPlace(requested, *name, flags);
  }
  ResolveContext context{curPath_, values_.DesktopName, values_.DocsName,
                         paths_.paths.size() > 1 ? paths_.paths[1] : std::string(),
                         paths_.paths.size() > 2 ? paths_.paths[2] : std::string()};
  const std::string resolved = ResolvePlacePath(PlaceForText(requested), context);
  const PlaceRequest request = ParsePlaceRequest(resolved);
  std::string target = request.favourite ? request.target : request.path;
  std::string showItem = request.showItem;
  if (request.locked) {
    statusBar()->showMessage(tr("This folder is locked."), 5000);
    return false;
  }
  // A file: its folder is listed and the file selected.
  std::error_code statusError;
  if (!SameText(target, "Archives")) {
    const std::optional<platform::FileStatus> status = platform::Status(target, statusError);
    if (flags.isFile || (status && !status->IsDirectory())) {
      showItem = target;
      target = ParentFolder(target);
    }
  }
  const std::optional<search::Place> place = search::ParsePlace(target);
  // A place that is not there is said so at once; the window stays where it was.
  if (!flags.noListing &&
      (!place || (place->kind == search::PlaceKind::kFolder && Missing(statusError)))) {
    TellPlaceProblem(search::ListStatus::kNotFound, {}, target);
    if (curPath_.empty()) {
      OpenFolder(values_.MyComputerName);
    } else {
      address_->setEditText(Q(curPath_));
    }
    return false;
  }
  if (!returning_ && !flags.noListing) placeBefore_ = {RelistTarget(), history_};
  const std::string listed = place ? place->path : ListedFolder(target);

  if (!flags.noListing) {
    selPath_ = listed;
    selectionIsFile_ = !showItem.empty();
    if (selectionIsFile_) selPath_ = showItem;
  }
  const bool sameFolder = SameText(listed, curPath_);
  if (!movingInHistory_ && !flags.noListing && active_ != ActiveControl::kAccessoriesTree) {
    history_.CutForward();
    if (!sameFolder) RecordPlaceLeft();
  }
  if (flags.noListing) {
    if (place) folders_->AddTr(tree::FixedPath(Q(place->path)), 0);
    return place.has_value();
  }
  curPath_ = listed;
  showItem_ = showItem;
  for (int i = 1; i < kStatusPanelCount; ++i) status_[i]->clear();
  address_->setEditText(Q(curPath_));

  const std::string mode = place ? BrowseModeFor(*place) : std::string();
  const bool modeChanged = mode != BrowseMode();
  if (modeChanged) ChangeBrowseMode(mode);
  refreshInPlace_ = (flags.noClear || sameFolder) && !modeChanged && Items()->rowCount() > 0;
  if (refreshInPlace_) {
    MarkUnconfirmed();
  } else {
    Items()->Clear();
  }
  if (place && place->kind != search::PlaceKind::kCollection && !refreshInPlace_) {
    folders_->AddTr(tree::FixedPath(Q(place->path)), 2);
  }
  if (!place) return false;  // only without listing: the tree had nothing to show
  if (place->kind == search::PlaceKind::kFolder && paths_.paths.size() > 2 &&
      SameText(place->path, paths_.paths[2])) {
    ListDesktopPlaces();
  }
  StartListing(*place, resolved);
  return true;
}

void BrowserWindow::StartListing(const search::Place& place, const std::string& token) {
  search_->Abandon();  // a place listed now owns the item list
  listingToken_ = token;
  listedKind_ = place.kind;
  heldFiles_.clear();
  listedFolders_.clear();
  search::PlaceListOptions options;
  options.showHidden = settings_.hiddenFiles;
  options.userName = values_.User.empty() ? platform::UserName() : values_.User;
  loader_->Start(place, std::move(options));
}

void BrowserWindow::OnRows(const std::vector<search::PlaceRow>& batch) {
  std::vector<search::PlaceRow> shown;
  shown.reserve(batch.size());
  for (const search::PlaceRow& row : batch) {
    if (row.kind == search::RowKind::kFolder && listedKind_ == search::PlaceKind::kFolder) {
      listedFolders_.push_back(Q(row.name));
    }
    // With a filter, files wait until all are known: the matching ones go first.
    if (filter_.Active() && IsFileRow(row)) {
      heldFiles_.push_back(row);
    } else {
      shown.push_back(row);
    }
  }
  if (!shown.empty()) Items()->AppendRows(std::move(shown), {});
}

void BrowserWindow::AddFilteredFiles() {
  if (heldFiles_.empty()) return;
  const FilterSplit split = SplitRows(heldFiles_, filter_);
  std::vector<search::PlaceRow> matching(heldFiles_.begin() + split.matchingBegin,
                                         heldFiles_.begin() + split.matchingEnd);
  std::vector<search::PlaceRow> rest(heldFiles_.begin() + split.matchingEnd, heldFiles_.end());
  heldFiles_.clear();
  const bool both = !matching.empty() && !rest.empty();
  Items()->AppendRows(std::move(matching), {});
  if (both) itemView_->InsertSeparator(Items()->rowCount());
  Items()->AppendRows(std::move(rest), {});
}

void BrowserWindow::SyncTreeChildren() {
  if (listedKind_ != search::PlaceKind::kFolder) return;
  QList<tree::FolderTree::ChildFolder> children;
  for (const QString& name : listedFolders_) children.append({name, true});
  folders_->SetChildren(tree::KeyOf(Q(curPath_)), children);
}

void BrowserWindow::OnListingFinished(const ListingSummary& summary) {
  if (Failed(summary.status)) {
    ReturnFromFailedPlace(summary);
    return;
  }
  returning_ = false;
  AddFilteredFiles();
  SyncTreeChildren();
  if (CaptionField(1) == QLatin1String(kRetrievingFolderInfo)) SetCaptionField(1, {});
  if (refreshInPlace_) RemoveUnconfirmed();
  Complete();
  FitColumns();
  if (listedKind_ == search::PlaceKind::kMyComputer) {
    ShowMyComputerTotals();
  } else {
    ShowTotals(summary);
  }
  if (Items()->FolderSizes() && listedKind_ == search::PlaceKind::kFolder) {
    std::vector<std::string> folders;
    for (int row = 0; row < Items()->rowCount(); ++row) {
      if (Items()->Row(row).kind == search::RowKind::kFolder) {
        folders.push_back(Items()->Item(row).key.toStdString());
      }
    }
    sizes_->Start(std::move(folders));
  }
  emit ListingFinished();
}

void BrowserWindow::Complete() {
  if (!values_.TmpPrefix.empty()) startup::WriteResume(values_.ResumeFile(), listingToken_);
  const bool selected = !showItem_.empty() && itemView_->SelectKey(Q(showItem_), true);
  if (!selected) itemView_->ScrollToKey(QLatin1String(kSeparatorKey));
  // The program's one window keeps its tray icon up, its tip the caption.
  if (hideOnClose_ || tray_->Shown()) tray_->Refresh();
}

// The stored widths are the least a column gets; sizes and dates must never be cut short.
void BrowserWindow::FitColumns() {
  QTreeView* details = itemView_->DetailsView();
  const std::vector<Column>& columns = Items()->Columns();
  // Deep paths must not push the other columns out of sight.
  const int most = details->viewport()->width() / kFittedColumnShare;
  for (int i = 0; i < static_cast<int>(columns.size()); ++i) {
    const int least = TwipsToPixels(columns[i].widthTwips);
    if (least == 0) continue;  // a column kept out of sight stays so
    details->resizeColumnToContents(i);
    const int fitted = details->columnWidth(i);
    details->setColumnWidth(i, std::max(least, std::min(fitted, most)));
  }
}

void BrowserWindow::ShowTotals(const ListingSummary& summary) {
  const bool folder = listedKind_ == search::PlaceKind::kFolder;
  if (!folder && listedKind_ != search::PlaceKind::kImage) return;
  status_[1]->setText(Q(FolderTotalsText(summary.files, filter_.Active(), summary.fileBytes)));
  if (!folder) return;
  if (!summary.drive || !summary.drive->ready) return;
  const platform::DriveFacts& drive = *summary.drive;
  const std::string label{drive.letter, ':'};
  status_[2]->setText(Q(DriveTotalsText(label, drive.freeBytes, drive.totalBytes)));
}

void BrowserWindow::ShowMyComputerTotals() {
  std::vector<FixedDrive> fixed;
  for (int row = 0; row < Items()->rowCount(); ++row) {
    const search::PlaceRow& drive = Items()->Row(row);
    if (drive.kind != search::RowKind::kDrive ||
        drive.type != search::DriveKindDescription(platform::DriveKind::kFixed)) {
      continue;
    }
    fixed.push_back({drive.key.front(), drive.serial, drive.freeBytes.value_or(0),
                     drive.size.value_or(0)});
  }
  const FixedDriveTotals totals = SumFixedDrives(fixed);
  status_[2]->setText(
      Q(MyComputerTotalsText(totals.letters, totals.freeBytes, totals.totalBytes)));
}

void BrowserWindow::SetFilterText(const std::string& text) {
  filterText_ = text;
  filter_ = ListFilter(text);
}

void BrowserWindow::ChangeBrowseMode(const std::string& mode) {
  std::string& present = cells_[startup::kCellBrowseMode];
  if (mode == present) return;
  const std::string described = itemView_->DescribeCurrentColumns();
  if (store_ != nullptr && described.size() > 15 && present != startup::kNoBrowseMode) {
    store_->Record(StoredLayoutKey(present), described);
  }
  present = mode;
  if (mode == "X") return;
  ColumnOptions options;
  options.pathFolderColumn = settings_.pathColumn;
  options.zipSearch = settings_.zipSearch;
  itemView_->ApplyColumns(mode, options);
  statusBar()->setVisible(settings_.statusBar || IsSearchMode(mode));
}

void BrowserWindow::MarkUnconfirmed() { Items()->MarkAllUnconfirmed(); }

void BrowserWindow::RemoveUnconfirmed() { Items()->RemoveUnconfirmed(); }

std::string BrowserWindow::RelistTarget() const {
  // A selected file that has gone (moved, renamed, deleted) leaves its folder to list.
  if (selectionIsFile_ && platform::Exists(selPath_)) return selPath_;
  return listingToken_.empty() ? curPath_ : listingToken_;
}

// The place shown now, listed again (after an option changed what it shows).
void BrowserWindow::Relist() {
  Items()->Clear();
  const std::string again = RelistTarget();
  curPath_.clear();  // a fresh listing, not a refresh in place
  movingInHistory_ = true;
  OpenFolder(again);
  movingInHistory_ = false;
}

void BrowserWindow::TellPlaceProblem(search::ListStatus status, const std::string& error,
                                     const std::string& place) {
  const std::string text = PlaceProblemText(status, error, place);
  statusBar()->showMessage(Q(text), kProblemMessageMs);
  prompter_->Show({text, place, MsgIcon::kWarning, MsgButtons::kOk});
}

// The listing could not show its place: the person is told, and the place shown before comes
// back with the history as it was (My Computer when there was none, or it failed too).
void BrowserWindow::ReturnFromFailedPlace(const ListingSummary& summary) {
  TellPlaceProblem(summary.status, summary.error, curPath_);
  // The tree was made to show the place before it was known not to be there.
  if (summary.status == search::ListStatus::kNotFound) {
    folders_->RemoveNode(tree::KeyOf(tree::FixedPath(Q(curPath_))));
  }
  const bool again = returning_;
  const std::string myComputer = values_.MyComputerName;
  if (again && SameText(curPath_, myComputer)) {
    returning_ = false;
    emit ListingFinished();
    return;
  }
  std::string back = again || placeBefore_.place.empty() ? myComputer : placeBefore_.place;
  if (!again) history_ = placeBefore_.history;
  curPath_.clear();  // listed afresh
  returning_ = true;
  movingInHistory_ = true;
  OpenFolder(back);
  movingInHistory_ = false;
}

// The memo list and the accessories lists are records of the settings store: they are named
// in the address bar by their own names, never read as folders of a drive.
bool BrowserWindow::OpenAccessoriesPlace(const std::string& path, const std::string& name,
                                         OpenFlags flags) {
  if (flags.noListing) return true;
  loader_->Stop();
  curPath_ = path;
  selPath_ = path;
  selectionIsFile_ = false;
  listingToken_ = path;
  const std::string mode = SameText(name, "My Memos") ? "O" : "";
  if (mode != BrowseMode()) ChangeBrowseMode(mode);
  Items()->Clear();
  FitColumns();
  for (QLabel* panel : status_) panel->clear();
  lists_->List(path);
  const bool ownList = ListOfPlace(path) != AccessoriesList::kNone;
  address_->setEditText(Q(ownList ? AccessoriesWindow::AddressOf(path) : name));
  return true;
}

// A file inside a disk image is a record of the drive, not a file on disk: it is selected and
// the status bar says where it lives, instead of being opened as a folder.
bool BrowserWindow::ShowFileInImage(const QString& key) {
  if (listedKind_ != search::PlaceKind::kImage) return false;
  const std::optional<int> row = Items()->RowOfKey(key);
  if (!row || Items()->Row(*row).kind != search::RowKind::kFile) return false;
  itemView_->SelectKey(key, true);
  const std::string label = ImageDriveLabel(curPath_);
  statusBar()->showMessage(Q(FileInImageText(Items()->Row(*row).name, label)),
                           kProblemMessageMs);
  return true;
}

}  // namespace kavo::window
