// Copy, move and delete-to-Trash of a list of items the way a file manager does them: name
// clashes asked about, folders merged, errors asked about per item, a stop honoured, and a
// journal of what was done so that it can be undone.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/file_system.h"
#include "platform/progress.h"
#include "platform/shell.h"

namespace kavo::fileops {

using platform::TransferMode;

struct ItemFacts {
  std::string path;  // logical
  bool isFolder = false;
  std::uint64_t size = 0;  // 0 for a folder
  platform::FileTime modified{};
};

// An item arriving where the target folder already has one of its name. `replaceAllowed` is
// false when one is a folder and the other is not: only Skip or KeepBoth can be done then.
// For two folders, Replace means merge: the folder's contents go in, each clash asked again.
struct Conflict {
  ItemFacts source;
  ItemFacts target;
  bool replaceAllowed = true;
};

enum class ConflictChoice { kReplace, kSkip, kKeepBoth, kStop };

struct ConflictAnswer {
  ConflictChoice choice = ConflictChoice::kSkip;
  bool applyToAll = false;  // the same answer for the rest of the clashes of this kind
};

class ConflictAsker {
 public:
  virtual ~ConflictAsker() = default;
  virtual ConflictAnswer Ask(const Conflict& conflict) = 0;
};

enum class ErrorChoice { kSkip, kSkipAll, kStop };

class ErrorAsker {
 public:
  virtual ~ErrorAsker() = default;
  // `path`: the item that failed; `error`: why (no space, no permission, name too long...).
  virtual ErrorChoice Ask(std::string_view path, const std::error_code& error) = 0;
};

enum class ItemOutcome { kDone, kSkipped, kFailed, kNotReached };

struct ItemResult {
  std::string source;
  std::string target;  // where it went (or was to go)
  ItemOutcome outcome = ItemOutcome::kNotReached;
  std::string message;  // why it failed
};

// One step of an operation, enough to take it back.
struct JournalEntry {
  enum class Kind {
    kCreated,        // `to` was made by a copy: `size` (bytes of its tree) and `modified`
                     // (the latest time in it) as made
    kMoved,          // `from` went to `to`
    kFolderRemoved,  // `from`, emptied by a merging move, was removed
    kTrashed,        // `from` went to the Trash, where it is named `to`
  };
  Kind kind = Kind::kCreated;
  std::string from;
  std::string to;
  std::uint64_t size = 0;
  platform::FileTime modified{};
};

struct Journal {
  std::vector<JournalEntry> entries;  // in the order they were done
  bool partial = false;               // something was done that cannot be undone (a replace)
};

struct OperationResult {
  std::vector<ItemResult> items;  // every item given, and those met inside merged folders
  std::uint64_t itemsDone = 0;
  std::uint64_t bytesDone = 0;
  bool stopped = false;
  Journal journal;
};

// Copies or moves `sources` into `targetFolder`. Totals go on `progress` first (a walk that a
// stop ends); then items and bytes done and the current name as its status. `targetName`, for
// a single source only, is the name the item gets there instead of its own (a copy to a new
// path); a clash is with whatever already has that name.
OperationResult TransferItems(const std::vector<std::string>& sources,
                              std::string_view targetFolder, TransferMode mode,
                              ConflictAsker& conflicts, ErrorAsker& errors, Progress& progress,
                              std::string_view targetName = {});

// Moves each item to the Trash.
OperationResult TrashItems(const std::vector<std::string>& items, ErrorAsker& errors,
                           Progress& progress);

// Takes back what `journal` records, last step first: a copy is deleted only while it is as
// it was made (same size and time), a move goes back only while its old place is free, a
// trashed item comes back from the Trash.
OperationResult UndoOperation(const Journal& journal, ErrorAsker& errors, Progress& progress);

// The first name "stem (n).ext" (n = 2, 3...) that `folder` does not hold. A folder, a name
// without extension and a hidden ".name" take the number at the end.
std::string KeepBothName(std::string_view folder, std::string_view name, bool isFolder);

}  // namespace kavo::fileops
