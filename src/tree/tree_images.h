// The tree's image list: image keys ("fol", "dsk", "\c:", "HD", ...) to theme icons.
#pragma once

#include <QHash>
#include <QIcon>
#include <QString>

namespace kavo::tree {

class TreeImages {
 public:
  TreeImages();

  // The icon of an image key; a null icon for a key nobody knows.
  QIcon Icon(const QString& imageKey);
  // An icon drawn from `image`, and from `selectedImage` while the node is selected.
  QIcon NodeIcon(const QString& image, const QString& selectedImage);

 private:
  QHash<QString, QIcon> icons_;
};

// The image key of a drive: "\" + "c:".
QString DriveImageKey(char letter);

}  // namespace kavo::tree
