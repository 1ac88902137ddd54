// `kavo recover SOURCE TARGET`: copies a file from a damaged medium, resumably.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_groups.h"
#include "cli/stop_signal.h"
#include "fileops/recovery.h"
#include "fileops/recovery_source.h"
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
  fileops::TimedFileSource reader(source);
  const fileops::RecoveryResult result =
      fileops::RecoverFile(source, reader, target, {prompter, keys, clock});
  return Report(context, result, keys, source, target);
}

}  // namespace

void RegisterRecoverCommands(CommandTable& table) { table.Add(kRecoverSpec); }

}  // namespace kavo::cli
