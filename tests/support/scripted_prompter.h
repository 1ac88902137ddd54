// A Prompter for tests: records everything shown and answers from a prepared script.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "storage/prompter.h"

namespace kavo::testing_support {

class ScriptedPrompter final : public Prompter {
 public:
  // Answers are taken in order; when the script runs out, a message gets its first button
  // and an input is cancelled.
  std::deque<MsgAnswer> answers;
  std::deque<std::optional<std::string>> inputs;

  std::vector<Message> shown;
  std::vector<InputRequest> asked;
  std::vector<std::string> statuses;
  int beeps = 0;

  MsgAnswer Show(const Message& message) override;
  std::optional<std::string> Input(const InputRequest& request) override;
  void Beep() override { ++beeps; }
  void Status(std::string_view text) override { statuses.emplace_back(text); }
};

}  // namespace kavo::testing_support
