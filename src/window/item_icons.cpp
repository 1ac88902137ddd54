/*
 * Picks icons and type descriptions for listed items from the desktop icon theme and the MIME
 * database. EnsureIconTheme makes sure the active theme has a folder icon; when it does not, it
 * adds the XDG icon folders and switches to the first installed full theme that has one. ItemIcons
 * keeps two caches: extTyp_ maps an extension key to its description and icon and is filled once
 * per extension by FactsOf, and byKey_ maps item keys to icons, including zip-entry composites
 * drawn on demand. Folder, drive, image and collection rows get fixed themed icons, while file and
 * zip rows go through FactsOf.
 */
#include "window/item_icons.h"

#include <QFileInfo>
#include <QMimeDatabase>
#include <QMimeType>
#include <QPainter>
#include <QPixmap>
#include <QStandardPaths>
#include <array>
#include <cstring>
#include <initializer_list>
#include <string_view>
#include <utility>

namespace kavo::window {
namespace {

// Full themes, most wanted first. "hicolor", which a desktop without a theme of its own
// reports, holds only what applications installed: no folders, no file types, no actions.
constexpr std::array<const char*, 5> kFullThemes{"Adwaita", "breeze", "oxygen", "Tango", "gnome"};
// An icon every full theme has; a theme without it shows blank items.
constexpr char kProbeIcon[] = "folder";

// The offscreen platform searches only the resources; the desktop's themes lie in the XDG
// data folders.
void AddXdgIconPaths() {
  QStringList paths = QIcon::themeSearchPaths();
  // When XDG_DATA_DIRS is unset, the usual system data folders are used.
  QString dataDirs = qEnvironmentVariable("XDG_DATA_DIRS");
  if (dataDirs.isEmpty()) dataDirs = QStringLiteral("/usr/local/share:/usr/share");
  QStringList folders = dataDirs.split(QLatin1Char(':'), Qt::SkipEmptyParts);
  // The user's data folder is checked before the system folders, and all of them are appended
  // after the paths Qt already has, skipping duplicates.
  folders.prepend(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
  for (const QString& folder : folders) {
    const QString icons = folder + QStringLiteral("/icons");
    if (!paths.contains(icons)) paths << icons;
  }
  QIcon::setThemeSearchPaths(paths);
}

bool ThemeInstalled(const QString& theme) {
  for (const QString& folder : QIcon::themeSearchPaths()) {
    // A theme counts as installed when its index.theme exists under one of the search paths.
    if (QFileInfo::exists(folder + QLatin1Char('/') + theme + QStringLiteral("/index.theme"))) {
      return true;
    }
  }
  return false;
}

QIcon DriveIcon(std::string_view type) {
  // Each drive type lists a preferred icon name and then a fallback; any other type gets the
  // hard-disk icon.
  if (type == "Removable Disk") return ThemeIcon({"drive-removable-media", "drive-harddisk"});
  if (type == "CD Drive") return ThemeIcon({"drive-optical", "media-optical"});
  if (type == "Network Drive") return ThemeIcon({"folder-remote", "network-server"});
  return ThemeIcon({"drive-harddisk"});
}

}  // namespace

// The first name the theme has wins; when it has none of them, a null QIcon is returned.
QIcon ThemeIcon(std::initializer_list<const char*> names) {
  for (const char* name : names) {
    const QString themed = QString::fromLatin1(name);
    if (QIcon::hasThemeIcon(themed)) return QIcon::fromTheme(themed);
  }
  return {};
}

bool EnsureIconTheme() {
  const QString probe = QString::fromLatin1(kProbeIcon);
  // When the current theme already has the probe icon, nothing is changed.
  if (QIcon::hasThemeIcon(probe)) return true;
  AddXdgIconPaths();
  for (const char* name : kFullThemes) {
    const QString theme = QString::fromLatin1(name);
    if (!ThemeInstalled(theme)) continue;
    // The theme name is set before probing because hasThemeIcon looks in the current theme.
    QIcon::setThemeName(theme);
    if (!QIcon::hasThemeIcon(probe)) continue;
    // Names the chosen theme lacks are looked up there too, not only in "hicolor".
    QIcon::setFallbackThemeName(theme);
    return true;
  }
  return false;
}

QString ExtensionKey(const QString& name) {
  // "Photo.JPG" gives "jpg"; a name with no dot or with a trailing dot, such as "README" or
  // "file.", gives a single space.
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  if (dot < 0 || dot + 1 == name.size()) return QStringLiteral(" ");
  return name.mid(dot + 1).toLower();
}

ItemIcons::ItemIcons() {
  // The theme is settled first so that the icons below can be found.
  EnsureIconTheme();
  folder_ = ThemeIcon({"folder"});
  // The "fol" key starts out with the folder icon.
  byKey_.insert(QStringLiteral("fol"), folder_);
  // The descriptions the type cache starts with, whatever the MIME database says.
  const std::pair<const char*, const char*> kSeeds[] = {{"fol", "File Folder"},
                                                        {"exe", "Application"},
                                                        {"ico", "Icon"},
                                                        {"lnk", "Shortcut"},
                                                        {"cur", "Cursor"}};
  for (const auto& [extension, description] : kSeeds) {
    // FactsOf runs first so each seed gets its icon from the database; only the type text is then
    // replaced.
    FactsOf(QString::fromLatin1(extension), {});
    extTyp_[QString::fromLatin1(extension)].type = QString::fromLatin1(description);
  }
}

QIcon ItemIcons::IconOf(const search::PlaceRow& row) {
  switch (row.kind) {
    case search::RowKind::kFolder:
      return folder_;
    case search::RowKind::kCollection:
      return ThemeIcon({"folder-documents", "folder"});
    case search::RowKind::kDrive:
      return DriveIcon(row.type);
    case search::RowKind::kImage:
      return ThemeIcon({"media-optical", "drive-optical"});
    case search::RowKind::kFile:
    case search::RowKind::kZip:
      break;
  }
  return FactsOf(ExtensionKey(QString::fromStdString(row.name)), QString::fromStdString(row.type))
      .icon;
}

QString ItemIcons::TypeOf(const search::PlaceRow& row) {
  if (row.kind != search::RowKind::kFile && row.kind != search::RowKind::kZip) {
    // Rows other than files and zips show the listing's own type as it is.
    return QString::fromStdString(row.type);
  }
  return FactsOf(ExtensionKey(QString::fromStdString(row.name)), QString::fromStdString(row.type))
      .type;
}

QIcon ItemIcons::IconOfKey(const QString& key) {
  // Icons stored under a key by SetIcon, Remember or an earlier composite take precedence.
  const auto found = byKey_.constFind(key);
  if (found != byKey_.constEnd()) return *found;
  if (key.startsWith(QLatin1String(kZipEntryPrefix))) {
    // The prefix is removed and the rest is looked up as an extension key, so an entry ending in
    // "txt" shows the txt icon with the zip icon in its bottom-right quarter.
    const QString entryKey = key.mid(static_cast<int>(std::strlen(kZipEntryPrefix)));
    const QIcon composite =
        CompositeIcon(FactsOf(entryKey, {}).icon, FactsOf(QStringLiteral("zip"), {}).icon);
    // The composite is cached so it is painted only once per key.
    byKey_.insert(key, composite);
    return composite;
  }
  return FactsOf(key, {}).icon;
}

void ItemIcons::Remember(const QString& key, const search::PlaceRow& row) {
  // The first icon remembered for a key is kept; only SetIcon replaces it.
  if (!byKey_.contains(key)) byKey_.insert(key, IconOf(row));
}

void ItemIcons::SetIcon(const QString& key, const QIcon& icon) { byKey_.insert(key, icon); }

QString ZipEntryKey(const QString& entryKey) { return QLatin1String(kZipEntryPrefix) + entryKey; }

QIcon CompositeIcon(const QIcon& overlay, const QIcon& base) {
  QIcon composite;
  // Five pixmap sizes let QIcon pick the nearest one. The base fills the bottom-right quarter; at
  // side 32 it is drawn at (16,16) with size 16.
  for (const int side : {16, 24, 32, 48, 96}) {
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    overlay.paint(&painter, 0, 0, side, side);
    const int half = side / 2;
    base.paint(&painter, side - half, side - half, half, half);
    painter.end();
    composite.addPixmap(pixmap);
  }
  return composite;
}

const ItemIcons::ExtensionFacts& ItemIcons::FactsOf(const QString& extension,
                                                    const QString& fallbackType) {
  auto found = extTyp_.find(extension);
  if (found != extTyp_.end()) {
    // An icon asked for by key alone left an unknown extension without its "XYZ File".
    if (found->type.isEmpty()) found->type = fallbackType;
    return *found;
  }
  // A single static database serves every call.
  static const QMimeDatabase mimes;
  const QString probe = extension == QStringLiteral(" ") ? QStringLiteral("file")
                                                         : QStringLiteral("file.") + extension;
  const QMimeType mime = mimes.mimeTypeForFile(probe, QMimeDatabase::MatchExtension);
  ExtensionFacts facts;
  // An extension the database does not know keeps the listing's own "XYZ File".
  facts.type = mime.isDefault() ? fallbackType : mime.comment();
  // The MIME type's own icon name is tried before its generic one.
  for (const QString& name : {mime.iconName(), mime.genericIconName()}) {
    if (facts.icon.isNull() && QIcon::hasThemeIcon(name)) facts.icon = QIcon::fromTheme(name);
  }
  // When the theme has neither, a generic file icon is used.
  if (facts.icon.isNull()) facts.icon = ThemeIcon({"text-x-generic", "application-x-generic"});
  return *extTyp_.insert(extension, facts);
}

}  // namespace kavo::window
