// Deferred actions: an action number is also its delay in milliseconds (at least 40). A
// pending action is not scheduled twice unless it is restarted on purpose.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <map>

namespace kavo::window {

inline constexpr int kLeastDelayMs = 40;

class DeferredActions : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  // False (and nothing changes) when the action is already pending and `restart` is off.
  bool Schedule(int action, QString argument, bool restart);
  bool Pending(int action) const;
  int IntervalOf(int action) const;  // -1 when the action has no timer yet

 signals:
  void Due(int action, const QString& argument);

 private:
  struct Entry {
    QTimer* timer = nullptr;
    QString argument;
  };
  std::map<int, Entry> timers_;
};

}  // namespace kavo::window
