#pragma once

// `kavolane --screenshot FILE.png`: the window at a fixed size, saved as PNG.

#include <QSize>
#include <QString>
#include <QWidget>

namespace kavo::window {

inline constexpr QSize kScreenshotSize{1280, 800};

// Gives the window the screenshot size, lets it lay out and paint, and saves
// exactly kScreenshotSize pixels to `path`. False when the file cannot be written.
bool SaveScreenshot(QWidget& window, const QString& path);

}  // namespace kavo::window
