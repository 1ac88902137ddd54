// The progress dialog's text for a copy, move or delete: what is done now, how far it is, how
// fast it goes and how long it will still take.
#pragma once

#include <cstdint>
#include <string>

namespace kavo::window {

struct OperationProgress {
  std::string verb;     // "Copying"
  std::string current;  // the item's name
  std::uint64_t itemsDone = 0;
  std::uint64_t totalItems = 0;
  std::uint64_t bytesDone = 0;
  std::uint64_t totalBytes = 0;  // 0: the work counts items only
  std::int64_t elapsedMs = 0;
};

// "Copying report.txt\n3 of 10 items, 1.00 MB of 4.00 MB\n1.00 MB/s, about 3 seconds left".
// Without bytes the last line and the byte counts are left out; the speed waits for the
// first bytes.
std::string OperationProgressText(const OperationProgress& progress);

}  // namespace kavo::window
