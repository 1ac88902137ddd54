/*
 * Keeps one single-shot QTimer per action number. Each timer is created on the first Schedule and
 * has this object as its Qt parent. When a timer fires, Due is emitted with the argument most
 * recently stored for that action.
 */
#include "window/deferred_actions.h"

#include <algorithm>

namespace kavo::window {

bool DeferredActions::Schedule(int action, QString argument, bool restart) {
  auto it = timers_.find(action);
  if (it == timers_.end()) {
    auto* timer = new QTimer(this);
    timer->setSingleShot(true);
    // The argument is looked up when the timer fires, so a restart's new argument is the one
    // delivered.
    connect(timer, &QTimer::timeout, this, [this, action] {
      const auto found = timers_.find(action);
      if (found != timers_.end()) emit Due(action, found->second.argument);
    });
    it = timers_.emplace(action, Entry{timer, {}}).first;
  } else if (it->second.timer->isActive() && !restart) {
    // The stored argument stays as it was.
    return false;
  }
  it->second.argument = std::move(argument);
  // Action 10 waits 40 ms. Starting an active timer starts its wait over.
  it->second.timer->start(std::max(action, kLeastDelayMs));
  return true;
}

bool DeferredActions::Pending(int action) const {
  const auto it = timers_.find(action);
  return it != timers_.end() && it->second.timer->isActive();
}

int DeferredActions::IntervalOf(int action) const {
  const auto it = timers_.find(action);
  return it == timers_.end() ? -1 : it->second.timer->interval();
}

}  // namespace kavo::window
