// `kavo pick add|list|delete`: My Picks, on the same records as the window. A pick is only a
// record: no command here opens, moves or deletes the file it names.
#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "accessories/pick_store.h"
#include "cli/command_groups.h"
#include "cli/plain_words.h"
#include "cli/row_output.h"
#include "platform/file_system.h"
#include "platform/program_folder.h"
#include "search/place_listing.h"

namespace kavo::cli {

namespace {

namespace acc = accessories;

// Help text carried by kPickSpec and printed by UsageError. Its promises about duplicates and
// letter case rest on the outcomes AddPick reports, which ReportAdd turns into messages.
constexpr std::string_view kPickUsage =
    "usage: kavo pick add PATH\n"
    "       kavo pick list\n"
    "       kavo pick delete PATH\n"
    "\n"
    "My Picks: files and folders kept at hand in the Accessories panel.\n"
    "PATH is a logical path (D:\\music\\a.mp3) or a host path. add puts an existing file or\n"
    "folder on the list; a path already there is left as it is. On a list that ignores\n"
    "letter case, a path differing from a pick only in case is refused.\n"
    "list prints the picks, newest first: path and kind (file/folder).\n"
    "delete takes PATH off the list (letter case counts). The file or folder itself is\n"
    "never touched.\n";

using PickHandler = int (*)(CommandContext& context, EzIO& zio,
                            const std::vector<std::string>& words);

// One row of kPickVerbs. RunPick requires exactly `words` plain words after the verb and opens the
// settings set with kStreamCreate only when createsSet is true.
struct PickVerb {
  std::string_view word;
  std::size_t words;
  std::string_view wordsText;  // for the usage error
  // True only for add, so list and delete open the set without creating its file.
  bool createsSet;
  PickHandler run;
};

// Declared ahead because kPickSpec names RunPick, while RunPick passes kPickSpec to every
// UsageError.
int RunPick(CommandContext& context, std::span<const std::string> args);

// Added to the command table by RegisterPickCommands; its usage text is what UsageError shows.
constexpr CommandSpec kPickSpec = {"pick", "add, list and delete the entries of My Picks",
                                   kPickUsage, RunPick};

// Every path in a message or a listed row goes through here, so all of them follow the same
// display options.
std::string Shown(const CommandContext& context, std::string_view path) {
  return ShownPath(context.options, path);
}

// The logical path the person named, when it lies on a drive of the table.
std::optional<std::string> LogicalPathOf(std::string_view text) {
  // A failed parse and a place of any kind other than kFolder both give nullopt. PickAdd then
  // fails, and PickDelete falls back to the text as typed.
  const std::optional<search::Place> place = search::ParsePlace(text);
  if (!place || place->kind != search::PlaceKind::kFolder) return std::nullopt;
  return place->path;
}

// Only kWriteFailed is an error here; every other outcome counts as success. Callers must
// therefore handle their own error outcomes before reaching it.
int Written(CommandContext& context, const EzIO& zio, const acc::PickResult& result) {
  if (result.outcome == acc::PickOutcome::kWriteFailed) {
    return Fail(context, "could not write " + Shown(context, zio.DataPath()));
  }
  return kExitOk;
}

int ReportAdd(CommandContext& context, const EzIO& zio, const acc::PickResult& result,
              const std::string& path) {
  // kAlreadyThere is only a note on the error stream and still exits through Written. A case clash
  // and a bad path are failures; every other outcome goes to Written.
  switch (result.outcome) {
    case acc::PickOutcome::kAlreadyThere:
      context.err << "kavo: '" << Shown(context, path) << "' is already in My Picks\n";
      return Written(context, zio, result);
    case acc::PickOutcome::kCaseClash:
      return Fail(context, "cannot add '" + Shown(context, path) + "': My Picks holds '" +
                               Shown(context, result.other) +
                               "', which differs only in letter case; delete it first");
    case acc::PickOutcome::kBadPath:
      return Fail(context, "'" + Shown(context, path) + "' cannot be a pick");
    default:
      return Written(context, zio, result);
  }
}

// words[0] exists because RunPick allows exactly one word for add. The steps run in order: map to
// a logical path, check that it exists on disk, take its kind, then record it.
int PickAdd(CommandContext& context, EzIO& zio, const std::vector<std::string>& words) {
  const std::optional<std::string> path = LogicalPathOf(words[0]);
  if (!path) return Fail(context, "'" + words[0] + "' is on no drive (see 'kavo drives')");
  std::error_code ec;
  const std::optional<platform::FileStatus> status = platform::Status(*path, ec);
  // When the error code is clear, the message gives no reason after the path.
  if (!status) {
    return Fail(context, "no file or folder '" + Shown(context, *path) + "'" +
                             (ec ? ": " + ec.message() : std::string()));
  }
  // Anything that is not a directory is recorded as a file.
  const acc::PickKind kind = status->IsDirectory() ? acc::PickKind::kFolder : acc::PickKind::kFile;
  return ReportAdd(context, zio, acc::AddPick(zio, acc::kPicksList, *path, kind), *path);
}

// Rows keep the order ListPicks returns them in; an empty list still prints the header unless
// --tsv is set.
int PickList(CommandContext& context, EzIO& zio, const std::vector<std::string>&) {
  std::vector<Row> rows;
  for (const acc::Pick& pick : acc::ListPicks(zio, acc::kPicksList)) {
    rows.push_back(
        {Shown(context, pick.path), pick.kind == acc::PickKind::kFolder ? "folder" : "file"});
  }
  // The Kind column has no entry in the kinds list, so KindOf treats it as kText.
  WriteRows(context.out, context.options.tsv, {"Path", "Kind"}, rows,
            {ShownPathKind(context.options)});
  return kExitOk;
}

int PickDelete(CommandContext& context, EzIO& zio, const std::vector<std::string>& words) {
  // A pick whose drive has gone can still be deleted by the path it was stored under.
  const std::string path = LogicalPathOf(words[0]).value_or(words[0]);
  // The path is used exactly as resolved; the usage says letter case counts for delete.
  const acc::PickResult result = acc::DeletePick(zio, acc::kPicksList, path);
  // Only kNotThere gets its own message; any other outcome goes to Written.
  if (result.outcome == acc::PickOutcome::kNotThere) {
    return Fail(context,
                "'" + Shown(context, path) + "' is not in My Picks (see 'kavo pick list')");
  }
  return Written(context, zio, result);
}

// The verb lookup and word-count rules in one table. For example, "pick add" with no PATH fails
// with "pick add takes PATH".
constexpr PickVerb kPickVerbs[] = {
    {"add", 1, "PATH", true, PickAdd},
    {"list", 0, "no words", false, PickList},
    {"delete", 1, "PATH", false, PickDelete},
};

// Exact, case-sensitive match over the table; an unknown word gives nullptr.
const PickVerb* FindVerb(std::string_view word) {
  const auto it = std::find_if(std::begin(kPickVerbs), std::end(kPickVerbs),
                               [word](const PickVerb& verb) { return verb.word == word; });
  return it == std::end(kPickVerbs) ? nullptr : &*it;
}

// Every usage check runs before an EzIO is built, so a malformed command never opens a record set.
int RunPick(CommandContext& context, std::span<const std::string> args) {
  if (args.empty()) return UsageError(context, kPickSpec, "pick needs add, list or delete");
  const PickVerb* verb = FindVerb(args[0]);
  if (!verb) return UsageError(context, kPickSpec, "unknown pick command '" + args[0] + "'");
  std::vector<std::string> words;
  // A lone "--" lets a PATH that starts with "--" through as a word.
  if (auto error = PlainWords(args.subspan(1), words)) {
    return UsageError(context, kPickSpec, *error);
  }
  if (words.size() != verb->words) {
    return UsageError(context, kPickSpec,
                      "pick " + std::string(verb->word) + " takes " + std::string(verb->wordsText));
  }
  EzIO zio(context.prompter, platform::UserName());
  // Until the first setting is saved the settings set has no file: an empty list.
  zio.SetStreamAs("", verb->createsSet ? kStreamCreate : 0);
  return verb->run(context, zio, words);
}

}  // namespace

void RegisterPickCommands(CommandTable& table) { table.Add(kPickSpec); }

}  // namespace kavo::cli
