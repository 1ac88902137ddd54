// Lists the children of tree nodes on worker threads, so that a slow or sleeping drive never
// holds up the window. Results come back on the GUI thread, keyed by the node they belong to.
#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace kavo::tree {

struct ListedChild {
  enum class Kind { kFolder, kCategory, kImage };
  std::string name;
  Kind kind = Kind::kFolder;
  int images = 0;  // categories: stored images directly inside
};

enum class ListingKind {
  kFolder,      // a real folder: its subfolders
  kCollection,  // a folder of "Archives" in the program folder: categories and images
};

class ChildLister : public QObject {
  Q_OBJECT

 public:
  explicit ChildLister(QObject* parent = nullptr);
  ~ChildLister() override;  // stops and waits for every worker

  // Lists the logical folder `path` for the node `parentKey`. Hidden folders are left out
  // unless `showHidden`. A folder that cannot be listed in time gives an empty result.
  void Start(const QString& parentKey, std::string path, ListingKind kind, bool showHidden);

 signals:
  // `listed` false: the folder could not be read (or not in time); `children` is then empty.
  void Listed(const QString& parentKey, bool listed,
              const std::vector<kavo::tree::ListedChild>& children);

 private:
  void DropFinishedWorkers();

  struct Worker {
    std::shared_ptr<std::atomic<bool>> done;
    std::jthread thread;
  };
  std::vector<Worker> workers_;
};

// The listings themselves, run on the worker; sorted by name ignoring case. Nothing when the
// folder could not be read.
std::optional<std::vector<ListedChild>> ListChildFolders(const std::string& path, bool showHidden);
std::optional<std::vector<ListedChild>> ListCollectionFolder(const std::string& path);

}  // namespace kavo::tree
