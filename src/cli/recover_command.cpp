// `kavo recover SOURCE TARGET`: copies a file from a damaged medium, resumably.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "cli/command_groups.h"
#include "cli/stop_signal.h"
#include "fileops/recovery.h"
#include "platform/file_system.h"
#include "platform/paths.h"
#include "storage/gen_run.h"

namespace kavo::cli {

namespace {

constexpr std::string_view kRecoverUsage =
    "usage: kavo recover SOURCE TARGET\n"
    "\n"
    "Copies SOURCE, a file on a damaged medium such as a scratched disc, to the file TARGET.\n"
    "The first 1025 bytes are copied one at a time, the rest in blocks of 1024 bytes. What\n"
    "cannot be read is written as NUL bytes (first 1025 bytes) or blanks; after a block that\n"
    "took more than 3 seconds to read, the next 1024 bytes are skipped.\n"
    "When TARGET is shorter than SOURCE the copy resumes from TARGET's length (--no starts\n"
    "over); when it is as long or longer it is overwritten (--no keeps it).\n"
    "Ctrl-C asks whether to go on; Cancel stops the copy (exit status 130) and running the\n"
    "same command again resumes it. Without a terminal, Ctrl-C and a medium that goes away\n"
    "stop the copy.\n"
    "SOURCE and TARGET are logical paths (D:\\dir\\file) or host paths.\n";

int RunRecover(CommandContext& context, std::span<const std::string> args);

constexpr CommandSpec kRecoverSpec = {"recover", "copy a file from a damaged medium", kRecoverUsage,
                                      RunRecover};

// One read handed to the worker. Shared, so that a worker abandoned in a stalled read still
// owns its file and buffer when the read finally returns.
struct ReadSlot {
  std::mutex mutex;
  std::condition_variable changed;
  platform::File file;
  bool pending = false;  // a read waits for the worker
  bool done = false;     // its result is in `result` and `buffer`
  bool quit = false;
  std::uint64_t offset = 0;
  std::vector<char> buffer;
  fileops::SourceRead result;
};

void ServeReads(const std::shared_ptr<ReadSlot>& slot) {
  std::unique_lock lock(slot->mutex);
  for (;;) {
    slot->changed.wait(lock, [&slot] { return slot->pending || slot->quit; });
    if (slot->quit) return;
    slot->pending = false;
    lock.unlock();  // the reader waits on `done`; nothing else touches the buffer meanwhile
    std::error_code ec;
    const std::size_t got = slot->file.ReadAt(slot->offset, slot->buffer, ec);
    lock.lock();
    slot->result = {got, ec};
    slot->done = true;
    slot->changed.notify_all();
  }
}

// The source file, read on a worker thread so that a read still running at its deadline can
// be given up: its worker is left to finish on its own, and the next read opens the file
// again on a fresh one.
class TimedFileSource final : public fileops::RecoverySource {
 public:
  explicit TimedFileSource(std::string path) : path_(std::move(path)) {}
  ~TimedFileSource() override { StopWorker(true); }
  TimedFileSource(const TimedFileSource&) = delete;
  TimedFileSource& operator=(const TimedFileSource&) = delete;

  std::optional<std::uint64_t> Open(std::error_code& ec) override {
    const std::optional<platform::FileStatus> status = platform::Status(path_, ec);
    if (!status) return std::nullopt;
    if (status->IsDirectory()) {
      ec = std::make_error_code(std::errc::is_a_directory);
      return std::nullopt;
    }
    if (!StartWorker(fileops::kRecoverySlowRead, ec)) return std::nullopt;
    return slot_->file.Size(ec);
  }

  fileops::SourceRead ReadAt(std::uint64_t offset, std::span<char> out,
                             fileops::RecoveryTime deadline) override {
    std::error_code ec;
    if (!slot_ && !StartWorker(TimeLeft(deadline), ec)) return {0, ec};
    std::unique_lock lock(slot_->mutex);
    slot_->offset = offset;
    slot_->buffer.resize(out.size());
    slot_->done = false;
    slot_->pending = true;
    slot_->changed.notify_all();
    if (!slot_->changed.wait_until(lock, deadline, [this] { return slot_->done; })) {
      lock.unlock();
      StopWorker(false);
      return {0, std::make_error_code(std::errc::timed_out)};
    }
    std::copy_n(slot_->buffer.begin(), std::min(slot_->result.bytes, out.size()), out.begin());
    return slot_->result;
  }

  bool Present() override { return platform::Attributes(path_).has_value(); }

 private:
  static std::chrono::milliseconds TimeLeft(fileops::RecoveryTime deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    return std::max(left, std::chrono::milliseconds(1));
  }

  bool StartWorker(std::chrono::milliseconds openLimit, std::error_code& ec) {
    platform::File file = platform::File::OpenForReadWithin(path_, openLimit, ec);
    if (!file.IsOpen()) return false;
    slot_ = std::make_shared<ReadSlot>();
    slot_->file = std::move(file);
    worker_ = std::thread(ServeReads, slot_);
    return true;
  }

  // `wait`: the worker is idle and ends at once; otherwise it may be stuck in a read.
  void StopWorker(bool wait) {
    if (!slot_) return;
    {
      std::lock_guard lock(slot_->mutex);
      slot_->quit = true;
      slot_->changed.notify_all();
    }
    if (wait) {
      worker_.join();
    } else {
      worker_.detach();
    }
    slot_.reset();
  }

