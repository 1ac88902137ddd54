// Change notifications on folders: the backup pass and the listed folder learn that something
// in a folder changed without walking it. One watch, many folders; changes are read in batches.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace kavo::platform {

struct FolderChange {
  std::string folder;  // logical path of the watched folder
  std::string name;    // the entry that changed; empty when the folder itself did
};

struct ChangeBatch {
  std::vector<FolderChange> changes;
  // Events were lost (the queue overflowed): every watched folder must be looked at again.
  bool rescanAll = false;
  bool Empty() const { return changes.empty() && !rescanAll; }
};

class ChangeWatch {
 public:
  enum class Method {
    kFolders,         // one inotify watch per folder, within the system's limit of them
    kWholeFileSystem  // one fanotify mark per file system; folders are told apart by handle
  };

  // The whole-file-system method needs CAP_SYS_ADMIN and a file system that reports handles;
  // without them (for the process, or for one folder's file system) folders are watched one
  // by one.
  explicit ChangeWatch(Method method = Method::kFolders);
  ~ChangeWatch();
  ChangeWatch(const ChangeWatch&) = delete;
  ChangeWatch& operator=(const ChangeWatch&) = delete;

  // False when the system gave no watch (then nothing is ever reported).
  bool Ready() const { return handle_ >= 0; }
  // kWholeFileSystem while every folder is watched through a file system mark.
  Method UsedMethod() const;
  // Something an event loop can wait on for readability; -1 when not Ready().
  int Handle() const { return handle_; }

  // Watches the folder's own entries (not its sub-folders). Adding it twice is harmless; a
  // folder added again under a new path (it was renamed) is then reported under that path.
  bool AddFolder(std::string_view folder, std::error_code& ec);
  void RemoveFolder(std::string_view folder);
  void RemoveAll();
  // Stops watching every folder `drop` names, in one pass over the watches.
  void RemoveFoldersIf(const std::function<bool(const std::string&)>& drop);
  bool Watching(std::string_view folder) const;
  std::vector<std::string> Folders() const;

  // The changes since the last read; waits up to `waitMs` for the first (0: only what is
  // there already).
  ChangeBatch Read(int waitMs = 0);
  // The same, waiting without limit for a negative `waitMs`, and giving up (with nothing)
  // as soon as `stop` is requested: a watcher that sleeps here uses no processor time.
  ChangeBatch Read(int waitMs, const std::stop_token& stop);

 private:
  bool AddByHandle(std::string_view folder, const std::string& host, std::error_code& ec);
  bool AddByWatch(std::string_view folder, const std::string& host, std::error_code& ec);
  bool MarkFileSystem(const std::string& host, const std::string& fsid);
  bool OpenFolderWatch();
  ChangeBatch ReadUntil(int waitMs, int wake);
  bool Settle(int wake, int left);
  void ReadReady(ChangeBatch& batch);
  void ReadFolderWatch(ChangeBatch& batch);
  void ReadMarks(ChangeBatch& batch);

  int handle_ = -1;         // what Read waits on: the inotify queue, or both queues
  int folderWatch_ = -1;    // inotify
  int fileSystemWatch_ = -1;  // fanotify
  std::map<int, std::string> folders_;  // watch descriptor -> logical folder
  // file system id + file handle -> logical folder
  std::map<std::string, std::string, std::less<>> handles_;
  std::map<std::string, bool> marks_;  // file system id -> marked (false: the mark was refused)
  std::map<std::uint64_t, std::string> fsids_;  // device -> file system id
};

// How many folders one user may watch on this system (fs.inotify.max_user_watches);
// nothing when the system does not say.
std::optional<std::uint64_t> FolderWatchLimit();

// The error a watch gives when that limit is reached.
bool IsWatchLimitError(const std::error_code& ec);

}  // namespace kavo::platform
