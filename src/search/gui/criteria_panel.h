#pragma once

// The criteria panel under the search box: " Containing a phrase", " Size" and " Date", each a
// label that switches its criterion on and off and shows its two boxes while on.

#include <QWidget>

#include "search/criteria.h"

namespace kavo::search::gui {

class CriteriaPanel : public QWidget {
  Q_OBJECT

 public:
  explicit CriteriaPanel(QWidget* parent = nullptr);

  // The boxes as a search takes them (CriteriaFromBoxes turns them into criteria).
  CriteriaBoxes Boxes() const;
  bool AnyOn() const;

 signals:
  // A criterion was switched or a box changed: the running search stops and the next runs
  // again even with the same text.
  void Changed();
  // Enter in a box: search as Enter in the search box does (with Shift: `shift`).
  void SearchRequested(bool shift);
  // Some criterion went on or all went off.
  void AnyOnChanged(bool anyOn);
};

}  // namespace kavo::search::gui
