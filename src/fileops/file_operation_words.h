// The file-operation words ("Cpy", "Cpm", "Kil", the image-set words, "Shell") and the runner
// that carries out their requests on the calling thread when no window does it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "fileops/file_operations.h"
#include "storage/prompter.h"
#include "storage/utility_command.h"

namespace kavo::fileops {

// What FileOperationSink::Run returns here.
inline constexpr int kOpAllWent = 0;
inline constexpr int kOpStopped = 1;      // stopped, cancelled or declined by the person
inline constexpr int kOpItemsFailed = 2;  // some items could not be done (or none was given)

// Runs requests on the calling thread, asking the prompter about clashes, errors and
// permanent deletes. With kOpNoConfirmation clashes are replaced and errors skipped unasked.
class DirectFileOperations final : public FileOperationSink {
 public:
  explicit DirectFileOperations(Prompter& prompter) : prompter_(prompter) {}

  int Run(const FileOperationRequest& request) override;
  // What the last Run did, to be undone with UndoOperation; a permanent delete leaves an
  // empty journal marked partial.
  const Journal& LastJournal() const { return journal_; }

 private:
  int Transfer(const FileOperationRequest& request);
  int Delete(const FileOperationRequest& request);
  int DeletePermanently(const std::vector<std::string>& items, ErrorAsker& errors);

  Prompter& prompter_;
  Journal journal_;
};

// "Cpy", "Cpm", "Kil": `source` is one path (cut at its first ">" for a copy or move) or a
// NUL-separated list; `target` is cut at its first ">". Copy and move always allow undo.
// The result as text ("0" all went), or "" when the folder holding the (first) source does not
// exist, after saying so. After a move or delete that went, the gone sources leave the list.
std::string RunFileOperationWord(UtilityContext& context, FileOperationRequest::Kind kind,
                                 std::string_view source, std::string_view target,
                                 std::string_view flags);

// The files of a stored image set, in the order they are handled.
inline constexpr std::string_view kImageSetSuffixes[] = {".nvi", "-Info.nvi", "-Preview.nvi"};

// "Cpya", "Cpma", "Kila": each file of the set at `base` copied, moved or deleted to the same
// suffix on `targetBase`, unasked; a file that fails (or is missing) is passed over.
void RunImageSetWord(UtilityContext& context, FileOperationRequest::Kind kind,
                     std::string_view base, std::string_view targetBase);
// "Mrg": the folder of `targetBase` made first; with `withImage` "True" the image and its
// information file move, else only the preview.
void MergeImageSet(UtilityContext& context, std::string_view base, std::string_view targetBase,
                   std::string_view withImage);

// "Shell": opens `path` (or a web address) with the desktop's program. The result imitates
// a start result: "42" started; "2" no such file; "5" access denied; "31" nothing could open
// it. The verb and parameters are not used: the desktop's opener takes neither.
std::string OpenItemWord(std::string_view verb, std::string_view path, std::string_view parameters);

}  // namespace kavo::fileops
