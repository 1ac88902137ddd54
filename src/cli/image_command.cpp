// `kavo image build|list|delete|watch`: the disk images from the command line.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <future>
#include <iostream>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "cli/command_groups.h"
#include "cli/row_output.h"
#include "cli/stop_signal.h"
#include "platform/file_system.h"
#include "platform/program_folder.h"
#include "search/image_builder.h"
#include "search/image_files.h"
#include "search/image_layout.h"
#include "search/image_watch.h"
#include "search/place_listing.h"
#include "storage/ezio.h"
#include "storage/text.h"
#include "storage/utility_command.h"

namespace kavo::cli {

namespace {

constexpr std::string_view kImageUsage =
    "usage: kavo image build PLACE [--label LABEL] [-v] [--one-thread]\n"
    "       kavo image list\n"
    "       kavo image delete KIND\\NAME\n"
    "       kavo image watch PLACE...\n"
    "\n"
    "build creates or refreshes the disk image of the drive that holds PLACE (a logical path\n"
    "such as D:\\ or, on this system, a host path) and prints the final status:\n"
    "  Listed: N files(Z compressed) & F folders\n"
    "The image of a fixed drive is named after its letter (HD\\C); the image of any other\n"
    "drive is named by its label: LABEL, or the answer to the label question (the volume\n"
    "name is offered). Without a terminal to ask and without --label, the build is cancelled.\n"
    "An existing image of that label is overwritten after a question (--no keeps it).\n"
    "Ctrl-C stops the build; the previous image is kept and the exit status is 130.\n"
    "Archives that cannot be read are named on standard error; the build goes on. At the\n"
    "end, standard error names what the image lacks: folders that could not be read and\n"
    "archives that are damaged or incomplete (what could be listed is kept), the first few\n"
    "of each, or all of them with -v. A PLACE that does not exist is refused.\n"
    "The build reads folders on a second thread; --one-thread reads them on the walking\n"
    "thread (the image is the same byte for byte).\n"
    "\n"
    "list prints one row per stored image: kind code, image name, file system, total bytes,\n"
    "free bytes, lent to, comment (the last two as set in the window).\n"
    "\n"
    "delete removes the three files of the image KIND\\NAME (for example HD\\C or RM\\photos).\n"
    "\n"
    "watch keeps the images of the fixed drives that hold the PLACEs current while it runs:\n"
    "it makes each image once from the whole drive, then watches every folder, and a change\n"
    "on the disk reaches the image (and its search index) within about 2 s. Each image made\n"
    "is one line on standard error. Ctrl-C or SIGTERM ends it with status 0; every image is\n"
    "whole (an image being made when the stop came is left as it was). Each drive needs an\n"
    "image first ('kavo image build'). Folders past the system's limit of watched folders\n"
    "are named once and read again every 30 s.\n";

// The main thread wakes this often during a build to redraw the progress line.
constexpr std::chrono::milliseconds kProgressEvery{200};

int RunImage(CommandContext& context, std::span<const std::string> args);

constexpr CommandSpec kImageSpec = {"image", "build, list, delete and watch disk images", kImageUsage,
                                    RunImage};

// `words` are the arguments after the verb; the options here are accepted only by `image build`
// (checked in RunImage).
struct ImageArgs {
  std::vector<std::string> words;
  std::optional<std::string> label;
  bool verbose = false;  // -v: every folder and archive missing from the image is named
  bool oneThread = false;  // --one-thread: no second thread reading folders ahead
};

// The worker's questions and damaged-archive notes and the main thread's progress line all
// go to standard error; one lock keeps their lines whole. The progress line is erased before
// anything else is written.
class BuildConsole final : public Prompter, public ItemListSink {
 public:
  BuildConsole(TerminalPrompter& prompter, std::ostream& err, bool errIsTerminal)
      : prompter_(prompter), err_(err), errIsTerminal_(errIsTerminal) {}

  // Each prompt first erases the progress line, so the question starts at the left edge and the
  // main thread cannot redraw over it while the lock is held.
  MsgAnswer Show(const Message& message) override {
    std::lock_guard lock(mutex_);
    EraseLocked();
    return prompter_.Show(message);
  }
  std::optional<std::string> Input(const InputRequest& request) override {
    std::lock_guard lock(mutex_);
    EraseLocked();
    return prompter_.Input(request);
  }
  // No erase: a beep writes nothing onto the progress line.
  void Beep() override {
    std::lock_guard lock(mutex_);
    prompter_.Beep();
  }
  void Status(std::string_view text) override {
    std::lock_guard lock(mutex_);
    EraseLocked();
    prompter_.Status(text);
  }

