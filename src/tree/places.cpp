/*
 * Builds the place nodes of the folder tree and of the places drop-down from the special paths,
 * the drive list and the users' profiles. PlaceSourcesFrom gathers the paths and ReadPlaceDrives
 * reads the drive facts, which Places::Build then consumes. Build makes the roots only while both
 * trees are empty, lists the drives again, adds each profile's documents and the drop-down's
 * extras, and finally expands My Computer and the desktop in both trees. Each node is added
 * through Tinc with a NodeSpec whose parentKey is the KeyOf form of its parent. The last run's
 * drive texts stay in Places.
 */
#include "tree/places.h"

#include "platform/drive_table.h"
#include "platform/enumerate.h"
#include "search/place_listing.h"
#include "storage/text.h"
#include "tree/folder_tree.h"

namespace kavo::tree {
namespace {

constexpr char kCollectionText[] = "My Collection";
constexpr char kCollectionTag[] = "Archives";
constexpr char kNetworkText[] = "My Network Places";
constexpr char kBrowseText[] = "Browse...";
constexpr char kSendTo[] = "SendTo";
constexpr char kHiddenSendTo[] = ".SendTo";
constexpr char kDocumentsSuffix[] = "'s documents";

// The part after the last backslash: "C:\Users\anna\Desktop" gives "Desktop", and a path without a
// backslash comes back whole.
QString LastName(const QString& path) { return path.section(QLatin1Char('\\'), -1); }

// The one image serves as both the normal and the selected image. The tag suffix and hasChildren
// default to empty and false, as leaf entries need.
NodeSpec Spec(const QString& parentKey, const QString& key, const QString& text,
              const QString& image, const QString& tagSuffix = {}, bool hasChildren = false) {
  NodeSpec spec;
  spec.parentKey = parentKey;
  spec.key = key;
  spec.text = text;
  spec.image = image;
  spec.selectedImage = image;
  spec.tagSuffix = tagSuffix;
  spec.hasChildren = hasChildren;
  return spec;
}

bool IsFolder(const platform::FolderEntry& entry) {
  return (entry.attributes & platform::kAttrDirectory) != 0;
}

// A listing error is only caught in ec, so an unreadable folder gives no entries and false. A
// match must be a folder, hidden, and named "SendTo" or ".SendTo" in any case.
bool HoldsHiddenSendTo(const std::string& folder) {
  std::vector<platform::FolderEntry> entries;
  std::error_code ec;
  platform::ListFolder(folder, entries, platform::kDriveDeadline, ec);
  for (const platform::FolderEntry& entry : entries) {
    const bool hidden = (entry.attributes & platform::kAttrHidden) != 0;
    if (IsFolder(entry) && hidden &&
        (text::EqualsIgnoreCase(entry.name, kSendTo) ||
         text::EqualsIgnoreCase(entry.name, kHiddenSendTo))) {
      return true;
    }
  }
  return false;
}

// For profile "...\All Users" with documentsName "My Documents", the caption "All Users's
// documents" becomes "Shared documents". A path containing "All Users\My " loses the "My ", giving
// "...\All Users\Documents". Both replacements are case-sensitive.
ProfileDocuments DocumentsOf(const QString& profile, const QString& name,
                             const QString& documentsName) {
  ProfileDocuments docs;
  docs.caption = name + QLatin1String(kDocumentsSuffix);
  docs.caption.replace(QStringLiteral("All Users's"), QStringLiteral("Shared"));
  docs.path = JoinPath(profile, documentsName);
  docs.path.replace(QStringLiteral("All Users\\My "), QStringLiteral("All Users\\"));
  return docs;
}

}  // namespace

// Reads entries 0, 1 and 2 of paths.paths as My Computer's name, the documents path and the
// desktop path. The profiles folder is the parent of the profile path.
PlaceSources PlaceSourcesFrom(const startup::StartValues& values,
                              const startup::SpecialPaths& paths) {
  PlaceSources sources;
  sources.myComputerName = QString::fromStdString(paths.paths.at(0));
  sources.documentsPath = QString::fromStdString(paths.paths.at(1));
  sources.desktopPath = QString::fromStdString(paths.paths.at(2));
  sources.documentsName = QString::fromStdString(values.DocsName);
  sources.desktopName = QString::fromStdString(values.DesktopName);
  sources.profilesFolder = ParentPath(QString::fromStdString(values.ProfilePath));
  return sources;
}

// Unless force is set, a removable drive gets only its letter, kind and host root, and is never
// read. A drive that ReadDriveFacts gives nothing for is left out.
std::vector<platform::DriveFacts> ReadPlaceDrives(bool force) {
  std::vector<platform::DriveFacts> drives;
  for (const platform::DriveEntry& entry : platform::Drives().Entries()) {
    const int kind = platform::DriveKindValue(std::string{entry.letter, ':'});
    if (!force && kind == static_cast<int>(platform::DriveKind::kRemovable)) {
      platform::DriveFacts facts;
      facts.letter = entry.letter;
      facts.kind = platform::DriveKind::kRemovable;
      facts.hostRoot = entry.hostRoot;
      drives.push_back(std::move(facts));
      continue;
    }
    if (auto facts = platform::ReadDriveFacts(entry.letter)) drives.push_back(std::move(*facts));
  }
  return drives;
}

QString DriveTypeText(platform::DriveKind kind) {
  const std::string_view text = search::DriveKindDescription(kind);
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString DriveDisplayText(const platform::DriveFacts& facts) {
  // A label is used only for a ready drive with a nonzero size and a volume name. Volume "Data" on
  // 'd' gives "Data (D:)", and an unlabelled drive gives its type text, as in "Local Disk (C:)".
  const bool labelled = facts.ready && facts.totalBytes > 0 && !facts.volumeName.empty();
  const QString name =
      labelled ? QString::fromStdString(facts.volumeName) : DriveTypeText(facts.kind);
  return name + QStringLiteral(" (") + QChar::fromLatin1(facts.letter).toUpper() +
         QStringLiteral(":)");
}

// For letter 'c' with 1000 bytes total and 400 free, the result is "\c:^1000^400". A drive that is
// not ready, or reports zero size, gives "\c:" alone.
QString DriveIconData(const platform::DriveFacts& facts) {
  QString data = DriveImageKey(facts.letter);
  if (facts.ready && facts.totalBytes > 0) {
    data += QStringLiteral("^%1^%2").arg(facts.totalBytes).arg(facts.freeBytes);
  }
  return data;
}

std::vector<ProfileDocuments> ListProfileDocuments(const QString& profilesFolder,
                                                   const QString& documentsName) {
  std::vector<ProfileDocuments> found;
  // An empty profiles folder returns nothing, without listing anything.
  if (profilesFolder.isEmpty()) return found;
  std::vector<platform::FolderEntry> entries;
  std::error_code ec;
  std::string folder = profilesFolder.toStdString();
  if (folder.size() == 2) folder.push_back('\\');  // the profiles lie on a drive root
  platform::ListFolder(folder, entries, platform::kDriveDeadline, ec);
  for (const platform::FolderEntry& entry : entries) {
    // Hidden entries and plain files are skipped. A visible folder counts as a profile only when
    // it holds a hidden SendTo folder.
    if (!IsFolder(entry) || (entry.attributes & platform::kAttrHidden) != 0) continue;
    const QString name = QString::fromStdString(entry.name);
    const QString profile = JoinPath(profilesFolder, name);
    if (!HoldsHiddenSendTo(profile.toStdString())) continue;
    found.push_back(DocumentsOf(profile, name, documentsName));
  }
  return found;
}

// Roots are made only when both trees are empty, so a tree that alone holds nodes gets none.
// ListDrives empties the drop-down's My Computer, which also removes the last run's profile
// documents, so it must come before they are added again.
void Places::Build(const PlaceSources& sources, const std::vector<platform::DriveFacts>& drives) {
  if (folders_->topLevelItemCount() == 0 && dropDown_->topLevelItemCount() == 0) {
    MakeRoots(folders_, sources, true);
    MakeRoots(dropDown_, sources, false);
  }
  ListDrives(sources, drives);
  const QString myComputer = KeyOf(sources.myComputerName);
  for (const ProfileDocuments& docs :
       ListProfileDocuments(sources.profilesFolder, sources.documentsName)) {
    dropDown_->Tinc(Spec(myComputer, docs.path, docs.caption, QStringLiteral("fol"),
                         QStringLiteral("File Folder  ")));
  }
  AddDropDownExtras(sources);
  // Both trees are expanded at My Computer and the desktop only after all their children are in
  // place.
  for (FolderTree* tree : {folders_, dropDown_}) {
    tree->ExpandQuietly(tree->Node(sources.myComputerName));
    tree->ExpandQuietly(tree->Node(sources.desktopPath));
  }
}

// The folder tree's tags repeat the path after ">", and its folders can be expanded.
void Places::MakeRoots(FolderTree* tree, const PlaceSources& sources, bool folderTree) {
  // The desktop is the only top-level root, and documents, My Collection and My Computer hang
  // under it. Only in the folder tree can documents and the collection expand. My Computer cannot
  // expand in either tree, because its children are the drives that ListDrives adds.
  const QString desktop = KeyOf(sources.desktopPath);
  tree->Tinc(Spec({}, sources.desktopPath, LastName(sources.desktopPath), QStringLiteral("dsk")));
  tree->Tinc(Spec(desktop, sources.documentsPath, LastName(sources.documentsPath),
                  QStringLiteral("myd"), folderTree ? sources.documentsPath : QString(),
                  folderTree));
  // The key "Archives" is the prefix AddTr puts before disk-image paths, so those paths are walked
  // from this node.
  NodeSpec collection = Spec(desktop, QLatin1String(kCollectionTag), QLatin1String(kCollectionText),
                             QStringLiteral("Archives"),
                             folderTree ? QLatin1String(kCollectionTag) : QString(), folderTree);
  tree->Tinc(collection);
  tree->Tinc(Spec(desktop, sources.myComputerName, sources.myComputerName, QStringLiteral("myc"),
                  folderTree ? sources.myComputerName : QString()));
}

// The drop-down's drive list is made anew; the folder tree keeps the drive nodes that are
// still there, with what was opened below them.
void Places::ListDrives(const PlaceSources& sources,
                        const std::vector<platform::DriveFacts>& drives) {
  const QString myComputer = KeyOf(sources.myComputerName);
  // Children are removed from the last one until none remain. Each RemoveNode must take that child
  // out of the node, or the loop would not end.
  if (QTreeWidgetItem* node = dropDown_->Node(myComputer)) {
    while (node->childCount() > 0) {
      dropDown_->RemoveNode(FolderTree::KeyOfItem(node->child(node->childCount() - 1)));
    }
  }
  // Refilled on every run with the lower-case drive name ("c:") as the key. The drop-down gets
  // leaf drive nodes and the folder tree gets expandable ones.
  driveTexts_.clear();
  for (const platform::DriveFacts& facts : drives) {
    const QString drive = QChar::fromLatin1(facts.letter).toLower() + QStringLiteral(":");
    const QString text = DriveDisplayText(facts);
    const QString image = DriveImageKey(facts.letter);
    driveTexts_.insert(drive, text);
    dropDown_->Tinc(Spec(myComputer, drive, text, image, DriveIconData(facts)));
    folders_->Tinc(Spec(myComputer, drive, text, image, DriveIconData(facts), true));
  }
  // The walk runs from the last child to the first, so a removal never shifts a child that has yet
  // to be checked. A drive node stays only when its key equals one of the lower-case names stored
  // above.
  if (QTreeWidgetItem* node = folders_->Node(myComputer)) {
    for (int i = node->childCount() - 1; i >= 0; --i) {
      const QString key = FolderTree::KeyOfItem(node->child(i));
      if (!driveTexts_.contains(key)) folders_->RemoveNode(key);
    }
  }
}

// The network entry uses the image key "NTW", which TreeImages maps.
void Places::AddDropDownExtras(const PlaceSources& sources) {
  dropDown_->Tinc(Spec(KeyOf(sources.desktopPath), QLatin1String(kNetworkKey),
                       QLatin1String(kNetworkText), QLatin1String(kNetworkKey)));
  // The tag of My Network Places is the desktop's path: it opens nothing of its own.
  if (QTreeWidgetItem* network = dropDown_->Node(QLatin1String(kNetworkKey))) {
    network->setData(0, kTagRole, sources.desktopPath);
  }
  // A top-level entry without an image. Its key is the one PlacesDropDown::Choose checks to open
  // the folder picker instead of a place.
  dropDown_->Tinc(Spec({}, QLatin1String(kBrowseKey), QLatin1String(kBrowseText), {}));
}

}  // namespace kavo::tree
