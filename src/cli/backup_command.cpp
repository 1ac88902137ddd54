// `kavo backup add|list|run|versions|restore|remove`: My Backups from the command line, on the
// same records and backup folders as the window.
#include <algorithm>
#include <chrono>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_groups.h"
#include "cli/row_output.h"
#include "cli/stop_signal.h"
#include "fileops/backup_layout.h"
#include "fileops/backup_list.h"
#include "fileops/backup_pass.h"
#include "fileops/backup_versions.h"
#include "platform/enumerate.h"
#include "platform/program_folder.h"
#include "search/place_listing.h"
#include "storage/ezio.h"
#include "storage/utility_command.h"

namespace kavo::cli {

namespace {

// The text that `kavo backup --help` prints. Every usage error below points to it through
// kBackupSpec.
constexpr std::string_view kBackupUsage =
    "usage: kavo backup add FILE... [--category NAME] [--short N] [--short-delay TIME]\n"
    "                              [--long N] [--long-delay TIME]\n"
    "       kavo backup list\n"
    "       kavo backup run\n"
    "       kavo backup versions FILE\n"
    "       kavo backup restore FILE [--version NN] [--to PATH]\n"
    "       kavo backup remove FILE [--delete-copies]\n"
    "\n"
    "My Backups keeps versions of watched files in the program folder's \"My Backups\"\n"
    "folder: up to N short-term versions (default 1), each made at least the short delay\n"
    "after the one before (default 5m), and up to N long-term versions (default 1): the\n"
    "oldest short-term version is kept as long-term when the file is at least the long delay\n"
    "(default 2 days) newer than it. Version 01 is the newest. A count of 0 keeps none of\n"
    "that kind; short and long together keep at most 99.\n"
    "\n"
    "add puts files on the list (in category NAME; \"A\\B\" is a sub-category), or changes\n"
    "the settings given of a file already on it and keeps the others. TIME is a number and\n"
    "a unit: \"300s\", \"5m\", \"1.5h\", \"2 days\" (only the unit's first letter counts; no\n"
    "unit means days).\n"
    "list prints: path, category, short count, short delay s, long count, long delay s,\n"
    "versions kept, newest version's date-time.\n"
    "run makes one backup pass over every watched file and prints one row per copy made:\n"
    "path, version file. A missing watched file asks whether to restore version 01\n"
    "(--yes restores it, --no leaves it); a file left missing makes the exit status 1.\n"
    "versions prints, newest first: number, term (short/long), size bytes, date-time, path.\n"
    "restore copies version NN (default 01) over the watched file, or to PATH (an existing\n"
    "file there is replaced; an existing folder receives the file under its own name).\n"
    "remove takes a file off the list; --delete-copies also deletes its backup folder.\n"
    "Ctrl-C stops a run after the file being copied (whose versions stay as they were); the\n"
    "exit status is then 130.\n";

// Declared before kBackupSpec, which names this function as its handler and which the handlers
// below pass to UsageError.
int RunBackup(CommandContext& context, std::span<const std::string> args);

constexpr CommandSpec kBackupSpec = {"backup", "watch files and keep versions of them (My Backups)",
                                     kBackupUsage, RunBackup};

// The words and options of one verb's arguments.
struct BackupArgs {
  // Every argument that is not an option, in order, including all arguments after "--".
  std::vector<std::string> words;
  // The transparent comparator lets Value look up a string_view without building a std::string. A
  // repeated option keeps its last value.
  std::map<std::string, std::string, std::less<>> values;  // option -> value
  // Set only for a verb whose takesDeleteCopies is true.
  bool deleteCopies = false;
};

using BackupHandler = int (*)(CommandContext& context, EzIO& store, const BackupArgs& args);

// One row of the table in Verbs(). It holds the verb word, the limits on its FILE words, the
// wordsText shown in the word-count error, the options that take a value, whether --delete-copies
// is allowed, and the handler.
struct BackupVerb {
  std::string_view word;
  std::size_t minWords;
  // WordCountFits treats 0 here as no limit, unless minWords is also 0; then the verb takes no
  // words at all.
  std::size_t maxWords;  // 0: no limit
  std::string_view wordsText;
  std::vector<std::string_view> valueOptions;
  bool takesDeleteCopies;
  BackupHandler run;
};

// Splits one verb's arguments into words and options and stops at the first error. RunBackup
// discards out whenever an error text comes back.
std::optional<std::string> ParseArgs(const BackupVerb& verb, std::span<const std::string> args,
                                     BackupArgs& out) {
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // An argument not starting with "--", such as "-x" or "file", is a word. Every argument after
    // "--" is a word too.
    if (optionsEnded || !arg.starts_with("--")) {
      out.words.push_back(arg);
    } else if (arg == "--") {
      optionsEnded = true;
    } else if (arg == "--delete-copies" && verb.takesDeleteCopies) {
      out.deleteCopies = true;
    } else if (std::ranges::find(verb.valueOptions, arg) != verb.valueOptions.end()) {
      // The value is the next argument, whatever it looks like, so "--to --x" takes "--x" as the
      // path.
      if (i + 1 >= args.size()) return arg + " needs a value";
      out.values[arg] = args[++i];
    } else {
      return "unknown option '" + arg + "' for backup " + std::string(verb.word);
    }
  }
  return std::nullopt;
}

std::optional<std::string> Value(const BackupArgs& args, std::string_view option) {
  const auto it = args.values.find(option);
  if (it == args.values.end()) return std::nullopt;
  return it->second;
}

// Accepts text only when search::ParsePlace reads it as a place of kind kFolder. Any other kind,
// or text it cannot read, gives nothing.
std::optional<std::string> LogicalPathOf(std::string_view text) {
  const std::optional<search::Place> place = search::ParsePlace(text);
  if (!place || place->kind != search::PlaceKind::kFolder) return std::nullopt;
  return place->path;
}

// Returns kExitFailed, through Fail.
int NotOnDrive(CommandContext& context, std::string_view text) {
  return Fail(context, "'" + std::string(text) + "' is on no drive (see 'kavo drives')");
}

// The entry of a FILE word, or a failure already reported.
std::optional<fileops::BackupEntry> EntryOf(CommandContext& context, EzIO& store,
                                            std::string_view text, int& code) {
  // code is written only on failure, so callers start it at kExitOk and return it when no entry
  // comes back. Both failures are reported here.
  const std::optional<std::string> path = LogicalPathOf(text);
  if (!path) {
    code = NotOnDrive(context, text);
    return std::nullopt;
  }
  // A path that is on a drive but absent from the list is still a failure; the message shows the
  // path as ShownPath prints it.
  std::optional<fileops::BackupEntry> entry = fileops::FindBackupEntry(store, *path);
  if (!entry) {
    code = Fail(context, "'" + ShownPath(context.options, *path) +
                             "' is not on the backup list (see 'kavo backup list')");
  }
  return entry;
}

// Accepts only one or two ASCII digits, so the result runs from 0 to 99. "7" and "07" give 7,
// while "", "100", "-1" and "+5" give nothing, and std::stoi cannot throw after this check.
std::optional<int> CountOf(std::string_view text) {
  if (text.empty() || text.size() > 2 ||
      !std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  return std::stoi(std::string(text));
}

// WordsToSeconds and WholeNumber turn the text into whole seconds. Only a result above zero is
// accepted, so a delay of 0 can never be set.
std::optional<long long> DelayOf(std::string_view text) {
  const long long seconds = WholeNumber(WordsToSeconds(text));
  if (seconds <= 0) return std::nullopt;
  return seconds;
}

// The settings an add changes, or a usage error text.
std::optional<std::string> ChangesOf(const BackupArgs& args, fileops::BackupChanges& changes) {
  // Each pair holds an option name and a pointer into changes, so one loop fills both counts. An
  // option that is not given leaves its member as it was.
  for (auto [option, count] :
       {std::pair{"--short", &changes.shortCount}, std::pair{"--long", &changes.longCount}}) {
    if (const auto text = Value(args, option)) {
      *count = CountOf(*text);
      // The count is stored before the check, so a rejected value leaves it empty, and the whole
      // add stops with a usage error.
      if (!*count) return std::string(option) + " takes a count from 0 to 99, not '" + *text + "'";
    }
  }
  for (auto [option, delay] : {std::pair{"--short-delay", &changes.shortDelay},
                               std::pair{"--long-delay", &changes.longDelay}}) {
    if (const auto text = Value(args, option)) {
      *delay = DelayOf(*text);
      if (!*delay) {
        return std::string(option) + " takes a time above 0 such as 5m or 2 days, not '" + *text +
               "'";
      }
    }
  }
  // Only the counts given on this command line enter the sum, and an absent one counts as 0. For
  // example, --short 60 --long 40 sums to 100, which is compared with fileops::kMaxVersionNumber.
  if (changes.shortCount.value_or(0) + changes.longCount.value_or(0) > fileops::kMaxVersionNumber) {
    return "short and long together keep at most 99 versions";
  }
  return std::nullopt;
}

// Option errors are reported before any file is touched. Each FILE word is then added on its own,
// so one bad word does not stop the others, and the status is kExitFailed if any word failed.
int BackupAdd(CommandContext& context, EzIO& store, const BackupArgs& args) {
  fileops::BackupChanges changes;
  if (auto error = ChangesOf(args, changes)) return UsageError(context, kBackupSpec, *error);
  // Without --category the optional stays empty and goes to AddToBackupList as such.
  const std::optional<std::string> category = Value(args, "--category");
  int code = kExitOk;
  for (const std::string& word : args.words) {
    const std::optional<std::string> path = LogicalPathOf(word);
    if (!path) {
      code = NotOnDrive(context, word);
      continue;
    }
    const fileops::AddResult result = fileops::AddToBackupList(store, *path, category, changes);
    if (!result.error.empty()) code = Fail(context, result.error);
  }
  return code;
}

// Gives the first version's modified time as local date-time text, or an empty cell when no
// version is kept.
std::string NewestTime(const std::vector<fileops::BackupVersion>& versions) {
  return versions.empty() ? std::string() : platform::LocalDateTimeText(versions.front().modified);
}

// Writes one row per entry, in the order LoadBackupList gives them. ListVersions is read for each
// entry to fill the Kept and Newest cells.
int BackupList(CommandContext& context, EzIO& store, const BackupArgs&) {
  std::vector<Row> rows;
  for (const fileops::BackupEntry& entry : fileops::LoadBackupList(store)) {
    const fileops::BackupSettings& s = entry.settings;
    const std::vector<fileops::BackupVersion> versions = fileops::ListVersions(entry);
    rows.push_back({ShownPath(context.options, entry.path), entry.category,
                    std::to_string(s.shortCount), std::to_string(s.shortDelay),
                    std::to_string(s.longCount), std::to_string(s.longDelay),
                    std::to_string(versions.size()), NewestTime(versions)});
  }
  // Only the first column's cell kind is given: the path column, which is text with --host-paths
  // and a logical path otherwise.
  WriteRows(context.out, context.options.tsv,
            {"Path", "Category", "Short", "Delay s", "Long", "Delay s", "Kept", "Newest"}, rows,
            {ShownPathKind(context.options)});
  return kExitOk;
}

// A result the person must hear about, or nothing.
std::optional<std::string> Trouble(const CommandContext& context,
                                   const fileops::BackupExamined& examined) {
  using fileops::BackupOutcome;
  const std::string shown = ShownPath(context.options, examined.path);
  // kFailed and kNotRestored append the pass's error text, while kSilenced reports the missing
  // file without one.
  switch (examined.outcome) {
    case BackupOutcome::kFailed:
      return "'" + shown + "' was not backed up: " + examined.error;
    case BackupOutcome::kNotRestored:
      return "'" + shown + "' is missing and was not restored: " + examined.error;
    case BackupOutcome::kSilenced:
      return "'" + shown + "' is missing; it was not restored";
    // Every other outcome, kCopied among them, needs no message.
    default:
      return std::nullopt;
  }
}

// Reload runs before Pass so the watch works on the current list. The current time is read once
// and handed to the whole pass.
int BackupRun(CommandContext& context, EzIO& store, const BackupArgs&) {
  fileops::BackupWatch watch;
  watch.Reload(store);
  // Its token lets Ctrl-C stop Pass after the file being copied.
  InterruptStop interrupt;
  const std::vector<fileops::BackupExamined> results =
      watch.Pass(store, context.prompter, std::chrono::system_clock::now(), interrupt.Token());
  // Ends the prompter's status line before any rows or messages are written.
  context.prompter.EndStatusLine();
  std::vector<Row> rows;
  int code = kExitOk;
  for (const fileops::BackupExamined& examined : results) {
    // Only copies made become rows. Each troubled file also sends a message to standard error and
    // makes the status kExitFailed.
    if (examined.outcome == fileops::BackupOutcome::kCopied) {
      rows.push_back({ShownPath(context.options, examined.path),
                      ShownPath(context.options, examined.versionFile)});
    }
    if (auto trouble = Trouble(context, examined)) code = Fail(context, *trouble);
  }
  WriteRows(context.out, context.options.tsv, {"Path", "Version"}, rows,
            {ShownPathKind(context.options), ShownPathKind(context.options)});
  // Checked after the rows are written, so copies made before Ctrl-C are still printed.
  // kExitStopped then replaces any failure code.
  if (interrupt.Interrupted()) {
    context.err << "kavo: backup pass stopped; the versions of the file being copied are as "
                   "they were\n";
    return kExitStopped;
  }
  return code;
}

// Pads the number to two digits: 7 gives "07" and 12 gives "12".
std::string TwoDigits(int number) {
  return number < 10 ? "0" + std::to_string(number) : std::to_string(number);
}

int BackupVersions(CommandContext& context, EzIO& store, const BackupArgs& args) {
  int code = kExitOk;
  // words[0] exists because the verb table runs versions, restore and remove only with exactly one
  // word.
  const std::optional<fileops::BackupEntry> entry = EntryOf(context, store, args.words[0], code);
  if (!entry) return code;
  std::vector<Row> rows;
  // An entry with no versions prints an empty table and still exits with kExitOk.
  for (const fileops::BackupVersion& version : fileops::ListVersions(*entry)) {
    rows.push_back({TwoDigits(version.number), version.longTerm ? "long" : "short",
                    std::to_string(version.size), platform::LocalDateTimeText(version.modified),
                    ShownPath(context.options, version.path)});
  }
  WriteRows(context.out, context.options.tsv, {"No", "Term", "Size", "Date", "File"}, rows,
            {CellKind::kText, CellKind::kText, CellKind::kText, CellKind::kText,
             ShownPathKind(context.options)});
  return kExitOk;
}

int BackupRestore(CommandContext& context, EzIO& store, const BackupArgs& args) {
  // Without --version, version 1 is restored.
  int number = 1;
  if (const auto text = Value(args, "--version")) {
    const std::optional<int> parsed = CountOf(*text);
    // CountOf already limits the number to 0..99, so only 0 is rejected here. "1" and "01" both
    // mean version 1.
    if (!parsed || *parsed < 1) {
      return UsageError(context, kBackupSpec, "--version takes a number from 01 to 99");
    }
    number = *parsed;
  }
  // Stays empty when --to is not given, and RestoreVersion receives it that way.
  std::string target;
  if (const auto to = Value(args, "--to")) {
    const std::optional<std::string> path = LogicalPathOf(*to);
    if (!path) return NotOnDrive(context, *to);
    target = *path;
  }
  int code = kExitOk;
  // The options are checked before the entry is looked up, so a bad --version or --to is reported
  // even for a file that is not on the list.
  const std::optional<fileops::BackupEntry> entry = EntryOf(context, store, args.words[0], code);
  if (!entry) return code;
  // RestoreVersion gets the prompter and returns an error text on failure, or nothing on success.
  if (auto error = fileops::RestoreVersion(*entry, number, target, context.prompter)) {
    return Fail(context, *error);
  }
  return kExitOk;
}

int BackupRemove(CommandContext& context, EzIO& store, const BackupArgs& args) {
  int code = kExitOk;
  const std::optional<fileops::BackupEntry> entry = EntryOf(context, store, args.words[0], code);
  if (!entry) return code;
  // deleteCopies can be true only here, since remove is the one verb that allows --delete-copies.
  if (auto error =
          fileops::RemoveFromBackupList(store, *entry, args.deleteCopies, context.prompter)) {
    return Fail(context, *error);
  }
  return kExitOk;
}

// The table is built once, on the first call. list and run have 0 for both word limits, which
// means they take no words.
const std::vector<BackupVerb>& Verbs() {
  static const std::vector<BackupVerb> verbs = {
      {"add",
       1,
       0,
       "FILE...",
       {"--category", "--short", "--short-delay", "--long", "--long-delay"},
       false,
       BackupAdd},
      {"list", 0, 0, "nothing", {}, false, BackupList},
      {"run", 0, 0, "nothing", {}, false, BackupRun},
      {"versions", 1, 1, "FILE", {}, false, BackupVersions},
      {"restore", 1, 1, "FILE", {"--version", "--to"}, false, BackupRestore},
      {"remove", 1, 1, "FILE", {}, true, BackupRemove},
  };
  return verbs;
}

// For example, add (1, 0) fits 1 or 5 words but not 0, list (0, 0) fits only 0, and versions (1,
// 1) fits exactly 1.
bool WordCountFits(const BackupVerb& verb, std::size_t count) {
  if (verb.minWords == 0 && verb.maxWords == 0) return count == 0;
  return count >= verb.minWords && (verb.maxWords == 0 || count <= verb.maxWords);
}

// Finds the verb, parses its arguments and checks the word count, reporting each failure as a
// usage error with kExitUsage. Only then are the store and the handler reached.
int RunBackup(CommandContext& context, std::span<const std::string> args) {
  if (args.empty()) {
    return UsageError(context, kBackupSpec,
                      "backup needs add, list, run, versions, restore or remove");
  }
  // Matches the first argument exactly against BackupVerb::word.
  const auto verb = std::ranges::find(Verbs(), args[0], &BackupVerb::word);
  if (verb == Verbs().end()) {
    return UsageError(context, kBackupSpec, "unknown backup command '" + args[0] + "'");
  }
  BackupArgs parsed;
  if (auto error = ParseArgs(*verb, args.subspan(1), parsed)) {
    return UsageError(context, kBackupSpec, *error);
  }
  if (!WordCountFits(*verb, parsed.words.size())) {
    return UsageError(
        context, kBackupSpec,
        "backup " + std::string(verb->word) + " takes " + std::string(verb->wordsText));
  }
  // The store is built only after every usage check has passed, from the prompter and
  // platform::UserName().
  EzIO store(context.prompter, platform::UserName());
  return verb->run(context, store, parsed);
}

}  // namespace

// The only name this file exports; Commands() calls it to put "backup" in the table.
void RegisterBackupCommands(CommandTable& table) { table.Add(kBackupSpec); }

}  // namespace kavo::cli
