/*
 * Cuts one file into numbered fragments inside a target folder and writes two join scripts beside
 * them, one for cmd.exe and one for a POSIX shell. PlanSplit checks the source and the requested
 * size and fills a SplitPlan, ConfirmSplit asks Yes/No, and WriteSplit hands the plan to
 * FragmentWriter, which streams the source through one reused block buffer. SplitFile runs these
 * three in that order, so nothing is written before the plan passes and the person agrees. A stop
 * or a failure during writing deletes this run's fragments and any join scripts of the same name.
 */
#include "fileops/file_split.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <span>
#include <vector>

#include "platform/file_system.h"
#include "platform/paths.h"

namespace kavo::fileops {

namespace {

constexpr std::size_t kBlockBytes = 1 << 20;  // one read and one write per block
constexpr std::string_view kCrLf = "\r\n";
// The head ends with an opening quote, which the first fragment name fills; /B copies bytes
// unchanged and /-Y asks before overwriting the joined file.
constexpr std::string_view kBatchHead = "@ECHO OFF\r\nCOPY /B /-Y \"";
// The case line changes to the script's own folder only when $0 holds a slash, so the bare
// fragment names below resolve there.
constexpr std::string_view kShellHead =
    "#!/bin/sh\n"
    "# Joins the parts back into one file; run it from anywhere.\n"
    "set -eC\n"  // -C: never overwrite a file of the joined name, as COPY /-Y asks first
    "case $0 in */*) cd -- \"${0%/*}\" ;; esac\n"
    "{\n";

// cmd.exe expands %...% even inside double quotes; "%%" is one literal "%".
std::string BatchQuoted(std::string_view name) {
  std::string out;
  for (const char c : name) {
    out += c;
    // "100%.txt" becomes "100%%.txt".
    if (c == '%') out += '%';
  }
  return out;
}

// Inside single quotes the shell takes every byte as it is, except the closing quote.
std::string ShellQuoted(std::string_view name) {
  std::string out = "'";
  for (const char c : name) {
    if (c == '\'') {
      // A quote closes the quoted run, adds an escaped quote and reopens it: O'Brien becomes
      // 'O'\''Brien'.
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

// Joins with one backslash: "D:\out" and "D:\out\" both give "D:\out\name".
std::string Child(std::string_view folder, std::string_view name) {
  std::string path(folder);
  if (!path.ends_with('\\')) path += '\\';
  return path + std::string(name);
}

std::string_view TrimBlanks(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  // Only spaces and tabs are trimmed; a text of blanks alone gives an empty view, which the number
  // parse then rejects.
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

void ShowOk(Prompter& prompter, std::string_view text) {
  prompter.Show(Message{std::string(text), {}, MsgIcon::kNone, MsgButtons::kOk});
}

// A failure always reports zero fragments, whatever was written before it.
SplitResult Failed(std::error_code ec, std::string path) {
  return SplitResult{SplitOutcome::kFailed, 0, ec, std::move(path)};
}

// An interrupted run leaves no fragments of its own and no join script: an older script
// beside fragments that were partly replaced would join a wrong file.
void RemoveRun(const std::vector<std::string>& written, std::string_view folder,
               std::string_view fileName) {
  std::error_code ignored;
  for (const std::string& path : written) platform::RemoveFile(path, ignored);
  // Scripts are removed by name whether this run wrote them or not, and only when they exist;
  // removal errors are ignored.
  for (const std::string& script : {BatchFileName(fileName), ShellFileName(fileName)}) {
    const std::string path = Child(folder, script);
    if (platform::Exists(path)) platform::RemoveFile(path, ignored);
  }
}

// Writes one plan's fragments and scripts; the source stays open across every fragment and the 1
// MiB buffer is reused for each block.
class FragmentWriter {
 public:
  FragmentWriter(const SplitPlan& plan, std::string_view folder, Progress& progress)
      : plan_(plan), folder_(folder), progress_(progress), buffer_(kBlockBytes) {}

  // Success closes the source before the scripts are written; any false return from a step goes
  // through Abandon, which returns the result that Fail or Stop stored.
  SplitResult Run() {
    std::error_code ec;
    source_ = platform::File::Open(plan_.source, platform::OpenMode::kRead, ec);
    if (!source_.IsOpen()) return Failed(ec, plan_.source);
    for (std::uint64_t number = 1; number <= plan_.count; ++number) {
      if (!WriteFragment(number)) return Abandon();
      progress_.AddDone(1);
    }
    source_.Close();
    // The scripts come only after the last fragment, so a run cut short never leaves a script that
    // names fragments it did not finish.
    if (!WriteScripts()) return Abandon();
    return SplitResult{SplitOutcome::kDone, plan_.count, {}, {}};
  }

 private:
  // Fragment n covers bytes from (n-1)*size; with length 2,500,000 and size 1,000,000, fragment 3
  // starts at 2,000,000 and takes 500,000 bytes.
  bool WriteFragment(std::uint64_t number) {
    const std::string path = Child(folder_, FragmentName(plan_.fileName, number));
    const std::uint64_t start = (number - 1) * plan_.fragmentSize;
    // For a length that is an exact multiple of the size, the last fragment gets 0 bytes and the
    // file is created empty.
    const std::uint64_t bytes = std::min(plan_.fragmentSize, plan_.length - start);
    std::error_code ec;
    platform::File out = platform::File::Open(path, platform::OpenMode::kWriteTruncate, ec);
    if (!out.IsOpen()) return Fail(ec, path);
    // The path is recorded as soon as the file is opened, so a later stop or failure removes this
    // partly written fragment too.
    written_.push_back(path);
    for (std::uint64_t done = 0; done < bytes;) {
      // A stop is checked before every block, never in the middle of one.
      if (progress_.Yield()) return Stop();
      const std::size_t want =
          static_cast<std::size_t>(std::min<std::uint64_t>(buffer_.size(), bytes - done));
      const std::size_t got = source_.ReadAt(start + done, std::span(buffer_.data(), want), ec);
      if (ec || got != want) {  // shorter than at the start: the file changed under us
        return Fail(ec ? ec : std::make_error_code(std::errc::io_error), plan_.source);
      }
      // Offsets are within the fragment, while the read offset is within the source.
      if (!out.WriteAt(done, std::string_view(buffer_.data(), got), ec)) return Fail(ec, path);
      done += got;
      progress_.AddDone(0, got);
    }
    return true;
  }

  // The batch script gets the logical name and the shell script the host form of it; ReplaceFile
  // replaces scripts left by earlier runs.
  bool WriteScripts() {
    std::error_code ec;
    const std::string batch = Child(folder_, BatchFileName(plan_.fileName));
    if (!platform::ReplaceFile(batch, JoinBatchText(plan_.fileName, plan_.count), ec)) {
      return Fail(ec, batch);
    }
    const std::string shell = Child(folder_, ShellFileName(plan_.fileName));
    const std::string hostName = platform::LogicalNameToHost(plan_.fileName);
    if (!platform::ReplaceFile(shell, JoinShellText(hostName, plan_.count), ec)) {
      return Fail(ec, shell);
    }
    return true;
  }

  // Stores the result and returns false so that a bool step can end with one return statement.
  bool Fail(std::error_code ec, std::string path) {
    result_ = Failed(ec, std::move(path));
    return false;
  }
  bool Stop() {
    result_ = SplitResult{SplitOutcome::kStopped, 0, {}, {}};
    return false;
  }
  // Closes the source before removing files, then returns whatever Fail or Stop stored.
  SplitResult Abandon() {
    source_.Close();
    RemoveRun(written_, folder_, plan_.fileName);
    return result_;
  }

  // Held by reference: the plan must outlive the writer, as it does in WriteSplit.
  const SplitPlan& plan_;
  const std::string folder_;
  Progress& progress_;
  std::vector<char> buffer_;
  platform::File source_;
  // Fragment paths created so far, in order; RemoveRun deletes exactly these.
  std::vector<std::string> written_;
  SplitResult result_;
};

}  // namespace

std::string FragmentName(std::string_view fileName, std::uint64_t number) {
  std::string digits = std::to_string(number);
  // Pads to kFragmentDigits with leading zeros; longer numbers stay whole, so 32767 gives
  // "_32767".
  if (digits.size() < kFragmentDigits) digits.insert(0, kFragmentDigits - digits.size(), '0');
  return std::string(fileName) + "_" + digits;
}

std::uint64_t FragmentCount(std::uint64_t length, std::uint64_t fragmentSize) {
  // 2,500,000 / 1,000,000 gives 2 + 1 = 3 fragments; 3,000,000 / 1,000,000 gives 4. A size of 0
  // gives 0.
  return fragmentSize == 0 ? 0 : length / fragmentSize + 1;
}

std::string JoinBatchText(std::string_view fileName, std::uint64_t count) {
  const std::string name = BatchQuoted(fileName);
  std::string text(kBatchHead);
  for (std::uint64_t number = 1; number <= count; ++number) {
    // Each name is closed and the next one opened by "+", so the list ends with an empty quoted
    // operand before the target name; fragment names carry the doubled "%" as well.
    text += FragmentName(name, number) + "\"+\"";
  }
  return text + "\" \"" + name + "\"";
}

std::string JoinShellText(std::string_view hostFileName, std::uint64_t count) {
  // One cat per fragment: 32,767 names on one command line could pass the system's limit.
  std::string text(kShellHead);
  for (std::uint64_t number = 1; number <= count; ++number) {
    text += "  cat -- " + ShellQuoted(FragmentName(hostFileName, number)) + "\n";
  }
  // One redirection around the whole group, so with -C set, an existing joined file stops the
  // script before any cat runs.
  return text + "} > " + ShellQuoted(hostFileName) + "\n";
}

std::string BatchFileName(std::string_view fileName) {
  return std::string(kJoinPrefix) + std::string(fileName) + std::string(kBatchExtension);
}

std::string ShellFileName(std::string_view fileName) {
  return std::string(kJoinPrefix) + std::string(fileName) + std::string(kShellExtension);
}

std::string SplitFolderFor(std::string_view path) {
  std::string folder = std::string(path) + std::string(kSplitFolderSuffix);
  // The search restarts at the same position after each erase, so a run of any length collapses to
  // one backslash.
  for (std::size_t at = folder.find("\\\\"); at != std::string::npos;
       at = folder.find("\\\\", at)) {
    folder.erase(at, 1);
  }
  return folder;
}

// At 1,000 bytes per KB, 10,260,000 bytes gives 10,000 KB, that is 10,000,000 bytes.
std::uint64_t DefaultFragmentKb(std::uint64_t length) { return length / kDefaultKbDivisor; }

std::optional<std::uint64_t> FragmentKbFromAnswer(std::string_view answer) {
  answer = TrimBlanks(answer);
  double number = 0;
  // The whole trimmed text must parse; "12kb" or a leading "+" is rejected, and "inf" or "nan"
  // fail the isfinite check.
  const auto [end, ec] = std::from_chars(answer.data(), answer.data() + answer.size(), number);
  if (ec != std::errc() || end != answer.data() + answer.size() || !std::isfinite(number)) {
    return std::nullopt;
  }
  // "12.6" gives 13 and "0.4" gives 0, which the range check rejects, as it does any negative
  // number.
  const double rounded = std::round(number);
  // Past 2^63 the product with kBytesPerKb would wrap; no file is that large anyway.
  if (rounded < 1 || rounded > 9.2e15) return std::nullopt;
  return static_cast<std::uint64_t>(rounded);
}

std::optional<std::uint64_t> AskFragmentKb(Prompter& prompter, std::uint64_t length) {
  // A cancelled dialog and an unusable answer both give nothing to the caller.
  const std::optional<std::string> answer =
      prompter.Input(InputRequest{std::string(kSizeQuestion), std::string(kSizeTitle),
                                  std::to_string(DefaultFragmentKb(length)), false});
  if (!answer) return std::nullopt;
  return FragmentKbFromAnswer(*answer);
}

SplitOutcome PlanSplit(std::string_view source, std::int64_t fragmentSize, Prompter& prompter,
                       SplitPlan& plan) {
  std::error_code ec;
  const std::optional<platform::FileStatus> status = platform::Status(source, ec);
  // The folder test runs before the missing-file test, so a folder gets a message while a missing
  // path is silent.
  if (status && status->IsDirectory()) {
    ShowOk(prompter, kCannotSplitFolder);
    return SplitOutcome::kRefused;
  }
  const std::size_t slash = source.rfind('\\');
  if (!status || slash == std::string_view::npos) return SplitOutcome::kNotAFile;
  if (fragmentSize <= 0) {
    ShowOk(prompter, kPartTooSmall);
    return SplitOutcome::kRefused;
  }
  // A size equal to or above the file length is refused, so every accepted plan has at least two
  // fragments.
  if (static_cast<std::uint64_t>(fragmentSize) >= status->size) {
    ShowOk(prompter, kPartTooLarge);
    return SplitOutcome::kRefused;
  }
  const std::uint64_t size = static_cast<std::uint64_t>(fragmentSize);
  const std::uint64_t count = FragmentCount(status->size, size);
  if (count > kMaxFragments) {
    ShowOk(prompter, kTooManyFragments);
    return SplitOutcome::kRefused;
  }
  // The file name is the text after the last backslash, which the check above guarantees exists.
  plan = SplitPlan{std::string(source), std::string(source.substr(slash + 1)), status->size, size,
                   count};
  return SplitOutcome::kDone;
}

bool ConfirmSplit(const SplitPlan& plan, Prompter& prompter) {
  const std::string text = std::to_string(plan.count) + " fragments of '" + plan.fileName +
                           "' will be created in a separate folder." + std::string(kCrLf) +
                           "Do you want to continue?";
  // Only Yes continues; No or closing the dialog counts as declined.
  return prompter.Show(Message{text, {}, MsgIcon::kQuestion, MsgButtons::kYesNo}) ==
         MsgAnswer::kYes;
}

SplitResult WriteSplit(const SplitPlan& plan, std::string_view targetFolder, Progress& progress) {
  std::error_code ec;
  if (!platform::Exists(targetFolder) && !platform::CreateFolder(targetFolder, ec)) {
    return Failed(ec, std::string(targetFolder));
  }
  // The totals match what FragmentWriter adds: one per fragment and the bytes of each block.
  progress.SetTotal(plan.count, plan.length);
  return FragmentWriter(plan, targetFolder, progress).Run();
}

SplitResult SplitFile(std::string_view source, std::string_view targetFolder,
                      std::int64_t fragmentSize, Prompter& prompter, Progress& progress) {
  SplitPlan plan;
  const SplitOutcome planned = PlanSplit(source, fragmentSize, prompter, plan);
  if (planned != SplitOutcome::kDone) return SplitResult{planned, 0, {}, {}};
  if (!ConfirmSplit(plan, prompter)) return SplitResult{SplitOutcome::kDeclined, 0, {}, {}};
  return WriteSplit(plan, targetFolder, progress);
}

}  // namespace kavo::fileops
