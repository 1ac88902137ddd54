#include "window/window_blend.h"

#include <QGuiApplication>
#include <QPropertyAnimation>
#include <QWidget>

namespace kavo::window {

bool BlendSupported() {
  const QString platform = QGuiApplication::platformName();
  return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

void ShowBlending(QWidget& window) {
  if (!BlendSupported() || window.isVisible()) {
    window.show();
    return;
  }
  auto* fade = new QPropertyAnimation(&window, "windowOpacity", &window);
  fade->setObjectName(QStringLiteral("blend"));
  fade->setDuration(kBlendMs);
  fade->setStartValue(0.0);
  fade->setEndValue(1.0);
  window.setWindowOpacity(0.0);
  window.show();
  fade->start(QAbstractAnimation::DeleteWhenStopped);
}

}  // namespace kavo::window