  std::string path_;
  std::shared_ptr<ReadSlot> slot_;
  std::thread worker_;
};

// Ctrl-C as the stop key. Each press is taken once and the handler is put back at once, so a
// press during the question that follows is a new request rather than the end of the tool.
class InterruptKeys final : public fileops::RecoveryKeys {
 public:
  InterruptKeys() { interrupt_.emplace(); }

  bool TakeStopRequest() override {
    lastWasPress_ = interrupt_->Interrupted();
    if (lastWasPress_) {
      interrupt_.reset();
      interrupt_.emplace();
    }
    return lastWasPress_;
  }
  bool SkipHeld() override { return false; }  // a terminal reports no held Shift key

  // Whether the copy's last stop request came from Ctrl-C (else the medium went away).
  bool LastWasPress() const { return lastWasPress_; }

 private:
  std::optional<InterruptStop> interrupt_;
  bool lastWasPress_ = false;
};

// Nobody can answer the stop question in a script: the copy stops, keeping what it has for a
// resume, rather than writing blanks for a medium that has gone.
class RecoverPrompter final : public Prompter {
 public:
  RecoverPrompter(TerminalPrompter& prompter, bool interactive)
      : prompter_(prompter), interactive_(interactive) {}

  MsgAnswer Show(const Message& message) override {
    if (message.buttons == MsgButtons::kRetryCancel && !interactive_) return MsgAnswer::kCancel;
    return prompter_.Show(message);
  }
  std::optional<std::string> Input(const InputRequest& request) override {
    return prompter_.Input(request);
  }
  void Beep() override { prompter_.Beep(); }
  void Status(std::string_view text) override { prompter_.Status(text); }

 private:
  TerminalPrompter& prompter_;
  const bool interactive_;
};

bool IsLogical(std::string_view text) {
  return text.size() >= 2 && std::isalpha(static_cast<unsigned char>(text[0])) && text[1] == ':';
}

// A logical path as given, or a host path mapped through the drive table; "" on no drive.
std::string LogicalOf(std::string_view text) {
  return FixPath(IsLogical(text) ? std::string(text) : platform::ToLogicalPath(text));
}

std::string BytesText(std::uint64_t bytes) { return std::to_string(bytes) + " bytes"; }

// Filled and skipped stretches are worth knowing even when the copy completed.
void NoteLosses(CommandContext& context, const fileops::RecoveryResult& result) {
  if (result.filledBytes == 0 && result.skipped == 0) return;
  context.prompter.EndStatusLine();
  context.err << "kavo: " << BytesText(result.filledBytes)
              << " could not be read and were written as fillers; "
              << BytesText(result.skipped * fileops::kRecoverySkipBytes)
              << " were skipped after slow reads\n";
}

int Report(CommandContext& context, const fileops::RecoveryResult& result,
           const InterruptKeys& keys, const std::string& source, const std::string& target) {
  using fileops::RecoveryOutcome;
  const std::string sourceShown = ShownPath(context.options, source);
  const std::string targetShown = ShownPath(context.options, target);
  switch (result.outcome) {
    case RecoveryOutcome::kComplete:
      NoteLosses(context, result);
      return kExitOk;
    case RecoveryOutcome::kDeclined:
      return Fail(context, "recovery cancelled; " + targetShown + " is kept as it was");
    case RecoveryOutcome::kSourceFailed:
      return Fail(context, "cannot read " + sourceShown + ": " + result.ec.message());
    case RecoveryOutcome::kTargetFailed:
      return Fail(context, "cannot write " + targetShown + ": " + result.ec.message());
    case RecoveryOutcome::kSameFile:
      return Fail(context, "the target is the source itself; choose another TARGET");
    case RecoveryOutcome::kStopped:
      break;
  }
  NoteLosses(context, result);
  const std::string where = "stopped at " + std::to_string(result.position) + " of " +
                            BytesText(result.length) + "; the same command resumes it";
  if (keys.LastWasPress()) {
    context.prompter.EndStatusLine();
    context.err << "kavo: copy " << where << "\n";
    return kExitStopped;
  }
  return Fail(context,
              sourceShown + " can no longer be read (was the medium removed?); copy " + where);
}

int RunRecover(CommandContext& context, std::span<const std::string> args) {
  std::vector<std::string> words;
  for (const std::string& arg : args) {
    if (arg.starts_with("--"))
      return UsageError(context, kRecoverSpec, "unknown option '" + arg + "'");
    words.push_back(arg);
  }
  if (words.size() != 2) return UsageError(context, kRecoverSpec, "recover takes SOURCE TARGET");
  const std::string source = LogicalOf(words[0]);
  if (source.empty()) return Fail(context, "'" + words[0] + "' is on no drive (see 'kavo drives')");
  const std::string target = LogicalOf(words[1]);
  if (target.empty()) return Fail(context, "'" + words[1] + "' is on no drive (see 'kavo drives')");

  const bool interactive = &context.in == &std::cin && isatty(STDIN_FILENO) == 1;
  RecoverPrompter prompter(context.prompter, interactive);
  InterruptKeys keys;
  fileops::SteadyRecoveryClock clock;
  TimedFileSource reader(source);
  const fileops::RecoveryResult result =
      fileops::RecoverFile(source, reader, target, {prompter, keys, clock});
  return Report(context, result, keys, source, target);
}

}  // namespace

void RegisterRecoverCommands(CommandTable& table) { table.Add(kRecoverSpec); }

}  // namespace kavo::cli
