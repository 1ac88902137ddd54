// `kavo find`: the search panel's search from the command line. Rows stream to standard
// output as the search lists them; the result text goes to standard error.
#include <algorithm>
#include <charconv>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_groups.h"
#include "cli/row_output.h"
#include "cli/stop_signal.h"
#include "platform/program_folder.h"
#include "search/criteria.h"
#include "search/place_listing.h"
#include "search/search_driver.h"
#include "storage/ezio.h"

namespace kavo::cli {

namespace {

constexpr std::string_view kFindUsage =
    "usage: kavo find TEXT [--in PLACE] [--full] [--no-zip] [--no-wild] [--no-smart-ext]\n"
    "                 [--min KB] [--max KB] [--after DATE] [--before DATE]\n"
    "                 [--phrase TEXT] [--exclude TEXT]\n"
    "\n"
    "Finds folders and files whose names match TEXT, as the search box does: TEXT expands to\n"
    "wildcard patterns (see 'kavo lik'), and the disk images answer at once. Without --in the\n"
    "search covers My Computer: the images of the local disks and the image collections\n"
    "Archives\\RM and Archives\\CD (or the places stored in the setting SM).\n"
    "\n"
    "  --in PLACE     search only PLACE and the folders below it: a folder on a local disk\n"
    "                 (D:\\music, or a host path), an image place (Archives\\RM,\n"
    "                 Archives\\RM\\Stick:\\music, Archives\\HD\\C:\\Windows) or My Computer\n"
    "  --full         walk the disks instead of reading the images (no image needed)\n"
    "  --no-zip       leave out the entries inside zip archives\n"
    "  --no-wild      no \"*\" added around the terms\n"
    "  --no-smart-ext no splitting of runs of extensions (.mp3wma)\n"
    "  --min KB       only items larger than KB kilobytes (KB x 1024 bytes excluded)\n"
    "  --max KB       only items smaller than KB kilobytes (KB at least 1)\n"
    "  --after DATE   only items changed after the start of DATE\n"
    "  --before DATE  only items changed before the end of DATE\n"
    "  --phrase TEXT  only files that contain TEXT (\";\" Or, \"+\" And, as the phrase box)\n"
    "  --exclude TEXT only files that do not contain TEXT\n"
    "DATE is DD/MM/YYYY or YYYY-MM-DD. The filter options read the files themselves for items\n"
    "of local disks, and leave out entries inside archives.\n"
    "\n"
    "Rows: path, name, kind (folder, file, zip, zipentry), size in bytes (empty for folders),\n"
    "date-time (YYYY-MM-DD HH:MM:SS), and the archive an entry is zipped in; with --tsv\n"
    "tab-separated without a header. The result text (\"N items(SIZE) named like TEXT\" or\n"
    "\"no items named like TEXT\") goes to standard error. A TEXT whose patterns hold fewer\n"
    "than 2 characters besides \"*\" is refused as too vague. Without an image of the local\n"
    "disks the search is refused: build one with 'kavo image build C:\\' or use --full.\n"
    "Put \"--\" before a TEXT that starts with \"--\".\n";

int RunFind(CommandContext& context, std::span<const std::string> args);

constexpr CommandSpec kFindSpec = {"find", "find folders and files by name, from the images",
                                   kFindUsage, RunFind};

// `text` stays nullopt until the first non-option word, which lets ParseFindArgs tell a missing
// TEXT from a second one; an empty `place` means My Computer (see SearchPlace).
struct FindArgs {
  std::optional<std::string> text;
  search::SearchOptions options;
  std::string place;
  bool full = false;
  search::CriteriaBoxes boxes;
};

using ApplyFlag = void (*)(FindArgs& args);
using ApplyValue = std::optional<std::string> (*)(FindArgs& args, const std::string& value);

// In each entry of kFindOptions exactly one of `flag` and `value` is set; ParseFindArgs calls
// `flag` when it is non-null, else `value` with the next argument.
struct FindOption {
  std::string_view name;
  ApplyFlag flag;    // for an option without a value
  ApplyValue value;  // for an option with one; returns an error text
};

// Accepts digits and commas only: "1,024" passes, while "1.5", "-3" and "" are refused; the text
// is stored as typed, and the search's size box reads the number from it later.
std::optional<std::string> SizeValue(const std::string& value, std::string& box) {
  const std::size_t digits = value.find_first_not_of("0123456789,");
  if (value.empty() || digits != std::string::npos) {
    return "a size is a whole number of kilobytes, not '" + value + "'";
  }
  box = value;
  return std::nullopt;
}

// ParseDateBox is used only as a check here; the box keeps the text as typed, in either accepted
// form.
std::optional<std::string> DateValue(const std::string& value, std::string& box) {
  if (!search::ParseDateBox(value)) {
    return "a date is DD/MM/YYYY or YYYY-MM-DD, not '" + value + "'";
  }
  box = value;
  return std::nullopt;
}

// Looked up by exact name; a new option needs a row here and a line in kFindUsage.
constexpr FindOption kFindOptions[] = {
    {"--in", nullptr,
     [](FindArgs& a, const std::string& v) -> std::optional<std::string> {
       a.place = v;
       // --in also limits the search to the given folder and those below it, as the usage
       // describes.
       a.options.selectedFolderOnly = true;
       return std::nullopt;
     }},
    {"--full", [](FindArgs& a) { a.full = true; }, nullptr},
    {"--no-zip", [](FindArgs& a) { a.options.zipFiles = false; }, nullptr},
    {"--no-wild", [](FindArgs& a) { a.options.wildCards = false; }, nullptr},
    {"--no-smart-ext", [](FindArgs& a) { a.options.smartExtensions = false; }, nullptr},
    {"--min", nullptr,
     [](FindArgs& a, const std::string& v) {
       // Both size options turn on the size box; --min fills its lower limit, --max its upper.
       a.boxes.sizeOn = true;
       return SizeValue(v, a.boxes.atLeast);
     }},
    {"--max", nullptr,
     [](FindArgs& a, const std::string& v) -> std::optional<std::string> {
       a.boxes.sizeOn = true;
       if (auto error = SizeValue(v, a.boxes.atMost)) return error;
       // The size box reads 0 as empty, which would quietly drop the limit.
       if (search::SizeBoxNumber(v) == 0) {
         return "--max 0 would find nothing: --max KB keeps items smaller than KB kilobytes "
                "(leave --max out for no limit)";
       }
       return std::nullopt;
     }},
    {"--after", nullptr,
     [](FindArgs& a, const std::string& v) {
       a.boxes.dateOn = true;
       return DateValue(v, a.boxes.between);
     }},
    {"--before", nullptr,
     [](FindArgs& a, const std::string& v) {
       a.boxes.dateOn = true;
       return DateValue(v, a.boxes.andDate);
     }},
    {"--phrase", nullptr,
     [](FindArgs& a, const std::string& v) -> std::optional<std::string> {
       a.boxes.phraseOn = true;
       // --phrase and --exclude share the phrase box but fill different fields, so both can be
       // given in one search.
       a.boxes.orWord = v;
       return std::nullopt;
     }},
    {"--exclude", nullptr,
     [](FindArgs& a, const std::string& v) -> std::optional<std::string> {
       a.boxes.phraseOn = true;
       a.boxes.andExcluding = v;
       return std::nullopt;
     }},
};

// A linear search with an exact, case-sensitive match, so "--MIN" is an unknown option.
const FindOption* FindOptionNamed(std::string_view name) {
  for (const FindOption& option : kFindOptions) {
    if (option.name == name) return &option;
  }
  return nullptr;
}

// Returns an error text for the usage message.
std::optional<std::string> ParseFindArgs(std::span<const std::string> args, FindArgs& out) {
  // After "--" every word counts as TEXT, so "find -- --x" searches for "--x", and a second "--"
  // is taken as TEXT too.
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (optionsEnded || !arg.starts_with("--")) {
      // A second non-option word is an error, not a second term.
      if (out.text) return "find takes one TEXT (quote a text with blanks)";
      out.text = arg;
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    const FindOption* option = FindOptionNamed(arg);
    if (!option) return "unknown option '" + arg + "'";
    if (option->flag) {
      option->flag(out);
      continue;
    }
    // A value option takes the next argument even when it starts with "--": "--in --full" makes
    // "--full" the place.
    if (i + 1 >= args.size()) return arg + " needs a value";
    if (auto error = option->value(out, args[++i])) return error;
  }
  if (!out.text) return "find needs a TEXT";
  return std::nullopt;
}

// The place in the search's terms, read as `kavo ls` reads places. Nothing when the text
// names no place (the message is in `error`).
std::optional<std::string> SearchPlace(const std::string& text, std::string& error) {
  // No --in: the search covers My Computer.
  if (text.empty()) return std::string(search::kMyComputer);
  const std::optional<search::Place> place = search::ParsePlace(text);
  if (!place) {
    error = "'" + text + "' names no place: give a folder on a drive (see 'kavo drives'), " +
            "an image place such as Archives\\RM, or My Computer";
    return std::nullopt;
  }
  // A place that names My Computer gives the search's constant rather than the parsed path.
  if (place->kind == search::PlaceKind::kMyComputer) return std::string(search::kMyComputer);
  return place->path;
}

// Appends one cell; the escape is needed only for the rare cell holding a control character
// (or, in a text cell, a backslash).
void AppendCell(std::string& out, std::string_view cell, CellKind kind = CellKind::kText) {
  // IsPlainCell lets the common cell be appended as is, without building an escaped copy.
  if (IsPlainCell(cell, kind)) {
    out.append(cell);
  } else {
    out.append(EscapeCell(cell, kind));
  }
}

void AppendNumber(std::string& out, std::uint64_t number) {
  // A 64-bit unsigned number has at most 20 digits, so 24 chars always suffice and to_chars cannot
  // fail here; `end.ptr` marks the last digit written.
  char digits[24];
  const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, number);
  out.append(digits, end.ptr);
}

// Streams --tsv rows through one large buffer: a search can list a million rows.
class TsvSink final : public search::SearchResultSink {
 public:
  // The extra quarter leaves room because Deliver flushes only after a whole batch, so the buffer
  // may pass kFlushBytes before it is written.
  TsvSink(std::ostream& out, const GlobalOptions& options) : out_(out), options_(options) {
    buffer_.reserve(kFlushBytes + kFlushBytes / 4);
  }
  // Writes the last partial buffer; in RunFind the sink goes out of scope before
  // `context.out.flush()`, so the tail is written before that flush.
  ~TsvSink() override { Flush(); }

