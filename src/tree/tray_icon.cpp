/*
 * Shows the window in the system tray through an icon that is made on the first Refresh. Its
 * context menu is rebuilt before each showing, and a click or double-click on the icon asks for
 * the window back.
 */
#include "tree/tray_icon.h"

#include <QApplication>

namespace kavo::tree {

TrayIcon::TrayIcon(QWidget* window) : QObject(window), window_(window) {}

bool TrayIcon::Available() { return QSystemTrayIcon::isSystemTrayAvailable(); }

void TrayIcon::Create() {
  menu_ = new QMenu(window_);
  FillMenu();
  // Refilling on aboutToShow lets the filler reflect the state at the moment the menu opens.
  connect(menu_, &QMenu::aboutToShow, this, &TrayIcon::FillMenu);
  icon_ = new QSystemTrayIcon(this);
  icon_->setContextMenu(menu_);
  connect(icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason why) {
    if (why == QSystemTrayIcon::Trigger || why == QSystemTrayIcon::DoubleClick) {
      emit ShowRequested();
    }
  });
}

void TrayIcon::FillMenu() {
  menu_->clear();
  if (filler_) {
    filler_(*menu_);
    return;
  }
  menu_->addAction(tr("&Open"), this, &TrayIcon::ShowRequested);
  menu_->addSeparator();
  menu_->addAction(tr("E&xit"), this, &TrayIcon::ExitRequested);
}

void TrayIcon::Refresh() {
  // Does nothing when there is no tray, or when the QPointer shows the window is gone.
  if (!Available() || window_ == nullptr) return;
  if (icon_ == nullptr) Create();
  QIcon icon = window_->windowIcon();
  if (icon.isNull()) icon = QIcon::fromTheme(QStringLiteral("system-file-manager"));
  icon_->setIcon(icon);
  icon_->setToolTip(window_->windowTitle());
  icon_->show();
}

void TrayIcon::Remove() {
  // Only hides the icon; the icon and its menu are kept for the next Refresh.
  if (icon_ != nullptr) icon_->hide();
}

}  // namespace kavo::tree
