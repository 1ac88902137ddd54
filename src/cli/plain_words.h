// The words of a command that takes no options of its own.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kavo::cli {

// Every argument is a word, except "--", which lets the words after it start with "--"; an
// argument starting with "--" before it is an unknown option (the error text), since a
// misspelt global option must not become a memo or a path.
std::optional<std::string> PlainWords(std::span<const std::string> args,
                                      std::vector<std::string>& words);

}  // namespace kavo::cli
