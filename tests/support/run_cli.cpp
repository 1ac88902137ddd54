/*
 * Runs the tool's entry point in this process with string streams for input, output and error, and
 * splits the captured text into lines.
 */
#include "support/run_cli.h"

#include <ostream>

#include "cli/kavo_cli.h"

namespace kavo::testing_support {
namespace {

RunResult Run(const std::vector<std::string>& args, const std::string& input,
              std::stringbuf& errBuffer) {
  std::istringstream in(input);
  std::ostringstream out;
  // Errors go straight into the caller's buffer, so a test's own stringbuf subclass sees each
  // flush as it happens.
  std::ostream err(&errBuffer);
  RunResult result;
  result.code = cli::RunKavo(args, in, out, err);
  result.out = out.str();
  result.err = errBuffer.str();
  return result;
}

}  // namespace

RunResult RunCli(const std::vector<std::string>& args, const std::string& input) {
  std::stringbuf errBuffer;
  return Run(args, input, errBuffer);
}

RunResult RunCli(const std::vector<std::string>& args, std::stringbuf& errBuffer) {
  return Run(args, {}, errBuffer);
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // getline drops each line break; a final unterminated line still counts, and a trailing break
  // adds no empty line.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace kavo::testing_support
