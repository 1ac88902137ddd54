// The memos of "My Memos" in the memo record set (the user name + "'s memos"): list, add,
// edit, show or hide, delete. Every change is saved before it returns, so the window, the
// tray and `kavo memo` see the same list.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "accessories/memo_text.h"
#include "storage/ezio.h"

namespace kavo::accessories {

std::string MemoSetName(std::string_view userName);

// Selects the memo set on `mio`; with `create` its file is made when missing. False when the
// set has no file (a user who never wrote a memo) and was not made.
bool SelectMemoSet(EzIO& mio, std::string_view userName, bool create);

enum class MemoOutcome { kDone, kEmptyText, kNotFound, kWriteFailed };

struct MemoResult {
  MemoOutcome outcome = MemoOutcome::kDone;
  Memo memo;  // the memo as written (kDone), or as it was before it was deleted
};

// The memos in the order of their records, newest first. The set must be selected.
std::vector<Memo> ListMemos(EzIO& mio);

// A new memo, shown, named from its text by the " (n)" rule.
MemoResult AddMemo(EzIO& mio, std::string_view text, std::string_view dateTime);

// Replaces the memo `name` by `text`, shown. An unchanged text keeps the name; a changed one
// is named afresh (its own old name does not count as taken). An empty text changes nothing
// (erasing is a separate choice: DeleteMemo).
MemoResult EditMemo(EzIO& mio, std::string_view name, std::string_view text,
                    std::string_view dateTime);

MemoResult SetMemoShown(EzIO& mio, std::string_view name, bool shown);
MemoResult DeleteMemo(EzIO& mio, std::string_view name);
// The memo numbered `number` (1 is the first of ListMemos).
MemoResult DeleteMemoNumber(EzIO& mio, std::size_t number);

}  // namespace kavo::accessories
