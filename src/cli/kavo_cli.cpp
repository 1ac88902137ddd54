#include "cli/kavo_cli.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string_view>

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

// Parses the global options in front of the command word. Returns the index of the command
// word (args.size() when there is none), or an error text in `error`.
std::size_t ParseGlobalOptions(std::span<const std::string> args, GlobalOptions& options,
                               std::string& error) {
  std::size_t i = 0;
  for (; i < args.size() && args[i].starts_with("-"); ++i) {
    const GlobalOptionSpec* spec = FindGlobalOption(args[i]);
    if (!spec) {
      error = "unknown option '" + args[i] + "'";
      return i;
    }
    std::string_view value;
    if (!spec->argument.empty()) {
      if (i + 1 >= args.size()) {
        error = std::string(spec->name) + " needs " + std::string(spec->argument);
        return i;
      }
      value = args[++i];
    }
    error = spec->apply(options, value);
    if (!error.empty()) return i;
  }
  return i;
}

void WriteUsage(std::ostream& out) {
  out << "usage: kavo [GLOBAL OPTIONS] COMMAND [ARGS]\n\nGlobal options:\n";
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
  out << "\nRun 'kavo COMMAND --help' for the usage of a command.\n"
         "Exit status: 0 done, 1 refused or failed, 2 usage error, 130 stopped by Ctrl-C.\n";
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
  const std::size_t commandAt = ParseGlobalOptions(args, options, error);
  if (!error.empty()) {
    err << "kavo: " << error << "\nRun 'kavo --help' for usage.\n";
    return kExitUsage;
  }
  ApplyHome(options);
  if (commandAt == args.size()) {
    if (options.help) {
      WriteUsage(out);
      return kExitOk;
    }
    err << "kavo: no command given\n";
    WriteUsage(err);
    return kExitUsage;
  }
  const CommandSpec* spec = Commands().Find(args[commandAt]);
  if (!spec) {
    err << "kavo: unknown command '" << args[commandAt] << "'\nRun 'kavo --help' for the list of "
        << "commands.\n";
    return kExitUsage;
  }
  return RunCommand(*spec, args.subspan(commandAt + 1), options, in, out, err);
}

}  // namespace kavo::cli
