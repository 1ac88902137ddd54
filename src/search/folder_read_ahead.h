// Reads the folders of an image walk ahead of it on a second thread, so that one core reads
// folders (getdents, a status per entry, sorting) while the other formats and writes the
// image. The reader follows the walk's own order (depth first, each folder before its
// sub-folders, sub-folders in listed order) and hands each listing over unchanged: the image
// is the same byte for byte as a walk that reads its folders itself. Reading is the larger
// share, so a walk that is about to run out of listings reads a folder the reader will come to
// later, and the folders below it in the reader's order (the reader hands those listings over
// in their turn), instead of waiting.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/enumerate.h"
#include "search/image_walk.h"

namespace kavo::search {

class FolderReadAhead {
 public:
  // Starts reading at `root` (a logical folder path ending with "\") through `lister`, each
  // folder given `deadline`. The lister runs on the reading thread (and on the walk's, once
  // the walk leaves the order), so it must be safe to call from either.
  FolderReadAhead(FolderLister lister, std::string root, std::chrono::milliseconds deadline);
  ~FolderReadAhead();  // stops the reader and waits for it
  FolderReadAhead(const FolderReadAhead&) = delete;
  FolderReadAhead& operator=(const FolderReadAhead&) = delete;

  // A lister for the walk: the listing read ahead when `folder` is the next one in order.
  // A walk that leaves the order (it should not) gets the rest read on its own thread.
  FolderLister Lister();

 private:
  struct Listed {
    std::string folder;
    platform::ListResult result = platform::ListResult::kOk;
    std::error_code ec;
    std::vector<platform::FolderEntry> entries;
  };

  void Read();
  Listed ListNext(std::string folder);
  bool HelpRead();
  std::string TakeForWalk();
  bool Put(Listed listed);
  platform::ListResult Take(std::string_view folder, std::vector<platform::FolderEntry>& out,
                            std::chrono::milliseconds deadline, std::error_code& ec);

  FolderLister lister_;
  std::string root_;
  std::chrono::milliseconds deadline_;
  // Each side sleeps only for a batch (the walk) or for room (the reader), and is woken only
  // when it sleeps: a hand-over per folder would cost two futex calls per folder.
  std::mutex mutex_;
  std::condition_variable batchReady_;
  std::condition_variable roomReady_;
  std::deque<Listed> queue_;
  std::vector<std::string> pending_;  // the reader's stack of folders to read, next last
  struct Stolen {
    bool done = false;
    Listed listed;
  };
  std::map<std::string, Stolen, std::less<>> stolen_;  // read (or being read) by the walk
  std::condition_variable stolenDone_;
  std::size_t stolenEntries_ = 0;
  // The walk reads on below a folder it took, in the reader's order, until the reader comes to
  // that folder (a new round): the reader's stack of folders is short, and soon all taken.
  std::string walkRoot_;
  std::vector<std::string> walkPending_;
  std::size_t walkRound_ = 0;
  std::size_t queuedEntries_ = 0;
  bool walkWaiting_ = false;
  bool readerWaiting_ = false;
  bool finished_ = false;   // the reader has read everything, or was stopped
  bool abandoned_ = false;  // the walk left the order: it reads for itself from now on
  bool stopping_ = false;   // the walk is over
  std::thread reader_;      // last: starts after every member above exists
};

// Whether a build reads ahead: never when asked for one thread, nor on a one-core machine.
bool ShouldReadAhead(bool oneThread);

}  // namespace kavo::search
