// The tray icon: the window hides there when its close box is used, and comes back from it.
// Where the desktop has no tray, closing minimises the window instead, and says so once.
#pragma once

#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QWidget>

namespace kavo::tree {

class TrayIcon : public QObject {
  Q_OBJECT

 public:
  explicit TrayIcon(QWidget* window);

  static bool Available();
  // Puts the icon up, or refreshes its tip (the window's caption).
  void Refresh();
  void Remove();
  bool Shown() const { return icon_ != nullptr && icon_->isVisible(); }

 signals:
  void ShowRequested();
  void ExitRequested();

 private:
  void Create();

  QPointer<QWidget> window_;
  QSystemTrayIcon* icon_ = nullptr;
  QMenu* menu_ = nullptr;
};

}  // namespace kavo::tree
