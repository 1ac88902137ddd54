/*
 * Logs every message and input request, then replies from the front of the scripted queues, using
 * each answer once.
 */
#include "support/scripted_prompter.h"

namespace kavo::testing_support {

MsgAnswer ScriptedPrompter::Show(const Message& message) {
  shown.push_back(message);
  if (!answers.empty()) {
    const MsgAnswer answer = answers.front();
    answers.pop_front();
    return answer;
  }
  // With no answer left, the reply is whatever SilentPrompter gives for the same message.
  return SilentPrompter().Show(message);
}

std::optional<std::string> ScriptedPrompter::Input(const InputRequest& request) {
  asked.push_back(request);
  if (inputs.empty()) return std::nullopt;
  std::optional<std::string> text = std::move(inputs.front());
  inputs.pop_front();
  return text;
}

}  // namespace kavo::testing_support
