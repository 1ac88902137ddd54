/*
 * Turns parsed list menu text into QMenu actions, with each entry's tag as action data and each
 * trigger sent back to the caller.
 */
#include "window/list_menu.h"

#include <QAction>

namespace kavo::window {

void AddListMenuEntries(QMenu& menu, std::string_view list,
                        const std::function<void(const ListMenuEntry&)>& chosen) {
  for (const ListMenuEntry& entry : ParseListMenu(list)) {
    if (entry.separator) {
      menu.addSeparator();
      continue;
    }
    QAction* action = menu.addAction(QString::fromStdString(entry.caption));
    action->setData(QString::fromStdString(entry.tag));
    action->setCheckable(entry.ticked);
    action->setChecked(entry.ticked);
    action->setEnabled(!entry.disabled);
    // The lambda copies `entry`, so the callback still has it after the parsed list is gone. The
    // menu is the connection's context, so the connection ends with it.
    QObject::connect(action, &QAction::triggered, &menu, [chosen, entry] { chosen(entry); });
  }
}

}  // namespace kavo::window
