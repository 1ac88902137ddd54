/*
 * Gives SilentPrompter its fixed answers and turns message-box style numbers into Message values.
 * Show chooses its answer from the button set alone and ignores the text and icon.
 */
#include "storage/prompter.h"

#include <utility>

namespace kavo {

MsgAnswer SilentPrompter::Show(const Message& message) {
  switch (message.buttons) {
    case MsgButtons::kOk:
    case MsgButtons::kOkCancel:
      return MsgAnswer::kOk;
    case MsgButtons::kAbortRetryIgnore:
      return MsgAnswer::kAbort;
    case MsgButtons::kYesNoCancel:
    case MsgButtons::kYesNo:
      return MsgAnswer::kYes;
    case MsgButtons::kRetryCancel:
      return MsgAnswer::kRetry;
  }
  // This is reached only for a button value outside the enum.
  return MsgAnswer::kOk;
}

Message MessageFromStyle(std::string text, int style, std::string title) {
  constexpr int kButtonBits = 7;
  constexpr int kIconBits = 0x70;
  Message message{std::move(text), std::move(title), MsgIcon::kNone, MsgButtons::kOk};
  const int buttons = style & kButtonBits;
  // Button values 6 and 7 are above kRetryCancel (5) and keep the OK default. For example, style
  // 36 has 4 in the low bits (Yes/No) and 32 in the icon bits (question).
  if (buttons <= static_cast<int>(MsgButtons::kRetryCancel)) {
    message.buttons = static_cast<MsgButtons>(buttons);
  }
  switch (style & kIconBits) {
    case 16:
      message.icon = MsgIcon::kCritical;
      break;
    case 32:
      message.icon = MsgIcon::kQuestion;
      break;
    case 48:
      message.icon = MsgIcon::kWarning;
      break;
    case 64:
      message.icon = MsgIcon::kInformation;
      break;
    default:
      break;
  }
  return message;
}

}  // namespace kavo
