// The file being rescued, read so that a read that hangs on a damaged medium can be given up.
#pragma once

#include <memory>
#include <string>
#include <thread>

#include "fileops/recovery.h"

namespace kavo::fileops {

struct ReadSlot;

// Reads on a worker thread of its own: a read still running at its deadline is given up (its
// worker is left to finish on its own) and the next read opens the file again on a fresh one.
class TimedFileSource final : public RecoverySource {
 public:
  explicit TimedFileSource(std::string path);
  ~TimedFileSource() override;
  TimedFileSource(const TimedFileSource&) = delete;
  TimedFileSource& operator=(const TimedFileSource&) = delete;

  std::optional<std::uint64_t> Open(std::error_code& ec) override;
  SourceRead ReadAt(std::uint64_t offset, std::span<char> out, RecoveryTime deadline) override;
  bool Present() override;

 private:
  bool StartWorker(std::chrono::milliseconds openLimit, std::error_code& ec);
  void StopWorker(bool wait);

  std::string path_;
  std::shared_ptr<ReadSlot> slot_;
  std::thread worker_;
};

}  // namespace kavo::fileops
