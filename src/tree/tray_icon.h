// The tray icon: the window hides there when its close box is used, and comes back from it.
// Where the desktop has no tray, closing minimises the window instead, and says so once.
#pragma once

#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QWidget>
#include <functional>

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
  // Fills the menu afresh each time it opens; without a filler it holds Open and Exit.
  void SetMenuFiller(std::function<void(QMenu&)> filler) { filler_ = std::move(filler); }
  QMenu* Menu() const { return menu_; }

 signals:
  void ShowRequested();
  void ExitRequested();

 private:
  void Create();
  void FillMenu();

  QPointer<QWidget> window_;
  QSystemTrayIcon* icon_ = nullptr;
  QMenu* menu_ = nullptr;
  std::function<void(QMenu&)> filler_;
};

}  // namespace kavo::tree
