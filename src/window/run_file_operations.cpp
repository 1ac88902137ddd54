// Window commands of file operations: "tfo" and "lfo", the transfer of one dropped item.

#include <string>

#include "window/browser_window.h"
#include "window/file_operation_flow.h"
#include "window/run.h"

namespace kavo::window {
namespace {

// The word's answers: "1" after a copy, an empty text after a move, "100" when the drop was
// declined and "0" when nothing was done. "1" after the '>' of the first text asks for a copy
// rather than a move.
constexpr char kCopied[] = "1";
constexpr char kMoved[] = "";
constexpr char kDeclined[] = "100";
constexpr char kNothing[] = "0";
constexpr char kCopyEffect[] = "1";

std::string BeforeMark(const std::string& text) { return text.substr(0, text.find('>')); }

// Each text may carry a '>' mark, and only the part before it names a place. For example,
// "D:\a.txt>1" and "E:\>x" give the source "D:\a.txt", the target "E:\" and a copy.
std::string TransferDropped(BrowserWindow& window, std::string& svar, std::string& svar1) {
  const std::string source = BeforeMark(svar);
  const std::size_t mark = svar.find('>');
  const bool copy = mark != std::string::npos && svar.substr(mark + 1) == kCopyEffect;
  const std::string target = BeforeMark(svar1);
  if (source.empty() || target.empty()) return kNothing;
  FileOperationFlow* operations = window.FileOps();
  using Answer = FileOperationFlow::DropAnswer;
  const Answer answer = operations->ConfirmDrop(source, target, copy);
  if (answer == Answer::kNothing) return kNothing;
  if (answer == Answer::kDeclined) return kDeclined;
  const platform::TransferMode mode =
      answer == Answer::kCopy ? platform::TransferMode::kCopy : platform::TransferMode::kMove;
  // A transfer that does not start answers "0". Otherwise the word waits for it, so the answer
  // follows a finished transfer.
  if (!operations->Transfer({source}, target, mode)) return kNothing;
  operations->Wait();
  return answer == Answer::kCopy ? kCopied : kMoved;
}

}  // namespace

// Both words share one handler and give the same answers.
void RegisterFileOperationWords(RunTable& table) {
  table.Register("tfo", TransferDropped);
  table.Register("lfo", TransferDropped);
}

}  // namespace kavo::window
