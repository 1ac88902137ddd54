// Copying a file from a damaged medium ("C+"). The first bytes go one at a time so that a bad
// sector near the start loses little; the rest goes in blocks. What cannot be read is written
// as filler, a block that reads too slowly makes the copy jump ahead, and a copy that stops
// leaves its target as far as it got, to be resumed from the target's length later.
//
// The reader, the clock and the stop and skip keys are interfaces, so that a source whose
// reads fail or stall at chosen offsets can be copied without real waiting.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

#include "storage/prompter.h"

namespace kavo::fileops {

// Below this position each step copies one byte (the header phase).
constexpr std::uint64_t kRecoveryHeaderBytes = 1025;
// From then on each step copies a block of this size, or what is left of the source.
constexpr std::size_t kRecoveryBlockBytes = 1024;
// A block read that ends later than this after it began makes the copy jump ahead ...
constexpr std::chrono::seconds kRecoverySlowRead{3};
// ... by this many source bytes, which are never written to the target.
constexpr std::uint64_t kRecoverySkipBytes = 1024;
// The title (and the target's flush) is refreshed at most this often.
constexpr std::chrono::seconds kRecoveryTitleEvery{2};
// Fillers: what a byte that could not be read becomes in each phase.
constexpr char kRecoveryHeaderFiller = '\0';
constexpr char kRecoveryBlockFiller = ' ';

using RecoveryTime = std::chrono::steady_clock::time_point;

// A monotonic clock: a copy running across midnight keeps its title and slow-read rule.
class RecoveryClock {
 public:
  virtual ~RecoveryClock() = default;
  virtual RecoveryTime Now() = 0;
};

class SteadyRecoveryClock final : public RecoveryClock {
 public:
  RecoveryTime Now() override { return std::chrono::steady_clock::now(); }
};

struct SourceRead {
  std::size_t bytes = 0;  // read into the front of the buffer
  std::error_code ec;     // the read failed; std::errc::timed_out: it was abandoned
};

// The file being rescued.
class RecoverySource {
 public:
  virtual ~RecoverySource() = default;
  // Opens the source; its length, or nothing with `ec` set.
  virtual std::optional<std::uint64_t> Open(std::error_code& ec) = 0;
  // Reads up to out.size() bytes at `offset` (0-based). A reader may give up on a read that
  // is still running at `deadline` and report std::errc::timed_out.
  virtual SourceRead ReadAt(std::uint64_t offset, std::span<char> out, RecoveryTime deadline) = 0;
  // False when the medium has gone or the file can no longer be looked at.
  virtual bool Present() = 0;
};

// The keys the person pauses, stops and skips with.
class RecoveryKeys {
 public:
  virtual ~RecoveryKeys() = default;
  // Whether a stop was asked for since the last call; each request is taken once.
  virtual bool TakeStopRequest() = 0;
  // Held: a step that would ask whether to go on is written as filler instead, unread.
  virtual bool SkipHeld() = 0;
};

struct RecoveryHooks {
  Prompter& prompter;  // questions, the title (Status) and the final beep
  RecoveryKeys& keys;
  RecoveryClock& clock;
};

enum class RecoveryOutcome {
  kComplete,      // every source byte was handled
  kStopped,       // the person chose Cancel during the copy; the target can be resumed
  kDeclined,      // Cancel at the resume or overwrite question; the target is untouched
  kSourceFailed,  // the source could not be opened or measured (see ec)
  kTargetFailed,  // the target could not be opened or created (see ec)
  kSameFile,      // the target is the source: overwriting it would destroy what is rescued
};

struct RecoveryResult {
  RecoveryOutcome outcome = RecoveryOutcome::kSourceFailed;
  std::uint64_t length = 0;    // of the source
  std::uint64_t position = 0;  // source bytes handled; past `length` after a final jump
  std::uint64_t resumedAt = 0;
  std::uint32_t skipped = 0;      // stretches of kRecoverySkipBytes jumped over
  std::uint64_t filledBytes = 0;  // target bytes written as filler this run
  std::string title;              // the last title shown
  std::error_code ec;
};

// Copies `source` (the file at `sourcePath`, which names it in the title) to `targetPath`,
// asking first whether to resume or overwrite an existing target.
RecoveryResult RecoverFile(std::string_view sourcePath, RecoverySource& source,
                           std::string_view targetPath, const RecoveryHooks& hooks);

// The title of a running copy: name, share, size copied, header note, size skipped.
std::string RecoveryTitle(std::string_view sourceName, std::uint64_t position, std::uint64_t length,
                          std::uint32_t skipped);

// The question asked when the person stops the copy or the medium goes away.
Message RecoveryStopQuestion();

}  // namespace kavo::fileops
