// Answers for a file operation's questions in tests: taken in order, recorded as asked.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "window/operation_questions.h"

namespace kavo::testing_support {

class ScriptedQuestions final : public window::OperationQuestions {
 public:
  struct Record {
    std::deque<fileops::ConflictAnswer> conflictAnswers;  // none left: Stop
    std::deque<fileops::ErrorChoice> errorAnswers;        // none left: Stop
    std::vector<fileops::Conflict> conflicts;
    std::vector<std::string> errors;  // "path: reason"
  };
  // The record outlives the flow that owns these questions.
  explicit ScriptedQuestions(Record& record) : record_(record) {}

  fileops::ConflictAnswer AskConflict(const fileops::Conflict& conflict) override {
    record_.conflicts.push_back(conflict);
    if (record_.conflictAnswers.empty()) return {fileops::ConflictChoice::kStop, false};
    const fileops::ConflictAnswer answer = record_.conflictAnswers.front();
    record_.conflictAnswers.pop_front();
    return answer;
  }
  fileops::ErrorChoice AskError(const std::string& path, const std::string& reason) override {
    record_.errors.push_back(path + ": " + reason);
    if (record_.errorAnswers.empty()) return fileops::ErrorChoice::kStop;
    const fileops::ErrorChoice answer = record_.errorAnswers.front();
    record_.errorAnswers.pop_front();
    return answer;
  }

 private:
  Record& record_;
};

}  // namespace kavo::testing_support
