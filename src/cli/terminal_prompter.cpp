/*
 * Implements the command-line Prompter. Messages go to the error stream, and each question is
 * either asked on the terminal, where the reply is matched against a whole label or its first
 * letter, or answered without asking from the --yes/--no setting or the first button. Button sets
 * are fixed Choice tables, and the first entry of each is the default for Enter, for a terminal
 * that went away and for unattended runs. A status line is drawn by returning to the start of the
 * line and overwriting it; statusOpen_ lets Show, Input and the destructor close it with a newline
 * before anything else is written.
 */
#include "cli/terminal_prompter.h"

#include <termios.h>
#include <unistd.h>

#include <istream>
#include <ostream>
#include <span>

#include "storage/text.h"

namespace kavo::cli {

namespace {

struct Choice {
  std::string_view label;  // the first letter is the key; unique within one set
  MsgAnswer answer;
};

constexpr Choice kOkChoices[] = {{"OK", MsgAnswer::kOk}};
constexpr Choice kOkCancelChoices[] = {{"OK", MsgAnswer::kOk}, {"Cancel", MsgAnswer::kCancel}};
constexpr Choice kAbortRetryIgnoreChoices[] = {
    {"Abort", MsgAnswer::kAbort}, {"Retry", MsgAnswer::kRetry}, {"Ignore", MsgAnswer::kIgnore}};
constexpr Choice kYesNoCancelChoices[] = {
    {"Yes", MsgAnswer::kYes}, {"No", MsgAnswer::kNo}, {"Cancel", MsgAnswer::kCancel}};
constexpr Choice kYesNoChoices[] = {{"Yes", MsgAnswer::kYes}, {"No", MsgAnswer::kNo}};
constexpr Choice kRetryCancelChoices[] = {{"Retry", MsgAnswer::kRetry},
                                          {"Cancel", MsgAnswer::kCancel}};

// The final return covers a value outside the listed enumerators, which a switch over every case
// still lets through.
std::span<const Choice> ChoicesOf(MsgButtons buttons) {
  switch (buttons) {
    case MsgButtons::kOk:
      return kOkChoices;
    case MsgButtons::kOkCancel:
      return kOkCancelChoices;
    case MsgButtons::kAbortRetryIgnore:
      return kAbortRetryIgnoreChoices;
    case MsgButtons::kYesNoCancel:
      return kYesNoCancelChoices;
    case MsgButtons::kYesNo:
      return kYesNoChoices;
    case MsgButtons::kRetryCancel:
      return kRetryCancelChoices;
  }
  return kOkChoices;
}

// The answer a reply names: the whole label or its first letter, in any case; an empty reply
// takes the first button, as Enter does in a message box.
std::optional<MsgAnswer> MatchReply(std::string_view reply, std::span<const Choice> choices) {
  while (!reply.empty() && (reply.back() == ' ' || reply.back() == '\r')) reply.remove_suffix(1);
  while (!reply.empty() && reply.front() == ' ') reply.remove_prefix(1);
  // Enter with nothing typed: for Yes/No/Cancel an empty reply means Yes.
  if (reply.empty()) return choices.front().answer;
  for (const Choice& choice : choices) {
    // Choices are tried in table order and the first match wins. Because first letters are unique
    // in a set, 'r' in Abort/Retry/Ignore can only mean Retry.
    if (text::EqualsIgnoreCase(reply, choice.label) ||
        text::EqualsIgnoreCase(reply, choice.label.substr(0, 1))) {
      return choice.answer;
    }
  }
  // An unrecognised reply makes AskOnTerminal ask again.
  return std::nullopt;
}

std::string_view LabelOf(MsgAnswer answer, std::span<const Choice> choices) {
  for (const Choice& choice : choices) {
    if (choice.answer == answer) return choice.label;
  }
  // Empty when the answer is not in the set; the log line then shows only the arrow.
  return {};
}

// Message texts are written for a dialog, with CR LF line ends; a terminal wants LF.
std::string ForTerminal(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Only the CR of a CR LF pair is dropped: "a\r\nb" becomes "a\nb", while a lone CR stays.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out.push_back(text[i]);
  }
  return out;
}

std::string Heading(std::string_view title, std::string_view text) {
  return title.empty() ? ForTerminal(text) : ForTerminal(title) + ": " + ForTerminal(text);
}

// Turns terminal echo off for a password and back on, whatever happens in between.
class EchoOff {
 public:
  EchoOff() {
    // When standard input is not a terminal, tcgetattr fails and nothing changes; active_ stays
    // false, so the destructor restores nothing.
    if (tcgetattr(STDIN_FILENO, &saved_) != 0) return;
    termios quiet = saved_;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    // TCSAFLUSH also discards input typed before the prompt, so earlier keystrokes do not end up
    // in the password.
    active_ = tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
  }
  ~EchoOff() {
    if (active_) tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_);
  }
  EchoOff(const EchoOff&) = delete;
  EchoOff& operator=(const EchoOff&) = delete;

