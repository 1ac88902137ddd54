#include "cli/kavo_cli.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string_view>
#include <vector>

#include "cli/command_table.h"
#include "cli/terminal_prompter.h"

namespace kavo::cli {

namespace {

// Applies one global option; returns an error text, empty when fine.
using ApplyOption = std::string (*)(GlobalOptions& options, std::string_view value);

struct GlobalOptionSpec {
  std::string_view name;
  std::string_view argument;  // empty for a flag
  std::string_view help;
  ApplyOption apply;
};

std::string SetAnswer(GlobalOptions& options, MsgAnswer answer) {
  if (options.answer && *options.answer != answer) return "--yes and --no exclude each other";
  options.answer = answer;
  return {};
}

constexpr GlobalOptionSpec kGlobalOptions[] = {
    {"--home", "DIR", "the program folder that holds the record sets (default: KAVO_HOME)",
     [](GlobalOptions& o, std::string_view value) -> std::string {
       if (value.empty()) return "--home needs a folder";
       o.home = value;
       return {};
     }},
    {"--tsv", "", "machine output: tab-separated rows, no header, no alignment",
     [](GlobalOptions& o, std::string_view) -> std::string {
       o.tsv = true;
       return {};
     }},
    {"--yes", "", "answer Yes (or OK) to every question when there is no terminal",
     [](GlobalOptions& o, std::string_view) { return SetAnswer(o, MsgAnswer::kYes); }},
    {"--no", "", "answer No (or Cancel) to every question when there is no terminal",
     [](GlobalOptions& o, std::string_view) { return SetAnswer(o, MsgAnswer::kNo); }},
    {"--host-paths", "", "print host paths instead of logical C:\\... paths",
     [](GlobalOptions& o, std::string_view) -> std::string {
       o.hostPaths = true;
       return {};
     }},
    {"--help", "", "print this usage, or a command's usage after the command word",
     [](GlobalOptions& o, std::string_view) -> std::string {
       o.help = true;
       return {};
     }},
};

const GlobalOptionSpec* FindGlobalOption(std::string_view name) {
  for (const GlobalOptionSpec& spec : kGlobalOptions) {
    if (spec.name == name) return &spec;
  }
  return nullptr;
}

// One global option at args[i] (its value, if any, at args[i + 1]); returns how many words it
// took, or 0 when args[i] is no global option. An error text goes to `error`.
std::size_t TakeGlobalOption(std::span<const std::string> args, std::size_t i,
                             GlobalOptions& options, std::string& error) {
  const GlobalOptionSpec* spec = FindGlobalOption(args[i]);
  if (!spec) return 0;
  std::string_view value;
  if (!spec->argument.empty()) {
    if (i + 1 >= args.size()) {
      error = std::string(spec->name) + " needs " + std::string(spec->argument);
      return 1;
    }
    value = args[i + 1];
  }
  error = spec->apply(options, value);
  return spec->argument.empty() ? 1 : 2;
}

struct SplitCommandLine {
  std::optional<std::string> command;  // the command word
  std::vector<std::string> commandArgs;
};

// Takes the global options out of the whole line: they may stand before or after the command
// word and its arguments, but not after a "--", which hands every later word to the command.
// Before the command word every "-" word must be a global option. "--help" after the command
// word is the command's own.
SplitCommandLine SplitGlobalOptions(std::span<const std::string> args, GlobalOptions& options,
                                    std::string& error) {
  SplitCommandLine line;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size() && error.empty();) {
    const std::string& arg = args[i];
    const bool commandHelp = line.command && arg == "--help";
    if (!optionsEnded && !commandHelp) {
      if (const std::size_t taken = TakeGlobalOption(args, i, options, error)) {
        i += taken;
        continue;
      }
    }
    if (!line.command && arg.starts_with("-")) {
      error = "unknown option '" + arg + "'";
    } else if (!line.command) {
      line.command = arg;
    } else {
      optionsEnded = optionsEnded || arg == "--";
      line.commandArgs.push_back(arg);
    }
    ++i;
  }
  return line;
}

constexpr std::string_view kUsageNotes =
    "\nGlobal options may also follow the command and its arguments, though not after \"--\".\n"
    "\n"
    "Rows are one line each. In names, values and host paths a backslash is shown as \\\\,\n"
    "a TAB as \\t, a line feed as \\n, a CR as \\r and any other control character as\n"
    "\\xHH (two hex digits). Logical paths (C:\\...) are shown as they are: there \"\\\"\n"
    "only separates names, and a name holding a control character or \"\\\" shows the same\n"
    "stand-in character as in the window.\n"
    "\n"
    "Environment:\n"
    "  KAVO_HOME       the program folder, as --home\n"
    "  KAVO_DRIVES     host folders as drives, \";\"-separated LETTER:=/host/folder items,\n"
    "                  each optionally followed by :KIND (UN, RM, HD, ND, CD or RAM), e.g.\n"
    "                  \"D:=/srv/data;E:=/media/stick:RM\". These letters are taken before the\n"
    "                  mounts get theirs. An item not of this form is ignored with a warning.\n"
    "\n"
    "Run 'kavo COMMAND --help' for the usage of a command.\n"
    "Exit status: 0 done, 1 refused or failed, 2 usage error, 130 stopped by Ctrl-C.\n";

void WriteUsage(std::ostream& out) {
  out << "usage: kavo [GLOBAL OPTIONS] COMMAND [ARGS] [GLOBAL OPTIONS]\n\nGlobal options:\n";
  for (const GlobalOptionSpec& spec : kGlobalOptions) {
    std::string left = std::string(spec.name);
    if (!spec.argument.empty()) left += " " + std::string(spec.argument);
    out << "  " << left << std::string(left.size() < 16 ? 16 - left.size() : 1, ' ') << spec.help
        << "\n";
  }
  out << "\nCommands:\n";
  for (const CommandSpec& spec : Commands().All()) {
    out << "  " << spec.word << std::string(spec.word.size() < 16 ? 16 - spec.word.size() : 1, ' ')
        << spec.summary << "\n";
  }
  out << kUsageNotes;
}

// The command's own "--help", before a "--" that ends its options.
bool AsksForHelp(std::span<const std::string> commandArgs) {
  for (const std::string& arg : commandArgs) {
    if (arg == "--") return false;
    if (arg == "--help") return true;
  }
  return false;
}

// KAVO_HOME is what the platform layer reads; it must be set before anything touches the
// program folder. A relative folder is made absolute so that it maps to a logical path.
void ApplyHome(const GlobalOptions& options) {
  if (options.home.empty()) return;
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(options.home, ec);
  setenv("KAVO_HOME", ec ? options.home.c_str() : absolute.c_str(), 1);
}

TerminalSettings SettingsFor(const GlobalOptions& options, const std::istream& in,
                             const std::ostream& err) {
  // Only the real standard streams can be the terminal: a test that passes its own streams
  // never gets asked, even when run from a terminal.
  TerminalSettings settings;
  settings.interactive = &in == &std::cin && isatty(STDIN_FILENO) == 1;
  settings.errIsTerminal = &err == &std::cerr && isatty(STDERR_FILENO) == 1;
  settings.answer = options.answer;
  return settings;
}

int RunCommand(const CommandSpec& spec, std::span<const std::string> commandArgs,
               const GlobalOptions& options, std::istream& in, std::ostream& out,
               std::ostream& err) {
  if (options.help || AsksForHelp(commandArgs)) {
    out << spec.usage;
    return kExitOk;
  }
  TerminalPrompter prompter(in, err, SettingsFor(options, in, err));
  CommandContext context{options, in, out, err, prompter};
  return spec.run(context, commandArgs);
}

}  // namespace

int RunKavo(std::span<const std::string> args, std::istream& in, std::ostream& out,
            std::ostream& err) {
  GlobalOptions options;
  std::string error;
  const SplitCommandLine line = SplitGlobalOptions(args, options, error);
  if (!error.empty()) {
    err << "kavo: " << error << "; see 'kavo --help'\n";
    return kExitUsage;
  }
  ApplyHome(options);
  if (!line.command) {
    if (options.help) {
      WriteUsage(out);
      return kExitOk;
    }
    err << "kavo: no command given; see 'kavo --help'\n";
    return kExitUsage;
  }
  const CommandSpec* spec = Commands().Find(*line.command);
  if (!spec) {
    err << "kavo: unknown command '" << *line.command << "'; see 'kavo --help'\n";
    return kExitUsage;
  }
  return RunCommand(*spec, line.commandArgs, options, in, out, err);
}

}  // namespace kavo::cli
