#pragma once

// Tooltips with a bold title line and an optional message icon above their text. Controls
// given one keep it until it is replaced or every such tooltip is removed at once.

#include <QString>

class QWidget;

namespace kavo::window {

enum class TipIcon { kNone = 0, kInformation = 1, kWarning = 2, kError = 3 };

// The tooltip's rich text; title and text are shown as plain text.
QString TitleTipHtml(const QString& title, const QString& text, TipIcon icon);

// Gives `control` the tooltip and remembers it.
void SetTitleTip(QWidget* control, const QString& title, const QString& text, TipIcon icon);
// Removes every tooltip SetTitleTip gave.
void RemoveTitleTips();

}  // namespace kavo::window
