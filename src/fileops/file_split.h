// Cutting a file into numbered fragments in a folder of their own, with two join scripts
// beside them: "Construct NAME.bat" (byte-for-byte COPY /B on Windows) and "Construct NAME.sh"
// (cat on POSIX). The source is streamed in blocks, never held whole in memory.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/progress.h"
#include "storage/prompter.h"

namespace kavo::fileops {

constexpr std::uint64_t kBytesPerKb = 1000;  // the size question's unit, as the person reads it
// The size offered is length / 1026 KB: just under the file, so the offer is never refused.
constexpr std::uint64_t kDefaultKbDivisor = 1026;
constexpr std::uint64_t kMaxFragments = 32767;  // the count travels as a signed 16-bit number
constexpr int kFragmentDigits = 4;              // name_0001; more digits only when needed
constexpr std::string_view kSplitFolderSuffix = " - Split Files";
constexpr std::string_view kJoinPrefix = "Construct ";
constexpr std::string_view kBatchExtension = ".bat";
constexpr std::string_view kShellExtension = ".sh";

constexpr std::string_view kCannotSplitFolder = "Cannot split a folder.";
constexpr std::string_view kPartTooLarge =
    "File cannot be split if Part Size is larger than the file itself!";
constexpr std::string_view kPartTooSmall = "File cannot be split if Part Size is not above 0!";
constexpr std::string_view kTooManyFragments =
    "File cannot be split into more than 32767 fragments! Please choose a larger Part Size.";
constexpr std::string_view kSizeQuestion =
    "Please enter the maximum file size in KB for each fragment";
constexpr std::string_view kSizeTitle = "Maximum size in KBytes";

// "report.doc", 1 -> "report.doc_0001"; 12345 -> "report.doc_12345". No extension is added.
std::string FragmentName(std::string_view fileName, std::uint64_t number);
// The whole part of length / size, plus one: an exact multiple ends with an empty fragment.
std::uint64_t FragmentCount(std::uint64_t length, std::uint64_t fragmentSize);
// The join scripts, byte for byte. `fileName` is the logical name for the batch file (where
// "%" is doubled so that cmd.exe does not expand it) and the host name for the shell script
// (every name single-quoted, so no name can break out of it).
std::string JoinBatchText(std::string_view fileName, std::uint64_t count);
std::string JoinShellText(std::string_view hostFileName, std::uint64_t count);
std::string BatchFileName(std::string_view fileName);  // "Construct NAME.bat"
std::string ShellFileName(std::string_view fileName);  // "Construct NAME.sh"

// The size question's side: the folder the fragments go to, the KB offered, and the answer
// read as a number rounded to a whole one (nothing for an empty, unreadable, or zero answer,
// or below: all of those stop the split).
std::string SplitFolderFor(std::string_view path);
std::uint64_t DefaultFragmentKb(std::uint64_t length);
std::optional<std::uint64_t> FragmentKbFromAnswer(std::string_view answer);
// Asks the size question with the default for a file of `length` bytes; nothing when the
// person cancelled or answered something that stops the split.
std::optional<std::uint64_t> AskFragmentKb(Prompter& prompter, std::uint64_t length);

enum class SplitOutcome {
  kDone,
  kNotAFile,  // missing, or a path without "\": nothing shown
  kRefused,   // a folder, a size too large or too small, too many fragments: a message was shown
  kDeclined,  // the person answered No
  kStopped,   // stopped between blocks; what this run wrote is removed
  kFailed     // a read or write failed; what this run wrote is removed
};

// What a split will do, found before anything is written.
struct SplitPlan {
  std::string source;  // logical path
  std::string fileName;
  std::uint64_t length = 0;
  std::uint64_t fragmentSize = 0;
  std::uint64_t count = 0;
};

struct SplitResult {
  SplitOutcome outcome = SplitOutcome::kFailed;
  std::uint64_t fragments = 0;  // written; 0 unless kDone
  std::error_code error;        // kFailed
  std::string failedPath;       // kFailed: the file that could not be read or written
};

// Checks the source and the size; shows the refusal messages through `prompter`. On success
// `plan` is filled and the outcome is kDone.
SplitOutcome PlanSplit(std::string_view source, std::int64_t fragmentSize, Prompter& prompter,
                       SplitPlan& plan);
// The Yes/No question before anything is written; true for Yes.
bool ConfirmSplit(const SplitPlan& plan, Prompter& prompter);
// Writes the fragments and the join scripts into `targetFolder` (created when missing),
// replacing files of the same names. Progress counts fragments and bytes.
SplitResult WriteSplit(const SplitPlan& plan, std::string_view targetFolder, Progress& progress);
// PlanSplit, ConfirmSplit and WriteSplit in one.
SplitResult SplitFile(std::string_view source, std::string_view targetFolder,
                      std::int64_t fragmentSize, Prompter& prompter, Progress& progress);

}  // namespace kavo::fileops