  void Deliver(std::vector<search::ResultRow> rows) override {
    for (const search::ResultRow& row : rows) {
      // Paths are mapped only when host paths are asked for; otherwise the logical path is written
      // as it came, escaped for the path cell kind.
      AppendCell(buffer_, options_.hostPaths ? ShownPath(options_, row.path) : row.path,
                 ShownPathKind(options_));
      buffer_.push_back('\t');
      AppendCell(buffer_, row.name);
      buffer_.push_back('\t');
      buffer_.append(search::ResultKindWord(row.kind));
      buffer_.push_back('\t');
      // Folders have no size, so their cell stays empty between two tabs.
      if (row.size) AppendNumber(buffer_, *row.size);
      buffer_.push_back('\t');
      buffer_.append(row.dateTime);
      buffer_.push_back('\t');
      AppendCell(buffer_, row.zippedIn);
      buffer_.push_back('\n');
    }
    // Checked once per batch, not per row.
    if (buffer_.size() >= kFlushBytes) Flush();
  }

  void Flush() {
    out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
    buffer_.clear();
  }

 private:
  // One MiB (1 << 20 bytes) collected before each write.
  static constexpr std::size_t kFlushBytes = 1 << 20;
  std::ostream& out_;
  const GlobalOptions& options_;
  std::string buffer_;
};

// Aligned columns need every row before the first line is printed.
class TableSink final : public search::SearchResultSink {
 public:
  explicit TableSink(const GlobalOptions& options) : options_(options) {}

