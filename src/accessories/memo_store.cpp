/*
 * Keeps each memo as one record under "WL" in the selected set and writes the set out after every
 * change. Each call rereads the list with ListMemos, finds a memo by its exact record name, writes
 * or erases records through `mio`, then ends in Save, which turns a failed SaveRecords into
 * kWriteFailed. Names come from MemoNameFor and UniqueMemoName, and values from MemoValue and
 * ParseMemo. SelectMemoSet must have selected the set first.
 */
#include "accessories/memo_store.h"

#include <algorithm>

#include "accessories/memo_layout.h"

namespace kavo::accessories {

namespace ml = memo_layout;

namespace {

// The name is already encoded and holds no "\", so the key has exactly one folder level: "Buy
// milk" gives "WL\Buy milk".
std::string RecordKey(std::string_view name) {
  std::string key(ml::kFolder);
  key.push_back(ml::kFolderSeparator);
  key.append(name);
  return key;
}

// AddMemo passes an empty `left`, which keeps every nonempty name. EditMemo passes the memo's own
// name, so that name does not count as taken.
std::vector<std::string> NamesBut(const std::vector<Memo>& memos, std::string_view left) {
  std::vector<std::string> names;
  for (const Memo& memo : memos) {
    if (memo.name != left) names.push_back(memo.name);
  }
  return names;
}

// Record names are unique ignoring case in a set that ignores case, so the exact name finds
// the one record the store's own (case-blind) write and delete would touch.
std::optional<Memo> FindMemo(const std::vector<Memo>& memos, std::string_view name) {
  const auto it = std::find_if(memos.begin(), memos.end(),
                               [name](const Memo& memo) { return memo.name == name; });
  if (it == memos.end()) return std::nullopt;
  return *it;
}

// The memo is returned whatever the outcome, so the caller can still name it.
MemoResult Save(EzIO& mio, Memo memo) {
  if (!mio.SaveRecords(mio.RecName(), true)) return {MemoOutcome::kWriteFailed, std::move(memo)};
  return {MemoOutcome::kDone, std::move(memo)};
}

MemoResult Write(EzIO& mio, Memo memo) {
  mio.Record(RecordKey(memo.name), MemoValue(memo.text, memo.shown, memo.dateTime));
  return Save(mio, std::move(memo));
}

// Erase only changes the records in memory. It reaches the file with the next Save.
void Erase(EzIO& mio, std::string_view name) { mio.Record(RecordKey(name), "", false, 0, true); }

}  // namespace

std::string MemoSetName(std::string_view userName) {
  return std::string(userName) + std::string(ml::kSetSuffix);
}

bool SelectMemoSet(EzIO& mio, std::string_view userName, bool create) {
  // The header defines success as the set having or getting a file, and the negation turns a zero
  // result from SetStreamAs into true.
  return !mio.SetStreamAs(MemoSetName(userName), create ? kStreamCreate : 0);
}

std::vector<Memo> ListMemos(EzIO& mio) {
  FolderListing listing;
  mio.ListAll(ml::kFolder, listing);
  std::vector<Memo> memos;
  // Returning here keeps `size() - 1` from wrapping when the listing is empty.
  if (listing.List.empty()) return memos;
  // Slot 0 is skipped. `entries` is capped by the vector's last index, so a larger count never
  // reads past `List` or `Value`.
  const std::size_t last = std::min(listing.entries, listing.List.size() - 1);
  for (std::size_t k = 1; k <= last; ++k) {
    memos.push_back(ParseMemo(listing.List[k], listing.Value[k]));
  }
  return memos;
}

MemoResult AddMemo(EzIO& mio, std::string_view text, std::string_view dateTime) {
  if (text.empty()) return {MemoOutcome::kEmptyText, {}};
  const std::vector<Memo> memos = ListMemos(mio);
  Memo memo;
  // If "Call home" is already taken, the new memo becomes "Call home (1)".
  memo.name = UniqueMemoName(MemoNameFor(text), NamesBut(memos, {}), mio.CaseSensitive());
  memo.text = text;
  memo.shown = true;
  memo.dateTime = dateTime;
  return Write(mio, std::move(memo));
}

MemoResult EditMemo(EzIO& mio, std::string_view name, std::string_view text,
                    std::string_view dateTime) {
  if (text.empty()) return {MemoOutcome::kEmptyText, {}};
  const std::vector<Memo> memos = ListMemos(mio);
  std::optional<Memo> old = FindMemo(memos, name);
  if (!old) return {MemoOutcome::kNotFound, {}};
  Memo memo;
  // An unchanged text keeps its name, so the memo is never renamed to "x (1)" because of its own
  // old name.
  memo.name = old->text == text ? old->name
                                : UniqueMemoName(MemoNameFor(text), NamesBut(memos, old->name),
                                                 mio.CaseSensitive());
  memo.text = text;
  memo.shown = true;  // an edited memo is always shown
  memo.dateTime = dateTime;
  // Erase has to come before Write. When the name is unchanged, erasing afterwards would delete
  // the record just written.
  Erase(mio, old->name);
  return Write(mio, std::move(memo));
}

MemoResult SetMemoShown(EzIO& mio, std::string_view name, bool shown) {
  // FindMemo returns a copy, so the listed vector can be a temporary.
  std::optional<Memo> memo = FindMemo(ListMemos(mio), name);
  if (!memo) return {MemoOutcome::kNotFound, {}};
  memo->shown = shown;
  return Write(mio, std::move(*memo));
}

MemoResult DeleteMemo(EzIO& mio, std::string_view name) {
  std::optional<Memo> memo = FindMemo(ListMemos(mio), name);
  if (!memo) return {MemoOutcome::kNotFound, {}};
  Erase(mio, memo->name);
  return Save(mio, std::move(*memo));
}

MemoResult DeleteMemoNumber(EzIO& mio, std::size_t number) {
  const std::vector<Memo> memos = ListMemos(mio);
  // The number is 1-based. With three memos, 3 erases memos[2], while 0 or 4 give kNotFound.
  if (number == 0 || number > memos.size()) return {MemoOutcome::kNotFound, {}};
  Erase(mio, memos[number - 1].name);
  return Save(mio, memos[number - 1]);
}

}  // namespace kavo::accessories
