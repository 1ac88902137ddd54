#pragma once

// The item list as the window shows it: one model in four views. Thumbnails and Icons are an
// icon-mode list with large images, List a wrapping column of small icons, Details a table
// with the browse mode's columns. The views share the model and one selection, so switching
// views keeps what is selected.

#include <QListView>
#include <QStackedLayout>
#include <QStringList>
#include <QTreeView>
#include <QWidget>
#include <string>
#include <string_view>

#include "window/core/column_layout.h"
#include "window/folder_list_model.h"

namespace kavo::window {

class GridLineDelegate;
class IconCellDelegate;

enum ItemViewKind : int { kThumbnailsView = 0, kIconsView = 1, kListView = 2, kDetailsView = 3 };

class ItemView : public QWidget {
  Q_OBJECT

 public:
  explicit ItemView(QWidget* parent = nullptr);

  FolderListModel* Model() const { return model_; }
  QTreeView* DetailsView() const { return details_; }
  QListView* IconsView() const { return icons_; }

  // 0 Thumbnails, 1 Icons, 2 List, 3 Details; anything else is taken for Details.
  void SetView(int view);
  int View() const { return view_; }
  QAbstractItemView* Current() const;

  void SetGridLines(bool on);
  bool GridLines() const;
  // The row under the pointer becomes the selection as the pointer moves.
  void SetHoverSelect(bool on);
  bool HoverSelect() const { return hoverSelect_; }
  void SetShowHidden(bool show) { model_->SetShowHidden(show); }
  void SetFolderSizes(bool on) { model_->SetFolderSizes(on); }

  // Empties the list and, when the mode's joined layout differs from the last one built,
  // rebuilds the columns. Grid lines go off with a new layout, except that search results
  // take `searchGridLines`. The error list forces Details; "X" keeps everything. Whether the
  // columns were rebuilt.
  bool ApplyColumns(std::string_view mode, const ColumnOptions& options,
                    bool searchGridLines = false);
  const std::string& Mode() const { return mode_; }
  // The present columns with the widths the user gave them, for StoredLayoutKey(Mode()).
  std::string DescribeCurrentColumns() const;

  // The separator item at `row`, its dots fitted to the present column widths and font.
  void InsertSeparator(int row);

  bool SelectKey(const QString& key, bool scrollTo);
  QStringList SelectedKeys() const;
  void ScrollToKey(const QString& key);

 signals:
  void Activated(const QString& key);  // double click or Enter

 private:
  void MakeDetails();
  void MakeIcons();
  void ApplyWidths();
  void OnEntered(const QModelIndex& index);
  void OnActivated(const QModelIndex& index);

  FolderListModel* model_ = nullptr;
  QTreeView* details_ = nullptr;
  QListView* icons_ = nullptr;
  QStackedLayout* stack_ = nullptr;
  GridLineDelegate* grid_ = nullptr;
  IconCellDelegate* iconCells_ = nullptr;
  int view_ = kDetailsView;
  bool hoverSelect_ = false;
  std::string mode_;
  std::string lastLayout_;  // joined pieces of the columns built last
};

}  // namespace kavo::window
