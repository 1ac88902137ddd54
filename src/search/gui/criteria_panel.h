#pragma once

// The criteria panel under the search box: " Containing a phrase", " Size" and " Date", each a
// label that switches its criterion on and off and shows its two boxes while on.

#include <QWidget>
#include <array>

#include "search/criteria.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPropertyAnimation;
class QToolButton;

namespace kavo::search::gui {

// The entries of a label's right-click menu.
enum class RecentSpan { kDay = 0, kWeek = 1, kYear = 2 };

class CriteriaPanel : public QWidget {
  Q_OBJECT

 public:
  explicit CriteriaPanel(QWidget* parent = nullptr);

  // The boxes as a search takes them (CriteriaFromBoxes turns them into criteria).
  CriteriaBoxes Boxes() const;
  bool AnyOn() const;
  bool Active(Criterion criterion) const;

  // A left click on the criterion's label: on shows its boxes emptied (the date boxes hold
  // today), off slides them shut.
  void Toggle(Criterion criterion);
  // "Modified Within a Day/Week/Year From Now": the date criterion on, from that long ago
  // up to today.
  void SetModifiedWithin(RecentSpan span);

 signals:
  // A criterion was switched or a box changed: the running search stops and the next runs
  // again even with the same text.
  void Changed();
  // Enter in a box: search as Enter in the search box does (with Shift: `shift`).
  void SearchRequested(bool shift);
  // Some criterion went on or all went off.
  void AnyOnChanged(bool anyOn);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Section {
    QLabel* label = nullptr;
    QFrame* frame = nullptr;
    std::array<QLineEdit*, 2> boxes{};
    QPropertyAnimation* slide = nullptr;
    bool active = false;
  };

  void MakeSection(Criterion criterion, const char* labelName,
                   const std::array<const char*, 2>& captions, const std::array<int, 2>& indexes);
  void ConnectBox(Criterion criterion, QLineEdit* box, bool atMost);
  QWidget* MakeSizeBox(QLineEdit* box, int index);
  Section& Of(Criterion criterion) { return sections_.at(static_cast<int>(criterion)); }
  const Section& Of(Criterion criterion) const { return sections_.at(static_cast<int>(criterion)); }
  void FillOnActivation(Criterion criterion);
  void ShowBoxes(Section& section);
  void SlideShut(Section& section);
  void ShowLabelMenu(Criterion criterion, const QPoint& globalPos);
  void OnSizeEdited(bool atMost);
  void Spin(bool atMost, bool up);
  void UpdateDateTooltip();
  void BoxChanged();
  void UpdateAnyOn();

  std::array<Section, 3> sections_;
  SizeBoxes sizes_;
  bool anyOn_ = false;
  bool filling_ = false;  // boxes set by the panel itself: one Changed for the whole change
};

}  // namespace kavo::search::gui
