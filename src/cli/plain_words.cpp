/*
 * Collects arguments as words and stops at the first "--" option with an error. A bare "--" is
 * dropped and makes every later argument a word.
 */
#include "cli/plain_words.h"

namespace kavo::cli {

std::optional<std::string> PlainWords(std::span<const std::string> args,
                                      std::vector<std::string>& words) {
  bool optionsEnded = false;
  for (const std::string& arg : args) {
    if (optionsEnded || !arg.starts_with("--")) {
      words.push_back(arg);
    } else if (arg == "--") {
      optionsEnded = true;
    } else {
      // Words gathered before the bad option stay in `words`.
      return "unknown option '" + arg + "'";
    }
  }
  return std::nullopt;
}

}  // namespace kavo::cli
