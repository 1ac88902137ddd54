// A call made from a worker that runs on the GUI thread while the worker waits for its
// result. A stop request ends the wait at once with nothing, so a window that closes while a
// question is pending never deadlocks.
#pragma once

#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>

namespace kavo::ui {

// `gui` lives on the GUI thread. Called on the GUI thread itself, `call` runs at once.
template <typename T>
std::optional<T> CallOnGuiThread(QObject* gui, const std::stop_token& stop,
                                 std::function<T()> call) {
  if (QThread::currentThread() == gui->thread()) return call();
  if (stop.stop_requested()) return std::nullopt;
  // The answer, shared: the GUI thread may give it after the worker stopped waiting.
  struct Pending {
    std::mutex mutex;
    std::condition_variable_any answered;
    std::optional<T> answer;
  };
  auto pending = std::make_shared<Pending>();
  QMetaObject::invokeMethod(
      gui,
      [pending, call = std::move(call)] {
        T answer = call();
        std::lock_guard lock(pending->mutex);
        pending->answer = std::move(answer);
        pending->answered.notify_all();
      },
      Qt::QueuedConnection);
  std::unique_lock lock(pending->mutex);
  pending->answered.wait(lock, stop, [&] { return pending->answer.has_value(); });
  return pending->answer;
}

}  // namespace kavo::ui
