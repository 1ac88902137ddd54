/*
 * Lists a folder's children away from the GUI thread for the tree. Entries reads only names and
 * kind attributes under a drive deadline and sorts them by bytes. ListChildFolders keeps the
 * subfolders. ListCollectionFolder, rooted in the program folder, turns subfolders into categories
 * with their image counts and record files into images. Both then stable-sort by folded name.
 * ChildLister::Start runs one of these per request on its own jthread, posts the result back as a
 * queued call that emits Listed, and then marks the worker done. Finished workers are pruned at
 * the next Start, and the destructor stops and joins all of them.
 */
#include "tree/child_lister.h"

#include <QMetaObject>
#include <algorithm>

#include "platform/drive_facts.h"
#include "platform/enumerate.h"
#include "platform/folder_names.h"
#include "platform/program_folder.h"
#include "search/image_layout.h"
#include "storage/record_layout.h"
#include "storage/text.h"

namespace kavo::tree {
namespace {

namespace rl = record_layout;

// A directory that is a reparse point, such as a junction, counts as a non-folder here, so it is
// neither listed as a child nor counted into a category.
bool IsFolder(const platform::FolderEntry& entry) {
  return (entry.attributes & platform::kAttrDirectory) != 0 &&
         (entry.attributes & platform::kAttrReparsePoint) == 0;
}

bool IsHidden(const platform::FolderEntry& entry) {
  return (entry.attributes & platform::kAttrHidden) != 0;
}

// The length test comes first, so a name shorter than the suffix returns false before substr could
// be given an out-of-range start.
bool EndsWithIgnoreCase(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() &&
         text::EqualsIgnoreCase(text.substr(text.size() - suffix.size()), suffix);
}

// An image's record file: "C.nvi", not its "-Info.nvi" or "-Preview.nvi" companions.
bool IsImageRecord(const platform::FolderEntry& entry) {
  const std::string_view name = entry.name;
  // A companion such as "C-Info.nvi" also ends with the record extension, so only the two further
  // suffix tests keep it out.
  return !IsFolder(entry) && EndsWithIgnoreCase(name, rl::kFileExtension) &&
         !EndsWithIgnoreCase(name, rl::kInfoFileSuffix) &&
         !EndsWithIgnoreCase(name, image_layout::kPreviewSuffix);
}

// Names and kinds are all the tree needs, so no entry's status is read: opening a folder of
// 100,000 files costs the tree one pass over the folder, not a status call per file on top
// of the listing's. Byte order first, as the sort by folded names keeps ties in it.
std::optional<std::vector<platform::FolderEntry>> Entries(const std::string& path) {
  std::vector<platform::FolderEntry> entries;
  std::error_code ec;
  std::string folder = path;
  // "C:" on its own names the drive's current folder rather than its root, so "C:" becomes "C:\"
  // before it is read.
  if (folder.size() == 2 && folder[1] == ':') folder.push_back('\\');  // a drive root
  platform::FolderNames names;
  // Each name is moved into an entry that carries only its kind attributes, and the callback
  // returns true for every name. kDriveDeadline bounds the wait, so a slow drive ends in a result
  // other than kOk instead of a hang.
  const platform::ListResult result = names.Read(
      folder,
      [&entries](platform::FolderName&& name) {
        platform::FolderEntry entry;
        entry.name = std::move(name.name);
        entry.attributes = name.kindAttributes;
        entries.push_back(std::move(entry));
        return true;
      },
      platform::kDriveDeadline, ec);
  // A timeout or an error both give nullopt, and ec is not examined. The caller sees this as
  // "could not be read", not as an empty folder.
  if (result != platform::ListResult::kOk) return std::nullopt;
  // This gives plain byte order, which the later stable sort by folded name keeps for ties: "A"
  // stays ahead of "a".
  std::sort(entries.begin(), entries.end(),
            [](const platform::FolderEntry& a, const platform::FolderEntry& b) {
              return a.name < b.name;
            });
  return entries;
}

int CountImages(const std::string& folder) {
  const auto entries = Entries(folder);
  // An unreadable category counts 0, so its node shows no "(n)" after its name.
  if (!entries) return 0;
  return static_cast<int>(std::count_if(entries->begin(), entries->end(), IsImageRecord));
}

void SortByName(std::vector<ListedChild>& children) {
  std::stable_sort(children.begin(), children.end(),
                   [](const ListedChild& a, const ListedChild& b) {
                     return text::Fold(a.name) < text::Fold(b.name);
                   });
}

}  // namespace

std::optional<std::vector<ListedChild>> ListChildFolders(const std::string& path, bool showHidden) {
  const auto entries = Entries(path);
  if (!entries) return std::nullopt;
  std::vector<ListedChild> children;
  for (const platform::FolderEntry& entry : *entries) {
    // Hidden folders are dropped unless showHidden is set. Files never become children of a real
    // folder.
    if (!IsFolder(entry) || (IsHidden(entry) && !showHidden)) continue;
    children.push_back({entry.name, ListedChild::Kind::kFolder, 0});
  }
  SortByName(children);
  return children;
}

std::optional<std::vector<ListedChild>> ListCollectionFolder(const std::string& path) {
  // path is relative to the program folder, e.g. "Archives\HD" is read as "<program
  // folder>\Archives\HD".
  const std::string folder = platform::ProgramFolder() + "\\" + path;
  const auto entries = Entries(folder);
  if (!entries) return std::nullopt;
  std::vector<ListedChild> children;
  for (const platform::FolderEntry& entry : *entries) {
    if (IsFolder(entry)) {
      // This costs one extra listing per category. Only record files directly inside are counted;
      // images in nested categories are not added in.
      const int images = CountImages(folder + "\\" + entry.name);
      children.push_back({entry.name, ListedChild::Kind::kCategory, images});
    } else if (IsImageRecord(entry)) {
      // The extension is cut off, so "C.nvi" becomes the image "C".
      const std::string name = entry.name.substr(0, entry.name.size() - rl::kFileExtension.size());
      children.push_back({name, ListedChild::Kind::kImage, 0});
    }
  }
  SortByName(children);
  return children;
}

ChildLister::ChildLister(QObject* parent) : QObject(parent) {}

ChildLister::~ChildLister() {
  // Stop is requested on every worker before any join, so none of them posts a result after this
  // point. Each worker still finishes its current listing, and clear() waits for that as each
  // jthread is destroyed.
  for (Worker& worker : workers_) worker.thread.request_stop();
  workers_.clear();  // joins
}

void ChildLister::Start(const QString& parentKey, std::string path, ListingKind kind,
                        bool showHidden) {
  // Pruning before each new worker keeps workers_ from growing with every expansion.
  DropFinishedWorkers();
  // The flag is shared because the worker writes it while workers_ reads it, and the Worker record
  // may be moved when the vector grows.
  auto done = std::make_shared<std::atomic<bool>>(false);
  std::jthread thread(
      [this, done, parentKey, path = std::move(path), kind, showHidden](std::stop_token stop) {
        std::optional<std::vector<ListedChild>> children = kind == ListingKind::kCollection
                                                               ? ListCollectionFolder(path)
                                                               : ListChildFolders(path, showHidden);
        // In the code shown, only the destructor requests a stop, so a normal run always posts its
        // result.
        if (!stop.stop_requested()) {
          // Posted to this object: Qt drops it should the lister be gone by then.
          QMetaObject::invokeMethod(
              this,
              [this, parentKey, children = std::move(children)] {
                // An unreadable folder is reported as listed false with an empty vector.
                emit Listed(parentKey, children.has_value(),
                            children.value_or(std::vector<ListedChild>{}));
              },
              Qt::QueuedConnection);
        }
        // done is set only after the result has been posted. The join in DropFinishedWorkers then
        // waits just for the lambda to return.
        done->store(true);
      });
  workers_.push_back({std::move(done), std::move(thread)});
}

void ChildLister::DropFinishedWorkers() {
  // Erasing a Worker destroys its jthread, which joins it. Only workers flagged done are erased,
  // so that join is brief.
  std::erase_if(workers_, [](const Worker& worker) { return worker.done->load(); });
}

}  // namespace kavo::tree
