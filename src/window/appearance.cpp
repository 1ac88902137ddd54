/*
 * Converts between the settings' stored colour numbers and font text and Qt's QColor and QFont,
 * applies them to a widget, and backs the Appearance menu. Each Choose method copies the window's
 * current appearance, changes one field from a dialog, and passes the copy to Change. Change calls
 * SetAppearance only when the copy differs. A cancelled dialog changes nothing.
 */
#include "window/appearance.h"

#include <QApplication>
#include <QColorDialog>
#include <QFontDialog>
#include <QPalette>
#include <QWidget>

#include "window/browser_window.h"

namespace kavo::window {

QColor ColorOfNumber(int number) {
  const startup::Rgb rgb = startup::RgbOfColorNumber(number);
  return QColor(rgb.red, rgb.green, rgb.blue);
}

int NumberOfColor(const QColor& color) {
  return startup::ColorNumberOf({color.red(), color.green(), color.blue()});
}

QFont FontOfStored(const std::string& stored) {
  QFont font = QApplication::font();
  // When the stored text does not parse, the application's font is returned unchanged.
  if (const auto parsed = startup::ParseStoredFont(stored)) {
    font.setFamily(QString::fromStdString(parsed->name));
    font.setPointSizeF(parsed->size);
    font.setBold(parsed->bold);
  }
  return font;
}

std::string StoredOfFont(const QFont& font) {
  return startup::StoredFontText({font.family().toStdString(), font.pointSizeF(), font.bold()});
}

void ApplyAppearance(QWidget& widget, const startup::Appearance& appearance) {
  QPalette palette = QApplication::palette();
  const startup::Appearance defaults;
  // Only a colour that differs from the defaults replaces the application palette, so default
  // colours keep following the desktop's palette.
  if (appearance.foreColor != defaults.foreColor || appearance.backColor != defaults.backColor) {
    const QColor fore = ColorOfNumber(appearance.foreColor);
    const QColor back = ColorOfNumber(appearance.backColor);
    for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText}) {
      palette.setColor(role, fore);
    }
    for (QPalette::ColorRole role : {QPalette::Base, QPalette::Window}) {
      palette.setColor(role, back);
    }
    // Alternating rows get a shade 5% darker than the chosen background, so they stay visible on
    // it.
    palette.setColor(QPalette::AlternateBase, back.darker(105));
  }
  widget.setPalette(palette);
  widget.setFont(FontOfStored(appearance.font));
}

AppearanceMenu::AppearanceMenu(BrowserWindow& window) : QObject(&window), window_(window) {}

bool AppearanceMenu::Change(const startup::Appearance& next) {
  // The whole appearance is compared, so choosing the colour or font already in use stores
  // nothing.
  if (next == window_.CurrentAppearance()) return false;
  window_.SetAppearance(next);
  return true;
}

void AppearanceMenu::ChooseForeground() {
  startup::Appearance next = window_.CurrentAppearance();
  const QColor chosen = QColorDialog::getColor(ColorOfNumber(next.foreColor), &window_,
                                               tr("Foreground Color"));
  if (!chosen.isValid()) return;
  next.foreColor = NumberOfColor(chosen);
  Change(next);
}

void AppearanceMenu::ChooseBackground() {
  startup::Appearance next = window_.CurrentAppearance();
  const QColor chosen = QColorDialog::getColor(ColorOfNumber(next.backColor), &window_,
                                               tr("Background Color"));
  if (!chosen.isValid()) return;
  next.backColor = NumberOfColor(chosen);
  Change(next);
}

void AppearanceMenu::ChooseFont() {
  startup::Appearance next = window_.CurrentAppearance();
  bool ok = false;
  const QFont chosen = QFontDialog::getFont(&ok, FontOfStored(next.font), &window_, tr("Font"));
  // A font without a family is treated like a cancelled dialog.
  if (!ok || chosen.family().isEmpty()) return;
  next.font = StoredOfFont(chosen);
  Change(next);
}

// When the appearance is already the default, Change returns false and nothing is stored.
void AppearanceMenu::Reset() { Change(startup::Appearance()); }

}  // namespace kavo::window
