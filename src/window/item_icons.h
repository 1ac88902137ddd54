#pragma once

// Icons and type descriptions of the item list's rows, from the desktop's icon theme and
// the MIME database. Both are looked up once per extension (`ExtTyp` keeps the
// descriptions), since a folder of thousands of files holds only a few extensions.

#include <QHash>
#include <QIcon>
#include <QString>
#include <initializer_list>

#include "search/place_listing.h"

namespace kavo::window {

// Makes sure the icon theme in use has icons for folders and files: when it has none (no
// theme offscreen, "hicolor" on a desktop without a theme of its own) the first installed
// full theme takes its place. False when no installed theme has them.
bool EnsureIconTheme();

// The icon of the first of `names` the theme has; a null icon when it has none of them.
QIcon ThemeIcon(std::initializer_list<const char*> names);

class ItemIcons {
 public:
  ItemIcons();

  QIcon IconOf(const search::PlaceRow& row);
  // The type column's text: for files the MIME description of the extension, else the row's.
  QString TypeOf(const search::PlaceRow& row);

  // Items name their icon by a key: "fol", a lower-case extension (" " for none), a zip
  // entry's key (ZipEntryKey), or a key that a place gave its own icon (a drive root, a
  // collection code). A key nobody gave an icon is taken for an extension.
  QIcon IconOfKey(const QString& key);
  // Gives `key` the icon of `row` unless it already has one.
  void Remember(const QString& key, const search::PlaceRow& row);
  void SetIcon(const QString& key, const QIcon& icon);

 private:
  struct ExtensionFacts {
    QIcon icon;
    QString type;
  };
  const ExtensionFacts& FactsOf(const QString& extension, const QString& fallbackType);

  QIcon folder_;
  QHash<QString, ExtensionFacts> extTyp_;  // lower-case extension, " " when none
  QHash<QString, QIcon> byKey_;            // icons of keys that are not extensions
};

// An entry inside a zip archive is drawn with its own icon and a small zip in the lower-right
// corner; its key is the prefix and the entry's own key.
inline constexpr char kZipEntryPrefix[] = "zipvZ";
QString ZipEntryKey(const QString& entryKey);

// `overlay` drawn whole with `base` at half size in its lower-right corner, on top, so the
// mark stays visible on icons that fill their square.
QIcon CompositeIcon(const QIcon& overlay, const QIcon& base);

// The lower-case text after the last "." of a name, " " when there is none.
QString ExtensionKey(const QString& name);

}  // namespace kavo::window
