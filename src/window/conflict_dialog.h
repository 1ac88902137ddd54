// The dialogs of a running file operation: an item whose name the target holds already
// (Replace, or Merge for two folders; Skip; Keep Both; Stop; the same for all clashes), and an
// item that failed (Skip, Skip All, Stop).
#pragma once

#include <QDialog>

#include "window/operation_questions.h"

class QCheckBox;
class QPushButton;

namespace kavo::window {

inline constexpr char kConflictDialogName[] = "kavoConflictDialog";

class ConflictDialog : public QDialog {
  Q_OBJECT

 public:
  ConflictDialog(const fileops::Conflict& conflict, QWidget* owner);
  fileops::ConflictAnswer Answer() const;

 private:
  void Choose(fileops::ConflictChoice choice);

  fileops::ConflictChoice choice_ = fileops::ConflictChoice::kStop;  // closing stops
  QCheckBox* forAll_ = nullptr;
};

// The window's own answers: the dialogs above, owned by `owner`.
class DialogQuestions final : public OperationQuestions {
 public:
  explicit DialogQuestions(QWidget* owner) : owner_(owner) {}
  fileops::ConflictAnswer AskConflict(const fileops::Conflict& conflict) override;
  fileops::ErrorChoice AskError(const std::string& path, const std::string& reason) override;

 private:
  QWidget* owner_;
};

}  // namespace kavo::window
