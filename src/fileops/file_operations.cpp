/*
 * Carries out copy, move, delete-to-Trash and undo for a list of items through one Operation
 * object per call, which holds the mode, the two askers, the progress, the growing result and the
 * clash answers remembered for this call. A transfer first totals every source tree, then places
 * each source: Place picks between failing, a keep-both copy, asking about a clash or a plain
 * copy, and a folder merge calls Place again for each child. Each step that changed the disk adds
 * a journal entry, and Undo walks those entries from last to first.
 */
#include "fileops/file_operations.h"

#include <algorithm>
#include <optional>

#include "platform/enumerate.h"
#include "platform/paths.h"

namespace kavo::fileops {

namespace {

using platform::FolderEntry;
using platform::ListResult;

// Middle part of the hidden replace name, which takes the form ".<name>.kavo-replace-<n>".
constexpr std::string_view kPartialMark = ".kavo-replace-";
// Keep-both numbering starts here, so the first duplicate of "a.txt" is "a (2).txt".
constexpr int kFirstKeepBothNumber = 2;
constexpr std::size_t kPartialNameBytes = 100;
// A byte whose top two bits are 10 is a UTF-8 continuation byte: 0xA9 & 0xC0 gives 0x80, but 0xC3
// & 0xC0 gives 0xC0.
constexpr unsigned char kUtf8ContinuationMask = 0xC0;
constexpr unsigned char kUtf8ContinuationBits = 0x80;
constexpr std::string_view kIntoItselfText =
    "The target folder is the item itself or lies inside it";
constexpr std::string_view kChangedSinceText = "Changed since it was copied; left as it is";

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// A backslash is added only when the folder does not already end in a separator, so "C:\a" and
// "C:\a\" both give "C:\a\b" for "b", and an empty folder gives the bare name.
std::string ChildPath(std::string_view folder, std::string_view name) {
  std::string path(folder);
  if (!path.empty() && !IsSeparator(path.back())) path += '\\';
  path += name;
  return path;
}

// Trailing separators are dropped first, so "C:\a\b\" gives "b", and a path with no separator is
// returned whole.
std::string_view NameOf(std::string_view path) {
  while (!path.empty() && IsSeparator(path.back())) path.remove_suffix(1);
  const std::size_t cut = path.find_last_of("\\/");
  return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

// A link counts as a file even when it points at a folder: it is carried as a link, and a
// merge must never reach through it into the folder it names.
std::optional<ItemFacts> Facts(const std::string& path, std::error_code& ec) {
  // When the status cannot be read the result is empty, and callers report whatever `ec` then
  // holds.
  const std::optional<platform::FileStatus> status = platform::Status(path, ec);
  if (!status) return std::nullopt;
  const bool isFolder = status->IsDirectory() && !platform::IsSymbolicLink(path);
  return ItemFacts{path, isFolder, status->size, status->modified};
}

struct Totals {
  std::uint64_t items = 0;
  std::uint64_t bytes = 0;
  platform::FileTime newest{};  // the latest change anywhere in the tree
};

// Items and bytes below `folder`, links not followed. False when a stop on `progress` (if
// any) ended the walk; an unreadable folder counts as empty (the copy reports it).
bool AddFolderTotals(const std::string& folder, Totals& totals, const Progress* progress) {
  std::vector<FolderEntry> entries;
  std::error_code ec;
  platform::ListFolder(folder, entries, platform::kNoDeadline, ec);
  // Each entry adds itself and its size; only a folder that is not a reparse point is entered, so
  // a link is counted but never walked.
  for (const FolderEntry& entry : entries) {
    if (progress != nullptr && progress->Yield()) return false;
    ++totals.items;
    totals.bytes += entry.size;
    totals.newest = std::max(totals.newest, entry.modified);
    const bool isLink = (entry.attributes & platform::kAttrReparsePoint) != 0;
    const bool isFolder = (entry.attributes & platform::kAttrDirectory) != 0;
    if (isFolder && !isLink && !AddFolderTotals(ChildPath(folder, entry.name), totals, progress)) {
      return false;
    }
  }
  return true;
}

// The item counts as one on its own. When a stop cuts the walk short, the partial totals are
// returned as they stand.
Totals ItemTotals(const ItemFacts& item, const Progress* progress) {
  Totals totals{1, item.size, item.modified};
  if (item.isFolder) AddFolderTotals(item.path, totals, progress);
  return totals;
}

// True when `inner` is `outer` or lies inside it, compared as host paths.
bool IsSameOrInside(std::string_view inner, std::string_view outer) {
  const std::optional<std::string> innerHost = platform::ToHostPath(inner);
  const std::optional<std::string> outerHost = platform::ToHostPath(outer);
  if (!innerHost || !outerHost) return false;
  if (*innerHost == *outerHost) return true;
  std::string prefix = *outerHost;
  if (!prefix.ends_with('/')) prefix += '/';
  return innerHost->starts_with(prefix);
}

// A hidden name beside `target` for a file that will replace it once whole.
// Only the start of a long name, cut on a character boundary, so that the hidden name still
// fits where the name itself just fits.
std::string PartialPath(std::string_view folder, std::string_view name) {
  // Cutting at byte 100 when that byte is a continuation byte would split a character, so the cut
  // moves back to the character's lead byte, and the kept part ends just before it.
  if (name.size() > kPartialNameBytes) {
    std::size_t cut = kPartialNameBytes;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & kUtf8ContinuationMask) ==
                          kUtf8ContinuationBits) {
      --cut;
    }
    name = name.substr(0, cut);
  }
  // The first number not already taken wins: ".report.txt.kavo-replace-1", then "-2", and so on.
  for (int n = 1;; ++n) {
    std::string candidate =
        ChildPath(folder, "." + std::string(name) + std::string(kPartialMark) + std::to_string(n));
    if (!platform::Exists(candidate)) return candidate;
  }
}

// Indexes remembered_; kMixed is a folder meeting a file, whichever side is which.
enum class ClashKind { kFiles, kFolders, kMixed };

class Operation {
 public:
  Operation(TransferMode mode, ConflictAsker* conflicts, ErrorAsker& errors, Progress& progress)
      : mode_(mode), conflicts_(conflicts), errors_(errors), progress_(progress) {}

