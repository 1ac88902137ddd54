/*
 * Fades a window in by animating its windowOpacity from 0 to 1 over kBlendMs, except on the
 * offscreen and minimal platforms.
 */
#include "window/window_blend.h"

#include <QGuiApplication>
#include <QPropertyAnimation>
#include <QWidget>

namespace kavo::window {

bool BlendSupported() {
  const QString platform = QGuiApplication::platformName();
  return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

void ShowBlending(QWidget& window) { ShowBlending(window, BlendSupported()); }

void ShowBlending(QWidget& window, bool fade) {
  if (!fade || window.isVisible()) {
    window.show();
    return;
  }
  // The window owns the animation, which deletes itself when stopped; opacity is set to 0 before
  // show so the window never appears at full opacity first.
  auto* blend = new QPropertyAnimation(&window, "windowOpacity", &window);
  blend->setObjectName(QStringLiteral("blend"));
  blend->setDuration(kBlendMs);
  blend->setStartValue(0.0);
  blend->setEndValue(1.0);
  window.setWindowOpacity(0.0);
  window.show();
  blend->start(QAbstractAnimation::DeleteWhenStopped);
}

}  // namespace kavo::window
