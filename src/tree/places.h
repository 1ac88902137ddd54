// The places: the roots of the folder tree and of the places drop-down (desktop, documents,
// My Collection, My Computer with its drives), and in the drop-down only the profiles'
// documents, My Network Places and "Browse...".
#pragma once

#include <QMap>
#include <QString>
#include <vector>

#include "platform/drive_facts.h"
#include "system/startup_values.h"

namespace kavo::tree {

class FolderTree;

inline constexpr char kNetworkKey[] = "NTW";
inline constexpr char kBrowseKey[] = "Browse";

// Where the places are; logical paths.
struct PlaceSources {
  QString desktopPath;
  QString desktopName;
  QString documentsPath;
  QString documentsName;
  QString myComputerName;
  QString profilesFolder;  // the folder holding the users' profiles (the profile's parent)
};
PlaceSources PlaceSourcesFrom(const startup::StartValues& values,
                              const startup::SpecialPaths& paths);

// The drives to show. A removable drive is not asked for its size and label unless
// `force`: a drive without a disk would make everybody wait. Reading a drive can take up to
// the drive deadline, so call this off the GUI thread.
std::vector<platform::DriveFacts> ReadPlaceDrives(bool force);

// "Local Disk", "Removable Disk", ...
QString DriveTypeText(platform::DriveKind kind);
// The label, or the type text when the drive is not ready or has none, + " (C:)".
QString DriveDisplayText(const platform::DriveFacts& facts);
// The drive tag's suffix: the image key, and "^total^free" for a ready drive.
QString DriveIconData(const platform::DriveFacts& facts);

struct ProfileDocuments {
  QString caption;  // "anna's documents", "Shared documents"
  QString path;
};
// Every folder of `profilesFolder` that is a user profile (not hidden, holding a hidden
// "SendTo" folder, which a POSIX host writes ".SendTo"), with its documents folder.
std::vector<ProfileDocuments> ListProfileDocuments(const QString& profilesFolder,
                                                   const QString& documentsName);

// Builds the places in both trees. The roots are made once; the drives and the profiles
// are listed again on every run.
class Places {
 public:
  Places(FolderTree* folders, FolderTree* dropDown) : folders_(folders), dropDown_(dropDown) {}

  void Build(const PlaceSources& sources, const std::vector<platform::DriveFacts>& drives);

  // Lower-case drive name ("c:") to its display text, from the last run.
  const QMap<QString, QString>& DriveTexts() const { return driveTexts_; }

 private:
  void MakeRoots(FolderTree* tree, const PlaceSources& sources, bool folderTree);
  void ListDrives(const PlaceSources& sources, const std::vector<platform::DriveFacts>& drives);
  void AddDropDownExtras(const PlaceSources& sources);

  FolderTree* folders_;
  FolderTree* dropDown_;
  QMap<QString, QString> driveTexts_;
};

}  // namespace kavo::tree
