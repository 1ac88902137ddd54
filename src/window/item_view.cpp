#include "window/item_view.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPainter>
#include <QStyledItemDelegate>
#include <algorithm>
#include <vector>

#include "window/window_layout.h"

namespace kavo::window {

// Draws a border around each cell of the Details view while grid lines are on; the tree view
// has no grid of its own.
class GridLineDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void SetOn(bool on) { on_ = on; }
  bool On() const { return on_; }

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    QStyledItemDelegate::paint(painter, option, index);
    if (!on_) return;
    painter->save();
    painter->setPen(option.palette.color(QPalette::Mid));
    const QRect cell = option.rect;
    painter->drawLine(cell.bottomLeft(), cell.bottomRight());
    painter->drawLine(cell.topRight(), cell.bottomRight());
    painter->restore();
  }

 private:
  bool on_ = false;
};

// In the icon views every cell holds the picture and two lines of its name, whatever the name:
// with uniform item sizes the first item's size would otherwise be every item's, and a short
// first name would cut every longer one to a line.
class IconCellDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void SetCell(QSize cell) { cell_ = cell; }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return cell_.isValid() ? cell_ : QStyledItemDelegate::sizeHint(option, index);
  }

 protected:
  // A name sits centred under its picture, whatever alignment the Details column has.
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    if (cell_.isValid()) option->displayAlignment = Qt::AlignHCenter | Qt::AlignTop;
  }

 private:
  QSize cell_;  // invalid in the List view: items take their own size
};

namespace {

constexpr int kLargeIconPixels = 48;
constexpr int kThumbnailPixels = 96;  // the pictures come at 128 and are drawn smaller
constexpr int kSmallIconPixels = 16;
constexpr int kIconCellWidth = 96;  // the least; a wide font widens it
constexpr int kIconLabelChars = 13;  // average characters on one line of a name
constexpr int kIconLabelLines = 2;
constexpr int kIconCellPadding = 8;  // the style's margins around picture and text
constexpr int kIconCellGap = 6;
constexpr int kListGridWidth = 200;  // List: a column of names; long ones are elided
constexpr char16_t kSeparatorDot = u'\u00B7';

bool IsIconMode(int view) { return view == kThumbnailsView || view == kIconsView; }

}  // namespace

ItemView::ItemView(QWidget* parent) : QWidget(parent), model_(new FolderListModel(this)) {
  stack_ = new QStackedLayout(this);
  stack_->setContentsMargins(0, 0, 0, 0);
  MakeDetails();
  MakeIcons();
  stack_->addWidget(icons_);
  stack_->addWidget(details_);
  lastLayout_ = JoinedLayout(mode_, ColumnOptions{});  // the model starts with these columns
  ApplyWidths();
  SetView(kDetailsView);
}

void ItemView::MakeDetails() {
  details_ = new QTreeView(this);
  details_->setObjectName("itemDetails");
  details_->setModel(model_);
  details_->setRootIsDecorated(false);
  details_->setItemsExpandable(false);
  details_->setUniformRowHeights(true);
  details_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  details_->setSelectionBehavior(QAbstractItemView::SelectRows);
  // Items arrive in listing order; the view's own sorting would re-sort every batch.
  details_->setSortingEnabled(false);
  details_->setIconSize(QSize(kSmallIconPixels, kSmallIconPixels));
  details_->header()->setSectionsMovable(true);
  details_->header()->setStretchLastSection(false);
  grid_ = new GridLineDelegate(details_);
  details_->setItemDelegate(grid_);
  connect(details_, &QAbstractItemView::entered, this, &ItemView::OnEntered);
  connect(details_, &QAbstractItemView::activated, this, &ItemView::OnActivated);
}

void ItemView::MakeIcons() {
  icons_ = new QListView(this);
  icons_->setObjectName("itemIcons");
  icons_->setModel(model_);
  // One selection for every view, so switching views keeps it.
  QItemSelectionModel* own = icons_->selectionModel();
  icons_->setSelectionModel(details_->selectionModel());
  delete own;
  icons_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  iconCells_ = new IconCellDelegate(icons_);
  icons_->setItemDelegate(iconCells_);
  icons_->setWrapping(true);
  icons_->setUniformItemSizes(true);
  icons_->setResizeMode(QListView::Adjust);
  icons_->setMovement(QListView::Static);
  // Large folders lay out in steps instead of all at once.
  icons_->setLayoutMode(QListView::Batched);
  connect(icons_, &QAbstractItemView::entered, this, &ItemView::OnEntered);
  connect(icons_, &QAbstractItemView::activated, this, &ItemView::OnActivated);
}