  void Transfer(const std::vector<std::string>& sources, std::string_view targetFolder,
                std::string_view targetName);
  void Trash(const std::vector<std::string>& items);
  void Undo(const Journal& journal);
  // Moves the result out, so it is meant to be read once, after the operation has run.
  OperationResult Result() { return std::move(result_); }

 private:
  void Place(const std::string& source, std::string_view targetFolder, std::string_view name);
  void Resolve(ItemResult& item, const ItemFacts& source, const ItemFacts& target,
               std::string_view targetFolder, std::string_view name);
  void Merge(ItemResult& item, const ItemFacts& source);
  void Copy(ItemResult& item, const ItemFacts& source, const std::string& to);
  void Replace(ItemResult& item, const ItemFacts& source);
  void JournalCreated(const std::string& path);
  ConflictAnswer AskConflict(const Conflict& conflict);
  void Done(ItemResult& item, const Totals& totals);
  // `why` replaces the system's text where that would not say what went wrong.
  void Fail(ItemResult& item, const std::error_code& ec, std::string_view why = {});
  void UndoStep(const JournalEntry& entry);
  bool StopRequested();
  void Finish(ItemResult item) { result_.items.push_back(std::move(item)); }

  TransferMode mode_;
  ConflictAsker* conflicts_;
  ErrorAsker& errors_;
  Progress& progress_;
  OperationResult result_;
  // Set by a "skip all" answer; later failures are still recorded but no longer asked about.
  bool skipAllErrors_ = false;
  // One slot per kind of clash, so "apply to all" given for files does not answer a later folder
  // clash.
  std::optional<ConflictAnswer> remembered_[3];  // by ClashKind
};

// The stop is sticky: once Yield reports it, every later call returns true without the flag being
// cleared.
bool Operation::StopRequested() {
  if (progress_.Yield()) result_.stopped = true;
  return result_.stopped;
}

// Copy passes whole-tree totals here, while a replace, a trash and each undo step pass a single
// item.
void Operation::Done(ItemResult& item, const Totals& totals) {
  item.outcome = ItemOutcome::kDone;
  result_.itemsDone += totals.items;
  result_.bytesDone += totals.bytes;
}

void Operation::Fail(ItemResult& item, const std::error_code& ec, std::string_view why) {
  // A cancelled transfer counts as a stop, not a failure: the item stays not reached and nobody is
  // asked.
  if (ec == std::errc::operation_canceled) {
    result_.stopped = true;
    item.outcome = ItemOutcome::kNotReached;
    return;
  }
  item.outcome = ItemOutcome::kFailed;
  item.message = why.empty() ? ec.message() : std::string(why);
  if (skipAllErrors_) return;
  switch (errors_.Ask(item.source, ec)) {
    case ErrorChoice::kSkip:
      break;
    case ErrorChoice::kSkipAll:
      skipAllErrors_ = true;
      break;
    case ErrorChoice::kStop:
      result_.stopped = true;
      break;
  }
}

void Operation::Transfer(const std::vector<std::string>& sources, std::string_view targetFolder,
                         std::string_view targetName) {
  // A new name applies to a single source only; with several, each keeps its own name.
  if (sources.size() != 1) targetName = {};
  Totals totals;
  // All totals are gathered before any work starts. A source that cannot be read adds nothing here
  // and fails later in Place.
  for (const std::string& source : sources) {
    std::error_code ec;
    if (const std::optional<ItemFacts> facts = Facts(source, ec)) {
      const Totals item = ItemTotals(*facts, &progress_);
      totals.items += item.items;
      totals.bytes += item.bytes;
    }
  }
  progress_.SetTotal(totals.items, totals.bytes);
  for (const std::string& source : sources) {
    const std::string_view name = targetName.empty() ? NameOf(source) : targetName;
    // After a stop, every remaining source still gets a result, marked not reached.
    if (StopRequested()) {
      Finish({source, ChildPath(targetFolder, name), ItemOutcome::kNotReached, {}});
    } else {
      Place(source, targetFolder, name);
    }
  }
}

void Operation::Place(const std::string& source, std::string_view targetFolder,
                      std::string_view name) {
  // The item starts as not reached, which is what is left if a clash answer stops the operation.
  ItemResult item{source, ChildPath(targetFolder, name), ItemOutcome::kNotReached, {}};
  progress_.SetStatus(NameOf(source));
  std::error_code ec;
  const std::optional<ItemFacts> facts = Facts(source, ec);
  if (!facts) {
    Fail(item, ec);
  } else if (IsSameOrInside(targetFolder, source) ||
             (mode_ == TransferMode::kMove && IsSameOrInside(item.target, source))) {
    // A folder into itself, or an item moved onto itself.
    Fail(item, std::make_error_code(std::errc::invalid_argument), kIntoItselfText);
  } else if (IsSameOrInside(item.target, source)) {
    // The checks run in order: a folder into itself fails, as does a move onto itself (moving
    // "C:\x\f" into "C:\x"), while a copy onto itself becomes a keep-both copy such as "f (2)".
    Copy(item, *facts, ChildPath(targetFolder, KeepBothName(targetFolder, name, facts->isFolder)));
  } else if (const std::optional<ItemFacts> existing = Facts(item.target, ec)) {
    Resolve(item, *facts, *existing, targetFolder, name);
  } else {
    Copy(item, *facts, item.target);
  }
  // A merged folder's own result is added after the results of its children, because Merge's Place
  // calls have already finished them.
  Finish(std::move(item));
}

ConflictAnswer Operation::AskConflict(const Conflict& conflict) {
  // A clash of a folder with a file is kMixed whatever the source is.
  const ClashKind kind = !conflict.replaceAllowed   ? ClashKind::kMixed
                         : conflict.source.isFolder ? ClashKind::kFolders
                                                    : ClashKind::kFiles;
  std::optional<ConflictAnswer>& remembered = remembered_[static_cast<int>(kind)];
  // The conflict asker is only reached from Transfer, the one path given a non-null asker.
  if (remembered) return *remembered;
  const ConflictAnswer answer = conflicts_->Ask(conflict);
  if (answer.applyToAll) remembered = answer;
  return answer;
}

void Operation::Resolve(ItemResult& item, const ItemFacts& source, const ItemFacts& target,
                        std::string_view targetFolder, std::string_view name) {
  // Replace needs both sides to be folders or both files; a Replace answer to a mixed clash is
  // treated as Skip.
  const bool replaceAllowed = source.isFolder == target.isFolder;
  ConflictChoice choice = AskConflict({source, target, replaceAllowed}).choice;
  if (choice == ConflictChoice::kReplace && !replaceAllowed) choice = ConflictChoice::kSkip;
  switch (choice) {
    // A stop leaves the item not reached.
    case ConflictChoice::kStop:
      result_.stopped = true;
      break;
    case ConflictChoice::kSkip:
      item.outcome = ItemOutcome::kSkipped;
      break;
    case ConflictChoice::kKeepBoth:
      Copy(item, source,
           ChildPath(targetFolder, KeepBothName(targetFolder, name, source.isFolder)));
      break;
    case ConflictChoice::kReplace:
      if (source.isFolder) {
        Merge(item, source);
      } else {
        Replace(item, source);
      }
      break;
  }
}

// The target becomes the real destination, such as a keep-both name. Totals are taken before the
// transfer because a move takes the source away.
void Operation::Copy(ItemResult& item, const ItemFacts& source, const std::string& to) {
  item.target = to;
  const Totals totals = ItemTotals(source, &progress_);
  std::error_code ec;
  if (!platform::TransferItem(source.path, to, mode_, progress_, ec)) {
    // A folder stopped or failed half-way keeps what was copied whole: undo can take it away.
    if (ec != std::errc::file_exists) JournalCreated(to);
    return Fail(item, ec);
  }
  // A move is undone by moving it back; a copy is journaled with the size and time it has once
  // made.
  if (mode_ == TransferMode::kMove) {
    result_.journal.entries.push_back({JournalEntry::Kind::kMoved, source.path, to, 0, {}});
  } else {
    JournalCreated(to);
  }
  Done(item, totals);
}

void Operation::JournalCreated(const std::string& path) {
  std::error_code ec;
  const std::optional<ItemFacts> made = Facts(path, ec);
  if (!made) return;
  // The walk has no progress, so a stop cannot cut these totals short; undo compares them with the
  // disk.
  const Totals madeTotals = ItemTotals(*made, nullptr);  // whole, even after a stop
  result_.journal.entries.push_back(
      {JournalEntry::Kind::kCreated, {}, path, madeTotals.bytes, madeTotals.newest});
}

// The new file is whole under a hidden name before it takes the old one's place, so a stop
// or a failure leaves the old file as it was.
void Operation::Replace(ItemResult& item, const ItemFacts& source) {
  // The folder part keeps its trailing separator: "C:\a\f.txt" gives "C:\a\".
  const std::string folder = item.target.substr(0, item.target.size() - NameOf(item.target).size());
  const std::string partial = PartialPath(folder, NameOf(item.target));
  std::error_code ec;
  if (!platform::TransferItem(source.path, partial, mode_, progress_, ec)) return Fail(item, ec);
  // When the rename fails, a moved file goes back to its source and a copied one is deleted, on a
  // separate Progress, with their errors ignored; the old target stays.
  if (!platform::RenameReplacing(partial, item.target, ec)) {
    std::error_code ignored;
    if (mode_ == TransferMode::kMove) {
      Progress quiet;
      platform::TransferItem(partial, source.path, TransferMode::kMove, quiet, ignored);
    } else {
      platform::DeletePermanently(partial, ignored);
    }
    return Fail(item, ec);
  }
  // A replace adds no journal entry; the journal is only marked partial.
  result_.journal.partial = true;  // the old file is gone for good
  Done(item, {1, source.size});
}

// The folder's contents go into the existing one, each clash asked again; a moved folder
// goes once it is empty.
void Operation::Merge(ItemResult& item, const ItemFacts& source) {
  std::vector<FolderEntry> entries;
  std::error_code ec;
  if (platform::ListFolder(source.path, entries, platform::kNoDeadline, ec) != ListResult::kOk) {
    // A failed listing with no error code gets io_error, so the item still has a message.
    return Fail(item, ec ? ec : std::make_error_code(std::errc::io_error));
  }
  // Each child goes into the existing folder under its own name, and its clashes are asked again,
  // subject to remembered answers.
  for (const FolderEntry& entry : entries) {
    const std::string child = ChildPath(source.path, entry.name);
    if (StopRequested()) {
      Finish({child, ChildPath(item.target, entry.name), ItemOutcome::kNotReached, {}});
    } else {
      Place(child, item.target, entry.name);
    }
  }
  // After a stop the folder is left as not reached. Otherwise it is done even when some children
  // failed or were skipped; its children already counted their own totals.
  if (result_.stopped) return;
  item.outcome = ItemOutcome::kDone;
  std::vector<FolderEntry> left;
  // A moved folder is removed only when a fresh listing shows it empty, so skipped or failed
  // children keep it in place.
  if (mode_ == TransferMode::kMove &&
      platform::ListFolder(source.path, left, platform::kNoDeadline, ec) == ListResult::kOk &&
      left.empty() && platform::DeletePermanently(source.path, ec)) {
    result_.journal.entries.push_back({JournalEntry::Kind::kFolderRemoved, source.path, {}, 0, {}});
  }
}

void Operation::Trash(const std::vector<std::string>& items) {
  // Progress counts items only, with no bytes.
  progress_.SetTotal(items.size(), 0);
  for (const std::string& path : items) {
    ItemResult item{path, {}, ItemOutcome::kNotReached, {}};
    if (!StopRequested()) {
      progress_.SetStatus(NameOf(path));
      std::error_code ec;
      // The name the item gets in the Trash is kept as `to`, which restoring needs.
      if (std::optional<std::string> trashed = platform::MoveToTrashNamed(path, ec)) {
        result_.journal.entries.push_back(
            {JournalEntry::Kind::kTrashed, path, std::move(*trashed), 0, {}});
        Done(item, {1, 0});
        progress_.AddDone(1);
      } else {
        Fail(item, ec);
      }
    }
    Finish(std::move(item));
  }
}

void Operation::Undo(const Journal& journal) {
  progress_.SetTotal(journal.entries.size(), 0);
  // Last step first: a merge's kFolderRemoved, added last, is undone first, so the folder exists
  // again before its children are moved back into it.
  for (auto entry = journal.entries.rbegin(); entry != journal.entries.rend(); ++entry) {
    if (StopRequested()) {
      Finish({entry->to, entry->from, ItemOutcome::kNotReached, {}});
    } else {
      UndoStep(*entry);
    }
  }
}

void Operation::UndoStep(const JournalEntry& entry) {
  ItemResult item{entry.to, entry.from, ItemOutcome::kNotReached, {}};
  std::error_code ec;
  std::string_view why;
  bool undone = false;
  switch (entry.kind) {
    case JournalEntry::Kind::kCreated: {
      // A copy whose tree has since changed in total bytes or newest time is kept and reported as
      // changed. One already gone fails with the error that reading it gave.
      item.target.clear();
      const std::optional<ItemFacts> now = Facts(entry.to, ec);
      const std::optional<Totals> nowTotals =
          now ? std::optional(ItemTotals(*now, nullptr)) : std::nullopt;
      if (nowTotals && (nowTotals->newest != entry.modified || nowTotals->bytes != entry.size)) {
        ec = std::make_error_code(std::errc::file_exists);
        why = kChangedSinceText;
      } else if (now) {
        undone = platform::DeletePermanently(entry.to, ec);
      }
      break;
    }
    case JournalEntry::Kind::kMoved:
      // The operation's progress is passed, so a stop during the move back shows up as a cancel
      // and ends the undo.
      undone = platform::TransferItem(entry.to, entry.from, TransferMode::kMove, progress_, ec);
      break;
    case JournalEntry::Kind::kFolderRemoved:
      item.source = entry.from;
      // Only an empty folder is made again; its contents come back through their own kMoved
      // entries.
      undone = platform::CreateFolder(entry.from, ec);
      break;
    case JournalEntry::Kind::kTrashed:
      item.source = entry.from;
      item.target = entry.from;
      undone = platform::RestoreFromTrash(entry.from, entry.to, ec);
      break;
  }
  if (undone) {
    Done(item, {1, 0});
  } else {
    Fail(item, ec, why);
  }
  Finish(std::move(item));
}

}  // namespace

