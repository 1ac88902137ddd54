// `kavo memo add|list|delete`: the memos of My Memos, on the same records as the window.
#include <algorithm>
#include <charconv>
#include <chrono>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "accessories/memo_store.h"
#include "cli/command_groups.h"
#include "cli/plain_words.h"
#include "cli/row_output.h"
#include "platform/enumerate.h"
#include "platform/program_folder.h"

namespace kavo::cli {

namespace {

namespace acc = accessories;

constexpr std::string_view kMemoUsage =
    "usage: kavo memo add TEXT\n"
    "       kavo memo list\n"
    "       kavo memo delete N\n"
    "\n"
    "The memos of My Memos, which the window can draw on the desktop wallpaper.\n"
    "add stores TEXT as a new memo, shown on the wallpaper. Any text is kept exactly,\n"
    "\"\\\", \"|\", \">\" and line breaks included; put \"--\" before a TEXT that starts with\n"
    "\"--\". A memo is named by its first 25 characters (\"...\" after them when the text is\n"
    "longer); a name in use gets \" (1)\", \" (2)\", ... appended.\n"
    "list prints the memos, newest first: number, shown on the wallpaper (yes/no), when it\n"
    "was written (YYYY-MM-DD HH:MM:SS), and the whole text, in which a backslash is shown\n"
    "as \\\\, CR, LF and TAB as \\r, \\n and \\t, other control characters as \\xHH.\n"
    "delete N deletes the memo numbered N in that list.\n";

using MemoHandler = int (*)(CommandContext& context, EzIO& mio,
                            const std::vector<std::string>& words);

// A memo subcommand. `words` is the exact number of words allowed after the verb, and `wordsText`
// names them in the usage error. `createsSet` goes to SelectMemoSet, and `run` gets the checked
// words.
struct MemoVerb {
  std::string_view word;
  std::size_t words;
  std::string_view wordsText;  // for the usage error
  bool createsSet;
  MemoHandler run;
};

int RunMemo(CommandContext& context, std::span<const std::string> args);

constexpr CommandSpec kMemoSpec = {"memo", "add, list and delete the memos of My Memos", kMemoUsage,
                                   RunMemo};

// The memo set's data file, shown as --host-paths asks, for the write-failure message.
std::string SetFile(const CommandContext& context, const EzIO& mio) {
  return ShownPath(context.options, mio.DataPath());
}

// Reports only kWriteFailed as a failure; every other outcome the caller passes here ends with
// kExitOk.
int Written(CommandContext& context, const EzIO& mio, const acc::MemoResult& result) {
  if (result.outcome == acc::MemoOutcome::kWriteFailed) {
    return Fail(context, "could not write " + SetFile(context, mio));
  }
  return kExitOk;
}

// The local date and time at the moment of the call, stored with each new memo.
std::string Now() { return platform::LocalDateTimeText(std::chrono::system_clock::now()); }

// words[0] is always present because RunMemo lets "add" through only with exactly one word. An
// empty text comes back as kEmptyText and is refused, not stored.
int MemoAdd(CommandContext& context, EzIO& mio, const std::vector<std::string>& words) {
  const acc::MemoResult result = acc::AddMemo(mio, words[0], Now());
  if (result.outcome == acc::MemoOutcome::kEmptyText) {
    return Fail(context, "a memo needs a text; nothing stored");
  }
  return Written(context, mio, result);
}

// Numbers are 1-based in the order ListMemos returns, and they are the numbers "delete" takes.
int MemoList(CommandContext& context, EzIO& mio, const std::vector<std::string>&) {
  const std::vector<acc::Memo> memos = acc::ListMemos(mio);
  std::vector<Row> rows;
  for (std::size_t i = 0; i < memos.size(); ++i) {
    rows.push_back(
        {std::to_string(i + 1), memos[i].shown ? "yes" : "no", memos[i].dateTime, memos[i].text});
  }
  WriteRows(context.out, context.options.tsv, {"No.", "Shown", "Written", "Text"}, rows);
  return kExitOk;
}

// Accepts only a plain decimal number above zero. "12" gives 12, while "12a" (parsing stops before
// the end), "0", "+3", " 3" and a value too large for size_t (out of range) all give nullopt.
std::optional<std::size_t> MemoNumber(std::string_view word) {
  std::size_t number = 0;
  const char* end = word.data() + word.size();
  const auto [stop, error] = std::from_chars(word.data(), end, number);
  if (word.empty() || error != std::errc() || stop != end || number == 0) return std::nullopt;
  return number;
}

int MemoDelete(CommandContext& context, EzIO& mio, const std::vector<std::string>& words) {
  const std::optional<std::size_t> number = MemoNumber(words[0]);
  if (!number) {
    return UsageError(context, kMemoSpec,
                      "N must be a memo number from 'kavo memo list', not '" + words[0] + "'");
  }
  // The 1-based number from the list goes straight to the store, which reports kNotFound when no
  // memo has it.
  const acc::MemoResult result = acc::DeleteMemoNumber(mio, *number);
  if (result.outcome == acc::MemoOutcome::kNotFound) {
    // The memos are listed again only to count them for the message. For example, a count of 1
    // reads "1 memo" and a count of 3 reads "3 memos".
    const std::size_t count = acc::ListMemos(mio).size();
    return Fail(context, "there is no memo " + words[0] + "; 'kavo memo list' shows " +
                             std::to_string(count) + (count == 1 ? " memo" : " memos"));
  }
  return Written(context, mio, result);
}

// Only "add" may create the memo set; "list" and "delete" run on a set that may have no file yet.
constexpr MemoVerb kMemoVerbs[] = {
    {"add", 1, "TEXT", true, MemoAdd},
    {"list", 0, "no words", false, MemoList},
    {"delete", 1, "N", false, MemoDelete},
};

// Exact, case-sensitive match on the verb word; nullptr when none matches.
const MemoVerb* FindVerb(std::string_view word) {
  const auto it = std::find_if(std::begin(kMemoVerbs), std::end(kMemoVerbs),
                               [word](const MemoVerb& verb) { return verb.word == word; });
  return it == std::end(kMemoVerbs) ? nullptr : &*it;
}

// The verb must be the first word, so a "--" before it is reported as an unknown memo command. The
// word count is checked before EzIO is opened, so a usage error never touches the records.
int RunMemo(CommandContext& context, std::span<const std::string> args) {
  if (args.empty()) return UsageError(context, kMemoSpec, "memo needs add, list or delete");
  const MemoVerb* verb = FindVerb(args[0]);
  if (!verb) return UsageError(context, kMemoSpec, "unknown memo command '" + args[0] + "'");
  std::vector<std::string> words;
  if (auto error = PlainWords(args.subspan(1), words)) {
    return UsageError(context, kMemoSpec, *error);
  }
  if (words.size() != verb->words) {
    return UsageError(context, kMemoSpec,
                      "memo " + std::string(verb->word) + " takes " + std::string(verb->wordsText));
  }
  // The same user name selects both the records EzIO opens and the memo set within them.
  const std::string user = platform::UserName();
  EzIO mio(context.prompter, user);
  // Until the first memo is written the set has no file: an empty list, not an error.
  acc::SelectMemoSet(mio, user, verb->createsSet);
  return verb->run(context, mio, words);
}

}  // namespace

// Registers the single "memo" command; its verbs are dispatched inside RunMemo.
void RegisterMemoCommands(CommandTable& table) { table.Add(kMemoSpec); }

}  // namespace kavo::cli
