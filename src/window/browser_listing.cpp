// OpenFolder: resolving what the window is asked to show, listing it on a worker, and
// finishing the listing (selection, refresh in place, status totals, the resume file).

#include <QStatusBar>

#include "platform/file_system.h"
#include "platform/program_folder.h"
#include "storage/text.h"
#include "system/startup_values.h"
#include "tree/folder_tree.h"
#include "tree/tray_icon.h"
#include "tree/tree_nodes.h"
#include "window/browser_window.h"
#include "window/core/path_checks.h"
#include "window/core/place_path.h"
#include "window/core/status_text.h"
#include "window/folder_size_job.h"

namespace kavo::window {
namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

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
      return InsideZip(place) ? "A" : "C";
    case search::PlaceKind::kFolder:
      break;
  }
  return "";
}

bool IsFileRow(const search::PlaceRow& row) {
  return row.kind == search::RowKind::kFile || row.kind == search::RowKind::kZip;
}

}  // namespace

bool BrowserWindow::OpenFolder(const std::string& requested, OpenFlags flags) {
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
  if (!SameText(target, "Archives")) {
    std::error_code ec;
    const std::optional<platform::FileStatus> status = platform::Status(target, ec);
    if (flags.isFile || (status && !status->IsDirectory())) {
      showItem = target;
      target = ParentFolder(target);
    }
  }
  const std::optional<search::Place> place = search::ParsePlace(target);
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
  if (!place) {
    // Still stops an older listing, so its rows cannot land under this address.
    StartListing(search::Place{search::PlaceKind::kFolder, {}, {}, {}, {}}, resolved);
    return false;
  }
  if (place->kind == search::PlaceKind::kFolder && paths_.paths.size() > 2 &&
      SameText(place->path, paths_.paths[2])) {
    ListDesktopPlaces();
  }
  StartListing(*place, resolved);
  return true;
}

void BrowserWindow::StartListing(const search::Place& place, const std::string& token) {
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
  if (Items()->FolderSizes()) {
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
  for (int i = 0; i < static_cast<int>(columns.size()); ++i) {
    const int least = TwipsToPixels(columns[i].widthTwips);
    if (least == 0) continue;  // a column kept out of sight stays so
    details->resizeColumnToContents(i);
    if (details->columnWidth(i) < least) details->setColumnWidth(i, least);
  }
}

void BrowserWindow::ShowTotals(const ListingSummary& summary) {
  if (listedKind_ != search::PlaceKind::kFolder) return;
  status_[1]->setText(Q(FolderTotalsText(summary.files, filter_.Active(), summary.fileBytes)));
  if (!summary.drive || !summary.drive->ready) return;
  const platform::DriveFacts& drive = *summary.drive;
  const std::string label{drive.letter, ':'};
  status_[2]->setText(Q(DriveTotalsText(label, drive.freeBytes, drive.totalBytes)));
}

void BrowserWindow::ShowMyComputerTotals() {
  std::string letters;
  std::uint64_t freeBytes = 0;
  std::uint64_t totalBytes = 0;
  for (int row = 0; row < Items()->rowCount(); ++row) {
    const search::PlaceRow& drive = Items()->Row(row);
    if (drive.kind != search::RowKind::kDrive ||
        drive.type != search::DriveKindDescription(platform::DriveKind::kFixed)) {
      continue;
    }
    if (!letters.empty()) letters += ';';
    letters += drive.key.substr(0, 1);
    freeBytes += drive.freeBytes.value_or(0);
    totalBytes += drive.size.value_or(0);
  }
  status_[2]->setText(Q(MyComputerTotalsText(letters, freeBytes, totalBytes)));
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

// The place shown now, listed again (after an option changed what it shows).
void BrowserWindow::Relist() {
  std::string path = listingToken_.empty() ? curPath_ : listingToken_;
  if (selectionIsFile_) path = selPath_;
  Items()->Clear();
  const std::string again = path;
  curPath_.clear();  // a fresh listing, not a refresh in place
  movingInHistory_ = true;
  OpenFolder(again);
  movingInHistory_ = false;
}

}  // namespace kavo::window
