/*
 * Builds an "Open with" menu for one file: MimeTypesOf turns the logical path into a host path and
 * collects its MIME type and all ancestor types, and FillOpenWithMenu adds one action per desktop
 * app that handles any of them, each launching that app on the path and reporting a failed start
 * through onProblem.
 */
#include "window/open_with.h"

#include <QAction>
#include <QMenu>
#include <QMimeDatabase>
#include <QMimeType>
#include <optional>
#include <system_error>

#include "platform/desktop_apps.h"
#include "platform/paths.h"

namespace kavo::window {

std::vector<std::string> MimeTypesOf(const QString& logicalPath) {
  const std::optional<std::string> host = platform::ToHostPath(logicalPath.toStdString());
  // A logical path with no host path yields no types, so the menu falls to its placeholder.
  if (!host) return {};
  const QMimeType type = QMimeDatabase().mimeTypeForFile(QString::fromStdString(*host));
  // The exact type comes first, its ancestors after it.
  std::vector<std::string> types{type.name().toStdString()};
  for (const QString& parent : type.allAncestors()) types.push_back(parent.toStdString());
  return types;
}

void FillOpenWithMenu(QMenu* menu, const QString& logicalPath,
                      const std::function<void(const QString& problem)>& onProblem) {
  // Clearing first lets the same menu be refilled each time.
  menu->clear();
  const std::vector<platform::DesktopApp> apps =
      logicalPath.isEmpty() ? std::vector<platform::DesktopApp>{}
                            : platform::AppsForMimeTypes(MimeTypesOf(logicalPath));
  for (const platform::DesktopApp& app : apps) {
    QAction* action = menu->addAction(QString::fromStdString(app.name));
    action->setData(QString::fromStdString(app.id));
    // App, path and callback are captured by value, so the click still works after this call
    // returns; the menu as context ends the connection with it.
    QObject::connect(action, &QAction::triggered, menu, [app, logicalPath, onProblem] {
      std::error_code ec;
      if (platform::LaunchDesktopApp(app, logicalPath.toStdString(), ec)) return;
      onProblem(QObject::tr("Unable to start %1: %2")
                    .arg(QString::fromStdString(app.name), QString::fromStdString(ec.message())));
    });
  }
  // An empty path or no matching app leaves one disabled placeholder entry.
  if (apps.empty()) {
    menu->addAction(logicalPath.isEmpty() ? QObject::tr("(Select a file)")
                                          : QObject::tr("(No application for this type)"))
        ->setEnabled(false);
  }
}

}  // namespace kavo::window
