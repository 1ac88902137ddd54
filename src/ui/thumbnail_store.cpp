#include "ui/thumbnail_store.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>
#include <QSet>
#include <QUrl>
#include <array>
#include <cstdint>
#include <utility>

#include "system/program_version.h"

namespace kavo::ui {

namespace {

constexpr char kUriKey[] = "Thumb::URI";
constexpr char kMTimeKey[] = "Thumb::MTime";
constexpr char kSizeKey[] = "Thumb::Size";
constexpr char kSoftwareKey[] = "Software";
constexpr int kPngSignatureBytes = 8;
constexpr int kIhdrChunkBytes = 4 + 4 + 13 + 4;  // length, type, data, CRC

QString FolderOf(ThumbnailSize size) {
  return size == ThumbnailSize::kLarge ? QStringLiteral("large") : QStringLiteral("normal");
}

std::uint32_t Crc32(const QByteArray& bytes) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> made{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      made[n] = c;
    }
    return made;
  }();
  std::uint32_t crc = 0xFFFFFFFFu;
  for (const char byte : bytes) crc = table[(crc ^ std::uint8_t(byte)) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

void AppendBigEndian(QByteArray& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.append(char((value >> shift) & 0xFF));
}

// A tEXt chunk, as the cache's readers look for the tags.
QByteArray TextChunk(const QByteArray& key, const QByteArray& value) {
  const QByteArray body = "tEXt" + key + '\0' + value;
  QByteArray chunk;
  AppendBigEndian(chunk, std::uint32_t(body.size() - 4));
  chunk += body;
  AppendBigEndian(chunk, Crc32(body));
  return chunk;
}

struct Tags {
  QByteArray uri;
  QByteArray mtime;
  QByteArray size;
};

// The picture's tags as the cache keeps them; false when it is no file.
bool TagsOf(const QString& path, Tags& tags) {
  const QFileInfo info(path);
  if (!info.isFile()) return false;
  tags.uri = ThumbnailStore::UriOf(path);
  tags.mtime = QByteArray::number(info.lastModified().toSecsSinceEpoch());
  tags.size = QByteArray::number(info.size());
  return true;
}

// PNG bytes of `image` with the tags right after the header, where readers find them first.
QByteArray TaggedPng(const QImage& image, const Tags& tags) {
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  if (!QImageWriter(&buffer, "png").write(image)) return {};
  const QByteArray software = QByteArray("Kavolane ") + kProgramVersion;
  const QByteArray chunks = TextChunk(kUriKey, tags.uri) + TextChunk(kMTimeKey, tags.mtime) +
                            TextChunk(kSizeKey, tags.size) + TextChunk(kSoftwareKey, software);
  png.insert(kPngSignatureBytes + kIhdrChunkBytes, chunks);
  return png;
}

bool MakeFolder(const QString& folder) {
  if (!QDir().mkpath(folder)) return false;
  // The cache tells what pictures a person has: only they may read it.
  QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                    QFileDevice::ExeOwner);
  return true;
}

// Written whole under a temp name, then renamed: a reader never sees half a thumbnail.
bool WriteAtomically(const QString& path, const QByteArray& bytes) {
  if (bytes.isEmpty() || !MakeFolder(QFileInfo(path).path())) return false;
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  return file.write(bytes) == bytes.size() && file.commit();
}

// The stored PNG at `file` when its tags say it belongs to this version of the picture.
QImage Current(const QString& file, const Tags& tags) {
  QImage image(file, "png");
  if (image.isNull()) return {};
  if (image.text(kUriKey).toUtf8() != tags.uri) return {};
  if (image.text(kMTimeKey).toUtf8() != tags.mtime) return {};
  const QString size = image.text(kSizeKey);
  if (!size.isEmpty() && size.toUtf8() != tags.size) return {};
  return image;
}

QImage ReadScaled(const QString& path, int pixels) {
  QImageReader reader(path);
  reader.setAutoTransform(true);
  const QSize full = reader.size();
  // Formats that can (JPEG) decode straight at the small size: far less work for a photo.
  if (full.isValid() && (full.width() > pixels || full.height() > pixels)) {
    reader.setScaledSize(full.scaled(pixels, pixels, Qt::KeepAspectRatio));
  }
  QImage image = reader.read();
  if (image.isNull()) return {};
  if (image.width() > pixels || image.height() > pixels) {
    image = image.scaled(pixels, pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  }
  return image;
}

}  // namespace

ThumbnailStore::ThumbnailStore(QString root)
    : root_(root.isEmpty() ? DesktopRoot() : std::move(root)) {}

QString ThumbnailStore::DesktopRoot() {
  QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
  if (!QDir::isAbsolutePath(cache)) cache = QDir::homePath() + QStringLiteral("/.cache");
  return cache + QStringLiteral("/thumbnails");
}

QByteArray ThumbnailStore::UriOf(const QString& path) {
  return QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toEncoded();
}

QString ThumbnailStore::NameOf(const QByteArray& uri) {
  return QString::fromLatin1(QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex()) +
         QStringLiteral(".png");
}

QString ThumbnailStore::PathOf(ThumbnailSize size, const QByteArray& uri) const {
  return root_ + QLatin1Char('/') + FolderOf(size) + QLatin1Char('/') + NameOf(uri);
}

QString ThumbnailStore::FailPathOf(const QByteArray& uri) const {
  return root_ + QStringLiteral("/fail/kavolane-") + QLatin1String(kProgramVersion) +
         QLatin1Char('/') + NameOf(uri);
}

QImage ThumbnailStore::Find(const QString& path, ThumbnailSize size) const {
  Tags tags;
  if (!TagsOf(path, tags)) return {};
  // A large thumbnail serves where a normal one is asked for, drawn smaller.
  for (const ThumbnailSize folder : {size, ThumbnailSize::kLarge}) {
    if (int(folder) < int(size)) continue;
    QImage image = Current(PathOf(folder, tags.uri), tags);
    if (!image.isNull()) return image;
  }
  return {};
}

bool ThumbnailStore::FailedBefore(const QString& path) const {
  Tags tags;
  return TagsOf(path, tags) && !Current(FailPathOf(tags.uri), tags).isNull();
}

QImage ThumbnailStore::Make(const QString& path, ThumbnailSize size) {
  Tags tags;
  if (!TagsOf(path, tags)) return {};
  QImage image = ReadScaled(path, int(size));
  if (image.isNull()) {
    QImage marker(1, 1, QImage::Format_ARGB32);
    marker.fill(Qt::transparent);
    WriteAtomically(FailPathOf(tags.uri), TaggedPng(marker, tags));
    return {};
  }
  // A cache that cannot be written (a read-only home) still gives the picture.
  WriteAtomically(PathOf(size, tags.uri), TaggedPng(image, tags));
  return image;
}

QImage ThumbnailStore::Get(const QString& path, ThumbnailSize size) {
  QImage found = Find(path, size);
  if (!found.isNull() || FailedBefore(path)) return found;
  return Make(path, size);
}

bool IsPictureName(const QString& name) {
  static const QSet<QString> formats = [] {
    QSet<QString> made;
    for (const QByteArray& format : QImageReader::supportedImageFormats()) {
      made.insert(QString::fromLatin1(format).toLower());
    }
    return made;
  }();
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  return dot >= 0 && formats.contains(name.mid(dot + 1).toLower());
}

}  // namespace kavo::ui
