// The `kavo` command-line tool as a function, so that tests run commands in-process.
#pragma once

#include <iosfwd>
#include <span>
#include <string>

namespace kavo::cli {

// Runs one `kavo` invocation. `args` are the words after the program name. Results go to
// `out`, messages to `err`; questions are asked on `in` only when it is the terminal's
// standard input. Returns the exit status (see command_table.h).
int RunKavo(std::span<const std::string> args, std::istream& in, std::ostream& out,
            std::ostream& err);

}  // namespace kavo::cli
