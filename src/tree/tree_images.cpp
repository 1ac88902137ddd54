/*
 * Maps the image keys of tree nodes to theme icons. The fixed keys are filled in the constructor.
 * A drive key such as "\c:" is resolved from the drive's kind on its first request and then
 * cached. NodeIcon joins a normal and a selected image into one icon.
 */
#include "tree/tree_images.h"

#include "platform/drive_facts.h"
#include "window/item_icons.h"

namespace kavo::tree {
namespace {

using window::ThemeIcon;

constexpr int kIconSize = 16;

// Any other code, including "HD" and "UN", falls back to the hard-disk icon.
QIcon KindIcon(const QString& code) {
  if (code == QLatin1String("RM")) return ThemeIcon({"drive-removable-media", "drive-harddisk"});
  if (code == QLatin1String("CD")) return ThemeIcon({"media-optical", "drive-optical"});
  if (code == QLatin1String("ND")) return ThemeIcon({"folder-remote", "network-server"});
  return ThemeIcon({"drive-harddisk"});
}

// "\c:": the icon follows the drive's kind, which the drive table knows cheaply.
QIcon DriveIcon(const QString& key) {
  // Dropping the leading backslash turns "\c:" into "c:". A kind of 0 gives the hard-disk icon
  // without asking for a kind code.
  const std::string drive = key.mid(1).toStdString();
  const int kind = platform::DriveKindValue(drive);
  if (kind == 0) return ThemeIcon({"drive-harddisk"});
  return KindIcon(
      QString::fromLatin1(platform::KindCode(static_cast<platform::DriveKind>(kind)).data()));
}

}  // namespace

TreeImages::TreeImages() {
  window::EnsureIconTheme();
  icons_.insert(QStringLiteral("fol"), ThemeIcon({"folder"}));
  icons_.insert(QStringLiteral("folp"), ThemeIcon({"folder-open", "folder"}));
  icons_.insert(QStringLiteral("dsk"), ThemeIcon({"user-desktop", "folder"}));
  icons_.insert(QStringLiteral("myd"), ThemeIcon({"folder-documents", "folder"}));
  icons_.insert(QStringLiteral("myc"), ThemeIcon({"computer"}));
  icons_.insert(QStringLiteral("Archives"), ThemeIcon({"media-optical", "folder"}));
  icons_.insert(QStringLiteral("upd"), ThemeIcon({"emblem-favorite", "folder"}));
  icons_.insert(QStringLiteral("NTW"), ThemeIcon({"network-workgroup", "folder-remote"}));
  for (const char* code : {"HD", "RM", "CD", "ND", "UN"}) {
    icons_.insert(QString::fromLatin1(code), KindIcon(QString::fromLatin1(code)));
  }
}

QIcon TreeImages::Icon(const QString& imageKey) {
  if (const auto found = icons_.constFind(imageKey); found != icons_.constEnd()) {
    return found.value();
  }
  // A key that is not in the table and does not start with a backslash gives a null icon, which is
  // not cached.
  if (!imageKey.startsWith(QLatin1Char('\\'))) return {};
  const QIcon icon = DriveIcon(imageKey);
  icons_.insert(imageKey, icon);
  return icon;
}

QIcon TreeImages::NodeIcon(const QString& image, const QString& selectedImage) {
  const QIcon normal = Icon(image);
  // An empty selected image, or one equal to the normal image, gives the normal icon alone.
  if (selectedImage.isEmpty() || selectedImage == image) return normal;
  const QIcon selected = Icon(selectedImage);
  // If either icon is null, only the normal one is used.
  if (normal.isNull() || selected.isNull()) return normal;
  QIcon both;
  // Both are drawn at 16 pixels, the second as the Selected mode.
  both.addPixmap(normal.pixmap(kIconSize), QIcon::Normal);
  both.addPixmap(selected.pixmap(kIconSize), QIcon::Selected);
  return both;
}

// 'C' gives "\c:", the form DriveIcon parses and DriveIconData begins with.
QString DriveImageKey(char letter) {
  return QStringLiteral("\\") + QChar::fromLatin1(letter).toLower() + QLatin1Char(':');
}

}  // namespace kavo::tree
