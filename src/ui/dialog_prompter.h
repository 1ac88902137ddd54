// The person answers the core's messages and questions through Qt dialogs owned by a window.
#pragma once

#include <QPointer>
#include <QWidget>

#include "storage/prompter.h"

namespace kavo::ui {

class DialogPrompter final : public Prompter {
 public:
  explicit DialogPrompter(QWidget* owner) : owner_(owner) {}

  MsgAnswer Show(const Message& message) override;
  std::optional<std::string> Input(const InputRequest& request) override;
  void Beep() override;
  // Status texts go to the owner's status bar when it has one.
  void Status(std::string_view text) override;

 private:
  QPointer<QWidget> owner_;
};

}  // namespace kavo::ui
