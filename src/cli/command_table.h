// The command words of `kavo` and what each runs. Each command group registers its words from
// its own file; RunKavo looks the word up here instead of comparing strings one by one.
#pragma once

#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/row_output.h"
#include "cli/terminal_prompter.h"

namespace kavo::cli {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;     // refused or failed; the message says why
constexpr int kExitUsage = 2;      // the command line itself is wrong
constexpr int kExitStopped = 130;  // stopped by Ctrl-C

struct GlobalOptions {
  std::string home;                 // --home: the program folder (host path)
  bool tsv = false;                 // machine output
  std::optional<MsgAnswer> answer;  // --yes / --no
  bool hostPaths = false;           // print host paths instead of logical ones
  bool help = false;
};

// What a command handler gets: the options, the streams and the prompter of this run.
struct CommandContext {
  const GlobalOptions& options;
  std::istream& in;
  std::ostream& out;
  std::ostream& err;
  TerminalPrompter& prompter;
};

// `args` are the words after the command word.
using CommandHandler = int (*)(CommandContext& context, std::span<const std::string> args);

struct CommandSpec {
  std::string_view word;
  std::string_view summary;  // one line for `kavo --help`
  std::string_view usage;    // the whole text for `kavo WORD --help`, ending with a line end
  CommandHandler run;
};

class CommandTable {
 public:
  void Add(const CommandSpec& spec);
  const CommandSpec* Find(std::string_view word) const;
  const std::vector<CommandSpec>& All() const { return specs_; }  // in registration order

 private:
  std::vector<CommandSpec> specs_;
};

// Every command group of the tool, registered in one table (built once).
const CommandTable& Commands();

// Writes the one line "kavo: MESSAGE; see 'kavo WORD --help'" to standard error; returns
// kExitUsage.
int UsageError(CommandContext& context, const CommandSpec& spec, std::string_view message);
// Writes "kavo: MESSAGE" to standard error; returns kExitFailed.
int Fail(CommandContext& context, std::string_view message);

// Splits a command's arguments into positional words and the value of its one option
// `option` (e.g. "--set"), which may stand anywhere before "--". An error text, or nothing.
std::optional<std::string> SplitOptionAndWords(std::span<const std::string> args,
                                               std::string_view option, std::string_view valueName,
                                               std::optional<std::string>& value,
                                               std::vector<std::string>& words);

// A logical path as the person asked to see it (--host-paths).
std::string ShownPath(const GlobalOptions& options, std::string_view logicalPath);
// How a path from ShownPath is written in a row: a host path is text, "\" and all.
CellKind ShownPathKind(const GlobalOptions& options);

}  // namespace kavo::cli
