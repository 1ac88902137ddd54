/*
 * Shows a summary of the details list's selection in the first status panel, refreshed on each
 * selection change and each model reset. Text gathers the selected rows, sums their sizes from the
 * disk or from the list's Size column, and writes either one item's size and date or a count with
 * the total. Sizes come from the column in search mode, for lists over 1000 rows, or under an
 * "Archives" path.
 */
#include "window/selection_status.h"

#include <QItemSelectionModel>
#include <QLabel>
#include <QTreeView>
#include <vector>

#include "platform/file_system.h"
#include "storage/file_size_text.h"
#include "storage/gen_run.h"
#include "storage/text.h"
#include "window/browser_window.h"
#include "window/core/column_layout.h"

namespace kavo::window {
namespace {

// Past this many items only the current one is counted: summing would hold up every click.
constexpr int kCountAllUpTo = 999;
// Past this many items sizes are read from the list, not from the disk.
constexpr int kReadFilesUpTo = 1000;
constexpr std::uint64_t kKilo = 1024;
constexpr char kSizeTitle[] = " Size";
constexpr char kDateTitle[] = "Date Modified";

// "1,234 KB" -> 1234; nothing when the text holds no digits.
std::optional<std::uint64_t> Kilobytes(const QString& text) {
  // Digits are collected while commas between them are skipped; any other character after the
  // first digit ends the number, so "1,234 KB" gives "1234". No digits, or a number too big for
  // the type, makes toULongLong fail and gives nothing.
  QString digits;
  for (const QChar c : text) {
    if (c.isDigit()) {
      digits += c;
    } else if (c != QLatin1Char(',') && !digits.isEmpty()) {
      break;
    }
  }
  bool ok = false;
  const std::uint64_t value = digits.toULongLong(&ok);
  return ok ? std::optional(value) : std::nullopt;
}

}  // namespace

// Matches the column by exact title; no such column gives an empty string.
QString ColumnTextOf(const FolderListModel& model, int row, std::string_view title) {
  const std::vector<Column>& columns = model.Columns();
  for (std::size_t column = 0; column < columns.size(); ++column) {
    if (columns[column].title == title) {
      return model.data(model.index(row, static_cast<int>(column))).toString();
    }
  }
  return {};
}

SelectionStatus::SelectionStatus(BrowserWindow& window) : QObject(&window), window_(window) {
  connect(window_.DetailsList()->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &SelectionStatus::Show);
  // A list emptied for another place changes no selection, yet nothing is selected any more.
  connect(window_.Items(), &QAbstractItemModel::modelReset, this, &SelectionStatus::Show);
}

void SelectionStatus::Show() {
  const std::string& mode = window_.BrowseMode();
  // In error mode the panel is left alone, so its error count stays visible.
  if (!mode.empty() && mode.front() == kModeErrors) return;  // the panel counts the errors
  window_.StatusPanel(0)->setText(Text());
}

bool SelectionStatus::SizesFromColumn() const {
  const std::string& mode = window_.BrowseMode();
  return (!mode.empty() && mode.front() == kModeSearch) ||
         window_.Items()->rowCount() > kReadFilesUpTo ||
         text::StartsWithIgnoreCase(window_.SelPath(), "Archives");
}

std::optional<std::uint64_t> SelectionStatus::SizeOf(int row, bool fromColumn) const {
  const FolderListModel& model = *window_.Items();
  if (fromColumn) {
    const std::optional<std::uint64_t> kilobytes = Kilobytes(ColumnTextOf(model, row, kSizeTitle));
    // The column holds kilobytes, so "2 KB" gives 2 * 1024 = 2048 bytes.
    return kilobytes ? std::optional(*kilobytes * kKilo) : std::nullopt;
  }
  const std::string path = FixPath(model.Item(row).key.toStdString());
  std::error_code ec;
  const std::optional<platform::FileStatus> status = platform::Status(path, ec);
  // A missing item or a folder has no size and adds nothing to the total.
  if (!status || status->IsDirectory()) return std::nullopt;
  return status->size;
}

QString SelectionStatus::Text() const {
  const FolderListModel& model = *window_.Items();
  const QItemSelectionModel* selection = window_.DetailsList()->selectionModel();
  std::vector<int> rows;
  if (model.rowCount() > kCountAllUpTo) {
    const QModelIndex current = selection->currentIndex();
    // The current row counts only while it is also selected.
    if (current.isValid() && selection->isRowSelected(current.row(), QModelIndex())) {
      rows.push_back(current.row());
    }
  } else {
    for (const QModelIndex& index : selection->selectedRows(0)) {
      if (model.Item(index.row()).key != QLatin1String(kSeparatorKey)) rows.push_back(index.row());
    }
  }
  if (rows.empty()) return {};
  const bool fromColumn = SizesFromColumn();
  std::optional<std::uint64_t> total;
  for (const int row : rows) {
    if (const std::optional<std::uint64_t> size = SizeOf(row, fromColumn)) {
      // The total stays empty until some row has a size, so an all-folder selection shows no size
      // text.
      total = total.value_or(0) + *size;
    }
  }
  const QString size =
      total ? QString::fromStdString(FormatFileSize(static_cast<double>(*total))) : QString();
  if (rows.size() == 1) {
    const QString date = ColumnTextOf(model, rows.front(), kDateTitle);
    if (size.isEmpty()) return date;
    // A single item shows its date alone, its size alone, or its size, three spaces, then its
    // date.
    return date.isEmpty() ? size : size + QStringLiteral("   ") + date;
  }
  QString text = QString::number(rows.size()) + QStringLiteral(" Items Selected");
  if (!size.isEmpty()) text += QStringLiteral(" (") + size + QLatin1Char(')');
  return text;
}

}  // namespace kavo::window
