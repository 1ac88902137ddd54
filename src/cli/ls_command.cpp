// `kavo ls PLACE`: a place listed as the item list shows it.
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_groups.h"
#include "cli/row_output.h"
#include "platform/program_folder.h"
#include "search/place_listing.h"
#include "storage/ezio.h"
#include "storage/text.h"

namespace kavo::cli {

namespace {

constexpr std::string_view kLsUsage =
    "usage: kavo ls PLACE\n"
    "\n"
    "Lists a place as the window's item list does, one row per item: name, kind, size in\n"
    "bytes, type, date-time (YYYY-MM-DD HH:MM:SS). Folders come first, then files, each\n"
    "sorted by name ignoring case.\n"
    "\n"
    "PLACE is one of:\n"
    "  a folder or drive     D:\\music, D: (or a host path such as /media/stick); kinds\n"
    "                        folder, file, zip\n"
    "  My Computer           the drives (kind drive; size is the total, type the drive\n"
    "                        kind), then the image collection\n"
    "  Archives              the image collections, one per drive kind (RM, HD, ND, CD)\n"
    "  Archives\\HD           the images of that kind (kind image; size is the drive's total)\n"
    "  Archives\\HD\\C:\\dir    a folder inside the image HD\\C, as the image stored it\n"
    "                        (the \":\" may be left out; HD\\C:\\dir is short for it)\n"
    "  ...\\a.zip[\\dir]       a zip archive kept in an image, or a directory inside it\n"
    "\n"
    "Hidden entries of real folders are listed unless the window's Hidden Files option is\n"
    "off. With --tsv the same fields are tab-separated, without the header.\n";

int RunLs(CommandContext& context, std::span<const std::string> args);

constexpr CommandSpec kLsSpec = {"ls", "list a folder, a drive, My Computer or an image folder",
                                 kLsUsage, RunLs};

// The settings key read through EzIO for the window's Hidden Files option.
constexpr std::string_view kHiddenFilesKey = "hf";

// The window's "Hidden Files" option; on when it was never set.
bool ShowsHiddenFiles(Prompter& prompter) {
  // The settings are opened for the current user, so the option comes from that user's records.
  EzIO settings(prompter, platform::UserName());
  // When SetStreamAs reports a nonzero result, hidden entries are shown.
  if (settings.SetStreamAs({}, 0)) return true;
  // Only the stored value "False", in any letter case, hides entries. A missing key falls back to
  // "True", and any other value, such as "no", still shows them.
  return !text::EqualsIgnoreCase(settings.GetValue(kHiddenFilesKey, "True"), "False");
}

// Turns a listing status other than kListed into a message and Fail's exit status. kDamaged prints
// the listing's own error text without the path. Any status not named here falls to the default
// case, which adds ": error" only when an error text is present.
int ListingFailed(CommandContext& context, const search::Place& place,
                  const search::PlaceListing& listing) {
  // Built once for every message. It uses ShownPath with the global options, so --host-paths
  // decides the form of the path.
  const std::string shown = ShownPath(context.options, place.path);
  switch (listing.status) {
    case search::ListStatus::kNotFound:
      return Fail(context, "no such place: " + shown);
    case search::ListStatus::kNotReady:
      return Fail(context, shown + " is not ready");
    case search::ListStatus::kAccessDenied:
      return Fail(context, "cannot open " + shown + ": access denied");
    case search::ListStatus::kNotAFolder:
      return Fail(context, shown + " is a file, not a folder");
    case search::ListStatus::kDamaged:
      return Fail(context, listing.error);
    default:
      return Fail(context, "cannot list " + shown +
                               (listing.error.empty() ? std::string() : ": " + listing.error));
  }
}

// A single "--" ends option parsing, so a PLACE that starts with "--" can follow it. A word with
// one leading dash is taken as a PLACE.
int RunLs(CommandContext& context, std::span<const std::string> args) {
  std::vector<std::string> words;
  bool optionsEnded = false;
  for (const std::string& arg : args) {
    if (!optionsEnded && arg == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && arg.starts_with("--")) {
      return UsageError(context, kLsSpec, "unknown option '" + arg + "'");
    } else {
      words.push_back(arg);
    }
  }
  // Zero words and two or more words both give this usage error.
  if (words.size() != 1) return UsageError(context, kLsSpec, "ls takes one PLACE");
  const std::optional<search::Place> place = search::ParsePlace(words[0]);
  // ParsePlace finds no place for the word, so the run stops before any listing is tried.
  if (!place) return Fail(context, "'" + words[0] + "' names no place: it is on no drive");

  search::PlaceListOptions options;
  // The Hidden Files option is read through the same prompter that the listing uses next.
  options.showHidden = ShowsHiddenFiles(context.prompter);
  options.userName = platform::UserName();
  const search::PlaceListing listing = search::ListPlace(*place, options, context.prompter);
  if (listing.status != search::ListStatus::kListed) {
    return ListingFailed(context, *place, listing);
  }
  std::vector<Row> rows;
  // A row with no size gets an empty Size cell, while a size of 0 prints "0". The cells follow the
  // order of the header passed to WriteRows.
  for (const search::PlaceRow& row : listing.rows) {
    rows.push_back({row.name, std::string(search::RowKindText(row.kind)),
                    row.size ? std::to_string(*row.size) : std::string(), row.type, row.dateTime});
  }
  // The header is dropped with --tsv, as the usage text says; the rows keep the listing's order.
  WriteRows(context.out, context.options.tsv, {"Name", "Kind", "Size", "Type", "Date modified"},
            rows);
  return kExitOk;
}

}  // namespace

// Registers the single "ls" command under the word, summary and usage in kLsSpec.
void RegisterLsCommands(CommandTable& table) { table.Add(kLsSpec); }

}  // namespace kavo::cli
