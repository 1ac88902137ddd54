#include "window/selection_update.h"

#include <QAction>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QTimer>

#include "storage/gen_run.h"
#include "storage/text.h"
#include "window/browser_window.h"
#include "window/core/column_layout.h"
#include "window/core/toolbar_row.h"
#include "window/main_menus.h"
#include "window/menu_command.h"
#include "window/navigation.h"

namespace kavo::window {
namespace {

constexpr int kTitleNoteField = 1;

QString Q(const std::string& text) { return QString::fromStdString(text); }

// A path inside a zip stands for the zip itself.
std::string CutAfterZip(const std::string& path) {
  const std::size_t zip = text::FindIgnoreCase(path, ".zip\\");
  return zip == std::string::npos ? path : path.substr(0, zip + 4);
}

}  // namespace

SelectionUpdate::SelectionUpdate(BrowserWindow& window) : QObject(&window), window_(window) {
  QItemSelectionModel* selection = window_.DetailsList()->selectionModel();
  connect(selection, &QItemSelectionModel::selectionChanged, this, &SelectionUpdate::Schedule);
  connect(selection, &QItemSelectionModel::currentChanged, this, &SelectionUpdate::Schedule);
  connect(&window_, &BrowserWindow::ListingFinished, this, &SelectionUpdate::Schedule);
  // Emptying the list changes no selection signal, yet the selection is gone.
  connect(window_.Items(), &QAbstractItemModel::modelReset, this, &SelectionUpdate::Schedule);
}

void SelectionUpdate::Schedule() {
  if (pending_) return;
  pending_ = true;
  QTimer::singleShot(0, this, [this] {
    if (pending_) Update();
  });
}

void SelectionUpdate::Flush() {
  if (pending_) Update();
}

std::string SelectionUpdate::Update(const std::string& text) {
  pending_ = false;
  // Items come and go while a place is listed; the place's own selection is set when it ends.
  if (window_.Listing() && text.empty()) return selAttr_;
  const bool isItem = ReadSelection(text);
  itemSelected_ = isItem;
  const int count = static_cast<int>(window_.ItemList()->SelectedKeys().size());
  // One look at the disk serves both what the selection is and what the menus offer.
  facts_ = FactsOfSelection(count);
  window_.selectionIsFile_ = isItem && facts_.kind == SelectedKind::kFile;
  if (text == "^") return selAttr_;
  const MenuState state = MenuStateFor(facts_, text == "RL");
  if (MainMenus* menus = window_.Menus()) menus->Apply(state);
  if (Navigation* navigation = window_.Navigator()) {
    navigation->SetButtonMenu(kMainToolbarRow, "tasks", state.tasks);
  }
  ApplyTitle(state);
  window_.UpdatePreview();
  if (state.beep) window_.Ask().Beep();
  if (facts_.searchResult && count == 1) FollowResult();
  return selAttr_;
}

// A search result chosen: the address bar names it and the folder tree shows where it lies, or
// the caption says it is gone.
void SelectionUpdate::FollowResult() {
  const bool exists = facts_.kind == SelectedKind::kFile || facts_.kind == SelectedKind::kFolder;
  if (!exists && !facts_.inContainer) {
    window_.SetCaptionField(kTitleNoteField, QStringLiteral("This item does not exist anymore"));
    window_.Ask().Beep();
    return;
  }
  window_.AddressBar()->setEditText(Q(window_.SelPath()));
  QAction* synch = window_.Menus() != nullptr ? window_.Menus()->Entry("media", 0) : nullptr;
  if (synch != nullptr && synch->isChecked()) window_.Run("sync");
}

// SelKey and SelPath: the selected item, or the place shown; an item inside a zip stands for
// the zip.
bool SelectionUpdate::ReadSelection(const std::string& text) {
  selKey_.clear();
  selAttr_.clear();
  const ItemView* view = window_.ItemList();
  const FolderListModel* model = view->Model();
  QModelIndex current = view->DetailsView()->selectionModel()->currentIndex();
  if (!current.isValid() || !view->DetailsView()->selectionModel()->isSelected(current)) {
    const QModelIndexList rows = view->DetailsView()->selectionModel()->selectedRows(0);
    current = rows.isEmpty() ? QModelIndex() : rows.front();
  }
  bool isItem = false;
  if (current.isValid() && current.row() < model->rowCount()) {
    const ListItem& item = model->Item(current.row());
    const std::string tag = item.tag.toStdString();
    const std::size_t mark = tag.find('>');
    selAttr_ = mark == std::string::npos ? std::string() : tag.substr(mark + 1, 2);
    selKey_ = item.key.isEmpty() ? tag.substr(0, mark) : item.key.toStdString();
    isItem = selKey_ != kSeparatorKey;
    // The line between matching and other files: the folder is listed without its filter.
    if (!isItem) QTimer::singleShot(0, this, [this] { MenuCommand(window_, "flt", ".*"); });
  }
  if (!isItem) selKey_ = window_.CurPath();
  if (!text.empty() && text != "+" && text != "X" && text != "RL" && text != "^" &&
      text != "Bin") {
    selKey_ = text;
  }
  std::string path = selKey_.empty() ? std::string() : CutAfterZip(FixPath(selKey_));
  if (path.empty()) path = selKey_;
  window_.selPath_ = path;
  return isItem;
}

SelectionFacts SelectionUpdate::FactsOfSelection(int count) const {
  const std::string& path = window_.SelPath();
  SelectionFacts facts = ReadSelectionFacts(path, window_.Values().MyComputerName);
  facts.attr = selAttr_;
  facts.count = std::max(count, 1);
  facts.searchResult = IsSearchMode(window_.BrowseMode());
  facts.inContainer = text::FindIgnoreCase(selKey_, ".zip\\") != std::string::npos;
  if (facts.kind == SelectedKind::kDrive || facts.kind == SelectedKind::kMyComputer) {
    std::string place = path;
    facts.disksCaption = window_.Run("disks", place);
  } else if (facts.kind == SelectedKind::kOther) {
    std::string head;
    facts.listMenu = window_.Run("rclk", head);
  }
  return facts;
}

void SelectionUpdate::ApplyTitle(const MenuState& state) {
  QString note;
  if (state.titleNote) note = Q(*state.titleNote);
  if (state.titleSuffixLocked) note = QStringLiteral("Locked Folder");
  // Only the notes this update writes are taken away again.
  const QString present = window_.CaptionField(kTitleNoteField);
  const bool ours = present == QLatin1String("Encrypted File") ||
                    present == QLatin1String("Locked Folder") ||
                    present == QLatin1String("This item does not exist anymore");
  if (!note.isEmpty() || ours) window_.SetCaptionField(kTitleNoteField, note);
}

void SelectionUpdate::Remember() { remembered_ = window_.ItemList()->SelectedKeys(); }

void SelectionUpdate::Restore() {
  ItemView* view = window_.ItemList();
  QItemSelectionModel* selection = view->DetailsView()->selectionModel();
  for (const QString& key : remembered_) {
    if (const std::optional<int> row = view->Model()->RowOfKey(key)) {
      selection->select(view->Model()->index(*row, 0),
                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
  }
  remembered_.clear();  // kept for one restore only
}

}  // namespace kavo::window
