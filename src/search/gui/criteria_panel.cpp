// Placeholder until the criteria panel lands: no criterion can be switched on.

#include "search/gui/criteria_panel.h"

namespace kavo::search::gui {

CriteriaPanel::CriteriaPanel(QWidget* parent) : QWidget(parent) {}
CriteriaBoxes CriteriaPanel::Boxes() const { return {}; }
bool CriteriaPanel::AnyOn() const { return false; }

}  // namespace kavo::search::gui
