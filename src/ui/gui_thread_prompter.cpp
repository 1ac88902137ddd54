/*
 * Forwards each prompter call to the target prompter on the GUI thread. Show and Input block the
 * worker through CallOnGuiThread until they are answered or stopped. Beep and Status are queued
 * without waiting, or run at once when already on the GUI thread.
 */
#include "ui/gui_thread_prompter.h"

#include <QMetaObject>
#include <QThread>

#include "ui/gui_thread_call.h"

namespace kavo::ui {

template <typename T>
std::optional<T> GuiThreadPrompter::AskOnGuiThread(std::function<T(Prompter&)> ask) {
  return CallOnGuiThread<T>(gui_, stop_,
                            [ask = std::move(ask), target = &target_] { return ask(*target); });
}

void GuiThreadPrompter::PostToGuiThread(std::function<void(Prompter&)> tell) {
  if (QThread::currentThread() == gui_->thread()) return tell(target_);
  QMetaObject::invokeMethod(
      gui_, [tell = std::move(tell), target = &target_] { tell(*target); }, Qt::QueuedConnection);
}

MsgAnswer GuiThreadPrompter::Show(const Message& message) {
  const std::optional<MsgAnswer> answer =
      AskOnGuiThread<MsgAnswer>([message](Prompter& prompter) { return prompter.Show(message); });
  if (answer) return *answer;
  // A stopped wait picks the cancelling choice: No when the box has no Cancel.
  return message.buttons == MsgButtons::kYesNo ? MsgAnswer::kNo : MsgAnswer::kCancel;
}

std::optional<std::string> GuiThreadPrompter::Input(const InputRequest& request) {
  std::optional<std::optional<std::string>> answer = AskOnGuiThread<std::optional<std::string>>(
      [request](Prompter& prompter) { return prompter.Input(request); });
  // The outer optional is empty when stopped, and that case comes back as nothing, the same as a
  // cancelled dialog.
  return answer ? std::move(*answer) : std::nullopt;
}

void GuiThreadPrompter::Beep() {
  PostToGuiThread([](Prompter& prompter) { prompter.Beep(); });
}

void GuiThreadPrompter::Status(std::string_view text) {
  // The text is copied into a string because the queued call can run after the caller's view is
  // gone.
  PostToGuiThread([shown = std::string(text)](Prompter& prompter) { prompter.Status(shown); });
}

}  // namespace kavo::ui
