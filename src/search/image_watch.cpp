#include "search/image_watch.h"

#include <algorithm>
#include <cctype>

#include "platform/drive_facts.h"
#include "platform/file_system.h"
#include "platform/program_folder.h"
#include "search/image_files.h"
#include "search/image_layout.h"
#include "search/packed_listing.h"
#include "storage/record_layout.h"
#include "storage/ezio.h"
#include "storage/utility_command.h"

namespace kavo::search {

namespace {

using Clock = std::chrono::steady_clock;

// "D:\a\b\" -> "D:\a\"; a drive root has no parent.
std::optional<std::string> ParentFolder(std::string_view folder) {
  constexpr std::size_t kRootChars = 3;  // "D:\"
  if (folder.size() <= kRootChars) return std::nullopt;
  folder.remove_suffix(1);
  return std::string(folder.substr(0, folder.rfind('\\') + 1));
}

// Erases what `seen` lacks from `sorted`, ordered as `seen` is, in one pass beside it (a lookup
// per folder was a tenth of an update at a million entries); returns the keys erased.
template <typename Sorted, typename KeyOf>
std::vector<std::string> EraseUnseen(Sorted& sorted, const std::set<std::string, std::less<>>& seen,
                                     KeyOf keyOf) {
  std::vector<std::string> erased;
  auto at = seen.begin();
  for (auto it = sorted.begin(); it != sorted.end();) {
    const std::string& key = keyOf(*it);
    while (at != seen.end() && *at < key) ++at;
    if (at != seen.end() && *at == key) {
      ++it;
    } else {
      erased.push_back(key);
      it = sorted.erase(it);
    }
  }
  return erased;
}

std::size_t ArchiveBytes(const ZipDirectory& directory) {
  return directory.lines.size() + directory.infoLines.size() * record_layout::kInfoTextBytes;
}

std::string AsFolder(std::string_view path) {
  std::string folder(path);
  if (!folder.ends_with('\\')) folder.push_back('\\');
  return folder;
}

}  // namespace

WatchedImage FindWatchedImage(std::string_view place) {
  WatchedImage found;
  if (place.size() < 2 || place[1] != ':') {
    found.problem = "'" + std::string(place) + "' is on no drive";
    return found;
  }
  const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(place[0])));
  const std::string drive{letter, ':'};
  const std::optional<platform::DriveFacts> facts = platform::ReadDriveFacts(letter);
  if (!facts) {
    found.problem = "'" + std::string(place) + "' is on no drive";
  } else if (!facts->ready) {
    found.problem = "drive " + drive + " is not ready";
  } else if (!platform::Exists(place)) {
    found.problem = "no such place: " + std::string(place);
  } else if (facts->kind != platform::DriveKind::kFixed) {
    found.problem = "drive " + drive + " is not a fixed drive; only the images of fixed drives "
                    "are kept current";
  } else {
    const std::string name = std::string(image_layout::kArchivesFolder) + "\\" +
                             std::string(platform::KindCode(facts->kind)) + "\\" + letter;
    if (platform::Exists(ImageFiles::Named(name).Record())) {
      found.imageName = name;
    } else {
      found.problem = "drive " + drive + " has no image yet; make one with 'kavo image build " +
                      drive + "\\'";
    }
  }
  found.root = drive + "\\";
  return found;
}

ImageWatch::ImageWatch(std::string root, Prompter& prompter, ImageWatchOptions options)
    : root_(AsFolder(root)),
      prompter_(prompter),
      options_(std::move(options)),
      programFolder_(AsFolder(platform::ProgramFolder())),
      watch_(options_.watchMethod) {}

ImageWatch::~ImageWatch() { Stop(); }

void ImageWatch::Start() {
  if (thread_.joinable()) return;
  thread_ = std::jthread([this](std::stop_token stop) { Run(std::move(stop)); });
}

void ImageWatch::Stop() {
  if (!thread_.joinable()) return;
  thread_.request_stop();
  thread_.join();
}