 private:
  termios saved_{};
  bool active_ = false;
};

}  // namespace

TerminalPrompter::TerminalPrompter(std::istream& in, std::ostream& err, TerminalSettings settings)
    : in_(in), err_(err), settings_(settings) {}

// Closes any open status line so the shell prompt does not start in the middle of it.
TerminalPrompter::~TerminalPrompter() { EndStatusLine(); }

MsgAnswer TerminalPrompter::Show(const Message& message) {
  EndStatusLine();
  err_ << Heading(message.title, message.text) << "\n";
  // An OK-only message is information: nothing is read, even on a terminal.
  if (message.buttons == MsgButtons::kOk) return MsgAnswer::kOk;
  if (settings_.interactive) return AskOnTerminal(message);
  const MsgAnswer answer = UnattendedAnswer(message.buttons);
  err_ << "-> " << LabelOf(answer, ChoicesOf(message.buttons)) << "\n";  // for the log
  return answer;
}

MsgAnswer TerminalPrompter::AskOnTerminal(const Message& message) {
  const std::span<const Choice> choices = ChoicesOf(message.buttons);
  while (true) {
    for (std::size_t i = 0; i < choices.size(); ++i) {
      // Draws, for example, "[Y]es/[N]o/[C]ancel (Enter: Yes)? ".
      err_ << (i > 0 ? "/" : "") << "[" << choices[i].label.front() << "]"
           << choices[i].label.substr(1);
    }
    err_ << " (Enter: " << choices.front().label << ")? " << std::flush;
    const std::optional<std::string> reply = ReadLine(false);
    // At end of input, this falls back to the unattended answer instead of repeating the question
    // forever.
    if (!reply) return UnattendedAnswer(message.buttons);  // the terminal went away
    if (const std::optional<MsgAnswer> answer = MatchReply(*reply, choices)) return *answer;
  }
}

MsgAnswer TerminalPrompter::UnattendedAnswer(MsgButtons buttons) const {
  const std::span<const Choice> choices = ChoicesOf(buttons);
  // Any stored answer other than kYes counts as no, so --no on an OK/Cancel question gives Cancel.
  if (settings_.answer) {
    const bool yes = *settings_.answer == MsgAnswer::kYes;
    switch (buttons) {
      case MsgButtons::kYesNo:
      case MsgButtons::kYesNoCancel:
        return yes ? MsgAnswer::kYes : MsgAnswer::kNo;
      case MsgButtons::kOkCancel:
        return yes ? MsgAnswer::kOk : MsgAnswer::kCancel;
      default:
        break;
    }
  }
  return choices.front().answer;
}

std::optional<std::string> TerminalPrompter::Input(const InputRequest& request) {
  EndStatusLine();
  if (!settings_.interactive) {
    err_ << Heading(request.title, request.prompt) << "\n-> cancelled: no terminal to answer\n";
    return std::nullopt;
  }
  err_ << Heading(request.title, request.prompt);
  // The initial value is shown in brackets as the default, except for secret input, where it would
  // be displayed in clear.
  if (!request.secret && !request.initial.empty()) err_ << " [" << request.initial << "]";
  err_ << ": " << std::flush;
  std::optional<std::string> line = ReadLine(request.secret);
  if (request.secret) err_ << "\n";  // the Enter was not echoed
  // Enter alone accepts the initial value. End of input gives nothing, which the caller takes as
  // cancelled.
  if (line && line->empty()) return request.initial;
  return line;
}

std::optional<std::string> TerminalPrompter::ReadLine(bool secret) {
  std::optional<EchoOff> echoOff;
  // Echo is off only around the getline below; the optional's destructor restores it on every
  // return path.
  if (secret) echoOff.emplace();
  std::string line;
  if (!std::getline(in_, line)) return std::nullopt;
  // A line that ended in CR LF loses its CR here.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

void TerminalPrompter::Beep() {
  if (settings_.errIsTerminal) err_ << '\a' << std::flush;
}

void TerminalPrompter::Status(std::string_view text) {
  if (!settings_.errIsTerminal) return;
  // The CR returns to column 0 and ESC [K erases whatever a longer earlier status left to the
  // right.
  err_ << '\r' << ForTerminal(text) << "\x1b[K" << std::flush;  // overwrite the last status
  statusOpen_ = true;
}

void TerminalPrompter::EndStatusLine() {
  if (!statusOpen_) return;
  err_ << "\n";
  statusOpen_ = false;
}

}  // namespace kavo::cli
