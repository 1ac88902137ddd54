#include "fileops/recovery.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/file_system.h"
#include "platform/paths.h"
#include "storage/file_size_text.h"
#include "storage/gen_run.h"

namespace kavo::fileops {

namespace {

constexpr std::string_view kCopyingWord = "Copying ";
constexpr std::string_view kCompleteTitle = "Operation Complete";
constexpr std::uint64_t kHeaderNoteBelow = 1024;

std::string_view FileNameOf(std::string_view path) {
  const std::size_t slash = path.rfind('\\');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Where the copy starts, and how the target is opened for that.
struct TargetStart {
  platform::OpenMode mode = platform::OpenMode::kWrite;
  std::uint64_t position = 0;
};

Message ResumeQuestion() {
  return {
      "This folder already contains an incomplete copy of the source file. Do you want to "
      "resume from the previous session.\r\nPress No to start over again.",
      "", MsgIcon::kNone, MsgButtons::kYesNoCancel};
}

Message OverwriteQuestion() {
  return {"The target file already exists. Do you want to overwrite it?", "", MsgIcon::kQuestion,
          MsgButtons::kOkCancel};
}

// Nothing when the person cancelled: the target stays as it is.
std::optional<TargetStart> AskAboutTarget(std::string_view targetPath, std::uint64_t length,
                                          Prompter& prompter) {
  const std::optional<std::uint64_t> existing = platform::FileSize(targetPath);
  if (!existing) return TargetStart{};
  if (*existing < length) {
    switch (prompter.Show(ResumeQuestion())) {
      case MsgAnswer::kYes:
        return TargetStart{platform::OpenMode::kWrite, *existing};
      case MsgAnswer::kNo:
        return TargetStart{platform::OpenMode::kWriteTruncate, 0};
      default:
        return std::nullopt;
    }
  }
  if (prompter.Show(OverwriteQuestion()) != MsgAnswer::kOk) return std::nullopt;
  return TargetStart{platform::OpenMode::kWriteTruncate, 0};
}

// One copy, from the first step to the final title.
class RecoveryCopy {
 public:
  RecoveryCopy(RecoverySource& source, const RecoveryHooks& hooks, std::string_view sourceName,
               platform::File target, RecoveryResult& result)
      : source_(source),
        hooks_(hooks),
        sourceName_(sourceName),
        target_(std::move(target)),
        result_(result) {}

  void Run() {
    hooks_.keys.TakeStopRequest();  // a press made before the copy began is not a stop
    while (result_.position < result_.length) {
      RefreshTitleWhenDue();
      const std::optional<bool> read = ReadOrSkip();
      if (!read) break;
      Step(*read);
    }
    Finish();
  }

 private:
  void RefreshTitleWhenDue() {
    const RecoveryTime now = hooks_.clock.Now();
    if (nextTitle_ && now <= *nextTitle_) return;
    nextTitle_ = now + kRecoveryTitleEvery;
    std::error_code ignored;  // a flush that fails must not end a rescue
    target_.Sync(ignored);
    ShowTitle(RecoveryTitle(sourceName_, result_.position, result_.length, result_.skipped));
  }

  void ShowTitle(std::string title) {
    result_.title = std::move(title);
    hooks_.prompter.Status(result_.title);
  }

  // true: read the step; false: write its filler unread; nothing: the person stopped.
  std::optional<bool> ReadOrSkip() {
    if (!hooks_.keys.TakeStopRequest() && source_.Present()) return true;
    if (hooks_.keys.SkipHeld()) return false;
    if (hooks_.prompter.Show(RecoveryStopQuestion()) == MsgAnswer::kCancel) return std::nullopt;
    return true;
  }

  void Step(bool read) {
    const bool header = result_.position < kRecoveryHeaderBytes;
    const std::size_t size = header ? 1
                                    : static_cast<std::size_t>(std::min<std::uint64_t>(
                                          kRecoveryBlockBytes, result_.length - result_.position));
    const char filler = header ? kRecoveryHeaderFiller : kRecoveryBlockFiller;
    block_.assign(size, filler);
    bool slow = false;
    if (read) {
      slow = ReadBlock(filler) && !header;
    } else {
      result_.filledBytes += size;
    }
    std::error_code ignored;  // an unwritable stretch is lost like an unreadable one
    target_.WriteAt(result_.position, block_, ignored);
    result_.position += size;
    if (slow) {
      result_.position += kRecoverySkipBytes;
      ++result_.skipped;
    }
  }

  // Reads block_ from the source, leaving filler where nothing came. Whether the read ended
  // after its deadline.
  bool ReadBlock(char filler) {
    const RecoveryTime deadline = hooks_.clock.Now() + kRecoverySlowRead;
    const SourceRead got = source_.ReadAt(result_.position, block_, deadline);
    const std::size_t kept = got.ec ? 0 : std::min(got.bytes, block_.size());
    std::fill(block_.begin() + static_cast<std::ptrdiff_t>(kept), block_.end(), filler);
    result_.filledBytes += block_.size() - kept;
    return got.ec == std::errc::timed_out || hooks_.clock.Now() > deadline;
  }

  void Finish() {
    if (result_.position >= result_.length) {
      result_.outcome = RecoveryOutcome::kComplete;
      KeepSourceLength();
      ShowTitle(std::string(kCompleteTitle));
    } else {
      result_.outcome = RecoveryOutcome::kStopped;
      std::string title = result_.title;  // shows where the copy stopped
      if (title.starts_with(kCopyingWord)) title.erase(0, kCopyingWord.size());
      ShowTitle(std::move(title));
    }
    hooks_.prompter.Beep();
    target_.Close();
  }

  // A jump over the source's tail writes nothing there; the copy must still be as long as the
  // source, or it would pass for an unfinished one. The tail reads as NUL, as a jump inside does.
  void KeepSourceLength() {
    std::error_code ignored;
    const std::optional<std::uint64_t> size = target_.Size(ignored);
    if (size && *size < result_.length) {
      target_.WriteAt(result_.length - 1, std::string_view("\0", 1), ignored);
    }
  }

  RecoverySource& source_;
  const RecoveryHooks& hooks_;
  const std::string_view sourceName_;
  platform::File target_;
  RecoveryResult& result_;
  std::optional<RecoveryTime> nextTitle_;  // none: the first step shows the title
  std::string block_;
};

// "###%" without its quirk of showing nothing for zero.
std::string ShareText(std::uint64_t position, std::uint64_t length) {
  const double share = length == 0 ? 1.0 : static_cast<double>(position) / length;
  return std::to_string(static_cast<long long>(std::floor(share * 100 + 0.5))) + "%";
}

}  // namespace

std::string RecoveryTitle(std::string_view sourceName, std::uint64_t position, std::uint64_t length,
                          std::uint32_t skipped) {
  std::string title = std::string(kCopyingWord) + std::string(sourceName) + " - " +
                      ShareText(position, length) + "(" +
                      FormatFileSize(static_cast<double>(position)) + ") copied";
  if (position < kHeaderNoteBelow) title += "- Reading Header";
  if (skipped != 0) {
    title += " - " + FormatFileSize(static_cast<double>(skipped) * kRecoverySkipBytes) + " Skipped";
  }
  return title;
}

Message RecoveryStopQuestion() {
  return {
      "Press Retry  if you choose to continue.\r\nPress Cancel to stop the copy process.\r\n"
      "Note that the session can then be resumed later by starting the operation again.",
      "", MsgIcon::kWarning, MsgButtons::kRetryCancel};
}

RecoveryResult RecoverFile(std::string_view sourcePath, RecoverySource& source,
                           std::string_view targetPath, const RecoveryHooks& hooks) {
  const std::string sourceFixed = FixPath(sourcePath);
  const std::string targetFixed = FixPath(targetPath);
  RecoveryResult result;
  const std::optional<std::string> sourceHost = platform::ToHostPath(sourceFixed);
  if (sourceHost && sourceHost == platform::ToHostPath(targetFixed)) {
    result.outcome = RecoveryOutcome::kSameFile;
    return result;
  }
  const std::optional<std::uint64_t> length = source.Open(result.ec);
  if (!length) return result;
  result.length = *length;
  const std::optional<TargetStart> start = AskAboutTarget(targetFixed, *length, hooks.prompter);
  if (!start) {
    result.outcome = RecoveryOutcome::kDeclined;
    return result;
  }
  platform::File target = platform::File::Open(targetFixed, start->mode, result.ec);
  if (!target.IsOpen()) {
    result.outcome = RecoveryOutcome::kTargetFailed;
    return result;
  }
  result.position = result.resumedAt = start->position;
  RecoveryCopy(source, hooks, FileNameOf(sourceFixed), std::move(target), result).Run();
  return result;
}

}  // namespace kavo::fileops
