/*
 * Tests TerminalPrompter, which asks the program's questions on text streams. Show prints a
 * message and picks an answer, Input reads a line, and Beep and Status write only when the error
 * stream is a terminal. Settings fills TerminalSettings with whether input is interactive, whether
 * standard error is a terminal, and the --yes or --no answer. When input is not interactive,
 * answers come from that option or the first button, and the input stream is never read. Status
 * lines are redrawn in place until a message or the prompter's end closes them.
 */
#include "cli/terminal_prompter.h"

#include <gtest/gtest.h>

#include <sstream>

namespace kavo::cli {
namespace {

TerminalSettings Settings(bool interactive, bool errIsTerminal,
                          std::optional<MsgAnswer> answer = std::nullopt) {
  TerminalSettings settings;
  settings.interactive = interactive;
  settings.errIsTerminal = errIsTerminal;
  settings.answer = answer;
  return settings;
}

// One unattended question: the buttons, the --yes or --no answer if any, and what Show must
// return.
struct Unattended {
  MsgButtons buttons;
  std::optional<MsgAnswer> option;  // --yes / --no
  MsgAnswer expected;
  const char* why;
};
// --yes and --no are mapped onto the buttons: on OK/Cancel they mean OK and Cancel. For
// Retry/Cancel, Abort/Retry/Ignore and a lone OK, the option is set aside and the first button is
// taken.
const Unattended kUnattendedCases[] = {
    {MsgButtons::kYesNo, std::nullopt, MsgAnswer::kYes, "default is the first button"},
    {MsgButtons::kYesNo, MsgAnswer::kNo, MsgAnswer::kNo, "--no"},
    {MsgButtons::kYesNoCancel, MsgAnswer::kNo, MsgAnswer::kNo, "--no is No, not Cancel"},
    {MsgButtons::kYesNoCancel, MsgAnswer::kYes, MsgAnswer::kYes, "--yes"},
    {MsgButtons::kOkCancel, MsgAnswer::kNo, MsgAnswer::kCancel, "--no cancels"},
    {MsgButtons::kOkCancel, MsgAnswer::kYes, MsgAnswer::kOk, "--yes is OK"},
    {MsgButtons::kRetryCancel, MsgAnswer::kNo, MsgAnswer::kRetry, "not a Yes/No question"},
    {MsgButtons::kAbortRetryIgnore, MsgAnswer::kYes, MsgAnswer::kAbort, "default: Abort"},
    {MsgButtons::kOk, MsgAnswer::kNo, MsgAnswer::kOk, "a plain message"},
};

TEST(TerminalPrompterTest, UnattendedQuestionsTakeTheOptionOrTheDefault) {
  for (const Unattended& c : kUnattendedCases) {
    SCOPED_TRACE(c.why);
    // The stream holds a reply, so any read would move its position.
    std::istringstream in("n\n");  // not the terminal: must not be read
    std::ostringstream err;
    TerminalPrompter prompter(in, err, Settings(false, false, c.option));
    EXPECT_EQ(prompter.Show({"Replace the file?", "Copy", MsgIcon::kQuestion, c.buttons}),
              c.expected);
    // Even unattended, the question is printed, with its title in front.
    EXPECT_TRUE(err.str().starts_with("Copy: Replace the file?\n")) << err.str();
    // tellg stays at 0 only if nothing was read from in.
    EXPECT_EQ(in.tellg(), 0) << "stdin untouched";
  }
}

struct Reply {
  const char* typed;
  MsgAnswer expected;
  const char* why;
};
// Replies match by first letter or by whole word in any case. An empty line takes the first
// button, an unknown reply is asked again, and end of input takes the --no set in the settings
// below.
const Reply kReplies[] = {
    {"n\n", MsgAnswer::kNo, "first letter"},
    {"CANCEL\n", MsgAnswer::kCancel, "whole word, any case"},
    {"\n", MsgAnswer::kYes, "Enter takes the first button"},
    {"maybe\ny\n", MsgAnswer::kYes, "asks again after a reply it does not know"},
    {"", MsgAnswer::kNo, "end of input falls back to --no"},
};

TEST(TerminalPrompterTest, InteractiveQuestionsReadTheReply) {
  for (const Reply& c : kReplies) {
    SCOPED_TRACE(c.why);
    std::istringstream in(c.typed);
    std::ostringstream err;
    TerminalPrompter prompter(in, err, Settings(true, false, MsgAnswer::kNo));
    EXPECT_EQ(prompter.Show({"Go on?", "", MsgIcon::kQuestion, MsgButtons::kYesNoCancel}),
              c.expected);
    // The buttons are offered with the letter of each one in brackets.
    EXPECT_NE(err.str().find("[Y]es/[N]o/[C]ancel"), std::string::npos) << err.str();
  }
}

TEST(TerminalPrompterTest, MessageLineEndsBecomeTerminalLineEnds) {
  std::istringstream in;
  std::ostringstream err;
  TerminalPrompter prompter(in, err, Settings(false, false));
  // A CRLF in the message becomes a plain line feed, and an empty title adds no prefix.
  EXPECT_EQ(prompter.Show({"one\r\ntwo", "", MsgIcon::kCritical, MsgButtons::kOk}), MsgAnswer::kOk);
  EXPECT_EQ(err.str(), "one\ntwo\n");
}

TEST(TerminalPrompterTest, InputIsCancelledWithoutATerminal) {
  std::istringstream in("typed\n");
  std::ostringstream err;
  TerminalPrompter prompter(in, err, Settings(false, false, MsgAnswer::kYes));
  // Without interactive input, Input returns nothing even with --yes, and says it was cancelled.
  EXPECT_EQ(prompter.Input({"Password", "Lock", "", true}), std::nullopt);
  EXPECT_NE(err.str().find("cancelled"), std::string::npos);
}

TEST(TerminalPrompterTest, InputOnTheTerminal) {
  std::istringstream in("typed\r\n\n");
  std::ostringstream err;
  TerminalPrompter prompter(in, err, Settings(true, false));
  // Each call reads one line: the first drops its trailing CR, the empty second line keeps the
  // initial text, and the third meets end of input.
  EXPECT_EQ(prompter.Input({"Name", "Rename", "old", false}), "typed") << "CR dropped";
  EXPECT_EQ(prompter.Input({"Name", "Rename", "old", false}), "old") << "Enter keeps it";
  EXPECT_EQ(prompter.Input({"Name", "Rename", "old", false}), std::nullopt) << "end of input";
  // The prompt shows the title, the prompt text and the initial text in brackets.
  EXPECT_NE(err.str().find("Rename: Name [old]: "), std::string::npos) << err.str();
}

TEST(TerminalPrompterTest, SecretInputDoesNotShowTheInitialText) {
  std::istringstream in("pw\n");
  std::ostringstream err;
  TerminalPrompter prompter(in, err, Settings(true, false));
  EXPECT_EQ(prompter.Input({"Password", "", "hint", true}), "pw");
  // With the secret flag set, the initial text is left out of the prompt, though it can still be
  // replaced by what is typed.
  EXPECT_EQ(err.str().find("hint"), std::string::npos) << err.str();
}

TEST(TerminalPrompterTest, BeepAndStatusOnlyOnATerminal) {
  std::istringstream in;
  std::ostringstream quiet;
  {
    TerminalPrompter prompter(in, quiet, Settings(false, false));
    prompter.Beep();
    prompter.Status("Listed: 5 files");
  }
  // When standard error is not a terminal, neither the bell nor any status is written.
  EXPECT_EQ(quiet.str(), "");

  std::ostringstream shown;
  {
    TerminalPrompter prompter(in, shown, Settings(false, true));
    prompter.Beep();
    prompter.Status("one");
    prompter.Status("two");
    prompter.Show({"done", "", MsgIcon::kNone, MsgButtons::kOk});
    prompter.Status("three");
  }
  // Each status returns to the line start with CR and clears the rest with ESC [K, so a shorter
  // status fully covers a longer one. Show first ends the status line with a line feed, and
  // leaving the scope ends the last status.
  EXPECT_EQ(shown.str(), "\a\rone\x1b[K\rtwo\x1b[K\ndone\n\rthree\x1b[K\n")
      << "a message starts below the status line; the last one is ended";
}

}  // namespace
}  // namespace kavo::cli
