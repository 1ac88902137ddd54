#include "window/screenshot.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>

namespace kavo::window {

bool SaveScreenshot(QWidget& window, const QString& path) {
  window.setFixedSize(kScreenshotSize);
  window.show();
  QApplication::processEvents();
  QImage image = window.grab().toImage();
  // A high-density screen grabs more pixels than the window's logical size.
  if (image.size() != kScreenshotSize) {
    image = image.scaled(kScreenshotSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  }
  return image.save(path, "PNG");
}

}  // namespace kavo::window
