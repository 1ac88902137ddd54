/*
 * Builds the listing's filter menu and, each time it opens, refreshes its two changing parts from
 * the current listing: the selected-type entry from the first selected key's extension, and the
 * "Select Type" submenu from every listed row through TypeMenuText. Every entry ends in Apply,
 * which puts the text into the search box when there is one, stores it as the window's filter and
 * lists the folder again. PresentText reads the filter back, preferring the box's text, so Edit
 * and the type submenu start from what is in effect now.
 */
#include "window/filter_menu.h"

#include <QComboBox>
#include <optional>
#include <system_error>

#include "platform/file_system.h"
#include "storage/text.h"
#include "window/browser_window.h"
#include "window/core/type_menu.h"
#include "window/list_menu.h"

namespace kavo::window {
namespace {

constexpr char kSelectedTypeCaption[] = "All &Files of Selected Type";
constexpr char kEditPrompt[] =
    "Any file matching the expression typed below will be placed on top of the file list";
constexpr char kEditTitle[] = "Filter";
// The pattern of the type entry that stands for every type; choosing it clears the filter instead
// of setting this text.
constexpr char kEveryType[] = ".*";
// A type entry filters by the first characters of its tag.
constexpr std::size_t kTypeFilterChars = 4;

QString Q(const std::string& text) { return QString::fromStdString(text); }

// Compares titles with their leading spaces skipped; -1 when no column has the title, which Cell
// turns into an empty string.
int ColumnTitled(const FolderListModel& model, std::string_view title) {
  const std::vector<Column>& columns = model.Columns();
  for (std::size_t i = 0; i < columns.size(); ++i) {
    std::string_view name = columns[i].title;
    while (name.starts_with(' ')) name.remove_prefix(1);
    if (name == title) return static_cast<int>(i);
  }
  return -1;
}

// A negative column gives an empty cell, so callers can pass ColumnTitled's result unchecked.
std::string Cell(const FolderListModel& model, int row, int column) {
  if (column < 0) return {};
  return model.data(model.index(row, column)).toString().toStdString();
}

// Only file and zip rows count, and only when their key names something on disk that is not a
// directory; a failed status lookup fills `ec` and gives false instead of throwing.
bool IsExistingFile(const search::PlaceRow& row) {
  if (row.kind != search::RowKind::kFile && row.kind != search::RowKind::kZip) return false;
  std::error_code ec;
  const std::optional<platform::FileStatus> status = platform::Status(row.key, ec);
  return status && !status->IsDirectory();
}

// One TypeMenuItem per listed row, in row order; a row with no name falls back to the item's
// display text.
std::vector<TypeMenuItem> ListedItems(const FolderListModel& model) {
  const int size = ColumnTitled(model, "Size");
  const int type = ColumnTitled(model, "Type");
  std::vector<TypeMenuItem> items;
  items.reserve(static_cast<std::size_t>(model.rowCount()));
  for (int row = 0; row < model.rowCount(); ++row) {
    const ListItem& item = model.Item(row);
    const std::string name = item.row.name.empty() ? item.text.toStdString() : item.row.name;
    items.push_back({item.key.toStdString(), name, Cell(model, row, size), Cell(model, row, type),
                     IsExistingFile(item.row)});
  }
  return items;
}

}  // namespace

FilterMenu::FilterMenu(BrowserWindow& window, QWidget* parent)
    : QMenu(tr("Filte&r"), parent), window_(window) {
  setObjectName(QStringLiteral("filterMenu"));
  selectedType_ = addAction(tr(kSelectedTypeCaption), this, &FilterMenu::ShowSelectedType);
  types_ = addMenu(tr("Select Type"));
  QAction* edit = addAction(tr("&Edit"), this, &FilterMenu::Edit);
  edit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
  addSeparator();
  addAction(tr("&Reset"), this, &FilterMenu::Reset);
  // Prepare runs on aboutToShow, so the changing entries match the selection and the listing at
  // the moment the menu opens.
  connect(this, &QMenu::aboutToShow, this, &FilterMenu::Prepare);
}

void FilterMenu::Prepare() {
  const QStringList selected = window_.ItemList()->SelectedKeys();
  // Only the first selected key counts; with nothing selected the key is empty, no row matches it
  // and the selected-type entry stays disabled.
  const std::string key = selected.isEmpty() ? std::string() : selected.front().toStdString();
  PrepareSelectedType(key);
  PrepareTypes(key);
}

// "&All .JPG Files" when the selected file's extension has a type description.
void FilterMenu::PrepareSelectedType(const std::string& key) {
  const FolderListModel& model = *window_.Items();
  // Cleared first so an extension from an earlier opening never survives a selection that no
  // longer qualifies.
  selectedExtension_.clear();
  const std::optional<int> row = model.RowOfKey(Q(key));
  // The extension is kept only for an existing file whose Type cell is not empty; a folder, a
  // missing row or a row without a type leaves the entry disabled under its plain caption.
  if (row && IsExistingFile(model.Row(*row)) &&
      !Cell(model, *row, ColumnTitled(model, "Type")).empty()) {
    selectedExtension_ = std::string(NameExtension(KeyName(key)));
  }
  const QString upper = Q(selectedExtension_).toUpper();
  selectedType_->setText(selectedExtension_.empty() ? tr(kSelectedTypeCaption)
                                                    : QStringLiteral("&All .%1 Files").arg(upper));
  selectedType_->setEnabled(!selectedExtension_.empty());
}

void FilterMenu::PrepareTypes(const std::string& key) {
  TypeMenuInput input;
  input.items = ListedItems(*window_.Items());
  input.searchText = PresentText();
  input.itemKey = key;
  // A browse mode that starts with 'S' is passed to the type menu as a search view.
  input.searchView = window_.BrowseMode().starts_with('S');
  // The submenu is rebuilt from scratch at every opening and disabled when TypeMenuText yields no
  // entries.
  types_->clear();
  AddListMenuEntries(*types_, TypeMenuText(input),
                     [this](const ListMenuEntry& entry) { ChooseType(entry.tag); });
  types_->setEnabled(!types_->isEmpty());
}

void FilterMenu::ShowSelectedType() {
  if (!selectedExtension_.empty()) Apply("." + selectedExtension_);
}

void FilterMenu::Edit() {
  const std::optional<std::string> answer =
      window_.Ask().Input({kEditPrompt, kEditTitle, PresentText()});
  if (answer) Apply(*answer);
}

void FilterMenu::Reset() { Apply({}); }

void FilterMenu::ChooseType(const std::string& tag) {
  // The pattern is the tag up to its first '>' (the whole tag when it has none), then cut to
  // kTypeFilterChars and given a '*': a tag ".html>..." gives ".htm*".
  const std::string pattern = tag.substr(0, tag.find('>'));
  if (pattern == kEveryType) {
    Apply({});
    return;
  }
  Apply(pattern.substr(0, kTypeFilterChars) + "*");
}

void FilterMenu::Apply(const std::string& text) {
  // The box is updated first so it shows the filter that is about to apply; without a box only the
  // window's filter text changes.
  if (QComboBox* box = window_.SearchBox()) box->setEditText(Q(text));
  window_.SetFilterText(text);
  window_.ListAgain();
}

// The box shows what filters; a filter set without the box (a start argument) still counts.
std::string FilterMenu::PresentText() const {
  const QComboBox* box = window_.SearchBox();
  if (box != nullptr && !box->currentText().isEmpty()) return box->currentText().toStdString();
  return window_.FilterText();
}

}  // namespace kavo::window
