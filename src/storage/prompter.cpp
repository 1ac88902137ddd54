#include "storage/prompter.h"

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
  return MsgAnswer::kOk;
}

}  // namespace kavo