  // Only collects: each row is copied into string cells, and nothing is printed until Write, after
  // the search has returned.
  void Deliver(std::vector<search::ResultRow> rows) override {
    for (const search::ResultRow& row : rows) {
      rows_.push_back(
          {ShownPath(options_, row.path), row.name, std::string(search::ResultKindWord(row.kind)),
           row.size ? std::to_string(*row.size) : std::string(), row.dateTime, row.zippedIn});
    }
  }

  void Write(std::ostream& out) const {
    // The `false` selects aligned columns with the header; the path column gets the cell kind of
    // shown paths.
    WriteRows(out, false, {"Path", "Name", "Kind", "Size", "Date modified", "Zipped in"}, rows_,
              {ShownPathKind(options_)});
  }

 private:
  const GlobalOptions& options_;
  std::vector<Row> rows_;
};

search::SearchRequest RequestFor(const FindArgs& args, std::string place) {
  search::SearchRequest request;
  request.text = *args.text;
  request.options = args.options;
  // The option boxes are turned into search criteria here, once, after all arguments are parsed.
  request.criteria = search::CriteriaFromBoxes(args.boxes);
  request.place = std::move(place);
  // --full walks the disks; otherwise the images answer.
  request.mode = args.full ? search::SearchMode::kFullScan : search::SearchMode::kInstant;
  // The text is given whole, as with Enter in the search box; a script's search is not one
  // the person would pick again from the box's list.
  request.typed = true;
  request.remember = false;
  return request;
}

// Maps the search status to the exit code and message; every branch that writes to standard error
// after the search ends the prompter's status line first, except the early refusals.
int Report(CommandContext& context, const search::SearchOutcome& outcome) {
  switch (outcome.status) {
    case search::SearchStatus::kNoImages:
      return Fail(context,
                  "no disk image of the local disks exists yet: build one with 'kavo image "
                  "build C:\\' (any local drive), or search the disks with --full");
    case search::SearchStatus::kTooVague:
      return Fail(context, search::kTooVagueCaption);
    case search::SearchStatus::kNoText:
      return UsageError(context, kFindSpec, "the TEXT is empty");
    case search::SearchStatus::kNoSuchPlace:
      return Fail(context, "no such place: " + ShownPath(context.options, outcome.searchedPlace));
    case search::SearchStatus::kDamaged:
      context.prompter.EndStatusLine();
      // A damaged search prints its result text only if some rows were found, then fails with the
      // error.
      if (outcome.resultCount > 0) context.err << outcome.resultText << "\n";
      return Fail(context, outcome.error);
    case search::SearchStatus::kStopped:
      context.prompter.EndStatusLine();
      context.err << search::kSearchEndedCaption << "\n";
      return kExitStopped;
    case search::SearchStatus::kDone:
      break;
  }
  context.prompter.EndStatusLine();
  context.err << outcome.resultText << "\n";
  return kExitOk;
}

int RunFind(CommandContext& context, std::span<const std::string> args) {
  FindArgs parsed;
  if (auto error = ParseFindArgs(args, parsed)) return UsageError(context, kFindSpec, *error);
  std::string error;
  std::optional<std::string> place = SearchPlace(parsed.place, error);
  if (!place) return Fail(context, error);
  const search::SearchRequest request = RequestFor(parsed, std::move(*place));
  // Two separate stores for the same user are passed as the search's `settings` and `sio`
  // arguments.
  EzIO settings(context.prompter, platform::UserName());
  EzIO sio(context.prompter, platform::UserName());
  InterruptStop interrupt;  // Ctrl-C stops the search as the stop button does
  Progress progress(interrupt.Token());
  search::SearchOutcome outcome;
  if (context.options.tsv) {
    TsvSink sink(context.out, context.options);
    outcome = search::RunSearch(request, settings, sio, sink, progress);
  } else {
    TableSink sink(context.options);
    outcome = search::RunSearch(request, settings, sio, sink, progress);
    // Table rows are printed for done, stopped and damaged searches; a refused search prints no
    // table.
    if (outcome.status == search::SearchStatus::kDone ||
        outcome.status == search::SearchStatus::kStopped ||
        outcome.status == search::SearchStatus::kDamaged) {  // the rows of intact images
      sink.Write(context.out);
    }
  }
  context.out.flush();
  // Ctrl-C overrides the status, so even a search that finished reports as stopped and exits with
  // kExitStopped, after its rows were written.
  if (interrupt.Interrupted()) outcome.status = search::SearchStatus::kStopped;
  return Report(context, outcome);
}

}  // namespace

void RegisterFindCommands(CommandTable& table) { table.Add(kFindSpec); }

}  // namespace kavo::cli