  // Called from the build thread; the progress line and the status line are both closed before the
  // note so it stands on a line of its own.
  void AddDamagedItem(const DamagedItem& item) override {
    std::lock_guard lock(mutex_);
    EraseLocked();
    prompter_.EndStatusLine();
    err_ << "kavo: cannot read " << item.key << ": " << item.description << "\n" << std::flush;
    ++damaged_;
  }
  // Read without the mutex, which is why `damaged_` is atomic.
  std::size_t ItemCount() const override { return damaged_.load(); }
  void ShowCorruptCount(std::string_view) override {}  // each item was named as it came
  void RemoveItem(std::string_view) override {}

  // The main thread's line; skipped while a question waits for its answer.
  void ShowProgress(std::string_view line) {
    // try_to_lock: while the worker holds the lock, for instance waiting for an answer, this tick
    // is skipped instead of blocking; the next try comes 200 ms later. When standard error is not
    // a terminal nothing is drawn, so redirected output gets no carriage-return lines.
    std::unique_lock lock(mutex_, std::try_to_lock);
    if (!lock.owns_lock() || !errIsTerminal_) return;
    // "\r" returns to column 0 and ESC[K clears the rest of the line, so a shorter line leaves no
    // tail of a longer one.
    err_ << '\r' << line << "\x1b[K" << std::flush;
    lineOpen_ = true;
  }
  void EraseProgress() {
    std::lock_guard lock(mutex_);
    EraseLocked();
  }
  // A whole line from any thread.
  void WriteLine(std::string_view line) {
    std::lock_guard lock(mutex_);
    EraseLocked();
    err_ << line << "\n" << std::flush;
  }

 private:
  // The caller must hold `mutex_`; every public writer calls this first so later text never lands
  // after a half-drawn progress line.
  void EraseLocked() {
    if (!lineOpen_) return;
    err_ << "\r\x1b[K" << std::flush;
    lineOpen_ = false;
  }