void ImageWatch::Run(std::stop_token stop) {
  bool whole = true;
  bool due = true;
  Clock::time_point unwatchedDue = Clock::now() + options_.unwatchedEvery;
  while (!stop.stop_requested()) {
    if (due) {
      const ImageWatchUpdate update = Update(stop, whole);
      if (stop.stop_requested()) break;
      if (options_.onUpdate) options_.onUpdate(update);
      NoteMethod();
      whole = update.outcome != ImageBuildOutcome::kDone;  // a failed image is made again whole
      due = false;
    }
    // Sleeps until a change, or until the unwatched folders are due to be read again.
    const bool unwatched = !unwatched_.empty();
    platform::ChangeBatch batch = watch_.Read(unwatched ? WaitMs(unwatchedDue) : -1, stop);
    if (stop.stop_requested()) break;
    if (unwatched && Clock::now() >= unwatchedDue) {
      ReadUnwatchedAgain();
      unwatchedDue = Clock::now() + options_.unwatchedEvery;
      due = true;
    }
    due = GatherBatch(std::move(batch), whole, stop) || due;
  }
}

// More changes join a batch until it is quiet, or has waited long enough; true when any of
// them calls for a new image.
bool ImageWatch::GatherBatch(platform::ChangeBatch batch, bool& whole, const std::stop_token& stop) {
  bool due = false;
  const Clock::time_point last = Clock::now() + options_.longest;
  while (!batch.Empty()) {
    due = TakeBatch(batch, whole) || due;
    if (Clock::now() >= last) break;
    batch = watch_.Read(WaitMs(std::min(last, Clock::now() + options_.quiet)), stop);
  }
  return due;
}

// Folders that could not be watched may have changed without a word.
void ImageWatch::ReadUnwatchedAgain() {
  for (const std::string& folder : std::vector(unwatched_.begin(), unwatched_.end())) {
    ReadAgain(folder);
  }
}

int ImageWatch::WaitMs(Clock::time_point until) const {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now());
  return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}

ImageWatchUpdate ImageWatch::Update(std::stop_token stop, bool whole) {
  const Clock::time_point start = Clock::now();
  if (whole) {
    // Watches too: a folder made again in the place of one that was watched is not watched.
    std::lock_guard lock(listMutex_);
    listings_.clear();
    archives_.clear();
    unwatched_.clear();
    watched_.clear();
    watch_.RemoveAll();
  }
  seen_.clear();
  archivesSeen_.clear();
  foldersRead_ = 0;
  ImageBuildOptions options;
  options.listFolder = [this](std::string_view folder, std::vector<platform::FolderEntry>& out,
                              std::chrono::milliseconds deadline, std::error_code& ec) {
    return List(folder, out, deadline, ec);
  };
  options.readArchive = [this](std::string_view path, const ZipDirectoryRequest& request,
                               std::uint64_t& entryCount, const Progress* progress) {
    return ReadArchive(path, request, entryCount, progress);
  };
  // Reading ahead only pays when most folders come from the disk.
  options.oneThread = !whole;
  Progress progress(std::move(stop));
  ImageBuildResult built;
  {
    EzIO zio(prompter_, platform::UserName());
    UtilityContext context(prompter_);
    built = BuildImage(zio, context, root_, options, progress);
  }
  ImageWatchUpdate update;
  update.outcome = built.outcome;
  update.imageName = built.imageName;
  update.error = built.error;
  update.counters = built.counters;
  update.foldersRead = foldersRead_;
  update.whole = whole;
  if (built.outcome == ImageBuildOutcome::kDone) Forget(seen_);
  NoteUnwatched();
  update.took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
  return update;
}