void ItemView::SetView(int view) {
  view_ = view >= kThumbnailsView && view <= kDetailsView ? view : kDetailsView;
  if (view_ == kDetailsView) {
    stack_->setCurrentWidget(details_);
    return;
  }
  if (IsIconMode(view_)) {
    icons_->setViewMode(QListView::IconMode);
    icons_->setFlow(QListView::LeftToRight);
    const int pixels = view_ == kThumbnailsView ? kThumbnailPixels : kLargeIconPixels;
    icons_->setIconSize(QSize(pixels, pixels));
    const QFontMetrics metrics = icons_->fontMetrics();
    const int width = std::max(kIconCellWidth, metrics.averageCharWidth() * kIconLabelChars);
    const QSize cell(std::max(width, pixels + kIconCellPadding),
                     pixels + kIconLabelLines * metrics.lineSpacing() + kIconCellPadding);
    iconCells_->SetCell(cell);
    icons_->setGridSize(cell + QSize(kIconCellGap, kIconCellGap));
    icons_->setWordWrap(true);
    icons_->setTextElideMode(Qt::ElideMiddle);
  } else {
    iconCells_->SetCell({});
    icons_->setViewMode(QListView::ListMode);
    icons_->setFlow(QListView::TopToBottom);
    icons_->setIconSize(QSize(kSmallIconPixels, kSmallIconPixels));
    icons_->setGridSize(QSize(kListGridWidth, icons_->fontMetrics().height() + 4));
    icons_->setWordWrap(false);
  }
  // setViewMode resets these two.
  icons_->setWrapping(true);
  icons_->setMovement(QListView::Static);
  stack_->setCurrentWidget(icons_);
  const QModelIndex current = icons_->selectionModel()->currentIndex();
  if (current.isValid()) icons_->scrollTo(current);
}

QAbstractItemView* ItemView::Current() const {
  return view_ == kDetailsView ? static_cast<QAbstractItemView*>(details_) : icons_;
}

void ItemView::SetGridLines(bool on) {
  grid_->SetOn(on);
  details_->viewport()->update();
}

bool ItemView::GridLines() const { return grid_->On(); }

void ItemView::SetHoverSelect(bool on) {
  hoverSelect_ = on;
  // The views report the row under the pointer only while they track the mouse.
  details_->setMouseTracking(on);
  icons_->setMouseTracking(on);
}

void ItemView::OnEntered(const QModelIndex& index) {
  if (!hoverSelect_ || !index.isValid()) return;
  details_->selectionModel()->setCurrentIndex(
      index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void ItemView::OnActivated(const QModelIndex& index) {
  if (!index.isValid()) return;
  emit Activated(model_->Item(index.row()).key);
}

bool ItemView::ApplyColumns(std::string_view mode, const ColumnOptions& options,
                            bool searchGridLines) {
  model_->Clear();
  if (!mode.empty() && mode.front() == kModeClosing) return false;
  mode_ = mode;
  if (ForcesDetails(mode)) SetView(kDetailsView);
  std::string joined = JoinedLayout(mode, options);
  const bool rebuild = joined != lastLayout_;
  if (rebuild) {
    lastLayout_ = std::move(joined);
    model_->SetColumns(BuildColumns(mode, options));
    ApplyWidths();
  }
  if (IsSearchMode(mode) && searchGridLines) {
    SetGridLines(true);
  } else if (rebuild) {
    SetGridLines(false);
  }
  return rebuild;
}

void ItemView::ApplyWidths() {
  const std::vector<Column>& columns = model_->Columns();
  for (std::size_t i = 0; i < columns.size(); ++i) {
    details_->header()->resizeSection(static_cast<int>(i), TwipsToPixels(columns[i].widthTwips));
  }
}

std::string ItemView::DescribeCurrentColumns() const {
  std::vector<Column> columns = model_->Columns();
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const int pixels = details_->header()->sectionSize(static_cast<int>(i));
    // A column the user left alone keeps its exact width; pixels lose the odd twips.
    if (pixels != TwipsToPixels(columns[i].widthTwips)) {
      columns[i].widthTwips = pixels * kTwipsPerPixel;
    }
  }
  return DescribeColumns(columns);
}

void ItemView::InsertSeparator(int row) {
  SeparatorGeometry geometry;
  for (int i = 0; i < model_->columnCount(); ++i) {
    geometry.columnWidths.push_back(details_->header()->sectionSize(i));
  }
  geometry.dotWidth = Current()->fontMetrics().horizontalAdvance(QChar(kSeparatorDot));
  geometry.thumbnails = view_ == kThumbnailsView;
  model_->InsertSeparator(row, geometry);
}

bool ItemView::SelectKey(const QString& key, bool scrollTo) {
  const std::optional<int> row = model_->RowOfKey(key);
  if (!row) return false;
  const QModelIndex index = model_->index(*row, 0);
  details_->selectionModel()->setCurrentIndex(
      index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  if (scrollTo) Current()->scrollTo(index);
  return true;
}

QStringList ItemView::SelectedKeys() const {
  QModelIndexList rows = details_->selectionModel()->selectedRows(0);
  std::sort(rows.begin(), rows.end(),
            [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
  QStringList keys;
  for (const QModelIndex& index : rows) keys << model_->Item(index.row()).key;
  return keys;
}

void ItemView::ScrollToKey(const QString& key) {
  if (const std::optional<int> row = model_->RowOfKey(key)) {
    Current()->scrollTo(model_->index(*row, 0));
  }
}

}  // namespace kavo::window
