// A lock that processes of the program share through a file (flock): two image builds in two
// processes would otherwise write the same Temp files.
#pragma once

#include <string_view>

namespace kavo::platform {

class FileLock {
 public:
  // Opens (creating) the lock file `logicalPath`; the lock itself is taken by TryTake().
  explicit FileLock(std::string_view logicalPath);
  ~FileLock();  // releases the lock
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  // Takes the lock without waiting; false while another holder has it. A lock file that
  // cannot be opened (a read-only folder) guards nothing and is always taken.
  bool TryTake();

 private:
  int handle_ = -1;
};

}  // namespace kavo::platform
