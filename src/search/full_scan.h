// The search that walks the disks instead of reading images: every folder below a place is
// listed, and every folder or file whose name passes the name test becomes a result. Like
// the image walk it never follows a link and never enters another file system.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/enumerate.h"
#include "platform/progress.h"
#include "search/criteria.h"
#include "search/search_results.h"

namespace kavo::search {

class FullScan {
 public:
  FullScan(const PatternList& patterns, ResultList& results, Progress& progress)
      : patterns_(patterns), results_(results), progress_(progress) {}

  // Walks the folder `place` (a logical path; "\" is added when missing) and everything
  // below it. False when a stop was requested; the results found until then stay listed.
  bool Scan(std::string_view place);

  std::uint64_t FoldersScanned() const { return folders_; }

 private:
  bool ScanFolder(const std::string& folder);

  const PatternList& patterns_;
  ResultList& results_;
  Progress& progress_;
  std::chrono::milliseconds deadline_{};
  std::uint64_t folders_ = 0;
  std::uint64_t namesSeen_ = 0;
};

}  // namespace kavo::search