  TerminalPrompter& prompter_;
  std::ostream& err_;
  const bool errIsTerminal_;
  std::mutex mutex_;
  bool lineOpen_ = false;
  std::atomic<std::size_t> damaged_{0};
};

bool ErrIsTerminal(const CommandContext& context) {
  // Counts as a terminal only when the command writes to the real std::cerr and file descriptor 2
  // is a tty; any other stream never gets the progress line.
  return &context.err == &std::cerr && isatty(STDERR_FILENO) == 1;
}

// Formed as "<status> - <N> items listed", read from the progress that the worker updates.
std::string ProgressLine(const Progress& progress) {
  return progress.Status() + " - " + std::to_string(progress.ItemsDone()) + " items listed";
}

// Builds on a worker thread; this thread shows the progress until the build returns.
search::ImageBuildResult RunBuild(BuildConsole& console, const std::string& place,
                                  const search::ImageBuildOptions& options, std::stop_token stop) {
  // `progress`, `zio` and `utility` are captured by reference by the task; `worker` is declared
  // after them, so its destructor joins the thread before they are destroyed.
  Progress progress(std::move(stop));
  EzIO zio(console, platform::UserName());
  UtilityContext utility(console);
  // Damaged archives are reported to the console as they come rather than collected.
  utility.items = &console;
  std::packaged_task<search::ImageBuildResult()> task(
      [&] { return search::BuildImage(zio, utility, place, options, progress); });
  std::future<search::ImageBuildResult> result = task.get_future();
  // The packaged task takes no stop_token, so std::jthread calls it without one; the stop reaches
  // the build through `progress`.
  std::jthread worker(std::move(task));
  // Redraws every 200 ms until the build's result is ready.
  while (result.wait_for(kProgressEvery) != std::future_status::ready) {
    console.ShowProgress(ProgressLine(progress));
  }
  return result.get();
}

// What the image lacks, on standard error after the listed text: the first few names, or
// all of them with -v.
void ReportMissing(CommandContext& context, const search::ImageBuildResult& result, bool verbose) {
  // A copy, so the paths can be turned into their shown form without changing the caller's result.
  search::ImageBuildResult shown = result;
  for (auto* paths : {&shown.unreadableFolders, &shown.damagedArchives}) {
    for (std::string& path : *paths) path = ShownPath(context.options, path);
  }
  // With -v the limit is the largest size_t, so every name is printed.
  const std::size_t named =
      verbose ? std::numeric_limits<std::size_t>::max() : search::kProblemsNamed;
  for (const std::string& line : search::BuildProblemLines(shown, named)) {
    context.err << "kavo: " << line << "\n";
  }
  // The hint appears when either list is longer than the names printed.
  const bool more = shown.unreadableFolders.size() > named || shown.damagedArchives.size() > named;
  if (more) context.err << "kavo: 'kavo image build -v' names them all\n";
}

int ReportBuild(CommandContext& context, const search::ImageBuildResult& result,
                const InterruptStop& interrupt, const ImageArgs& args) {
  using search::ImageBuildOutcome;
  // Success: the listed text on standard output, then the missing folders and archives on standard
  // error.
  if (result.outcome == ImageBuildOutcome::kDone) {
    context.out << search::ListedText(result.counters) << "\n";
    ReportMissing(context, result, args.verbose);
    return kExitOk;
  }
  // An interrupt counts as stopped whatever outcome the build returned.
  if (result.outcome == ImageBuildOutcome::kStopped || interrupt.Interrupted()) {
    context.prompter.EndStatusLine();
    context.err << "kavo: image build stopped; the previous image is kept\n";
    return kExitStopped;
  }
  switch (result.outcome) {
    case ImageBuildOutcome::kNotReady:
      return kExitFailed;  // the message named the drive
    case ImageBuildOutcome::kNoSuchPlace:
      return Fail(context, "no such place: " + args.words[0]);
    case ImageBuildOutcome::kCancelled:
      // Without --label the cancel came from the unanswered label question; with one, an existing
      // image of that label was kept after the overwrite question.
      if (!args.label) return Fail(context, "give the image a label with --label");
      return Fail(context, "image build cancelled; the image labelled '" + *args.label +
                               "' is kept (--yes overwrites it)");
    // Every other outcome is reported with the build's own error text.
    default:
      return Fail(context, "image build failed: " + result.error);
  }
}

int ImageBuild(CommandContext& context, const ImageArgs& args) {
  // RunImage has already checked that `build` got exactly one word.
  const std::string& text = args.words[0];
  const std::optional<search::Place> place = search::ParsePlace(text);
  if (!place) return Fail(context, "'" + text + "' is on no drive (see 'kavo drives')");
  if (place->kind != search::PlaceKind::kFolder) {
    return Fail(context, "'" + text + "' is not a folder or drive; an image is built of a drive");
  }
  // The label is checked before any build starts, so a bad label never touches an image.
  if (args.label) {
    if (auto problem = search::LabelProblem(*args.label)) {
      return UsageError(context, kImageSpec, "bad label '" + *args.label + "': " + *problem);
    }
  }
  search::ImageBuildOptions options;
  options.label = args.label;
  options.oneThread = args.oneThread;
  InterruptStop interrupt;
  BuildConsole console(context.prompter, context.err, ErrIsTerminal(context));
  const search::ImageBuildResult result =
      RunBuild(console, place->path, options, interrupt.Token());
  // Clears the last progress line before the report is written to standard error.
  console.EraseProgress();
  return ReportBuild(context, result, interrupt, args);
}

// An unknown number gives an empty cell, not "0".
std::string NumberCell(const std::optional<std::uint64_t>& number) {
  return number ? std::to_string(*number) : std::string();
}

int ImageList(CommandContext& context, const ImageArgs&) {
  std::vector<Row> rows;
  for (const search::StoredImage& image : search::StoredImages(context.prompter)) {
    rows.push_back({image.kindCode, image.name, image.fileSystem, NumberCell(image.totalBytes),
                    NumberCell(image.freeBytes), image.lentTo, image.comment});
  }
  const Row header = {"Kind",       "Image",   "File system", "Total bytes",
                      "Free bytes", "Lent to", "Comment"};
  WriteRows(context.out, context.options.tsv, header, rows);
  return kExitOk;
}

// "HD\C", "Archives\HD\C" or "HD\C:" -> "HD\C"; nothing when it is not KIND\NAME.
std::optional<std::string> ImageOf(std::string_view text) {
  // For example "archives\hd\c:" loses its prefix (matched ignoring case), then the colon, splits
  // at the first backslash into kind "hd" and name "c", and returns "HD\c": the kind is
  // upper-cased, the name keeps its case.
  const std::string archives = std::string(image_layout::kArchivesFolder) + "\\";
  if (text::StartsWithIgnoreCase(text, archives)) text.remove_prefix(archives.size());
  if (text.ends_with(':')) text.remove_suffix(1);
  const std::size_t slash = text.find('\\');
  if (slash == std::string_view::npos) return std::nullopt;
  std::string kind(text.substr(0, slash));
  const std::string_view name = text.substr(slash + 1);
  // Both parts must pass the label rules; an empty kind is not checked.
  if (search::LabelProblem(name) || (!kind.empty() && search::LabelProblem(kind)))
    return std::nullopt;
  for (char& c : kind) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return kind + "\\" + std::string(name);
}

int ImageDelete(CommandContext& context, const ImageArgs& args) {
  const std::optional<std::string> image = ImageOf(args.words[0]);
  if (!image) {
    return UsageError(context, kImageSpec, "'" + args.words[0] + "' is not KIND\\NAME");
  }
  const search::ImageFiles files =
      search::ImageFiles::Named(std::string(image_layout::kArchivesFolder) + "\\" + *image);
  // The record file stands for the image: missing before the delete gives "no image", still there
  // after it gives the failure.
  if (!platform::Exists(files.Record())) return Fail(context, "no image " + *image);
  search::DeleteImage(files);
  if (platform::Exists(files.Record())) {
    return Fail(context, "could not delete " + ShownPath(context.options, files.Record()));
  }
  return kExitOk;
}

// "Archives\HD\D" -> "HD\D", as `image list` names it.
std::string ShownImage(std::string_view name) {
  const std::string archives = std::string(image_layout::kArchivesFolder) + "\\";
  // Unlike ImageOf, this prefix match is case-sensitive.
  if (name.starts_with(archives)) name.remove_prefix(archives.size());
  return std::string(name);
}

// Truncates to hundredths: 310 ms gives "0.31 s", 1050 ms gives "1" and 5 hundredths, padded to
// "1.05 s", and 1999 ms gives "1.99 s".
std::string SecondsText(std::chrono::milliseconds took) {
  constexpr int kMsPerSecond = 1000;
  constexpr int kHundredths = 10;
  const auto ms = took.count();
  const auto hundredths = (ms % kMsPerSecond) / kHundredths;
  return std::to_string(ms / kMsPerSecond) + "." + (hundredths < kHundredths ? "0" : "") +
         std::to_string(hundredths) + " s";
}

// "kavo: HD\D updated in 0.31 s (2 folders read): Listed: ...", one line per image made.
std::string UpdateLine(const search::WatchedImage& image, const search::ImageWatchUpdate& update) {
  const std::string name = ShownImage(image.imageName);
  // A failed update with no error text is reported as a drive that is not ready.
  if (update.outcome != search::ImageBuildOutcome::kDone) {
    return "kavo: " + name + " not updated: " +
           (update.error.empty() ? std::string("the drive is not ready") : update.error);
  }
  // The first update of each watch is made from the whole drive; later ones say "updated".
  return "kavo: " + name + (update.whole ? " made from the whole drive" : " updated") + " in " +
         SecondsText(update.took) + " (" + std::to_string(update.foldersRead) +
         " folders read): " + search::ListedText(update.counters);
}

// Stops at the first place that is not a folder or has no image and returns its problem; places on
// the same root, such as D:\a and D:\b, give one watch.
std::optional<std::string> WatchedImagesOf(const ImageArgs& args,
                                           std::vector<search::WatchedImage>& images) {
  for (const std::string& text : args.words) {
    const std::optional<search::Place> place = search::ParsePlace(text);
    if (!place) return "'" + text + "' is on no drive (see 'kavo drives')";
    if (place->kind != search::PlaceKind::kFolder) {
      return "'" + text + "' is not a folder or drive; an image is kept of a drive";
    }
    search::WatchedImage image = search::FindWatchedImage(place->path);
    if (!image.problem.empty()) return image.problem;
    const bool twice = std::any_of(images.begin(), images.end(), [&image](const auto& known) {
      return known.root == image.root;
    });
    if (!twice) images.push_back(std::move(image));
  }
  return std::nullopt;
}

// Blocks until stop is requested; if it already was, std::stop_callback runs at once in its
// constructor, so the wait returns immediately.
void WaitForStop(std::stop_token stop) {
  std::promise<void> stopped;
  std::stop_callback onStop(stop, [&stopped] { stopped.set_value(); });
  stopped.get_future().wait();
}

int ImageWatchUntilStopped(CommandContext& context, const ImageArgs& args) {
  std::vector<search::WatchedImage> images;
  if (const std::optional<std::string> problem = WatchedImagesOf(args, images)) {
    return Fail(context, *problem);
  }
  InterruptStop interrupt(true);
  // `false`: the watch never draws a progress line; its output goes through WriteLine only.
  BuildConsole console(context.prompter, context.err, false);
  std::vector<std::unique_ptr<search::ImageWatch>> watches;
  for (const search::WatchedImage& image : images) {
    search::ImageWatchOptions options;
    // Captures `image` by reference into `images`, which is not changed after this loop and
    // outlives `watches`.
    options.onUpdate = [&console, &image](const search::ImageWatchUpdate& update) {
      console.WriteLine(UpdateLine(image, update));
    };
    options.onNotice = [&console](const std::string& notice) {
      console.WriteLine("kavo: " + notice);
    };
    // Method notes are written the same way as other notices.
    options.onMethod = options.onNotice;
    watches.push_back(std::make_unique<search::ImageWatch>(image.root, console, options));
    watches.back()->Start();
  }
  WaitForStop(interrupt.Token());
  // Cleared before the closing line is written, and before `console` and `images` go out of scope.
  watches.clear();  // each watch ends its image or leaves the previous one
  console.WriteLine("kavo: image watch stopped; the images are whole");
  return kExitOk;
}

using ImageHandler = int (*)(CommandContext& context, const ImageArgs& args);

// `takesLabel` gates all three options, -v and --one-thread as well (see RunImage).
struct ImageVerb {
  std::string_view word;
  std::size_t words;  // the number of words after the verb
  bool orMore;        // at least that many
  std::string_view wordsText;
  bool takesLabel;
  ImageHandler run;
};

// Only `watch` takes a variable count, one place or more.
constexpr ImageVerb kImageVerbs[] = {
    {"build", 1, false, "PLACE", true, ImageBuild},
    {"list", 0, false, "no arguments", false, ImageList},
    {"delete", 1, false, "KIND\\NAME", false, ImageDelete},
    {"watch", 1, true, "PLACE...", false, ImageWatchUntilStopped},
};

// -v, --verbose and --one-thread are recognized anywhere before "--"; the "--" word itself is kept
// in `rest` for SplitOptionAndWords, which also takes --label and its value.
std::optional<std::string> ParseImageArgs(std::span<const std::string> args, ImageArgs& out) {
  std::vector<std::string> rest;
  bool optionsEnded = false;
  for (const std::string& arg : args) {
    optionsEnded = optionsEnded || arg == "--";
    if (!optionsEnded && (arg == "-v" || arg == "--verbose")) {
      out.verbose = true;
    } else if (!optionsEnded && arg == "--one-thread") {
      out.oneThread = true;
    } else {
      rest.push_back(arg);
    }
  }
  return SplitOptionAndWords(rest, "--label", "a LABEL", out.label, out.words);
}

int RunImage(CommandContext& context, std::span<const std::string> args) {
  if (args.empty()) {
    return UsageError(context, kImageSpec, "image needs build, list, delete or watch");
  }
  // The verb must match exactly and is case-sensitive.
  const auto verb =
      std::find_if(std::begin(kImageVerbs), std::end(kImageVerbs),
                   [&args](const ImageVerb& candidate) { return candidate.word == args[0]; });
  if (verb == std::end(kImageVerbs)) {
    return UsageError(context, kImageSpec, "unknown image command '" + args[0] + "'");
  }
  ImageArgs parsed;
  if (auto error = ParseImageArgs(args.subspan(1), parsed)) {
    return UsageError(context, kImageSpec, *error);
  }
  // Options for a verb other than build are refused, naming the first one found in the order
  // --label, -v, --one-thread.
  if ((parsed.label || parsed.verbose || parsed.oneThread) && !verb->takesLabel) {
    const char* option = parsed.label ? "--label" : parsed.verbose ? "-v" : "--one-thread";
    return UsageError(context, kImageSpec,
                      "image " + std::string(verb->word) + " takes no " + option);
  }
  // `watch` needs at least one word; every other verb needs exactly its count.
  const bool wordsFit =
      verb->orMore ? parsed.words.size() >= verb->words : parsed.words.size() == verb->words;
  if (!wordsFit) {
    return UsageError(
        context, kImageSpec,
        "image " + std::string(verb->word) + " takes " + std::string(verb->wordsText));
  }
  return verb->run(context, parsed);
}

}  // namespace

void RegisterImageCommands(CommandTable& table) { table.Add(kImageSpec); }

}  // namespace kavo::cli
