/*
 * Shows a modal countdown whose Cancel button rejects the dialog, while a QTimer calls Step once
 * per step interval and accepts the dialog when the count runs out; PowerOffAfterCountdown then
 * turns the computer off through the given runner.
 */
#include "accessories/gui/power_off_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/power_off.h"

namespace kavo::accessories {

PowerOffDialog::PowerOffDialog(QWidget* parent, int seconds, int stepMs)
    : QDialog(parent), label_(new QLabel(this)), left_(seconds) {
  setWindowTitle(QStringLiteral("Scan & Turn Off"));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* column = new QVBoxLayout(this);
  column->addWidget(label_);
  column->addWidget(buttons);
  // Shows the full count before the first tick, so 30 seconds reads "30s", then "29s" one step
  // later.
  ShowLeft();
  timer_.setInterval(stepMs);
  connect(&timer_, &QTimer::timeout, this, &PowerOffDialog::Step);
  timer_.start();
}

QString PowerOffDialog::Text() const { return label_->text(); }

void PowerOffDialog::ShowLeft() {
  label_->setText(
      QStringLiteral("Update Completed - Your computer will now turn off in %1s...").arg(left_));
}

void PowerOffDialog::Step() {
  // Decrements before testing, so the dialog accepts on the step that would show 0; a count of 1
  // or less accepts on the first step.
  if (--left_ > 0) {
    ShowLeft();
    return;
  }
  // Stops the timer first, so no further Step runs once the dialog is accepted.
  timer_.stop();
  accept();
}

bool PowerOffAfterCountdown(QWidget* parent, const platform::ProgramRunner& run, int seconds) {
  PowerOffDialog countdown(parent, seconds);
  // Cancel, or closing the dialog, returns false without touching the computer.
  if (countdown.exec() != QDialog::Accepted) return false;
  const platform::PowerOffOutcome outcome = platform::PowerOff(run);
  if (!outcome.ok) {
    QMessageBox::warning(parent, QStringLiteral("Scan & Turn Off"),
                         QString::fromStdString(outcome.message));
  }
  return outcome.ok;
}

}  // namespace kavo::accessories
