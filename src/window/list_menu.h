#pragma once

// A run-time list menu text shown as the actions of a QMenu.

#include <QMenu>
#include <functional>
#include <string_view>

#include "window/core/list_menu.h"

namespace kavo::window {

// Appends the entries of `list` to `menu` (ticked entries checkable and checked, disabled ones
// greyed); choosing one calls `chosen` with it. The actions belong to `menu`.
void AddListMenuEntries(QMenu& menu, std::string_view list,
                        const std::function<void(const ListMenuEntry&)>& chosen);

}  // namespace kavo::window
