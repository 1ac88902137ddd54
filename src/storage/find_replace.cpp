/*
 * Works out what the find/replace dialog does to a text and returns it as a FindReplaceResult,
 * keeping no state between calls. MakeNeedle turns the dialog's strings and flags into a Needle.
 * FindFrom finds the next match from a byte offset, either exactly or with text::FindIgnoreCase.
 * FindReplaceText picks the start offset by mode, selects the match and, for replace, splices in
 * the replacement; replace-all goes through ReplaceEvery. A result longer than maxTextBytes is
 * never put into the text.
 */
#include "storage/find_replace.h"

#include <algorithm>
#include <string>

#include "storage/text.h"
#include "storage/utility_command.h"

namespace kavo {

namespace {

constexpr std::string_view kTooLarge = "This file is too large to support this operation.";

struct Needle {
  std::string find;
  std::string replace;
  bool matchCase = false;
};

Needle MakeNeedle(std::string_view find, std::string_view replace, int flags) {
  Needle needle{std::string(find), std::string(replace), (flags & kFindMatchCase) != 0};
  // The blanks are consumed with the match and put back with the replacement, so a word at the
  // text's start or end with no blank beside it is not found.
  if ((flags & kFindWholeWord) != 0) {  // a word is only found between blanks
    needle.find = " " + needle.find + " ";
    needle.replace = " " + needle.replace + " ";
  }
  return needle;
}

struct Match {
  std::size_t start = std::string_view::npos;
  std::size_t length = 0;
  bool Found() const { return start != std::string_view::npos; }
};

Match FindFrom(std::string_view text, const Needle& needle, std::size_t from) {
  // An empty needle finds nothing, which keeps ReplaceEvery from looping on empty matches; a
  // `from` past the end is how find next asks for no match.
  if (needle.find.empty() || from > text.size()) return {};
  Match match;
  if (needle.matchCase) {
    match.start = text.find(needle.find, from);
    match.length = needle.find.size();
  } else {
    match.start = text::FindIgnoreCase(text, needle.find, from);
    // Folding maps one character to one, so the match has as many characters as the needle.
    if (match.Found()) {
      // The byte length is counted in the text itself, since its bytes may differ in number from
      // the needle's.
      match.length = PrefixBytes(text.substr(match.start), CharCount(needle.find));
    }
  }
  return match;
}

std::string ReplaceEvery(std::string_view text, const Needle& needle) {
  std::string out;
  std::size_t done = 0;
  // Each search starts after the previous match, so inserted text is never searched again and
  // matches never overlap: "aa" replaced by "b" in "aaaa" gives "bb".
  for (Match m = FindFrom(text, needle, 0); m.Found(); m = FindFrom(text, needle, done)) {
    out.append(text.substr(done, m.start - done)).append(needle.replace);
    done = m.start + m.length;
  }
  out.append(text.substr(done));
  return out;
}

FindReplaceResult ReplaceAll(std::string_view text, const Needle& needle,
                             std::size_t maxTextBytes) {
  FindReplaceResult result;
  std::string replaced = ReplaceEvery(text, needle);
  // The limit is checked on the finished text; when it is exceeded only the message is set, and
  // the box keeps its text and selection.
  if (replaced.size() > maxTextBytes) {
    result.message = kTooLarge;
    return result;
  }
  result.textChanged = true;
  result.text = std::move(replaced);
  result.selectionChanged = true;  // a new text puts the caret at the start
  return result;
}

void Select(FindReplaceResult& result, std::size_t start, std::size_t length) {
  result.selectionChanged = true;
  result.selectionStart = start;
  result.selectionLength = length;
}

}  // namespace

FindReplaceResult FindReplaceText(std::string_view text, std::size_t selectionStart,
                                  std::string_view find, std::string_view replace, int flags,
                                  FindMode mode, std::size_t maxTextBytes) {
  const Needle needle = MakeNeedle(find, replace, flags);
  if (mode == FindMode::kReplaceAll) return ReplaceAll(text, needle, maxTextBytes);

  std::size_t from = std::min(selectionStart, text.size());
  if (mode == FindMode::kFindNext) {
    // One character on, so the current match is not found again; past the end finds nothing.
    from = from < text.size() ? from + PrefixBytes(text.substr(from), 1) : text.size() + 1;
  }
  FindReplaceResult result;
  const Match match = FindFrom(text, needle, from);
  if (!match.Found()) {
    result.beep = true;
    Select(result, 0, 0);
    return result;
  }
  result.found = true;
  Select(result, match.start, match.length);
  if (mode == FindMode::kFindNext) return result;

  // The new size is the old size minus the match plus the replacement: 10 bytes, a 3-byte match
  // and a 5-byte replacement give 12.
  if (text.size() - match.length + needle.replace.size() > maxTextBytes) {
    result.message = kTooLarge;  // the match stays selected, the text as it was
    return result;
  }
  result.textChanged = true;
  result.text.reserve(text.size() - match.length + needle.replace.size());
  result.text.append(text.substr(0, match.start))
      .append(needle.replace)
      .append(text.substr(match.start + match.length));
  Select(result, match.start + needle.replace.size(), 0);  // the caret after the new text
  return result;
}

}  // namespace kavo
