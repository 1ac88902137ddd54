/*
 * Writes a list of host paths to clipboard data in three forms at once and reads files back from
 * whichever form is present. MimeForFiles sets file URLs, the gnome form whose first line is
 * "copy" or "cut", a KDE cut marker when cutting, and the newline-joined paths as text. FilesIn
 * tries the gnome form, then text/uri-list, then plain text. Each reader ends in LocalFiles, which
 * rejects the whole list if any URL is not a local file.
 */
#include "window/file_clipboard.h"

#include <QByteArray>
#include <QList>
#include <QMimeData>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

namespace kavo::window {
namespace {

constexpr char kGnomeFormat[] = "x-special/gnome-copied-files";
constexpr char kKdeCutFormat[] = "application/x-kde-cutselection";
constexpr char kUriListFormat[] = "text/uri-list";

std::string HostPath(const QUrl& url) {
  std::string host = url.toLocalFile().toStdString();
  // The size check keeps the root "/" intact, while "/home/a/" becomes "/home/a".
  if (host.size() > 1 && host.back() == '/') host.pop_back();
  return host;
}

// Only local files: one URL of anything else makes the whole data no files.
std::optional<std::vector<std::string>> LocalFiles(const QList<QUrl>& urls) {
  std::vector<std::string> paths;
  for (const QUrl& url : urls) {
    if (!url.isLocalFile() || url.toLocalFile().isEmpty()) return std::nullopt;
    paths.push_back(HostPath(url));
  }
  // A list with no URLs counts as no files rather than zero files, so callers get nullopt.
  if (paths.empty()) return std::nullopt;
  return paths;
}

// One URL a line; lines beginning with "#" are comments.
QList<QUrl> FromUriList(const QByteArray& bytes) {
  QList<QUrl> urls;
  for (const QByteArray& line : bytes.split('\n')) {
    const QByteArray trimmed = line.trimmed();
    if (!trimmed.isEmpty() && !trimmed.startsWith('#')) {
      urls << QUrl::fromEncoded(trimmed, QUrl::StrictMode);
    }
  }
  return urls;
}

// "copy" or "cut", then one URL a line.
std::optional<ClipboardFiles> FromGnomeForm(const QByteArray& bytes) {
  // indexOf gives -1 when there is no newline, and left(-1) then returns the whole array. So the
  // verb test alone would accept a bare "copy", and lineEnd < 0 rejects it.
  const qsizetype lineEnd = bytes.indexOf('\n');
  const QByteArray verb = bytes.left(lineEnd).trimmed();
  if (lineEnd < 0 || (verb != "copy" && verb != "cut")) return std::nullopt;
  const auto paths = LocalFiles(FromUriList(bytes.mid(lineEnd + 1)));
  if (!paths) return std::nullopt;
  return ClipboardFiles{*paths, verb == "cut"};
}

// One absolute path or file URL a line, as a terminal or an editor copies paths.
std::optional<std::vector<std::string>> FromText(const QString& text) {
  QList<QUrl> urls;
  // SkipEmptyParts drops empty lines, and the trimmed check below also drops whitespace-only ones.
  // A relative path or a non-file URL rejects the whole text.
  for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
    const QString trimmed = line.trimmed();
    if (trimmed.isEmpty()) continue;
    if (trimmed.startsWith(QLatin1Char('/'))) {
      urls << QUrl::fromLocalFile(trimmed);
    } else if (trimmed.startsWith(QLatin1String("file://"))) {
      urls << QUrl::fromEncoded(trimmed.toUtf8(), QUrl::StrictMode);
    } else {
      return std::nullopt;
    }
  }
  return LocalFiles(urls);
}

}  // namespace

QMimeData* MimeForFiles(const std::vector<std::string>& hostPaths, bool cut) {
  // Ownership of the new object passes to the caller, as the header states.
  auto* data = new QMimeData;
  QList<QUrl> urls;
  QStringList paths;
  QByteArray gnome = cut ? "cut" : "copy";
  for (const std::string& path : hostPaths) {
    const QUrl url = QUrl::fromLocalFile(QString::fromStdString(path));
    urls << url;
    paths << QString::fromStdString(path);
    gnome += '\n' + url.toEncoded();
  }
  data->setUrls(urls);
  data->setData(QString::fromLatin1(kGnomeFormat), gnome);
  if (cut) data->setData(QString::fromLatin1(kKdeCutFormat), "1");
  data->setText(paths.join(QLatin1Char('\n')));
  return data;
}

ClipboardFiles FilesIn(const QMimeData* data) {
  if (data == nullptr) return {};
  // The gnome form is tried first because it carries copy or cut. If it fails to parse, reading
  // falls through to the other forms.
  if (data->hasFormat(QString::fromLatin1(kGnomeFormat))) {
    if (auto files = FromGnomeForm(data->data(QString::fromLatin1(kGnomeFormat)))) return *files;
  }
  if (data->hasFormat(QString::fromLatin1(kUriListFormat))) {
    if (auto paths = LocalFiles(FromUriList(data->data(QString::fromLatin1(kUriListFormat))))) {
      // A missing KDE format gives an empty array, so startsWith('1') is false and the files count
      // as copied.
      return {*paths, data->data(QString::fromLatin1(kKdeCutFormat)).startsWith('1')};
    }
    // A uri-list with any non-local URL yields nothing, and the text is not tried then.
    return {};
  }
  if (data->hasText()) {
    // Files taken from plain text are always copied, never moved.
    if (auto paths = FromText(data->text())) return {*paths, false};
  }
  return {};
}

}  // namespace kavo::window
