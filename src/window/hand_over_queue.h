#pragma once

// Items made on a worker thread and taken on the GUI thread one per turn of its event loop,
// so timers, paints and input run between two items even when the worker is far ahead.

#include <QMetaObject>
#include <QTimer>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>

namespace kavo::window {

template <typename Item>
class HandOverQueue {
 public:
  // `keep` decides, on the GUI thread, whether a waiting item still counts; `take` gets each
  // kept item there. The queue's timer belongs to `owner`, whose workers must have ended
  // before the queue goes.
  HandOverQueue(QObject* owner, std::function<bool(const Item&)> keep,
                std::function<void(Item&)> take)
      : taker_(new QTimer(owner)), keep_(std::move(keep)), take_(std::move(take)) {
    taker_->setInterval(0);
    QObject::connect(taker_, &QTimer::timeout, owner, [this] { TakeOne(); });
  }
  HandOverQueue(const HandOverQueue&) = delete;
  HandOverQueue& operator=(const HandOverQueue&) = delete;

  // Any thread.
  void Hand(Item item) {
    bool wasEmpty = false;
    {
      std::lock_guard lock(mutex_);
      wasEmpty = waiting_.empty();
      waiting_.push_back(std::move(item));
    }
    // The taker stops once it finds nothing; the first hand-over after that wakes it.
    if (wasEmpty) {
      QMetaObject::invokeMethod(taker_, qOverload<>(&QTimer::start), Qt::QueuedConnection);
    }
  }

  void Clear() {
    std::lock_guard lock(mutex_);
    waiting_.clear();
  }

 private:
  void TakeOne() {
    std::optional<Item> next;
    {
      std::lock_guard lock(mutex_);
      while (!waiting_.empty() && !next) {
        if (keep_(waiting_.front())) next = std::move(waiting_.front());
        waiting_.pop_front();
      }
    }
    if (!next) {
      taker_->stop();
      return;
    }
    take_(*next);
  }

  QTimer* taker_;  // zero interval: one item per turn of the event loop
  std::function<bool(const Item&)> keep_;
  std::function<void(Item&)> take_;
  std::mutex mutex_;
  std::deque<Item> waiting_;  // guarded by mutex_
};

}  // namespace kavo::window
