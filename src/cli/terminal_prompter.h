// The command-line tool's Prompter: messages on standard error, questions on the terminal
// when there is one, else the --yes/--no answer, else the question's default.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "storage/prompter.h"

namespace kavo::cli {

struct TerminalSettings {
  bool interactive = false;    // `in` is the terminal: questions and inputs are asked there
  bool errIsTerminal = false;  // `err` is the terminal: beeps and status lines are shown
  // --yes / --no: the answer to Yes/No and OK/Cancel questions when nobody can be asked.
  // Other questions (Retry/Cancel, Abort/Retry/Ignore) still take their default, so that a
  // script never retries a failing step forever.
  std::optional<MsgAnswer> answer;
};

class TerminalPrompter final : public Prompter {
 public:
  TerminalPrompter(std::istream& in, std::ostream& err, TerminalSettings settings);
  ~TerminalPrompter() override;
  TerminalPrompter(const TerminalPrompter&) = delete;
  TerminalPrompter& operator=(const TerminalPrompter&) = delete;

  MsgAnswer Show(const Message& message) override;
  std::optional<std::string> Input(const InputRequest& request) override;
  void Beep() override;
  void Status(std::string_view text) override;

  // Ends a status line that is still open, so that the next message starts on its own line.
  void EndStatusLine();

 private:
  MsgAnswer AskOnTerminal(const Message& message);
  MsgAnswer UnattendedAnswer(MsgButtons buttons) const;
  std::optional<std::string> ReadLine(bool secret);

  std::istream& in_;
  std::ostream& err_;
  TerminalSettings settings_;
  bool statusOpen_ = false;
};

}  // namespace kavo::cli
