#pragma once

// Opening what the item list activates (double click or Enter): a file with the desktop's own
// program, everything else (folders, drives, images and what lies in them, zip files) in the
// window. Also the File menu's "Open With" for the selected file.

#include <QObject>
#include <QString>
#include <functional>
#include <string>
#include <system_error>

class QMenu;

namespace kavo::window {

class BrowserWindow;

class ItemOpener : public QObject {
  Q_OBJECT

 public:
  // Opens a file by its logical path; false with `ec` set when it could not.
  using Opener = std::function<bool(const std::string& logicalPath, std::error_code& ec)>;

  explicit ItemOpener(BrowserWindow& window);

  // Tests put a recorder here; the window uses the desktop's opener.
  void SetOpener(Opener opener) { opener_ = std::move(opener); }

  // The item `key` was activated. With several items selected and `key` among them, every
  // selected file opens; a single folder (or place) opens in the window.
  void Activate(const QString& key);

  // Whether `key` is a file the desktop opens, rather than a place the window lists.
  bool OpensWithDesktop(const QString& key) const;

  // Adds "Open With" to `menu`, filled for the selected file each time it is shown.
  void AddOpenWithMenu(QMenu* menu);
  // The file "Open With" is for: the first selected item that is a file; "" without one.
  QString OpenWithTarget() const;

 private:
  void OpenFile(const QString& key);
  void TellProblem(const QString& key, const std::error_code& ec);

  BrowserWindow& window_;
  Opener opener_;
};

}  // namespace kavo::window
