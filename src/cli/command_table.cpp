/*
 * Collects the command specs that each group's register function adds, builds one table of them
 * once in Commands(), and finds a spec by its word. UsageError and Fail end the prompter's status
 * line, write one line to standard error and return their exit code. ShownPath and ShownPathKind
 * decide how paths appear in output rows, and SplitOptionAndWords parses a command's words and its
 * one option.
 */
#include "cli/command_table.h"

#include <algorithm>
#include <ostream>

#include "cli/command_groups.h"
#include "platform/paths.h"

namespace kavo::cli {

void CommandTable::Add(const CommandSpec& spec) { specs_.push_back(spec); }

// A linear search that returns the first spec with that word. The pointer stays valid while specs_
// is not added to, which holds for the const table from Commands().
const CommandSpec* CommandTable::Find(std::string_view word) const {
  const auto it = std::find_if(specs_.begin(), specs_.end(),
                               [word](const CommandSpec& spec) { return spec.word == word; });
  return it == specs_.end() ? nullptr : &*it;
}

const CommandTable& Commands() {
  // The lambda runs once, on the first call, and its registration order is the order All()
  // returns.
  static const CommandTable table = [] {
    CommandTable built;
    RegisterRecordCommands(built);
    RegisterDrivesCommands(built);
    RegisterImageCommands(built);
    RegisterLsCommands(built);
    RegisterLikCommands(built);
    RegisterFindCommands(built);
    RegisterSplitCommands(built);
    RegisterCryptCommands(built);
    RegisterRecoverCommands(built);
    RegisterMemoCommands(built);
    RegisterPickCommands(built);
    RegisterBackupCommands(built);
    return built;
  }();
  return table;
}

int UsageError(CommandContext& context, const CommandSpec& spec, std::string_view message) {
  // The status line is ended first so the message starts on a line of its own.
  context.prompter.EndStatusLine();
  context.err << "kavo: " << message << "; see 'kavo " << spec.word << " --help'\n";
  return kExitUsage;
}

int Fail(CommandContext& context, std::string_view message) {
  context.prompter.EndStatusLine();
  context.err << "kavo: " << message << "\n";
  return kExitFailed;
}

std::string ShownPath(const GlobalOptions& options, std::string_view logicalPath) {
  // With --host-paths, a path that ToHostPath cannot convert is still shown in its logical form.
  if (options.hostPaths) {
    if (std::optional<std::string> host = platform::ToHostPath(logicalPath)) return *host;
  }
  return std::string(logicalPath);
}

CellKind ShownPathKind(const GlobalOptions& options) {
  return options.hostPaths ? CellKind::kText : CellKind::kLogicalPath;
}

}  // namespace kavo::cli

namespace kavo::cli {

std::optional<std::string> SplitOptionAndWords(std::span<const std::string> args,
                                               std::string_view option, std::string_view valueName,
                                               std::optional<std::string>& value,
                                               std::vector<std::string>& words) {
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (optionsEnded || !arg.starts_with("--")) {
      words.push_back(arg);
    } else if (arg == "--") {
      optionsEnded = true;
    } else if (arg == option) {
      // The value is the next argument even if it starts with "--", and a repeated option keeps
      // its last value.
      if (i + 1 >= args.size()) return std::string(option) + " needs " + std::string(valueName);
      value = args[++i];
    } else {
      return "unknown option '" + arg + "'";
    }
  }
  return std::nullopt;
}

}  // namespace kavo::cli
