// `kavo record get|set|delete|list`: the record store from the command line.
#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_groups.h"
#include "cli/record_listing.h"
#include "cli/row_output.h"
#include "platform/file_system.h"
#include "platform/program_folder.h"
#include "storage/ezio.h"
#include "storage/io.h"

namespace kavo::cli {

namespace {

// The rules stated here are enforced elsewhere: KeyProblem holds the name rules, and
// SelectExisting holds the missing-set behaviour.
constexpr std::string_view kRecordUsage =
    "usage: kavo record get [--set NAME] KEY [DEFAULT]\n"
    "       kavo record set [--set NAME] KEY VALUE\n"
    "       kavo record delete [--set NAME] KEY\n"
    "       kavo record list [--set NAME] FOLDER\n"
    "\n"
    "Reads and writes record sets, the .nvi files in the program folder. KEY is a path of\n"
    "folder names separated by \"\\\" that ends with the record name (\"Searched\\photos\"); a\n"
    "key without \"\\\" lies in the root folder, which FOLDER \"\" lists. Names cannot hold\n"
    "\"|\", \">\" or line breaks. get matches the record name with its letter case, set and\n"
    "delete without. Put \"--\" before a KEY or VALUE that starts with \"--\".\n"
    "\n"
    "Without --set the user's settings set is used. Until its file exists it counts as an\n"
    "empty set: get prints DEFAULT, list prints no rows, delete does nothing. A set named\n"
    "with --set must exist, except for set, which creates it.\n"
    "\n"
    "get prints the value and a line end (an empty line for a missing key without DEFAULT).\n"
    "delete of a key that is not there is not an error.\n"
    "list prints the folder's entries, newest first, then its sub-folders: a sub-folder's\n"
    "name ends with \"\\\"; with --tsv its value is empty and there is no header.\n"
    "In list, and in get with --tsv, a value is shown on one line: a backslash as \\\\, CR,\n"
    "LF and TAB as \\r, \\n and \\t, other control characters as \\xHH. Without --tsv,\n"
    "get prints the value's exact bytes.\n"
    "A VALUE may hold any text, line breaks included.\n";

// Filled by ParseRecordArgs; setName stays empty when no --set was given.
struct RecordArgs {
  std::string setName;  // empty: the user's settings
  std::vector<std::string> words;
};

using RecordHandler = int (*)(CommandContext& context, EzIO& store, const RecordArgs& args);

// minWords and maxWords form an inclusive range checked in RunRecord, so get accepts 1 or 2 words.
struct RecordVerb {
  std::string_view word;
  std::size_t minWords;
  std::size_t maxWords;
  std::string_view wordsText;  // for the usage error
  RecordHandler run;
};

// kFolder accepts an empty name (the root) and a trailing "\".
enum class KeyKind { kRecord, kFolder };

// Declared ahead because kRecordSpec and RunRecord refer to each other.
int RunRecord(CommandContext& context, std::span<const std::string> args);

constexpr CommandSpec kRecordSpec = {"record", "read and write record sets (settings, lists)",
                                     kRecordUsage, RunRecord};

// Why a key (or a folder for `list`) cannot be used, or nothing.
std::optional<std::string> KeyProblem(std::string_view key, KeyKind kind) {
  // The checks run in order and the first failure wins. For example, "a|b\" as a record is
  // reported for its "|", not for the trailing "\".
  if (key.empty() && kind == KeyKind::kRecord) return "the key is empty";
  if (key.find('|') != std::string_view::npos) return "a name cannot hold \"|\"";
  if (key.find('>') != std::string_view::npos) return "a name cannot hold \">\"";
  if (key.find_first_of("\r\n") != std::string_view::npos) {
    return "a name cannot hold a line break";
  }
  // "Searched\" is refused as a KEY but accepted as a list FOLDER.
  if (kind == KeyKind::kRecord && key.ends_with('\\')) {
    return "it ends with \"\\\", so it names a folder, not a record";
  }
  return std::nullopt;
}

int BadKey(CommandContext& context, std::string_view key, std::string_view reason) {
  return Fail(context, "bad key '" + std::string(key) + "': " + std::string(reason));
}

std::string SetFile(const CommandContext& context, const EzIO& store) {
  return ShownPath(context.options, store.DataPath());
}

enum class Selection { kReady, kEmptyDefault, kMissing };

// Selects the set to read or change. The user's settings set has no file until the first
// setting is saved; that is a fresh user, not an error.
Selection SelectExisting(EzIO& store, const RecordArgs& args) {
  // Opening uses flag 0, so no file is created. A false result means the set opened. Otherwise the
  // default set counts as empty, and a named set counts as missing.
  if (!store.SetStreamAs(args.setName, 0)) return Selection::kReady;
  return args.setName.empty() ? Selection::kEmptyDefault : Selection::kMissing;
}

int MissingSet(CommandContext& context, const EzIO& store, const RecordArgs& args) {
  return Fail(context,
              "record set '" + args.setName + "' does not exist (" + SetFile(context, store) + ")");
}

// Exit status reflects only whether SaveRecords succeeded.
int SaveOrFail(CommandContext& context, EzIO& store) {
  if (store.SaveRecords()) return kExitOk;
  return Fail(context, "could not write " + SetFile(context, store));
}

// The key is checked before the set is opened, so a bad key fails even when the set is missing. An
// empty default set prints the fallback without reading anything.
int RecordGet(CommandContext& context, EzIO& store, const RecordArgs& args) {
  const std::string& key = args.words[0];
  const std::string fallback = args.words.size() > 1 ? args.words[1] : std::string();
  if (auto problem = KeyProblem(key, KeyKind::kRecord)) return BadKey(context, key, *problem);
  const Selection selection = SelectExisting(store, args);
  if (selection == Selection::kMissing) return MissingSet(context, store, args);
  const std::string value =
      selection == Selection::kReady ? store.GetValue(key, fallback) : fallback;
  // With --tsv the value goes through EscapeCell; otherwise its exact bytes are printed.
  context.out << (context.options.tsv ? EscapeCell(value) : value) << "\n";
  return kExitOk;
}

// A set named like "Archives\HD\C" lives in a sub-folder of the program folder.
void CreateSetFolder(std::string_view setName) {
  if (setName.find('\\') == std::string_view::npos) return;
  std::error_code ec;
  platform::CreateFolder(io::LBB(EzIO::RecordFilePath(setName), 0, 1, "\\"), ec);
}

// Skips SelectExisting and opens with kStreamCreate, so a missing named set is created. The folder
// is made first because the set's file lives inside it.
int RecordSet(CommandContext& context, EzIO& store, const RecordArgs& args) {
  const std::string& key = args.words[0];
  const std::string& value = args.words[1];
  if (auto problem = KeyProblem(key, KeyKind::kRecord)) return BadKey(context, key, *problem);
  CreateSetFolder(args.setName);
  store.SetStreamAs(args.setName, kStreamCreate);
  store.Record(key, value);
  return SaveOrFail(context, store);
}

// A missing default set is success with nothing written; a missing named set fails.
int RecordDelete(CommandContext& context, EzIO& store, const RecordArgs& args) {
  const std::string& key = args.words[0];
  if (auto problem = KeyProblem(key, KeyKind::kRecord)) return BadKey(context, key, *problem);
  const Selection selection = SelectExisting(store, args);
  if (selection == Selection::kMissing) return MissingSet(context, store, args);
  if (selection == Selection::kEmptyDefault) return kExitOk;  // nothing stored yet
  store.Record(key, "", false, 0, true);
  return SaveOrFail(context, store);
}

// The root folder "" is allowed. An empty default set yields no rows, but the aligned form still
// prints the header.
int RecordList(CommandContext& context, EzIO& store, const RecordArgs& args) {
  const std::string& folder = args.words[0];
  if (auto problem = KeyProblem(folder, KeyKind::kFolder)) {
    return BadKey(context, folder, *problem);
  }
  const Selection selection = SelectExisting(store, args);
  if (selection == Selection::kMissing) return MissingSet(context, store, args);
  std::vector<ListingRow> listed;
  if (selection == Selection::kReady) listed = FolderRows(store, folder);
  std::vector<Row> rows;
  for (const ListingRow& row : listed) {
    // Only the aligned form marks sub-folders. For example, sub-folder B prints as "B\" normally
    // and as "B" with --tsv.
    if (row.folder && !context.options.tsv) {
      rows.push_back({row.name + "\\", row.value});
    } else {
      rows.push_back({row.name, row.value});
    }
  }
  // A record name never holds "\" (it separates a key's folders): a folder's name keeps
  // its single "\" mark, as a logical path keeps its separators.
  WriteRows(context.out, context.options.tsv, {"Name", "Value"}, rows, {CellKind::kLogicalPath});
  return kExitOk;
}

// For example, "record get k" and "record get k d" are both accepted, while "record get" fails
// with "record get takes KEY [DEFAULT]".
constexpr RecordVerb kRecordVerbs[] = {
    {"get", 1, 2, "KEY [DEFAULT]", RecordGet},
    {"set", 2, 2, "KEY VALUE", RecordSet},
    {"delete", 1, 1, "KEY", RecordDelete},
    {"list", 1, 1, "FOLDER", RecordList},
};

const RecordVerb* FindVerb(std::string_view word) {
  const auto it = std::find_if(std::begin(kRecordVerbs), std::end(kRecordVerbs),
                               [word](const RecordVerb& verb) { return verb.word == word; });
  return it == std::end(kRecordVerbs) ? nullptr : &*it;
}

// setName is stored even when an error is returned; RunRecord stops on the error anyway.
std::optional<std::string> ParseRecordArgs(std::span<const std::string> args, RecordArgs& out) {
  std::optional<std::string> setName;
  std::optional<std::string> error =
      SplitOptionAndWords(args, "--set", "a record set NAME", setName, out.words);
  out.setName = setName.value_or("");
  return error;
}

// The verb, the options and the word count are all checked before the store is built; each handler
// then chooses and opens its own set.
int RunRecord(CommandContext& context, std::span<const std::string> args) {
  if (args.empty())
    return UsageError(context, kRecordSpec, "record needs get, set, delete or list");
  const RecordVerb* verb = FindVerb(args[0]);
  if (!verb) return UsageError(context, kRecordSpec, "unknown record command '" + args[0] + "'");
  RecordArgs parsed;
  if (auto error = ParseRecordArgs(args.subspan(1), parsed)) {
    return UsageError(context, kRecordSpec, *error);
  }
  if (parsed.words.size() < verb->minWords || parsed.words.size() > verb->maxWords) {
    return UsageError(
        context, kRecordSpec,
        "record " + std::string(verb->word) + " takes " + std::string(verb->wordsText));
  }
  EzIO store(context.prompter, platform::UserName());
  return verb->run(context, store, parsed);
}

}  // namespace

void RegisterRecordCommands(CommandTable& table) { table.Add(kRecordSpec); }

}  // namespace kavo::cli
