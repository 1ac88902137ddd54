// `kavo split FILE KB [--to DIR]`: cuts a file into fragments with join scripts beside them.
#include <chrono>
#include <future>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "cli/command_groups.h"
#include "cli/row_output.h"
#include "cli/stop_signal.h"
#include "fileops/file_split.h"
#include "platform/file_system.h"
#include "search/place_listing.h"

namespace kavo::cli {

namespace {

// Printed by UsageError through kSplitSpec, so this text is the help shown after any argument
// mistake in RunSplit.
constexpr std::string_view kSplitUsage =
    "usage: kavo split FILE KB [--to DIR]\n"
    "\n"
    "Cuts FILE into fragments of at most KB kilobytes (1 KB = 1000 bytes; KB is rounded to a\n"
    "whole number and must be smaller than the file) named NAME_0001, NAME_0002, ... in the\n"
    "folder \"FILE - Split Files\", or in DIR. When the file's length is an exact multiple of\n"
    "the size, the last fragment is empty. At most 32767 fragments. Two join scripts go beside\n"
    "them: \"Construct NAME.bat\" (Windows, COPY /B) and \"Construct NAME.sh\" (run it with sh);\n"
    "either rebuilds the file, byte for byte, in that folder. Fragments and scripts of the same\n"
    "names are replaced. The split is confirmed with a question (--no declines it).\n"
    "Prints the number of parts and where they are; with --tsv one row: count, folder, batch\n"
    "file, shell script.\n"
    "Ctrl-C stops the split and removes what it wrote; the exit status is then 130.\n";

// How long RunWrite waits on the worker's future before redrawing the status line; a split that
// finishes sooner never shows a progress line.
constexpr std::chrono::milliseconds kProgressEvery{200};

// Declared ahead of its body so that kSplitSpec can name it.
int RunSplit(CommandContext& context, std::span<const std::string> args);

constexpr CommandSpec kSplitSpec = {"split", "cut a file into fragments with a join script",
                                    kSplitUsage, RunSplit};

// The command line after RunSplit has checked it: kb is the value FragmentKbFromAnswer accepted,
// and `to` is empty unless --to was given.
struct SplitArgs {
  std::string file;
  std::uint64_t kb = 0;
  std::optional<std::string> to;
};

// A place the person named (logical or host path) as a logical path.
std::optional<std::string> LogicalPathOf(std::string_view text) {
  // Only a place of kind kFolder yields a path. Text that does not parse, or parses to another
  // kind, gives nothing, and the callers report that as being on no drive.
  const std::optional<search::Place> place = search::ParsePlace(text);
  if (!place || place->kind != search::PlaceKind::kFolder) return std::nullopt;
  return place->path;
}

std::string ProgressLine(const fileops::SplitPlan& plan, const Progress& progress) {
  // An empty file counts as done, which avoids dividing by zero. Otherwise the bytes are
  // multiplied before dividing, so 250000 of 1000000 bytes shows 25% and small fractions are not
  // rounded away first.
  const std::uint64_t percent = plan.length == 0 ? 100 : progress.BytesDone() * 100 / plan.length;
  return "Splitting " + plan.fileName + ": " + std::to_string(progress.ItemsDone()) + " of " +
         std::to_string(plan.count) + " fragments (" + std::to_string(percent) + "%)";
}

// Writes on a worker thread; this thread shows the progress until the split returns.
fileops::SplitResult RunWrite(CommandContext& context, const fileops::SplitPlan& plan,
                              const std::string& folder, std::stop_token stop) {
  // The worker advances this object and this thread reads it for the status line. It lives on this
  // frame and is captured by reference, so the worker must finish before the function returns.
  Progress progress(std::move(stop));
  std::packaged_task<fileops::SplitResult()> task(
      [&] { return fileops::WriteSplit(plan, folder, progress); });
  std::future<fileops::SplitResult> result = task.get_future();
  // The jthread runs the packaged task and joins when it leaves scope at the end of this function.
  // That keeps plan, folder and progress alive for as long as the lambda uses them.
  std::jthread worker(std::move(task));
  while (result.wait_for(kProgressEvery) != std::future_status::ready) {
    context.prompter.Status(ProgressLine(plan, progress));
  }
  // Ends the overwritten status line so the report that follows starts on its own line.
  context.prompter.EndStatusLine();
  // If WriteSplit threw, get() throws that exception again here, on the calling thread.
  return result.get();
}

// Turns a planning outcome other than kDone into a message and an exit status. For outcomes other
// than not-a-file and declined, it tests whether the size was too large: KB 5 on a 4000-byte file
// gives 5000 >= 4000, so a working size is suggested when DefaultFragmentKb offers one above zero.
int ReportRefusal(CommandContext& context, fileops::SplitOutcome outcome, const SplitArgs& args,
                  const std::string& source) {
  using fileops::SplitOutcome;
  if (outcome == SplitOutcome::kNotAFile) return Fail(context, "no file '" + args.file + "'");
  if (outcome == SplitOutcome::kDeclined) return Fail(context, "split declined; nothing written");
  const std::optional<std::uint64_t> length = platform::FileSize(source);
  if (length && args.kb * fileops::kBytesPerKb >= *length &&
      fileops::DefaultFragmentKb(*length) > 0) {
    return Fail(context, "nothing split; a size such as " +
                             std::to_string(fileops::DefaultFragmentKb(*length)) +
                             " KB splits this file");
  }
  return Fail(context, "nothing split");
}

int ReportWrite(CommandContext& context, const fileops::SplitResult& result,
                const InterruptStop& interrupt, const fileops::SplitPlan& plan,
                const std::string& folder) {
  using fileops::SplitOutcome;
  // The handler's flag is checked as well as the outcome, so a Ctrl-C that came after the worker's
  // last stop check is still reported as stopped.
  if (result.outcome == SplitOutcome::kStopped || interrupt.Interrupted()) {
    context.err << "kavo: split stopped; the fragments it wrote are removed\n";
    return kExitStopped;
  }
  if (result.outcome != SplitOutcome::kDone) {
    return Fail(context, "cannot split into '" + ShownPath(context.options, folder) +
                             "': " + ShownPath(context.options, result.failedPath) + ": " +
                             result.error.message() + "; the fragments written are removed");
  }
  const std::string shownFolder = ShownPath(context.options, folder);
  const std::string batch = fileops::BatchFileName(plan.fileName);
  const std::string shell = fileops::ShellFileName(plan.fileName);
  // One row and no header. Column 1 takes the kind of the shown paths, while the count and the two
  // script names are kText.
  if (context.options.tsv) {
    WriteRows(context.out, true, {},
              {{std::to_string(result.fragments), shownFolder, batch, shell}},
              {CellKind::kText, ShownPathKind(context.options)});
  } else {
    context.out << result.fragments << " parts have been created in '" << shownFolder << "'\n"
                << "To join the files again you must run the file '" << batch << "' or '" << shell
                << "'\n";
  }
  return kExitOk;
}

// Resolves the source and destination, plans the split, asks for confirmation, and only then
// writes. The InterruptStop is created just for the write, so a Ctrl-C while the question is open
// keeps its usual effect.
int Split(CommandContext& context, const SplitArgs& args) {
  const std::optional<std::string> source = LogicalPathOf(args.file);
  if (!source) return Fail(context, "'" + args.file + "' is on no drive (see 'kavo drives')");
  std::optional<std::string> folder =
      args.to ? LogicalPathOf(*args.to) : fileops::SplitFolderFor(*source);
  if (!folder) return Fail(context, "'" + *args.to + "' is on no drive (see 'kavo drives')");
  fileops::SplitPlan plan;
  // The plan takes bytes: KB 5 gives 5 * kBytesPerKb.
  const auto size = static_cast<std::int64_t>(args.kb * fileops::kBytesPerKb);
  fileops::SplitOutcome outcome = fileops::PlanSplit(*source, size, context.prompter, plan);
  // A declined plan is reported like any refusal, before anything is written.
  if (outcome == fileops::SplitOutcome::kDone && !fileops::ConfirmSplit(plan, context.prompter)) {
    outcome = fileops::SplitOutcome::kDeclined;
  }
  if (outcome != fileops::SplitOutcome::kDone)
    return ReportRefusal(context, outcome, args, *source);
  // Created only now, so the token RunWrite receives belongs to this write alone. Its destructor
  // puts the earlier Ctrl-C handling back when Split returns.
  InterruptStop interrupt;
  const fileops::SplitResult result = RunWrite(context, plan, *folder, interrupt.Token());
  return ReportWrite(context, result, interrupt, plan, *folder);
}

int RunSplit(CommandContext& context, std::span<const std::string> args) {
  SplitArgs parsed;
  std::vector<std::string> words;
  // Takes --to DIR out of the arguments and leaves the positional words in `words`. Any error text
  // returned is shown with the usage.
  if (auto error = SplitOptionAndWords(args, "--to", "a DIR", parsed.to, words)) {
    return UsageError(context, kSplitSpec, *error);
  }
  if (words.size() != 2) return UsageError(context, kSplitSpec, "split takes FILE and KB");
  // A value it rejects gives nothing and leads to the usage error below.
  const std::optional<std::uint64_t> kb = fileops::FragmentKbFromAnswer(words[1]);
  if (!kb) {
    return UsageError(context, kSplitSpec,
                      "KB must be a number of at least 1, not '" + words[1] + "'");
  }
  parsed.file = words[0];
  parsed.kb = *kb;
  return Split(context, parsed);
}

}  // namespace

void RegisterSplitCommands(CommandTable& table) { table.Add(kSplitSpec); }

}  // namespace kavo::cli
