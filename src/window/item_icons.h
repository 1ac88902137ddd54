#pragma once

// Icons and type descriptions of the item list's rows, from the desktop's icon theme and
// the MIME database. Both are looked up once per extension (`ExtTyp` keeps the
// descriptions), since a folder of thousands of files holds only a few extensions.

#include <QHash>
#include <QIcon>
#include <QString>

#include "search/place_listing.h"

namespace kavo::window {

// Names a theme when the platform gave none, so icons also show offscreen.
void EnsureIconTheme();

class ItemIcons {
 public:
  ItemIcons();

  QIcon IconOf(const search::PlaceRow& row);
  // The type column's text: for files the MIME description of the extension, else the row's.
  QString TypeOf(const search::PlaceRow& row);

 private:
  struct ExtensionFacts {
    QIcon icon;
    QString type;
  };
  const ExtensionFacts& FactsOf(const QString& extension, const search::PlaceRow& row);

  QIcon folder_;
  QHash<QString, ExtensionFacts> extTyp_;  // lower-case extension, " " when none
};

// The lower-case text after the last "." of a name, " " when there is none.
QString ExtensionKey(const QString& name);

}  // namespace kavo::window
