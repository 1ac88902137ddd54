// The window's colours and font (Options > Appearance): applied to the window as they are
// chosen and kept in the settings, so the next start shows them too.
#pragma once

#include <QColor>
#include <QFont>
#include <QObject>

#include "system/appearance.h"

class QWidget;

namespace kavo::window {

class BrowserWindow;

QColor ColorOfNumber(int number);
int NumberOfColor(const QColor& color);
// The stored font, or the desktop's when none is stored.
QFont FontOfStored(const std::string& stored);
std::string StoredOfFont(const QFont& font);

// Gives `widget` and its children the colours and font.
void ApplyAppearance(QWidget& widget, const startup::Appearance& appearance);

// The four entries of the Appearance menu.
class AppearanceMenu : public QObject {
  Q_OBJECT

 public:
  explicit AppearanceMenu(BrowserWindow& window);

  void ChooseForeground();
  void ChooseBackground();
  void ChooseFont();
  void Reset();
  // Applies and stores `next`; false when it is what the window has (nothing happens).
  bool Change(const startup::Appearance& next);

 private:
  BrowserWindow& window_;
};

}  // namespace kavo::window