// An archive read before, in a folder that has not changed since, is given as it was read
// (the same code and info line: the archive's size and date are in the latter). A watch of
// a drive full of archives would otherwise read every one of them for each change.
ZipDirectory ImageWatch::ReadArchive(std::string_view path, const ZipDirectoryRequest& request,
                                     std::uint64_t& entryCount, const Progress* progress) {
  constexpr std::size_t kMostArchiveBytes = std::size_t{64} << 20;
  std::unique_lock lock(listMutex_);
  archivesSeen_.emplace(path);
  const auto known = archives_.find(path);
  if (known != archives_.end() && known->second.code == request.archiveCode &&
      known->second.infoLine == request.archiveInfoLine &&
      known->second.exactCase == request.exactCase) {
    entryCount += known->second.entries;
    return known->second.directory;
  }
  lock.unlock();
  const std::uint64_t before = entryCount;
  ZipDirectory directory = ReadZipDirectory(path, request, entryCount, progress);
  if (directory.stopped) return directory;
  const std::size_t bytes = ArchiveBytes(directory);
  lock.lock();
  if (const auto old = archives_.find(path); old != archives_.end()) {
    archiveBytes_ -= ArchiveBytes(old->second.directory);
    archives_.erase(old);
  }
  if (archiveBytes_ + bytes <= kMostArchiveBytes) {
    archiveBytes_ += bytes;
    archives_.emplace(std::string(path),
                      Archive{std::string(request.archiveCode), std::string(request.archiveInfoLine),
                              request.exactCase, directory, entryCount - before});
  }
  return directory;
}

// The archives directly in `folder`, or all below it.
void ImageWatch::ForgetArchives(std::string_view folder, bool below) {
  for (auto it = archives_.lower_bound(folder);
       it != archives_.end() && it->first.starts_with(folder);) {
    if (!below && it->first.find('\\', folder.size()) != std::string::npos) {
      ++it;
      continue;
    }
    archiveBytes_ -= ArchiveBytes(it->second.directory);
    it = archives_.erase(it);
  }
}

// The walk's lister: a folder read before and unchanged since is given as it was read.
platform::ListResult ImageWatch::List(std::string_view folder,
                                      std::vector<platform::FolderEntry>& out,
                                      std::chrono::milliseconds deadline, std::error_code& ec) {
  std::string key(folder);
  {
    std::lock_guard lock(listMutex_);
    seen_.insert(key);
    const auto known = listings_.find(key);
    if (known != listings_.end() && UnpackListing(known->second.entries, out)) {
      return known->second.result;
    }
  }
  // Watched before it is read: a change made while it is read is not missed.
  Watch(key);
  const platform::ListResult result = platform::ListFolder(folder, out, deadline, ec);
  std::lock_guard lock(listMutex_);
  ++foldersRead_;
  if (result != platform::ListResult::kStopped) {
    listings_[std::move(key)] = {result, PackListing(out)};
  }
  return result;
}

void ImageWatch::Watch(const std::string& folder) {
  std::lock_guard lock(listMutex_);
  if (watched_.contains(folder) || Ignored(folder)) return;
  std::error_code ec;
  const bool room = watch_.UsedMethod() == platform::ChangeWatch::Method::kWholeFileSystem ||
                    watched_.size() < options_.watchCap;
  if (room && watch_.AddFolder(folder, ec)) {
    watched_.insert(folder);
    unwatched_.erase(folder);
    return;
  }
  if (!room || platform::IsWatchLimitError(ec)) unwatched_.insert(folder);
  // Any other failure (the folder went away, no permission) comes back through its parent.
}

// Folders the last walk did not ask for are gone from the drive: their listings and watches go.
void ImageWatch::Forget(const std::set<std::string, std::less<>>& seen) {
  std::lock_guard lock(listMutex_);
  EraseUnseen(listings_, seen, [](const auto& entry) -> const std::string& { return entry.first; });
  EraseUnseen(unwatched_, seen, [](const std::string& folder) -> const std::string& { return folder; });
  EraseUnseen(archives_, archivesSeen_,
              [](const auto& entry) -> const std::string& { return entry.first; });
  archiveBytes_ = 0;
  for (const auto& [path, archive] : archives_) archiveBytes_ += ArchiveBytes(archive.directory);
  const std::vector<std::string> gone =
      EraseUnseen(watched_, seen, [](const std::string& folder) -> const std::string& { return folder; });
  if (gone.empty()) return;
  const std::set<std::string, std::less<>> dropped(gone.begin(), gone.end());
  watch_.RemoveFoldersIf([&dropped](const std::string& folder) { return dropped.contains(folder); });
}

