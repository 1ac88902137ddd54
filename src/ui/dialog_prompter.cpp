/*
 * Answers the core's prompter calls with modal Qt dialogs parented to the owner widget. Show maps
 * the message's icon and button set onto a QMessageBox, runs it, and maps the button that was
 * clicked back to an answer. Input uses a text input dialog and masks the text for secret
 * requests. Status writes only when the owner is a main window.
 */
#include "ui/dialog_prompter.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QStatusBar>
#include <utility>
#include <vector>

namespace kavo::ui {
namespace {

QMessageBox::Icon IconOf(MsgIcon icon) {
  switch (icon) {
    case MsgIcon::kCritical:
      return QMessageBox::Critical;
    case MsgIcon::kQuestion:
      return QMessageBox::Question;
    case MsgIcon::kWarning:
      return QMessageBox::Warning;
    case MsgIcon::kInformation:
      return QMessageBox::Information;
    case MsgIcon::kNone:
      break;
  }
  // kNone, and any value outside the enum, gives a box without an icon.
  return QMessageBox::NoIcon;
}

// The buttons of each choice, the first being the default.
std::vector<std::pair<QMessageBox::StandardButton, MsgAnswer>> ButtonsOf(MsgButtons buttons) {
  using B = QMessageBox;
  switch (buttons) {
    case MsgButtons::kOk:
      return {{B::Ok, MsgAnswer::kOk}};
    case MsgButtons::kOkCancel:
      return {{B::Ok, MsgAnswer::kOk}, {B::Cancel, MsgAnswer::kCancel}};
    case MsgButtons::kAbortRetryIgnore:
      return {{B::Abort, MsgAnswer::kAbort},
              {B::Retry, MsgAnswer::kRetry},
              {B::Ignore, MsgAnswer::kIgnore}};
    case MsgButtons::kYesNoCancel:
      return {{B::Yes, MsgAnswer::kYes}, {B::No, MsgAnswer::kNo}, {B::Cancel, MsgAnswer::kCancel}};
    case MsgButtons::kYesNo:
      return {{B::Yes, MsgAnswer::kYes}, {B::No, MsgAnswer::kNo}};
    case MsgButtons::kRetryCancel:
      return {{B::Retry, MsgAnswer::kRetry}, {B::Cancel, MsgAnswer::kCancel}};
  }
  // A value outside the enum falls back to a single Ok button.
  return {{B::Ok, MsgAnswer::kOk}};
}

// Closing the box without a button counts as its last (the cancelling) choice.
MsgAnswer AnswerOf(const std::vector<std::pair<QMessageBox::StandardButton, MsgAnswer>>& buttons,
                   int clicked) {
  for (const auto& [button, answer] : buttons) {
    if (button == clicked) return answer;
  }
  // Any result that is not in the list, such as closing the box, maps to the last entry: Cancel
  // for Yes/No/Cancel, No for Yes/No.
  return buttons.back().second;
}

}  // namespace

MsgAnswer DialogPrompter::Show(const Message& message) {
  QMessageBox box(owner_);
  box.setIcon(IconOf(message.icon));
  // An empty title falls back to the application name.
  box.setWindowTitle(message.title.empty() ? QApplication::applicationName()
                                           : QString::fromStdString(message.title));
  box.setText(QString::fromStdString(message.text));
  const auto buttons = ButtonsOf(message.buttons);
  QMessageBox::StandardButtons all;
  for (const auto& entry : buttons) all |= entry.first;
  box.setStandardButtons(all);
  // The first pair of each set is the default, so Enter chooses Ok, Yes, Abort or Retry.
  box.setDefaultButton(buttons.front().first);
  return AnswerOf(buttons, box.exec());
}

std::optional<std::string> DialogPrompter::Input(const InputRequest& request) {
  bool ok = false;
  const QString text = QInputDialog::getText(
      owner_, QString::fromStdString(request.title), QString::fromStdString(request.prompt),
      request.secret ? QLineEdit::Password : QLineEdit::Normal,
      QString::fromStdString(request.initial), &ok);
  // Cancelling gives nothing, which is kept apart from an accepted empty string.
  if (!ok) return std::nullopt;
  return text.toStdString();
}

void DialogPrompter::Beep() { QApplication::beep(); }

void DialogPrompter::Status(std::string_view text) {
  // owner_ is a QPointer, so a destroyed owner gives null here and the text is dropped, as it is
  // for an owner that is not a main window.
  auto* window = qobject_cast<QMainWindow*>(owner_.data());
  if (window == nullptr) return;
  window->statusBar()->showMessage(QString::fromUtf8(text.data(), static_cast<int>(text.size())));
}

}  // namespace kavo::ui
