// The last word before the computer is turned off after an image refresh: a countdown the
// person can cancel. The computer is turned off only when it runs out.
#pragma once

#include <QDialog>
#include <QTimer>

#include "platform/process.h"

class QLabel;

namespace kavo::accessories {

class PowerOffDialog final : public QDialog {
  Q_OBJECT

 public:
  // Counts `seconds` down, one step each `stepMs`; accepted when it reaches 0.
  PowerOffDialog(QWidget* parent, int seconds, int stepMs = 1000);

  int SecondsLeft() const { return left_; }
  QString Text() const;

 private:
  void Step();
  void ShowLeft();

  QLabel* label_ = nullptr;
  QTimer timer_;
  int left_ = 0;
};

constexpr int kPowerOffSeconds = 30;

// Shows the countdown; when it runs out, turns the computer off through `run`. False when the
// person cancelled or the computer could not be turned off (then a message says why).
bool PowerOffAfterCountdown(QWidget* parent, const platform::ProgramRunner& run,
                            int seconds = kPowerOffSeconds);

}  // namespace kavo::accessories
