/*
 * Carries out the file words of the utility scripts. These copy, move and delete a path or
 * NUL-separated list, do the same for each existing file of an image set, merge a set into a
 * target, and open a path or web address. RunFileOperationWord builds a FileOperationRequest and
 * runs it through the context's fileOperations when there is one, else through
 * DirectFileOperations. It then drops vanished items from the list and returns the numeric result
 * as text. DirectFileOperations sends copies and moves to TransferItems and deletions to the trash
 * or to permanent deletion, using prompting askers for conflicts and errors; journal_ keeps only
 * the last run's journal.
 */
#include "fileops/file_operation_words.h"

#include <optional>
#include <span>
#include <system_error>
#include <utility>

#include "platform/file_system.h"
#include "platform/shell.h"
#include "storage/gen_run.h"

namespace kavo::fileops {

namespace {

using Kind = FileOperationRequest::Kind;

// Given to FixPath for the sources of copy and move and for every target.
constexpr std::string_view kTagMark = ">";
constexpr std::string_view kNotValidText = "The target folder is not valid";
constexpr std::string_view kImageSetFlags = "20";  // silent, no questions
constexpr std::string_view kWithImage = "True";
// Start results as the desktop's start call gave them; above 32 means started.
constexpr std::string_view kStarted = "42";
constexpr std::string_view kStartFileNotFound = "2";
constexpr std::string_view kStartAccessDenied = "5";
// Reported for every start failure other than a missing file or denied access.
constexpr std::string_view kStartNoOpener = "31";

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Trailing separators are dropped first, so "C:\dir\" gives "dir"; a path without a separator is
// returned whole.
std::string_view NameOf(std::string_view path) {
  while (!path.empty() && IsSeparator(path.back())) path.remove_suffix(1);
  const std::size_t cut = path.find_last_of("\\/");
  return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

// The folder holding `path`, a drive root with its "\" ("C:\a.txt" -> "C:\"); "" for none.
std::string ParentOf(std::string_view path) {
  while (!path.empty() && IsSeparator(path.back())) path.remove_suffix(1);
  const std::size_t cut = path.find_last_of("\\/");
  if (cut == std::string_view::npos) return {};
  // "C:\dir\sub\" gives "C:\dir" once the trailing separator is dropped.
  return AddRootSeparator(path.substr(0, cut));
}

bool IsFolder(std::string_view path) {
  // An empty path, as ParentOf gives for a bare name, counts as not a folder, as does a path whose
  // attributes cannot be read.
  if (path.empty()) return false;
  const std::optional<std::uint32_t> attributes = platform::Attributes(path);
  return attributes && (*attributes & platform::kAttrDirectory) != 0;
}

std::string_view Verb(Kind kind) {
  switch (kind) {
    case Kind::kCopy:
      return "copy";
    case Kind::kMove:
      return "move";
    case Kind::kDelete:
      break;
  }
  // kDelete and any value outside the listed cases give "delete".
  return "delete";
}

class PromptedConflicts final : public ConflictAsker {
 public:
  PromptedConflicts(Prompter& prompter, bool replaceAll)
      : prompter_(prompter), replaceAll_(replaceAll) {}

  ConflictAnswer Ask(const Conflict& conflict) override {
    // In unasked mode every conflict is replaced without a question, and only then is the second
    // field of the answer true.
    if (replaceAll_) return {ConflictChoice::kReplace, true};
    const std::string name(NameOf(conflict.target.path));
    const std::string kindText = conflict.target.isFolder ? "folder" : "file";
    Message question;
    question.icon = MsgIcon::kWarning;
    // When the two kinds rule out replacing, OK skips the item and Cancel stops the whole
    // operation.
    if (!conflict.replaceAllowed) {
      question.text = "The target already holds a " + kindText + " named '" + name +
                      "', which cannot be replaced by a " +
                      (conflict.source.isFolder ? "folder" : "file") + ". It is skipped.";
      question.buttons = MsgButtons::kOkCancel;
      const bool stop = prompter_.Show(question) == MsgAnswer::kCancel;
      return {stop ? ConflictChoice::kStop : ConflictChoice::kSkip, false};
    }
    question.text = "The target already holds a " + kindText + " named '" + name + "'. " +
                    (conflict.source.isFolder ? "Do you want to merge the folders?"
                                              : "Do you want to replace it?");
    question.buttons = MsgButtons::kYesNoCancel;
    // Yes replaces (for folders, merges), No skips, and Cancel or any other answer stops.
    switch (prompter_.Show(question)) {
      case MsgAnswer::kYes:
        return {ConflictChoice::kReplace, false};
      case MsgAnswer::kNo:
        return {ConflictChoice::kSkip, false};
      default:
        return {ConflictChoice::kStop, false};
    }
  }

 private:
  Prompter& prompter_;
  bool replaceAll_;
};

class PromptedErrors final : public ErrorAsker {
 public:
  PromptedErrors(Prompter& prompter, Kind kind, bool skipUnasked)
      : prompter_(prompter), kind_(kind), skipUnasked_(skipUnasked) {}

  ErrorChoice Ask(std::string_view path, const std::error_code& error) override {
    // In unasked mode no message is shown and every error is skipped from here on.
    if (skipUnasked_) return ErrorChoice::kSkipAll;
    Message question;
    question.text = "Could not " + std::string(Verb(kind_)) + " '" + std::string(path) +
                    "': " + ErrorDescription(error) +
                    ".\n\nDo you want to go on with the other items?";
    question.icon = MsgIcon::kWarning;
    question.buttons = MsgButtons::kYesNo;
    // Yes skips only this item; No stops the operation.
    return prompter_.Show(question) == MsgAnswer::kYes ? ErrorChoice::kSkip : ErrorChoice::kStop;
  }

 private:
  Prompter& prompter_;
  Kind kind_;
  bool skipUnasked_;
};

int ResultCode(const OperationResult& result) {
  // A stop outranks failed items, and one failed item is enough for kOpItemsFailed.
  if (result.stopped) return kOpStopped;
  for (const ItemResult& item : result.items) {
    if (item.outcome == ItemOutcome::kFailed) return kOpItemsFailed;
  }
  return kOpAllWent;
}

// The source list of a word: a NUL-separated list as it is, else the one path normalised.
std::vector<std::string> SourceList(std::string_view text, bool cutAtTag) {
  std::vector<std::string> sources;
  if (text.find('\0') == std::string_view::npos) {
    // A single path goes through FixPath, with the tag mark only when cutAtTag is set; empty text
    // gives an empty list.
    if (!text.empty()) sources.push_back(FixPath(text, cutAtTag ? kTagMark : std::string_view()));
    return sources;
  }
  // For example, "a\0b\0\0c" gives "a", "b" and "c". Empty pieces are dropped, and the pieces are
  // taken as they stand, without FixPath.
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\0', start);
    if (end == std::string_view::npos) end = text.size();
    if (end > start) sources.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return sources;
}

}  // namespace

int DirectFileOperations::Run(const FileOperationRequest& request) {
  // The journal is cleared first so that a run that fails early never hands back an earlier run's
  // journal.
  journal_ = {};
  if (request.sources.empty()) return kOpItemsFailed;
  return request.kind == Kind::kDelete ? Delete(request) : Transfer(request);
}

// Into an existing target folder; a single source may instead be given its new path, in a
// folder that exists.
int DirectFileOperations::Transfer(const FileOperationRequest& request) {
  const bool unasked = (request.flags & kOpNoConfirmation) != 0;
  PromptedErrors errors(prompter_, request.kind, unasked);
  std::string folder = request.target;
  std::string_view name;
  // A target that is not an existing folder is taken as the new path of a single source and split
  // into its folder and new name. name stays empty when the target is a folder, and it views into
  // request.target, which outlives the transfer.
  if (!IsFolder(request.target)) {
    folder = ParentOf(request.target);
    name = NameOf(request.target);
    if (request.sources.size() != 1 || name.empty() || !IsFolder(folder)) {
      // Reported through the error asker, which shows nothing in unasked mode; no item is touched.
      errors.Ask(request.target, std::make_error_code(std::errc::no_such_file_or_directory));
      return kOpItemsFailed;
    }
  }
  PromptedConflicts conflicts(prompter_, unasked);
  Progress progress;
  const TransferMode mode = request.kind == Kind::kMove ? TransferMode::kMove : TransferMode::kCopy;
  OperationResult result =
      TransferItems(request.sources, folder, mode, conflicts, errors, progress, name);
  journal_ = std::move(result.journal);
  return ResultCode(result);
}

int DirectFileOperations::Delete(const FileOperationRequest& request) {
  const bool unasked = (request.flags & kOpNoConfirmation) != 0;
  PromptedErrors errors(prompter_, request.kind, unasked);
  // With undo allowed, the items go to the trash without the confirmation below.
  if ((request.flags & kOpAllowUndo) != 0) {
    Progress progress;
    OperationResult result = TrashItems(request.sources, errors, progress);
    journal_ = std::move(result.journal);
    return ResultCode(result);
  }
  if (!unasked) {
    Message question;
    question.text = request.sources.size() == 1
                        ? "Are you sure you want to permanently delete '" +
                              std::string(NameOf(request.sources.front())) + "'?"
                        : "Are you sure you want to permanently delete these " +
                              std::to_string(request.sources.size()) + " items?";
    question.icon = MsgIcon::kWarning;
    question.buttons = MsgButtons::kYesNo;
    // Any answer but Yes deletes nothing and reports a stop.
    if (prompter_.Show(question) != MsgAnswer::kYes) return kOpStopped;
  }
  journal_.partial = true;  // nothing of it can be taken back
  return DeletePermanently(request.sources, errors);
}

int DirectFileOperations::DeletePermanently(const std::vector<std::string>& items,
                                            ErrorAsker& errors) {
  int code = kOpAllWent;
  bool skipAll = false;
  for (const std::string& item : items) {
    std::error_code ec;
    if (platform::DeletePermanently(item, ec)) continue;
    code = kOpItemsFailed;
    // After "skip all", the remaining failures still set the result code but are no longer asked
    // about.
    if (skipAll) continue;
    switch (errors.Ask(item, ec)) {
      case ErrorChoice::kSkip:
        break;
      case ErrorChoice::kSkipAll:
        skipAll = true;
        break;
      case ErrorChoice::kStop:
        // A stop leaves the later items untried.
        return kOpStopped;
    }
  }
  return code;
}

std::string RunFileOperationWord(UtilityContext& context, Kind kind, std::string_view source,
                                 std::string_view target, std::string_view flags) {
  FileOperationRequest request;
  request.kind = kind;
  request.sources = SourceList(source, kind != Kind::kDelete);
  // The parent of the first source must be an existing folder. Otherwise a message is shown and an
  // empty string, not a result code, is returned.
  if (request.sources.empty() || !IsFolder(ParentOf(request.sources.front()))) {
    Message message;
    message.text = kNotValidText;
    message.icon = MsgIcon::kInformation;
    context.prompter.Show(message);
    return {};
  }
  request.flags = SmallWholeNumber(flags);
  // Copy and move always allow undo, while a delete goes to the trash only when the given flags
  // ask for it.
  if (kind != Kind::kDelete) {
    request.target = FixPath(target, kTagMark);
    request.flags |= kOpAllowUndo;
  }
  int code = 0;
  if (context.fileOperations) {
    code = context.fileOperations->Run(request);
  } else {
    DirectFileOperations direct(context.prompter);
    code = direct.Run(request);
  }
  // Whatever is gone leaves the list, also when other items of the list failed.
  if (kind != Kind::kCopy && context.items) {
    for (const std::string& item : request.sources) {
      if (!platform::Exists(item)) context.items->RemoveItem(item);
    }
  }
  // The code goes back to the script as decimal text.
  return std::to_string(code);
}

void RunImageSetWord(UtilityContext& context, Kind kind, std::string_view base,
                     std::string_view targetBase) {
  for (std::string_view suffix : kImageSetSuffixes) {
    const std::string part = std::string(base) + std::string(suffix);
    // A set need not have all its files.
    if (!platform::Exists(FixPath(part))) continue;
    // Existence is tested on the FixPath form, while the raw part goes on to RunFileOperationWord,
    // which normalises it itself. The result text is dropped.
    RunFileOperationWord(context, kind, part, std::string(targetBase) + std::string(suffix),
                         kImageSetFlags);
  }
}

void MergeImageSet(UtilityContext& context, std::string_view base, std::string_view targetBase,
                   std::string_view withImage) {
  std::error_code ec;
  const std::string folder = ParentOf(FixPath(targetBase));
  if (!folder.empty()) platform::CreateFolder(folder, ec);  // a failure shows in the moves
  // "True" moves the first two files of the set; any other value moves only the last.
  const std::span<const std::string_view> suffixes = withImage == kWithImage
                                                         ? std::span(kImageSetSuffixes).first(2)
                                                         : std::span(kImageSetSuffixes).last(1);
  for (std::string_view suffix : suffixes) {
    const std::string part = std::string(base) + std::string(suffix);
    if (!platform::Exists(FixPath(part))) continue;
    RunFileOperationWord(context, Kind::kMove, part, std::string(targetBase) + std::string(suffix),
                         kImageSetFlags);
  }
}

// The verb and parameters are ignored, and a web address is opened without any existence check.
std::string OpenItemWord(std::string_view /*verb*/, std::string_view path,
                         std::string_view /*parameters*/) {
  std::error_code ec;
  bool started = false;
  if (platform::IsWebAddress(path)) {
    started = platform::OpenWebAddress(path, ec);
  } else {
    const std::string item = FixPath(path);
    if (!platform::Exists(item)) return std::string(kStartFileNotFound);
    started = platform::OpenWithDesktop(item, ec);
  }
  if (started) return std::string(kStarted);
  // Every other failure reports kStartNoOpener.
  if (ec == std::errc::permission_denied) return std::string(kStartAccessDenied);
  return std::string(kStartNoOpener);
}

}  // namespace kavo::fileops

namespace kavo {

void RegisterFileOperationWords(UtilityCommandTable& table) {
  using fileops::RunFileOperationWord;
  using fileops::RunImageSetWord;
  using Kind = FileOperationRequest::Kind;
  const std::pair<std::string_view, Kind> kOperations[] = {
      {"Cpy", Kind::kCopy}, {"Cpm", Kind::kMove}, {"Kil", Kind::kDelete}};
  // Plain pairs, not bindings: clang 14 cannot capture a structured binding.
  for (const auto& operation : kOperations) {
    const Kind kind = operation.second;
    // kind is captured by value, so each word keeps its own operation.
    table.Register(std::string(operation.first), [kind](UtilityContext& context, std::string& a1,
                                             std::string& a2, std::string& a3) {
      return RunFileOperationWord(context, kind, a1, a2, a3);
    });
  }
  const std::pair<std::string_view, Kind> kImageSets[] = {
      {"Cpya", Kind::kCopy}, {"Cpma", Kind::kMove}, {"Kila", Kind::kDelete}};
  for (const auto& set : kImageSets) {
    const Kind kind = set.second;
    // The image-set words ignore their third argument and always return an empty string.
    table.Register(std::string(set.first),
                   [kind](UtilityContext& context, std::string& a1, std::string& a2, std::string&) {
                     RunImageSetWord(context, kind, a1, a2);
                     return std::string();
                   });
  }
  table.Register("Mrg",
                 [](UtilityContext& context, std::string& a1, std::string& a2, std::string& a3) {
                   fileops::MergeImageSet(context, a1, a2, a3);
                   return std::string();
                 });
  // Shell returns the start code as text.
  table.Register("Shell", [](UtilityContext&, std::string& a1, std::string& a2, std::string& a3) {
    return fileops::OpenItemWord(a1, a2, a3);
  });
}

}  // namespace kavo
