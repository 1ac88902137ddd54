// Node keys, tags and the argument of Tinc, shared by the folder tree, the accessories tree
// and the places drop-down.
#pragma once

#include <QString>
#include <QStringList>

namespace kavo::tree {

// Which tree of the window a FolderTree is.
inline constexpr int kFolderTree = 0;
inline constexpr int kAccessoriesTree = 1;

inline constexpr int kRelationChild = 4;

// Appended to a key taken by a node under another parent; FixPath cuts it off again.
inline constexpr char kClashMark[] = "/</";
inline constexpr char kPlaceholderText[] = "Dummy";
inline constexpr char kTagSeparator = '>';
inline constexpr char kCategoryTag[] = "ct";  // a category folder of the collection
inline constexpr char kListTag[] = "fv";      // an accessories list
inline constexpr char kCollectionKey[] = "archives";
inline constexpr char kAccessoriesKey[] = "accessories";

// Item data roles of every tree node.
inline constexpr int kKeyRole = Qt::UserRole;
inline constexpr int kTagRole = Qt::UserRole + 1;
inline constexpr int kImageRole = Qt::UserRole + 2;
inline constexpr int kSelectedImageRole = Qt::UserRole + 3;
// Set on nodes that stand for a listed child folder: refreshes may remove them, and they
// are kept in name order.
inline constexpr int kListedRole = Qt::UserRole + 4;

// The argument of Tinc.
struct NodeSpec {
  QString parentKey;  // empty: a root node
  int relation = kRelationChild;
  QString key;  // lower-cased for the key, kept as passed for the tag
  QString text;
  QString image;
  QString selectedImage;
  QString tagSuffix;         // may be empty
  bool hasChildren = false;  // adds the placeholder child
  int treeIndex = kFolderTree;
};

// Field `index` of a tag split at ">" ("" past the end).
QString TagField(const QString& tag, int index);
// The file-system path a key or tag field stands for (FixPath).
QString FixedPath(const QString& keyOrPath);
// Parent path + "\" + name; a drive root "c:\" gives no doubled "\".
QString JoinPath(const QString& parent, const QString& name);
// The key of a path: lower case.
QString KeyOf(const QString& path);
// The path without its last "\"-separated name; "" when it has only one.
QString ParentPath(const QString& path);

}  // namespace kavo::tree