// Remembered answers and "skip all" live in this Operation, so they last for this call only.
OperationResult TransferItems(const std::vector<std::string>& sources,
                              std::string_view targetFolder, TransferMode mode,
                              ConflictAsker& conflicts, ErrorAsker& errors, Progress& progress,
                              std::string_view targetName) {
  Operation operation(mode, &conflicts, errors, progress);
  operation.Transfer(sources, targetFolder, targetName);
  return operation.Result();
}

OperationResult TrashItems(const std::vector<std::string>& items, ErrorAsker& errors,
                           Progress& progress) {
  // No conflict asker is given: trashing never meets a clash.
  Operation operation(TransferMode::kMove, nullptr, errors, progress);
  operation.Trash(items);
  return operation.Result();
}

OperationResult UndoOperation(const Journal& journal, ErrorAsker& errors, Progress& progress) {
  Operation operation(TransferMode::kMove, nullptr, errors, progress);
  operation.Undo(journal);
  return operation.Result();
}

std::string KeepBothName(std::string_view folder, std::string_view name, bool isFolder) {
  std::size_t dot = isFolder ? std::string_view::npos : name.rfind('.');
  if (dot == 0) dot = std::string_view::npos;  // ".bashrc" is all stem
  const std::string_view stem = name.substr(0, dot);
  const std::string_view extension =
      dot == std::string_view::npos ? std::string_view() : name.substr(dot);
  for (int n = kFirstKeepBothNumber;; ++n) {
    std::string candidate = std::string(stem) + " (" + std::to_string(n) + ")";
    candidate += extension;
    if (!platform::Exists(ChildPath(folder, candidate))) return candidate;
  }
}

}  // namespace kavo::fileops
