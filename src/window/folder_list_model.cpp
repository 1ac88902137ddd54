#include "window/folder_list_model.h"

#include <iterator>

#include "storage/file_size_text.h"
#include "window/window_layout.h"

namespace kavo::window {
namespace {

constexpr std::uint64_t kKilo = 1024;

QString Grouped(std::uint64_t value) {
  QString digits = QString::number(value);
  for (qsizetype at = digits.size() - 3; at > 0; at -= 3) digits.insert(at, QLatin1Char(','));
  return digits;
}

}  // namespace

QString SizeText(const search::PlaceRow& row) {
  if (!row.size) return {};
  switch (row.kind) {
    case search::RowKind::kFile:
    case search::RowKind::kZip:
      return Grouped((*row.size + kKilo - 1) / kKilo) + QStringLiteral(" KB");
    case search::RowKind::kDrive:
    case search::RowKind::kImage:
      return QString::fromStdString(FormatFileSize(static_cast<double>(*row.size)));
    case search::RowKind::kFolder:
    case search::RowKind::kCollection:
      break;
  }
  return {};
}

FolderListModel::FolderListModel(QObject* parent) : QAbstractTableModel(parent) {}

int FolderListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int FolderListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(kFolderColumns.size());
}

QVariant FolderListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const search::PlaceRow& row = rows_[index.row()];
  const auto column = static_cast<FolderColumn>(index.column());
  switch (role) {
    case Qt::DisplayRole:
      return DisplayText(row, column);
    case Qt::DecorationRole:
      return column == FolderColumn::kName ? QVariant(icons_.IconOf(row)) : QVariant();
    case Qt::TextAlignmentRole:
      if (kFolderColumns[index.column()].rightAligned) {
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
      }
      return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::ToolTipRole:
      return column == FolderColumn::kName ? QString::fromStdString(row.key) : QVariant();
    default:
      return {};
  }
}

QVariant FolderListModel::DisplayText(const search::PlaceRow& row, FolderColumn column) const {
  switch (column) {
    case FolderColumn::kName:
      return QString::fromStdString(row.name);
    case FolderColumn::kSize:
      return SizeText(row);
    case FolderColumn::kType:
      return icons_.TypeOf(row);
    case FolderColumn::kDate:
      return QString::fromStdString(row.dateTime);
  }
  return {};
}

QVariant FolderListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) return {};
  const ColumnSpec& spec = kFolderColumns[section];
  if (role == Qt::DisplayRole) return QString::fromUtf8(spec.title.data(), spec.title.size());
  if (role == Qt::TextAlignmentRole && spec.rightAligned) {
    return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
  }
  return {};
}

void FolderListModel::Clear() {
  if (rows_.empty()) return;
  beginResetModel();
  rows_.clear();
  endResetModel();
}

void FolderListModel::Append(std::vector<search::PlaceRow> batch) {
  if (batch.empty()) return;
  const int first = static_cast<int>(rows_.size());
  beginInsertRows({}, first, first + static_cast<int>(batch.size()) - 1);
  std::move(batch.begin(), batch.end(), std::back_inserter(rows_));
  endInsertRows();
}

}  // namespace kavo::window
