// Thumbnails in the desktop's shared cache ($XDG_CACHE_HOME/thumbnails): PNG files named by
// the MD5 of the picture's file URI and tagged with that URI and the picture's modification
// time, so thumbnails other file managers made serve us and ours serve them. A picture that
// cannot be read leaves a marker under "fail/kavolane-<version>" so it is not tried again
// until it changes.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace kavo::ui {

// The cache's sizes: the longer side of a thumbnail at most this many pixels.
enum class ThumbnailSize { kNormal = 128, kLarge = 256 };

class ThumbnailStore {
 public:
  // `root`: the cache folder; empty for the desktop's.
  explicit ThumbnailStore(QString root = {});

  static QString DesktopRoot();
  // "file:///home/a/b%20c.jpg": the absolute path, percent-encoded.
  static QByteArray UriOf(const QString& path);
  // The lower-case hex MD5 of the URI, with ".png".
  static QString NameOf(const QByteArray& uri);
  QString PathOf(ThumbnailSize size, const QByteArray& uri) const;
  QString FailPathOf(const QByteArray& uri) const;

  // A stored thumbnail of at least `size` that is current for the picture at `path` (the URI
  // and modification time, and the size where one is given, match); null when there is none.
  QImage Find(const QString& path, ThumbnailSize size) const;
  // True when reading this very version of the picture failed before.
  bool FailedBefore(const QString& path) const;
  // Reads the picture (EXIF orientation applied, decoded smaller where the format can) and
  // stores its thumbnail; null when it cannot be read, which is then remembered.
  QImage Make(const QString& path, ThumbnailSize size);
  // Find, else Make unless it failed before.
  QImage Get(const QString& path, ThumbnailSize size);

 private:
  QString root_;
};

// Whether the name's extension is one of the picture formats Qt can read here.
bool IsPictureName(const QString& name);

}  // namespace kavo::ui
