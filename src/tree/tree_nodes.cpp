/*
 * Helpers for tree node keys and tags: reading a field of a tag split at the separator, mapping a
 * key back to a path, and joining, keying and cutting backslash paths.
 */
#include "tree/tree_nodes.h"

#include "storage/gen_run.h"

namespace kavo::tree {

QString TagField(const QString& tag, int index) {
  return tag.section(QLatin1Char(kTagSeparator), index, index);
}

QString FixedPath(const QString& keyOrPath) {
  return QString::fromStdString(FixPath(keyOrPath.toStdString()));
}

QString JoinPath(const QString& parent, const QString& name) {
  if (parent.isEmpty()) return name;
  // A drive root such as "c:\" already ends in the separator, so "c:\" + "win" gives "c:\win".
  if (parent.endsWith(QLatin1Char('\\'))) return parent + name;
  return parent + QLatin1Char('\\') + name;
}

QString KeyOf(const QString& path) { return path.toLower(); }

QString ParentPath(const QString& path) {
  const qsizetype cut = path.lastIndexOf(QLatin1Char('\\'));
  return cut < 0 ? QString() : path.left(cut);
}

}  // namespace kavo::tree
