// Keeping the image of a fixed drive current while the drive changes. Every folder of the
// drive is watched; changes are gathered into batches, and each batch makes a new image
// with the builder's own walk, in which only the folders that changed (and new ones) are
// read from the disk again and every other folder is given as it was last read. So the
// image is what a fresh build of the drive gives, written with the same atomic replace and
// followed by a new search index.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/change_watch.h"
#include "search/image_builder.h"
#include "storage/prompter.h"

namespace kavo::search {

struct ImageWatchUpdate {
  ImageBuildOutcome outcome = ImageBuildOutcome::kFailed;
  std::string imageName;  // "Archives\HD\D"
  std::string error;      // why the image could not be made, for a failed outcome
  ImageCounters counters;
  std::size_t foldersRead = 0;  // folders read from the disk for this image
  bool whole = false;           // every folder was read: the first image, or events were lost
  std::chrono::milliseconds took{};
};

struct ImageWatchOptions {
  // A batch ends after this long without a change, or this long after its first change.
  std::chrono::milliseconds quiet{300};
  std::chrono::milliseconds longest{1000};
  // How often folders that could not be watched are read again.
  std::chrono::milliseconds unwatchedEvery{std::chrono::seconds(30)};
  // At most this many folders are watched one by one; the system's own limit applies too.
  std::size_t watchCap = static_cast<std::size_t>(-1);
  // The whole file system is watched where the process may (then no folder limit applies);
  // tests ask for folder watches to try both.
  platform::ChangeWatch::Method watchMethod = platform::ChangeWatch::Method::kWholeFileSystem;
  // Hears each image made, on the watching thread.
  std::function<void(const ImageWatchUpdate&)> onUpdate;
  // Hears what the person should know: folders left unwatched and why (once), lost changes.
  std::function<void(const std::string&)> onNotice;
  // Hears once how the drive is watched (fanotify or inotify): a line for a log, which a
  // window need not show.
  std::function<void(const std::string&)> onMethod;
  // Sees each batch of changes before it is acted on (tests lose events here).
  std::function<void(platform::ChangeBatch&)> onChanges;
};

// The image a watch of `place`'s drive keeps current ("Archives\HD\D"), or why there is none
// to watch (no drive, not a fixed drive, no image built yet).
struct WatchedImage {
  std::string root;       // "D:\"
  std::string imageName;  // empty when `problem` says why
  std::string problem;
};
WatchedImage FindWatchedImage(std::string_view place);

class ImageWatch {
 public:
  // `root` is the drive's root folder ("D:\"). `prompter` hears the builder's messages and
  // may be called from the watching thread.
  ImageWatch(std::string root, Prompter& prompter, ImageWatchOptions options = {});
  ~ImageWatch();  // stops a watch that was started and waits for it
  ImageWatch(const ImageWatch&) = delete;
  ImageWatch& operator=(const ImageWatch&) = delete;

  // Makes the image once from the whole drive, then keeps it current until `stop`. A stop
  // in the middle of an image leaves the previous one in place.
  void Run(std::stop_token stop);

  // Run on a thread of its own, until Stop() or destruction.
  void Start();
  void Stop();

 private:
  struct Listing {
    platform::ListResult result = platform::ListResult::kOk;
    std::string entries;  // packed: a watch of a large drive keeps a million of them
  };

  // An archive as last read, kept while its folder does not change.
  struct Archive {
    std::string code;
    std::string infoLine;
    bool exactCase = false;
    ZipDirectory directory;
    std::uint64_t entries = 0;
  };

  ImageWatchUpdate Update(std::stop_token stop, bool whole);
  ZipDirectory ReadArchive(std::string_view path, const ZipDirectoryRequest& request,
                           std::uint64_t& entryCount, const Progress* progress);
  void ForgetArchives(std::string_view folder, bool below);
  platform::ListResult List(std::string_view folder, std::vector<platform::FolderEntry>& out,
                            std::chrono::milliseconds deadline, std::error_code& ec);
  void Watch(const std::string& folder);
  void Forget(const std::set<std::string, std::less<>>& seen);
  // Marks what a batch touched to be read again; true when anything was.
  bool TakeBatch(platform::ChangeBatch& batch, bool& whole);
  bool GatherBatch(platform::ChangeBatch batch, bool& whole, const std::stop_token& stop);
  void ReadUnwatchedAgain();
  bool Changed(const platform::FolderChange& change);
  void ReadAgain(std::string_view folder);
  void ReadTreeAgain(const std::string& folder);
  bool Ignored(std::string_view folder) const;
  void NoteUnwatched();
  void NoteMethod();
  int WaitMs(std::chrono::steady_clock::time_point until) const;

  std::string root_;
  Prompter& prompter_;
  ImageWatchOptions options_;
  std::string programFolder_;  // the images' own folder: writing them is no change to watch
  platform::ChangeWatch watch_;
  std::mutex listMutex_;  // the builder may list folders on a second thread
  std::map<std::string, Listing, std::less<>> listings_;
  std::set<std::string, std::less<>> watched_;
  std::set<std::string, std::less<>> unwatched_;
  std::set<std::string, std::less<>> seen_;  // the folders the current image walk asked for
  std::map<std::string, Archive, std::less<>> archives_;  // by the archive's path
  std::set<std::string, std::less<>> archivesSeen_;      // the archives the current walk read
  std::size_t archiveBytes_ = 0;
  std::size_t foldersRead_ = 0;
  bool limitNoted_ = false;
  bool methodNoted_ = false;
  std::jthread thread_;
};

}  // namespace kavo::search
