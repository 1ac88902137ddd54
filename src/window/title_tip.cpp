/*
 * Builds rich-text tooltips with a bold title and an optional standard icon, and records each
 * widget given one so RemoveTitleTips can clear them all at once. The list holds QPointers, so
 * widgets deleted since are skipped.
 */
#include "window/title_tip.h"

#include <QApplication>
#include <QBuffer>
#include <QPointer>
#include <QStyle>
#include <QToolTip>
#include <QWidget>
#include <vector>

namespace kavo::window {
namespace {

constexpr int kTipIconPixels = 16;

std::vector<QPointer<QWidget>>& Given() {
  static std::vector<QPointer<QWidget>> given;
  return given;
}

QString IconImage(TipIcon icon) {
  // Any icon other than warning or error gets the information picture, and kNone never reaches
  // here.
  QStyle::StandardPixmap kind = QStyle::SP_MessageBoxInformation;
  if (icon == TipIcon::kWarning) kind = QStyle::SP_MessageBoxWarning;
  if (icon == TipIcon::kError) kind = QStyle::SP_MessageBoxCritical;
  const QPixmap picture = QApplication::style()->standardIcon(kind).pixmap(kTipIconPixels);
  // A style with no such picture gives a title without an icon.
  if (picture.isNull()) return {};
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, "PNG");
  return QStringLiteral("<img src=\"data:image/png;base64,%1\" width=%2 height=%2> ")
      .arg(QString::fromLatin1(png.toBase64()))
      .arg(kTipIconPixels);
}

QString PlainToHtml(QString text) {
  // One trailing carriage return is dropped; for example, "a<b\r" becomes "a&lt;b".
  if (text.endsWith(QLatin1Char('\r'))) text.chop(1);
  return text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"));
}

}  // namespace

QString TitleTipHtml(const QString& title, const QString& text, TipIcon icon) {
  // An empty text still makes a tooltip: a blank.
  const QString body = text.isEmpty() ? QStringLiteral("&nbsp;") : PlainToHtml(text);
  // With no title there is no bold line and no icon.
  if (title.isEmpty()) return QStringLiteral("<qt>%1</qt>").arg(body);
  const QString image = icon == TipIcon::kNone ? QString() : IconImage(icon);
  return QStringLiteral("<qt><b>%1%2</b><br>%3</qt>").arg(image, title.toHtmlEscaped(), body);
}

void RemoveTitleTips() {
  for (const QPointer<QWidget>& given : Given()) {
    if (given) given->setToolTip({});
  }
  Given().clear();
  QToolTip::hideText();
}

void SetTitleTip(QWidget* control, const QString& title, const QString& text, TipIcon icon) {
  if (control == nullptr) return;
  control->setToolTip(TitleTipHtml(title, text, icon));
  // A control given tips twice is listed twice, and clearing it twice does no harm.
  Given().emplace_back(control);
}

}  // namespace kavo::window
