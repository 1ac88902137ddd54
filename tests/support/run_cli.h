// Runs the command-line tool in this process with given arguments and input, catching
// what it writes.
#pragma once

#include <sstream>
#include <string>
#include <vector>

namespace kavo::testing_support {

struct RunResult {
  int code = -1;
  std::string out;
  std::string err;
};

RunResult RunCli(const std::vector<std::string>& args, const std::string& input = {});

// The same, with standard error written into `errBuffer` (a test's own buffer can act on
// what is flushed); `err` of the result is its text.
RunResult RunCli(const std::vector<std::string>& args, std::stringbuf& errBuffer);

// The lines of a run's output, without their line breaks.
std::vector<std::string> Lines(const std::string& text);

}  // namespace kavo::testing_support
