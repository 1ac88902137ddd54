/*
 * Decides how an activated item opens: in the window as a place, or with the desktop's application
 * for it. Activate sends a memo key to the memo editor and a single item that the desktop does not
 * open to OpenFolder. Otherwise it hands each desktop-openable key to OpenFile, which calls
 * opener_ and either records the open or shows the error in the status bar for ten seconds.
 * AddOpenWithMenu fills its submenu each time it is about to show, for the first selected file
 * that OpenWithTarget finds.
 */
#include "window/item_opener.h"

#include <QMenu>
#include <QStatusBar>
#include <QStringList>

#include "platform/shell.h"
#include "storage/text.h"
#include "window/accessories_window.h"
#include "window/browser_window.h"
#include "window/core/path_checks.h"
#include "window/open_with.h"

namespace kavo::window {

namespace {

constexpr int kProblemMessageMs = 10000;
constexpr int kFileBit = 1;
constexpr std::string_view kZipExtension = ".zip";

// Compares case-insensitively and needs at least one character before ".zip": "a.ZIP" matches, and
// ".zip" alone does not.
bool EndsWithZip(const std::string& path) {
  return path.size() > kZipExtension.size() &&
         text::EqualsIgnoreCase(path.substr(path.size() - kZipExtension.size()), kZipExtension);
}

}  // namespace

ItemOpener::ItemOpener(BrowserWindow& window)
    : QObject(&window), window_(window), opener_(platform::OpenWithDesktop) {}

bool ItemOpener::OpensWithDesktop(const QString& key) const {
  const std::string path = key.toStdString();
  // A zip file is browsed in the window like a folder.
  if (EndsWithZip(path)) return false;
  // A listing row of kind kZip also keeps the item in the window, even when its name lacks the
  // extension.
  if (const std::optional<int> row = window_.Items()->RowOfKey(key)) {
    const search::PlaceRow& placeRow = window_.Items()->Row(*row);
    if (placeRow.kind == search::RowKind::kZip) return false;
  }
  // Items of images and of zip files are no host files: the window shows them.
  return (PathKindBits(path, window_.Values().MyComputerName) & kFileBit) != 0;
}

void ItemOpener::Activate(const QString& key) {
  // A memo opens for editing; the empty list's hint asks for a new one.
  if (window_.BrowseMode() == "O" && (key.startsWith(QLatin1String("WL\\")) || key == " ")) {
    // mid(3) drops the "WL\" prefix; the hint key " " asks for a memo with an empty name.
    window_.Lists()->EditMemo(key == " " ? std::string() : key.mid(3).toStdString());
    return;
  }
  QStringList keys = window_.ItemList()->SelectedKeys();
  // A key outside the selection replaces it, so activating an unselected item opens only that
  // item.
  if (!keys.contains(key)) keys = QStringList{key};
  if (keys.size() == 1 && !OpensWithDesktop(key)) {
    window_.OpenFolder(key.toStdString());
    return;
  }
  // Several items: every file opens; a folder among them is left alone.
  for (const QString& each : keys) {
    if (OpensWithDesktop(each)) OpenFile(each);
  }
}

void ItemOpener::OpenFile(const QString& key) {
  std::error_code ec;
  if (!opener_(key.toStdString(), ec)) {
    TellProblem(key, ec);
    return;
  }
  window_.Lists()->RecordOpened(key.toStdString());
}

void ItemOpener::TellProblem(const QString& key, const std::error_code& ec) {
  window_.statusBar()->showMessage(
      tr("Unable to open %1: %2").arg(key, QString::fromStdString(ec.message())),
      kProblemMessageMs);
}

QString ItemOpener::OpenWithTarget() const {
  for (const QString& key : window_.ItemList()->SelectedKeys()) {
    // Only a key whose path is a file qualifies; with none, the empty text comes back.
    if ((PathKindBits(key.toStdString(), window_.Values().MyComputerName) & kFileBit) != 0) {
      return key;
    }
  }
  return {};
}

void ItemOpener::AddOpenWithMenu(QMenu* menu) {
  QMenu* openWith = menu->addMenu(tr("Open &With"));
  openWith->setObjectName("openWithMenu");
  connect(openWith, &QMenu::aboutToShow, this, [this, openWith] {
    FillOpenWithMenu(openWith, OpenWithTarget(), [this](const QString& problem) {
      window_.statusBar()->showMessage(problem, kProblemMessageMs);
    });
  });
}

}  // namespace kavo::window
