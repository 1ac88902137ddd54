// A prompter for work on a worker thread: each question is asked by the window's own prompter
// on the GUI thread while the worker waits for the answer. A stop request ends the wait at
// once with a cancel, so a window that closes while a question is pending never deadlocks.
#pragma once

#include <QObject>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>

#include "storage/prompter.h"

namespace kavo::ui {

class GuiThreadPrompter final : public Prompter {
 public:
  // `guiObject` lives on the GUI thread; whoever destroys it requests the stop first and
  // waits for the worker. `target` is used only on the GUI thread.
  GuiThreadPrompter(Prompter& target, QObject* guiObject, std::stop_token stop)
      : target_(target), gui_(guiObject), stop_(std::move(stop)) {}

  // Stopped: No for a Yes/No question, else Cancel.
  MsgAnswer Show(const Message& message) override;
  // Stopped: nothing, as if the person cancelled.
  std::optional<std::string> Input(const InputRequest& request) override;
  // These two do not wait.
  void Beep() override;
  void Status(std::string_view text) override;

 private:
  template <typename T>
  std::optional<T> AskOnGuiThread(std::function<T(Prompter&)> ask);
  void PostToGuiThread(std::function<void(Prompter&)> tell);

  Prompter& target_;
  QObject* gui_;
  std::stop_token stop_;
};

}  // namespace kavo::ui
