// The questions a copy, move or delete asks while it runs, answered on the GUI thread. The
// window asks with its dialogs (conflict_dialog.h); tests put in answers of their own.
#pragma once

#include <string>

#include "fileops/file_operations.h"

namespace kavo::window {

class OperationQuestions {
 public:
  virtual ~OperationQuestions() = default;
  // An item arrives where the target folder holds one of its name.
  virtual fileops::ConflictAnswer AskConflict(const fileops::Conflict& conflict) = 0;
  // `path` could not be copied, moved or deleted; `reason` says why in words.
  virtual fileops::ErrorChoice AskError(const std::string& path, const std::string& reason) = 0;
};

}  // namespace kavo::window