bool ImageWatch::TakeBatch(platform::ChangeBatch& batch, bool& whole) {
  if (options_.onChanges) options_.onChanges(batch);
  if (batch.rescanAll) {
    if (!whole && options_.onNotice) {
      options_.onNotice("changes on " + root_ + " were lost (the system's queue of them "
                        "overflowed); the image is made again from the whole drive");
    }
    whole = true;
    return true;
  }
  bool any = false;
  for (const platform::FolderChange& change : batch.changes) any = Changed(change) || any;
  return any;
}

// A change in a folder: its own listing is read again, and its parent's, which holds the
// folder's date. A named entry is read again with all below it: a folder moved or made in its
// place is not the folder that was read there before. So is a folder that was itself moved
// or deleted (a change with no name).
bool ImageWatch::Changed(const platform::FolderChange& change) {
  const std::string folder = AsFolder(change.folder);
  if (Ignored(folder)) return false;
  ReadAgain(folder);
  ReadTreeAgain(change.name.empty() ? folder : folder + change.name + "\\");
  return true;
}

void ImageWatch::ReadAgain(std::string_view folder) {
  std::lock_guard lock(listMutex_);
  if (const auto found = listings_.find(folder); found != listings_.end()) listings_.erase(found);
  ForgetArchives(folder, false);
  if (const std::optional<std::string> parent = ParentFolder(folder)) {
    if (const auto found = listings_.find(*parent); found != listings_.end()) {
      listings_.erase(found);
    }
  }
}

// Its watches are made again too: the same path may now be another folder.
void ImageWatch::ReadTreeAgain(const std::string& folder) {
  std::lock_guard lock(listMutex_);
  ForgetArchives(folder, true);
  const auto under = [&folder](const std::string& path) { return path.starts_with(folder); };
  listings_.erase(listings_.lower_bound(folder),
                  std::find_if_not(listings_.lower_bound(folder), listings_.end(),
                                   [&under](const auto& entry) { return under(entry.first); }));
  const auto first = watched_.lower_bound(folder);
  const auto last = std::find_if_not(first, watched_.end(), under);
  if (first == last) return;
  const std::set<std::string, std::less<>> dropped(first, last);
  watch_.RemoveFoldersIf([&dropped](const std::string& path) { return dropped.contains(path); });
  watched_.erase(first, last);
}

// The program folder changes with every image written; its listing stays as last read.
bool ImageWatch::Ignored(std::string_view folder) const {
  return folder.starts_with(programFolder_);
}

void ImageWatch::NoteUnwatched() {
  if (unwatched_.empty() || limitNoted_ || !options_.onNotice) return;
  limitNoted_ = true;
  const std::optional<std::uint64_t> limit = platform::FolderWatchLimit();
  const std::string limitText = limit ? std::to_string(*limit) : std::string("unknown");
  options_.onNotice(
      std::to_string(unwatched_.size()) + " folders of " + root_ +
      " cannot be watched: the system's limit of watched folders was reached "
      "(fs.inotify.max_user_watches = " + limitText + "). They are read again every " +
      std::to_string(std::chrono::duration_cast<std::chrono::seconds>(options_.unwatchedEvery)
                         .count()) +
      " s. To raise the limit: sudo sysctl fs.inotify.max_user_watches=N, and to keep it, "
      "a line fs.inotify.max_user_watches=N in a file under /etc/sysctl.d/.");
}

void ImageWatch::NoteMethod() {
  std::string notice;
  {
    std::lock_guard lock(listMutex_);
    if (methodNoted_ || watched_.empty() || !options_.onMethod) return;
    methodNoted_ = true;
    notice = watch_.UsedMethod() == platform::ChangeWatch::Method::kWholeFileSystem
                 ? "watching " + root_ + " through fanotify (the whole file system)"
                 : "watching " + root_ + " through inotify (one watch per folder)";
  }
  options_.onMethod(notice);
}

}  // namespace kavo::search
