// How core operations talk to the person: messages, questions, text input, beeps, status.
// The window answers with dialogs, the command-line tool on the terminal, tests with a script.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kavo {

enum class MsgIcon { kNone, kCritical, kQuestion, kWarning, kInformation };
enum class MsgButtons { kOk, kOkCancel, kAbortRetryIgnore, kYesNoCancel, kYesNo, kRetryCancel };
// Values as the message box returns them, so they can travel as numbers in command texts.
enum class MsgAnswer {
  kOk = 1,
  kCancel = 2,
  kAbort = 3,
  kRetry = 4,
  kIgnore = 5,
  kYes = 6,
  kNo = 7
};

struct Message {
  std::string text;
  std::string title;
  MsgIcon icon = MsgIcon::kNone;
  MsgButtons buttons = MsgButtons::kOk;
};

struct InputRequest {
  std::string prompt;
  std::string title;
  std::string initial;
  bool secret = false;  // a password: never echoed, never logged
};

// A message from a message-box style number as command texts carry it: buttons in the low
// three bits (0 OK ... 5 Retry/Cancel), the icon in 16 (critical), 32 (question),
// 48 (warning) or 64 (information).
Message MessageFromStyle(std::string text, int style, std::string title = {});

class Prompter {
 public:
  virtual ~Prompter() = default;
  virtual MsgAnswer Show(const Message& message) = 0;
  // The text typed, or nothing when the person cancelled.
  virtual std::optional<std::string> Input(const InputRequest& request) = 0;
  virtual void Beep() = 0;
  virtual void Status(std::string_view text) = 0;
};

// Answers every question with its first button, cancels inputs and shows nothing: for work
// that runs where nobody can answer.
class SilentPrompter final : public Prompter {
 public:
  MsgAnswer Show(const Message& message) override;
  std::optional<std::string> Input(const InputRequest&) override { return std::nullopt; }
  void Beep() override {}
  void Status(std::string_view) override {}
};

}  // namespace kavo
