#include "ui/gui_thread_prompter.h"

#include <QMetaObject>
#include <QThread>

namespace kavo::ui {
namespace {

// The answer one question gets, shared by the waiting worker and the GUI thread.
template <typename T>
struct Pending {
  std::mutex mutex;
  std::condition_variable_any answered;
  std::optional<T> answer;
};

}  // namespace

template <typename T>
std::optional<T> GuiThreadPrompter::AskOnGuiThread(std::function<T(Prompter&)> ask) {
  if (QThread::currentThread() == gui_->thread()) return ask(target_);
  if (stop_.stop_requested()) return std::nullopt;
  auto pending = std::make_shared<Pending<T>>();
  // The GUI thread may answer after the worker stopped waiting: the shared state takes it.
  QMetaObject::invokeMethod(
      gui_,
      [pending, ask = std::move(ask), target = &target_] {
        T answer = ask(*target);
        std::lock_guard lock(pending->mutex);
        pending->answer = std::move(answer);
        pending->answered.notify_all();
      },
      Qt::QueuedConnection);
  std::unique_lock lock(pending->mutex);
  pending->answered.wait(lock, stop_, [&] { return pending->answer.has_value(); });
  return pending->answer;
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
  return message.buttons == MsgButtons::kYesNo ? MsgAnswer::kNo : MsgAnswer::kCancel;
}

std::optional<std::string> GuiThreadPrompter::Input(const InputRequest& request) {
  std::optional<std::optional<std::string>> answer = AskOnGuiThread<std::optional<std::string>>(
      [request](Prompter& prompter) { return prompter.Input(request); });
  return answer ? std::move(*answer) : std::nullopt;
}

void GuiThreadPrompter::Beep() {
  PostToGuiThread([](Prompter& prompter) { prompter.Beep(); });
}

void GuiThreadPrompter::Status(std::string_view text) {
  PostToGuiThread([shown = std::string(text)](Prompter& prompter) { prompter.Status(shown); });
}

}  // namespace kavo::ui
