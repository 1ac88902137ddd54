// The places drop-down under the address bar: a popup tree of the places. Choosing an entry
// hides it and names the place to open.
#pragma once

#include <QPoint>
#include <QTimer>
#include <functional>
#include <optional>
#include <string>

#include "tree/folder_tree.h"

namespace kavo::tree {

inline constexpr int kPlacesTree = 2;

class PlacesDropDown : public FolderTree {
  Q_OBJECT

 public:
  explicit PlacesDropDown(QWidget* parent = nullptr);

  // The folder tree that follows the choice (its node of the chosen key is selected, and a
  // folder picked through "Browse..." is added under its first node).
  void SetFolderTree(FolderTree* folders) { folders_ = folders; }
  // Replaces the folder picker (owner, title, start folder).
  using Picker =
      std::function<std::optional<std::string>(QWidget*, const QString&, const std::string&)>;
  void SetPicker(Picker picker) { picker_ = std::move(picker); }

  // Shows it under `anchor`, sliding down into place, or hides it when it is shown.
  void ShowUnder(QWidget* anchor);
  bool Sliding() const { return slide_.isActive(); }
  // What a click on an entry does.
  void Choose(QTreeWidgetItem* item);
  // The path of the place whose text is `text` (trimmed, any case), in the case its tag keeps,
  // else the text itself.
  QString PlaceKeyForText(const QString& text) const;

 signals:
  void PlaceChosen(const QString& path);

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  void Browse();
  void SlideStep();

  FolderTree* folders_ = nullptr;
  Picker picker_;
  QTimer slide_;
  QPoint slideTo_;
};

}  // namespace kavo::tree
