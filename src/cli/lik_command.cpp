// `kavo lik`: what a search text expands to, the pattern list the search tests names with.
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "cli/command_groups.h"
#include "search/search_patterns.h"
#include "storage/text.h"

namespace kavo::cli {

namespace {

constexpr std::string_view kLikUsage =
    "usage: kavo lik TEXT [--plain]\n"
    "\n"
    "Prints the pattern list a search text expands to, on one line, patterns separated by\n"
    "\";\". By default the search box's expansion (wild cards and smart extensions on, the text\n"
    "lower-cased and trimmed as a search does): abc gives *abc*, .mp3wma gives *.mp3;*.wma,\n"
    "song.mp3wmaogg gives *song*.mp3;*song*.wma;*song*.ogg, and a filter such as\n"
    "\"Music (*.mp3;*.wma)\" gives its own patterns.\n"
    "With --plain, the expansion of the phrase boxes: \";\" means Or, \"+\" means And, and every\n"
    "term gets \"*\" on both sides unless written in double quotes (a;b+c gives *a*;*b*+*c*).\n"
    "Put \"--\" before a TEXT that starts with \"--\".\n";

int RunLik(CommandContext& context, std::span<const std::string> args);

constexpr CommandSpec kLikSpec = {"lik", "print the pattern list a search text expands to",
                                  kLikUsage, RunLik};

// Trims only spaces, not tabs or other blanks; a text of nothing but spaces gives an empty view.
// Example: "  ab " gives first = 2 and last = 3, so substr(2, 2) is "ab".
std::string_view TrimBlanks(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// A single "--" ends option parsing, so "--plain" after it counts as the TEXT. A word with one
// leading dash, such as "-x", is taken as TEXT because only "--" words are checked as options. A
// second TEXT word is a usage error, not joined to the first.
int RunLik(CommandContext& context, std::span<const std::string> args) {
  bool plain = false;
  bool optionsEnded = false;
  std::optional<std::string> text;
  for (const std::string& arg : args) {
    if (!optionsEnded && arg == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && arg == "--plain") {
      plain = true;
    } else if (!optionsEnded && arg.starts_with("--")) {
      return UsageError(context, kLikSpec, "unknown option '" + arg + "'");
    } else if (text) {
      return UsageError(context, kLikSpec, "lik takes one TEXT (quote a text with blanks)");
    } else {
      text = arg;
    }
  }
  if (!text) return UsageError(context, kLikSpec, "lik needs a TEXT");
  // With --plain the text goes to the expansion exactly as typed. Otherwise TrimBlanks runs before
  // text::Fold, so spaces at the ends never reach the search expansion.
  const std::string patterns =
      plain ? search::PlainExpansion(*text)
            : search::SmartExpansion(text::Fold(TrimBlanks(*text)), true, true);
  // The pattern list is written as a single line, with no header and no column layout, so --tsv
  // changes nothing here.
  context.out << patterns << "\n";
  return kExitOk;
}

}  // namespace

// Registers the single "lik" command under the word, summary and usage in kLikSpec.
void RegisterLikCommands(CommandTable& table) { table.Add(kLikSpec); }

}  // namespace kavo::cli
