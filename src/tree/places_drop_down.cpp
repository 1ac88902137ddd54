/*
 * A popup tree of the places that slides down under an anchor widget and makes the entry under the
 * pointer current. A left click hides it and emits PlaceChosen with the entry's path, while the
 * "Browse..." entry asks the folder picker instead. When a folder tree is set, the chosen entry's
 * node is selected there, and a browsed folder is added under its first node. PickFolder is the
 * picker until SetPicker replaces it.
 */
#include "tree/places_drop_down.h"

#include <QMouseEvent>
#include <algorithm>

#include "tree/folder_picker.h"
#include "tree/places.h"

namespace kavo::tree {
namespace {

constexpr char kBrowseTitle[] = "Browse to";
// The slide: 150 twips (10 pixels) every 2 ms.
constexpr int kSlideStepPixels = 10;
constexpr int kSlideStepMs = 2;

// Depth-first and case-insensitive on the first column, returning the first match. The item passed
// in is never compared itself.
QTreeWidgetItem* FindText(QTreeWidgetItem* item, const QString& text) {
  for (int i = 0; i < item->childCount(); ++i) {
    QTreeWidgetItem* child = item->child(i);
    if (child->text(0).compare(text, Qt::CaseInsensitive) == 0) return child;
    if (QTreeWidgetItem* found = FindText(child, text)) return found;
  }
  return nullptr;
}

}  // namespace

PlacesDropDown::PlacesDropDown(QWidget* parent) : FolderTree(kPlacesTree, parent) {
  // As a Qt popup it closes when the user clicks outside it.
  setWindowFlags(Qt::Popup);
  slide_.setInterval(kSlideStepMs);
  connect(&slide_, &QTimer::timeout, this, &PlacesDropDown::SlideStep);
  picker_ = PickFolder;
}

// A second press on the address bar's arrow folds it away again.
void PlacesDropDown::ShowUnder(QWidget* anchor) {
  if (isVisible()) {
    hide();
    return;
  }
  const QPoint place = anchor->mapToGlobal(QPoint(0, anchor->height()));
  resize(anchor->width(), sizeHint().height());
  // It slides down from one own height above its place.
  move(place - QPoint(0, height()));
  show();
  setFocus();
  slideTo_ = place;
  slide_.start();
}

void PlacesDropDown::SlideStep() {
  // Each tick moves it 10 pixels down, capped at the target. A list 200 pixels high arrives after
  // 20 ticks, about 40 ms, and the timer also stops when the list is hidden mid-slide.
  const int y = std::min(slideTo_.y(), pos().y() + kSlideStepPixels);
  move(slideTo_.x(), y);
  if (y >= slideTo_.y() || !isVisible()) slide_.stop();
}

void PlacesDropDown::mouseReleaseEvent(QMouseEvent* event) {
  // Skips FolderTree's release handling, so no node is opened here, and only the left button
  // chooses.
  QTreeWidget::mouseReleaseEvent(event);
  if (event->button() != Qt::LeftButton) return;
  if (QTreeWidgetItem* item = itemAt(event->position().toPoint())) Choose(item);
}

// The entry under the pointer is the one a click would choose.
void PlacesDropDown::mouseMoveEvent(QMouseEvent* event) {
  QTreeWidget::mouseMoveEvent(event);
  if (QTreeWidgetItem* item = itemAt(event->position().toPoint())) setCurrentItem(item);
}

void PlacesDropDown::Choose(QTreeWidgetItem* item) {
  hide();
  const QString key = KeyOfItem(item);
  // Compared in the KeyOf form, the same form AddDropDownExtras used to add the Browse entry.
  if (key == KeyOf(QLatin1String(kBrowseKey))) {
    Browse();
    return;
  }
  if (folders_ != nullptr) {
    if (QTreeWidgetItem* node = folders_->Node(key)) folders_->setCurrentItem(node);
  }
  // The emitted path is the first field of the entry's tag, passed through FixedPath.
  emit PlaceChosen(FixedPath(TagField(TagOfItem(item), 0)));
}

void PlacesDropDown::Browse() {
  QString start;
  if (folders_ != nullptr && folders_->currentItem() != nullptr) {
    // The picker starts at the folder tree's selected node, or with an empty start when nothing is
    // selected.
    start = FixedPath(TagField(TagOfItem(folders_->currentItem()), 0));
  }
  const auto chosen = picker_(parentWidget(), QLatin1String(kBrowseTitle), start.toStdString());
  // A cancelled picker emits nothing.
  if (!chosen) return;
  const QString path = QString::fromStdString(*chosen);
  // With no folder tree, or an empty one, the picked path is still emitted.
  if (folders_ != nullptr && folders_->topLevelItemCount() > 0) {
    NodeSpec spec;
    spec.parentKey = KeyOfItem(folders_->topLevelItem(0));
    spec.key = path;
    // The caption is the last non-empty section, so "D:\Work\" gives "Work".
    spec.text = path.section(QLatin1Char('\\'), -1, -1, QString::SectionSkipEmpty);
    spec.image = QStringLiteral("fol");
    spec.selectedImage = QStringLiteral("folp");
    if (QTreeWidgetItem* node = folders_->Tinc(spec)) folders_->setCurrentItem(node);
  }
  emit PlaceChosen(path);
}

QString PlacesDropDown::PlaceKeyForText(const QString& text) const {
  const QString wanted = text.trimmed();
  if (topLevelItemCount() > 0) {
    // The tag keeps the path in its own case, which a case-sensitive host needs.
    if (QTreeWidgetItem* found = FindText(topLevelItem(0), wanted)) {
      return TagField(TagOfItem(found), 0);
    }
  }
  // With no match, the original text comes back untrimmed.
  return text;
}

}  // namespace kavo::tree
